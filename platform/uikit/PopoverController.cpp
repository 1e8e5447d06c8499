/*
 * Shows a content view in a box on a full-window backdrop and takes both down again. Presenting
 * builds the two views, converts the anchor rect into backdrop coordinates once and calls place(),
 * which runs again when new content or a new size is set while visible. An outside tap or an
 * escape goes through backdropTapped(), which asks the delegate and then uses the same teardown as
 * dismissPopoverAnimated(). The controller must be owned by a shared_ptr, since presenting takes a
 * reference to itself that dismissal drops.
 */
#include "platform/uikit/PopoverController.h"

#include "platform/uikit/Escape.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace ui {

class PopoverBackdrop : public View, public Escapable {
public:
    // Weak because the controller owns the backdrop through backdrop_; a strong pointer here would
    // form a cycle.
    std::weak_ptr<PopoverController> owner;
    void touchesEnded(const TouchSet&, const Event*) override {
        if (auto o = owner.lock()) {
            o->backdropTapped();
        }
    }
    // Escape is a tap outside the box.
    bool accessibilityPerformEscape() override {
        if (auto o = owner.lock()) {
            o->backdropTapped();
        }
        // The escape counts as handled even if the delegate refuses the dismissal.
        return true;
    }
};

// Touches inside the box that nobody handled stop here instead of reaching the backdrop.
class PopoverContainer : public View {
public:
    void touchesBegan(const TouchSet&, const Event*) override {}
    void touchesMoved(const TouchSet&, const Event*) override {}
    void touchesEnded(const TouchSet&, const Event*) override {}
    void touchesCancelled(const TouchSet&, const Event*) override {}
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
    if (container_) {
        container_->removeFromSuperview();
    }
    if (backdrop_) {
        backdrop_->removeFromSuperview();
    }
}

void PopoverController::setContentViewControllerAnimated(std::shared_ptr<ViewController> content, bool) {
    // The isViewLoaded() test avoids creating the old view just to remove it.
    if (visible_ && content_ && content_->isViewLoaded()) {
        content_->view()->removeFromSuperview();
    }
    content_ = std::move(content);
    if (visible_ && content_) {
        container_->addSubview(content_->view());
        place();
    }
}

void PopoverController::setPopoverContentSizeAnimated(Size size, bool) {
    contentSize_ = size;
    if (visible_) {
        place();
    }
}

void PopoverController::presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(const Rect& rect,
                                                                                     const std::shared_ptr<View>& view,
                                                                                     unsigned arrowDirections, bool) {
    auto window = Window::keyWindow();
    if (!view || !window) {
        return;
    }
    if (visible_) {
        dismissPopoverAnimated(false);
    }
    auto backdrop = std::make_shared<PopoverBackdrop>();
    backdrop->owner = weak_from_this();
    window->placeFullScreen(*backdrop);
    backdrop->setBackgroundColor(Color());
    backdrop->setOpaque(false);
    window->addSubview(backdrop);
    backdrop_ = backdrop;
    container_ = std::make_shared<PopoverContainer>();
    container_->setBackgroundColor(Color::whiteColor());
    container_->layer()->setCornerRadius(6);
    // A hairline keeps a white menu apart from a light page behind it.
    container_->layer()->setBorderWidth(0.5);
    container_->layer()->setBorderColor(Color(0.75, 0.75, 0.75, 1));
    container_->setClipsToBounds(true);
    backdrop_->addSubview(container_);
    anchor_ = backdrop_->convertRectFromView(view->convertRectToView(rect, nullptr), nullptr);
    arrows_ = arrowDirections;
    if (content_) {
        container_->addSubview(content_->view());
    }
    visible_ = true;
    selfWhileVisible_ = shared_from_this();
    place();
}

void PopoverController::place() {
    if (!backdrop_ || !container_) {
        return;
    }
    Size s = contentSize_;
    Rect b = backdrop_->bounds();
    // Keep clear of the screen's edges where the content fits, so its rounded corners show.
    const double margin = b.size.width - s.width >= 2 * kEdgeMargin ? kEdgeMargin : 0.0;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. In a 768-wide backdrop, a 320-wide box anchored at midX 30 would start at -130 and
    // is moved to 10.
    double x = std::clamp(anchor_.midX() - s.width / 2, margin, std::max(margin, b.size.width - s.width - margin));
    double y;
    // An up arrow means the box sits below the anchor, and no flags at all count as up. With all
    // directions, a 1024-high backdrop and a 480-high box, an anchor at y 400 and 40 high puts the
    // box at 453; at y 600 the box would end at 1133, so it goes above, at 107.
    bool below = (arrows_ & PopoverArrowDirectionUp) != 0 || arrows_ == 0;
    if (below && anchor_.origin.y + anchor_.size.height + kArrowHeight + s.height <= b.size.height) {
        y = anchor_.origin.y + anchor_.size.height + kArrowHeight;
    } else if (arrows_ & PopoverArrowDirectionDown) {
        y = std::max(0.0, anchor_.origin.y - kArrowHeight - s.height);
    } else {
        // Without the down flag the box is pushed up just enough to fit, even over the anchor: in
        // the second case above, 653 becomes 544.
        y = std::clamp(anchor_.origin.y + anchor_.size.height + kArrowHeight, 0.0,
                       std::max(0.0, b.size.height - s.height));
    }
    container_->setFrame({x, y, s.width, s.height});
    if (content_ && content_->isViewLoaded()) {
        content_->view()->setFrame({0, 0, s.width, s.height});
    }
}

void PopoverController::dismissPopoverAnimated(bool) {
    if (!visible_) {
        return;
    }
    // Cleared first, so a nested call during the removals returns at the check above.
    visible_ = false;
    if (content_ && content_->isViewLoaded()) {
        content_->view()->removeFromSuperview();
    }
    if (container_) {
        container_->removeFromSuperview();
    }
    if (backdrop_) {
        backdrop_->removeFromSuperview();
    }
    container_.reset();
    backdrop_.reset();
    selfWhileVisible_.reset(); // may release this: nothing after it
}

void PopoverController::backdropTapped() {
    if (!visible_) {
        return;
    }
    // Dismissal drops the controller's reference to itself, which may be the last one; this one
    // keeps the object alive for the did-dismiss call.
    const auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this)) {
        return;
    }
    dismissPopoverAnimated(true);
    if (auto d = delegate()) {
        d->popoverControllerDidDismissPopover(*this);
    }
}

bool PopoverController::tapOutside() {
    if (!visible_ || !backdrop_) {
        return false;
    }
    const auto keep = weak_from_this().lock();
    Rect c = container_->frame();
    Rect b = backdrop_->bounds();
    // A point near the top-left corner is used unless the box covers it; then the opposite corner
    // is.
    Point p{5, 5};
    if (c.contains(p)) {
        p = {b.size.width - 5, b.size.height - 5};
    }
    if (auto window = backdrop_->window()) {
        TestDriver driver(window);
        driver.tap(*backdrop_, p);
    } else {
        backdropTapped();
    }
    return true;
}

} // namespace ui
