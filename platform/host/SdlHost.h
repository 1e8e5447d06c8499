#pragma once

// host::SdlHost: the app in a resizable SDL2 window showing the 1024 x 768 stage scaled to fit with its aspect
// kept (sharp at whole scales; setScale forces one). The renderer's ARGB32 surface is uploaded to a streaming
// ARGB8888 texture (same layout) and presented when the tree changed. Mouse and touch become touches (window
// points mapped onto the stage, then into the portrait window; a right-button drag is two fingers side by side,
// the two-finger swipes a mouse cannot make otherwise), the wheel scrolls the nearest scroll view
// along its axis (WindowInput), text input and keys go to the first responder (IME composition as marked text),
// Escape nobody used is the back of the topmost navigation stack, space and the arrows no editor takes go to the
// app's key handler, F11 toggles full screen, F9 shakes the tablet (a shake motion to the first responder, else
// the window), Ctrl+Q and close quit; focus, minimise and close become life-cycle
// events. A display SDL cannot open (it would fall back to a driver that shows nothing) fails open().
// Main thread only: construct it on the thread that runs the main loop, after the application launched.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {
class Renderer;
}

namespace host {

struct StageFit;

class SdlHost {
public:
    SdlHost();
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Before open: the stage drawn at this scale whatever the window's size (0: fit the window). A scale the
    // display cannot hold (open shrinks the window to fit) falls back to fitting, with a warning.
    void setScale(double scale);
    // Opens the window; false (with a reason) when there is no display.
    bool open(std::string* error = nullptr);
    // Handles every pending SDL event; false once the window was closed.
    bool pumpEvents();
    // Draws and presents when the tree changed (or always with force); answers whether it presented.
    bool present(bool force = false);
    // Runs until the window closes: waits for SDL events with a short timeout, runs the main loop's ready
    // work, redraws when needed.
    int run();
    // The stage of the last presented frame read back (ARGB8888 rows of 1024), for tests; false unless the
    // stage is shown at scale 1.
    bool readBack(std::vector<std::uint32_t>& pixels);
    // Whether F11 put the window over the whole screen.
    bool isFullScreen() const;
    // Where the last presented frame put the stage.
    const StageFit& stage() const;
    // Tests: resize the window as its user would.
    bool resizeWindow(int width, int height);
    render::Renderer& renderer();

    // Tests: put events on SDL's queue as the video driver would (landscape window points); pumpEvents
    // handles them.
    static bool pushMouseButton(int x, int y, bool down, int clicks = 1, bool right = false);
    static bool pushMouseMotion(int x, int y);
    static bool pushWheel(int x, int y, int dy, int dx = 0);
    static bool pushText(const std::string& text);
    static bool pushEditing(const std::string& text);
    static bool pushKey(int sdlKeycode, int modifiers = 0);
    static bool pushQuit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
