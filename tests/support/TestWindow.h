#pragma once

// A root view that counts as a window, so views added under it are on screen for layout, touches, appearance
// and scrolling, without an application or a host.

#include "platform/uikit/View.h"

class TestWindow : public ui::View {
public:
    using View::View;
    bool isWindow() const override { return true; }
};
