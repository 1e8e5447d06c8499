#pragma once

// RightView: a plain view carrying the font fix for segment labels: every label in a segment's subtree gets
// centred text in the system font of size 18 over the segment's width.
// Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

class RightView : public ui::View {
public:
    explicit RightView(const ui::Rect& frame = {});

    std::string className() const override { return "RightView"; }

    // Depth first over `view` and all its subviews; labels get the frame (0, 0, width, 40).
    void changeSegmentFontWithSegmentWidth(ui::View* view, int width);
};
