/*
 * Asks the X server, over a connection of its own, for the size of the default screen and the
 * place of named top-level windows. The connection lasts from constructor to destructor. placeOf
 * queries the server at each call, while screen reads what Xlib learned on connecting; without a
 * connection both give an empty result.
 */
#include "tests/platform/host/XWindowPlace.h"

#include <X11/Xlib.h>

#include <string>

struct XServerView::Impl {
    Display* display = nullptr;
};

XServerView::XServerView() : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(nullptr);
}

XServerView::~XServerView() {
    if (impl_->display) {
        XCloseDisplay(impl_->display);
    }
}

bool XServerView::isOpen() const {
    return impl_->display != nullptr;
}

XWindowPlace XServerView::screen() const {
    if (!impl_->display) {
        return {};
    }
    const int screen = DefaultScreen(impl_->display);
    return {0, 0, DisplayWidth(impl_->display, screen), DisplayHeight(impl_->display, screen)};
}

std::optional<XWindowPlace> XServerView::placeOf(const char* name) const {
    std::optional<XWindowPlace> place;
    Display* display = impl_->display;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return place;
    }
    for (unsigned i = 0; i < count && !place; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        // Attributes are fetched after the name matches; if that fetch fails, the search goes on
        // to the next child.
        if (XFetchName(display, children[i], &title) && title && std::string(title) == name &&
            XGetWindowAttributes(display, children[i], &attributes)) {
            place = XWindowPlace{attributes.x, attributes.y, attributes.width, attributes.height};
        }
        // Xlib allocates the title, so it is freed for matched and unmatched windows alike.
        if (title) {
            XFree(title);
        }
    }
    if (children) {
        XFree(children);
    }
    return place;
}
