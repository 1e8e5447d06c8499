#pragma once

// host::SdlHost: the app in a 1024 x 768 SDL2 window. The renderer's ARGB32 surface is uploaded to a
// streaming ARGB8888 texture (same layout) and presented when the tree changed. Mouse and touch become
// touches (landscape points mapped into the portrait window), the wheel scrolls the scroll view under the
// pointer, text input and keys go to the first responder (IME composition as marked text), focus, minimise
// and close become life-cycle events.
// Main thread only: construct it on the thread that runs the main loop, after the application launched.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {
class Renderer;
}

namespace host {

class SdlHost {
public:
    SdlHost();
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window; false (with a reason) when there is no display.
    bool open(std::string* error = nullptr);
    // Handles every pending SDL event; false once the window was closed.
    bool pumpEvents();
    // Draws and presents when the tree changed (or always with force); answers whether it presented.
    bool present(bool force = false);
    // Runs until the window closes: waits for SDL events with a short timeout, runs the main loop's ready
    // work, redraws when needed.
    int run();
    // The last presented frame read back from the renderer (ARGB8888 rows of 1024), for tests.
    bool readBack(std::vector<std::uint32_t>& pixels);
    render::Renderer& renderer();

    // Tests: put events on SDL's queue as the video driver would (landscape window points); pumpEvents
    // handles them.
    static bool pushMouseButton(int x, int y, bool down, int clicks = 1);
    static bool pushMouseMotion(int x, int y);
    static bool pushWheel(int x, int y, int dy);
    static bool pushText(const std::string& text);
    static bool pushEditing(const std::string& text);
    static bool pushKey(int sdlKeycode);
    static bool pushQuit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
