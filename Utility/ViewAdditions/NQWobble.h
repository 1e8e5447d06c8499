#pragma once

// The trembling of items that can be deleted: a small rotation and a half-point vertical shake, both
// additive, reversing and repeating until stopped. Main thread only.

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <memory>

namespace ui {
class Image;
class KeyframeAnimation;
class View;
} // namespace ui

class NQWobble {
public:
    NQWobble() = delete;
    static constexpr const char* kRotationKey = "NQWobbleRotation";
    static constexpr const char* kTranslationKey = "NQWobbleTranslationY";

    // "transform.rotation" between -pi/100 and pi/100 in 0.1 s.
    static std::shared_ptr<ui::KeyframeAnimation> wobbleRotationAnimation();
    // "transform.translation.y" between -0.5 and 0.5 in 0.08 s.
    static std::shared_ptr<ui::KeyframeAnimation> wobbleTranslationYAnimation();
    static void startWobble(ui::View& view);
    static void stopWobble(ui::View& view);
    // A rounded rectangle of the size filled and stroked with the colour; transparent without a colour.
    static std::shared_ptr<ui::Image> roundedImageWithSizeColorRadius(ui::Size size, const ui::Color* color,
                                                                      double radius);
};
