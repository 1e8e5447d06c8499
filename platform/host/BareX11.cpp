/*
 * Stretches an SDL window over its display with direct X requests, once it has checked that SDL
 * drives X11, that the window has an X display and that no window manager has announced itself.
 */
#include "platform/host/BareX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace host {

namespace {

// An EWMH window manager names its check window on the root window; nothing else handles the full-screen state.
bool windowManagerRuns(Display* display) {
    // True looks up an existing atom without creating one, so None means no client has interned
    // the name and there is no property to read.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &value);
    if (value) {
        XFree(value);
    }
    // A missing property also returns Success, with type None and no items, so the status alone
    // proves nothing.
    return status == Success && type == XA_WINDOW && count > 0;
}

} // namespace

bool coverDisplayOnBareX11(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || std::strcmp(driver, "x11") != 0) {
        return false;
    }
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout it may fill, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        return false;
    }
    Display* display = info.info.x11.display;
    SDL_Rect bounds{};
    if (windowManagerRuns(display) || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0 ||
        bounds.w <= 0 || bounds.h <= 0) {
        return false;
    }
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
    return true;
}

} // namespace host
