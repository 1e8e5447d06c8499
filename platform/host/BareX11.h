#pragma once

// host::coverDisplayOnBareX11: SDL's full screen on X asks the window manager for it (the EWMH full-screen state)
// and takes the display's size as granted. Without a window manager nothing answers: the window keeps its size
// and place while SDL draws for the display's, so the picture shows clipped. There the window is moved and sized
// over its display directly. Under a window manager, and off X, it does nothing.
// Main thread only (the window's thread).

struct SDL_Window;

namespace host {

// Answers whether it placed the window itself (no window manager runs on the window's X display).
bool coverDisplayOnBareX11(SDL_Window* window);

} // namespace host
