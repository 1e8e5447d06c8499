#pragma once

// What the X server itself has for a top-level window, for tests under Xvfb: where it is and how big, whatever SDL
// believes. Kept apart from the tests' sources, whose names Xlib's macros would clash with.

#include <memory>
#include <optional>

struct XWindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const XWindowPlace&) const = default;
};

class XServerView {
public:
    // Connects to $DISPLAY; isOpen() is false without one.
    XServerView();
    ~XServerView();
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    bool isOpen() const;
    // The default screen, at 0, 0.
    XWindowPlace screen() const;
    // The first top-level window with this name, as the server has it now.
    std::optional<XWindowPlace> placeOf(const char* name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
