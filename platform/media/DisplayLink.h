#pragma once

// media::DisplayLink: calls its function in step with a 60 Hz display, every frameInterval-th refresh (2 = 30 Hz),
// on the run loop it is added to, measured on that loop's clock (ManualClock in tests). Added in the default mode
// it waits while the loop tracks a scroll; a link that missed refreshes fires once and keeps its phase.
// It holds its function, not a target: owners invalidate() it at teardown (the loop keeps it alive till then).
//
// Thread: main thread only; the function runs on the main thread.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace ns {
class Timer;
}

namespace media {

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Callback = std::function<void(DisplayLink&)>;
    static constexpr double kRefreshRate = 60.0;

    static std::shared_ptr<DisplayLink> create(Callback fn);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    int frameInterval() const { return frameInterval_; }
    // Values below 1 are ignored.
    void setFrameInterval(int interval);
    // Only the main run loop drives display links.
    void addToRunLoop(ns::RunLoop& loop, ns::RunLoopMode mode);
    void removeFromRunLoop(ns::RunLoop& loop, ns::RunLoopMode mode);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // Stops for good; allowed inside the function.
    void invalidate();
    bool isValid() const { return valid_; }

    // Loop-clock seconds (monotonic) of the refresh that fired last; 0 before the first.
    double timestamp() const { return timestamp_; }
    // Seconds between refreshes of the display.
    double duration() const { return 1.0 / kRefreshRate; }

private:
    explicit DisplayLink(Callback fn) : fn_(std::move(fn)) {}
    void reschedule();
    void fire();

    Callback fn_;
    int frameInterval_ = 1;
    bool added_ = false;
    ns::RunLoopMode mode_ = ns::RunLoopMode::Default;
    bool paused_ = false;
    bool valid_ = true;
    double timestamp_ = 0;
    std::shared_ptr<ns::Timer> timer_;
};

} // namespace media
