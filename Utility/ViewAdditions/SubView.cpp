/*
 * Works on a view's children and geometry: it empties or searches the child list, fades the view,
 * and places image views behind or above its content. Backgrounds and lines are laid out from the
 * view's frame at the moment of the call, so the view should have its size first. The lines are
 * drawn into a bitmap and shown by an image view, and repeated calls add further views without
 * replacing earlier ones.
 */
#include "Utility/ViewAdditions/SubView.h"

#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <algorithm>
#include <cstdlib>

void removeSubViews(ui::View& view) {
    // Iterates over a copy of the list, because each removal changes the view's own list. The copy
    // also keeps the children alive until the loop ends.
    const auto children = view.subviews();
    for (const auto& child : children) {
        child->removeFromSuperview();
    }
}

// The view itself isn't tested. A match nested in the first child is returned before a match that
// is the second child.
std::shared_ptr<ui::View> getViewByClassNameWithClassName(const ui::View& view, const std::string& className) {
    for (const auto& child : view.subviews()) {
        if (child->className() == className) {
            return child;
        }
        if (auto found = getViewByClassNameWithClassName(*child, className)) {
            return found;
        }
    }
    return nullptr;
}

// An unanimated hide sets the hidden flag and an animated show doesn't clear it, so a view hidden
// the first way has to be shown the same way.
void hideAnimatedAlphaMaxDuration(ui::View& view, bool hide, bool animated, double alphaMax, double duration) {
    if (!animated) {
        view.setHidden(hide);
        view.setAlpha(alphaMax);
        return;
    }
    const double a = std::clamp(alphaMax, 0.0, 1.0);
    // The starting alpha is set outside the block so that the fade runs over the full range
    // whatever the alpha was before.
    view.setAlpha(hide ? a : 0);
    // The animation block runs inside animate(), so the view is alive for it.
    ui::View* target = &view;
    ui::View::animate(duration, 0, ui::ViewAnimationOptionCurveEaseIn, [target, hide, a] {
        target->setAlpha(hide ? 0 : a);
        target->setOpaque(!hide);
    });
}

void addBackGroudImage(ui::View& view, std::shared_ptr<ui::Image> image) {
    const ui::Size size = view.frame().size;
    auto back = std::make_shared<ui::ImageView>(ui::Rect(0, 0, size.width, size.height));
    back->setImage(std::move(image));
    back->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view.insertSubviewAtIndex(back, 0);
}

void addBackGroudImageAtCenter(ui::View& view, std::shared_ptr<ui::Image> image) {
    const ui::Size size = view.frame().size;
    // The size must be read before the image is moved into the view below. Without an image the
    // view gets the default size.
    const ui::Size imageSize = image ? image->size() : ui::Size{};
    auto back = std::make_shared<ui::ImageView>(ui::Rect(
        (size.width - imageSize.width) / 2, (size.height - imageSize.height) / 2, imageSize.width, imageSize.height));
    back->setImage(std::move(image));
    back->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                              ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    view.insertSubviewAtIndex(back, 0);
}

namespace {

// Colour parts are given as 0 to 255 and divided here, while alpha is passed on as it is. The
// stroke is as thick as the frame is wide, and the bitmap bounds what shows. A frame without area
// gets no bitmap, but the empty view is still added.
void addLine(ui::View& view, const ui::Rect& frame, ui::Point to, double red, double green, double blue, double alpha) {
    auto line = std::make_shared<ui::ImageView>(frame);
    if (frame.size.width > 0 && frame.size.height > 0) {
        ui::ImageContext image(frame.size);
        image.context().drawLine({0, 1}, to, ui::Color(red / 255, green / 255, blue / 255, alpha), frame.size.width,
                                 ui::LineCap::Round);
        line->setImage(image.image());
    }
    view.addSubview(line);
}

} // namespace

void addLineToControlForTopOrBottomWithColorRedWithColorGreenWithColorBlueWithAlpha(ui::View& view, bool top,
                                                                                    double red, double green,
                                                                                    double blue, double alpha) {
    const ui::Size size = view.frame().size;
    addLine(view, ui::Rect(0, top ? 0 : size.height - 1, size.width, 1), {size.width, 1}, red, green, blue, alpha);
}

void addVerticalLineForLeftOrRightWithColorRedWithColorGreenWithColorBlueWithAlpha(ui::View& view, bool left,
                                                                                   double red, double green,
                                                                                   double blue, double alpha) {
    const ui::Size size = view.frame().size;
    addLine(view, ui::Rect(left ? 0 : size.width - 1, 0, 1, size.height), {1, size.height}, red, green, blue, alpha);
}

void set7Frame(ui::View& view, const ui::Rect& frame) {
    ui::Rect f = frame;
    const std::string version = ui::Device::currentDevice()->systemVersion();
    // Compares as a number, not as text, so "10.3" counts as later than 7. Parsing stops at the
    // second dot: "7.1.2" reads as 7.1. An unreadable version reads as 0 and leaves the frame
    // unshifted.
    if (std::strtod(version.c_str(), nullptr) >= 7) {
        f.origin.y += 20;
    }
    view.setFrame(f);
}
