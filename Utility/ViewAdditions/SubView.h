#pragma once

// Sub-view helpers of any view: clearing, lookup by class name or tag, fading in and out, background images,
// one-point separator lines and the 20-point shift of system 7. Main thread only.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Image;
} // namespace ui

void removeSubViews(ui::View& view);
// The first direct sub-view with the tag, as T (nullptr when none or of another type). Unlike viewWithTag it
// neither answers the view itself nor looks deeper, so an owner's tag never shadows its parts.
template <class T = ui::View> std::shared_ptr<T> childWithTag(const ui::View& view, int tag) {
    for (const auto& child : view.subviews()) {
        if (child->tag() == tag) {
            return std::dynamic_pointer_cast<T>(child);
        }
    }
    return nullptr;
}
// Depth first through the sub-views in order: the first whose class name matches, else a match below it.
std::shared_ptr<ui::View> getViewByClassNameWithClassName(const ui::View& view, const std::string& className);
// Not animated: hidden = hide and alpha = alphaMax, unclamped. Animated: alphaMax clamped to 0...1, the hidden
// flag untouched, alpha fades (ease-in) to 0 when hiding or to alphaMax when showing.
void hideAnimatedAlphaMaxDuration(ui::View& view, bool hide, bool animated, double alphaMax, double duration);
// An image view filling the view (resizing with it), behind every other sub-view.
void addBackGroudImage(ui::View& view, std::shared_ptr<ui::Image> image);
// An image view of the image's size centred in the view, behind every other sub-view.
void addBackGroudImageAtCenter(ui::View& view, std::shared_ptr<ui::Image> image);
// A one-point line across the top (y 0) or bottom (y = height - 1) edge, as the top-most sub-view.
void addLineToControlForTopOrBottomWithColorRedWithColorGreenWithColorBlueWithAlpha(ui::View& view, bool top,
                                                                                    double red, double green,
                                                                                    double blue, double alpha);
// A one-point line down the left (x 0) or right (x = width - 1) edge, as the top-most sub-view.
void addVerticalLineForLeftOrRightWithColorRedWithColorGreenWithColorBlueWithAlpha(ui::View& view, bool left,
                                                                                   double red, double green,
                                                                                   double blue, double alpha);
// The frame, 20 points lower from system 7 on.
void set7Frame(ui::View& view, const ui::Rect& frame);
