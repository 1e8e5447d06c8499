#pragma once

// host::HeadlessHost: runs the app without a window: it owns the main loop's clock (manual, moved only by the
// script's waits and gestures, or the real one), launches the shared ui::Application (whose delegate builds the
// key window), draws that window with render::Renderer for snapshots and plays scripts into it (ScriptRunner).
// Main thread only: construct it on the thread that is to be the main thread.

#include "platform/foundation/Value.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace ns {
class Clock;
class ManualClock;
} // namespace ns

namespace render {
class Renderer;
}

namespace ui {
class Window;
}

namespace host {

class HeadlessHost {
public:
    enum class ClockMode { Manual, Real };

    explicit HeadlessHost(ClockMode mode = ClockMode::Manual);
    ~HeadlessHost(); // puts the loop's previous clock back
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    ClockMode clockMode() const { return mode_; }

    // Launches the shared application (did finish launching, did become active) and, with settle, runs the loop
    // until nothing is ready (the work the launch posted, and whatever answers arrive meanwhile).
    bool launch(const ns::Value& options = {}, bool settle = true);
    // Will resign active, did enter background, will terminate; the loop settles.
    void terminate();

    // The application's key window, or null before the delegate made one.
    std::shared_ptr<ui::Window> window() const;

    // Lets the loop run this long: the manual clock advances (firing what falls due); the real one passes in
    // real time. 0 runs what is ready now.
    void elapse(double seconds);
    // Draws the key window in the landscape presentation and writes it as PNG (.png) or JPEG (.jpg, .jpeg);
    // false for another extension, without a window or on failure.
    bool snapshot(const std::string& path);
    render::Renderer& renderer();

    // Plays a script (see ScriptRunner); answers its exit status.
    int runScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& name = "script");

private:
    ClockMode mode_;
    std::shared_ptr<ns::ManualClock> manual_;
    std::shared_ptr<ns::Clock> previous_;
    std::unique_ptr<render::Renderer> renderer_;
};

} // namespace host
