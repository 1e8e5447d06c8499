#pragma once

// Line-limit rules shared by the text measurers (the Pango one and the fixed-width stand-in), so both agree on
// how many lines a box holds and which break modes cut text with an ellipsis.
// Thread: any; pure functions.

#include "platform/uikit/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace ui {

inline bool lineBreakModeTruncates(LineBreakMode mode) {
    return mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
           mode == LineBreakMode::MiddleTruncation;
}

// Lines allowed by a height (at least one) and a cap; 0 = unlimited.
inline int textLineCap(double height, double lineH, int maxLines) {
    int cap = maxLines > 0 ? maxLines : 0;
    if (height > 0 && std::isfinite(height) && lineH > 0 && height / lineH < 1e6) {
        int fit = std::max(1, static_cast<int>(std::floor(height / lineH + 1e-9)));
        cap = cap > 0 ? std::min(cap, fit) : fit;
    }
    return cap;
}

} // namespace ui
