/*
 * Keeps a sibling outline view in step with its owner: each overridden setter runs the base
 * version first and then repeats the change on the outline. A change of superview takes two steps:
 * willMoveToSuperview carries the outline over, and didMoveToSuperview restacks it once the owner
 * has its own slot. The static helpers hold no state, so another view class can drive its own
 * outline with them.
 */
#include "ui/NQViewWithShadow.h"

#include "platform/uikit/Layer.h"

namespace {

ui::Rect movedDown(ui::Rect r, double dy) {
    r.origin.y += dy;
    return r;
}

} // namespace

NQViewWithShadow::NQViewWithShadow(const ui::Rect& frame) : ui::View(frame) {
    // A view under construction has no superview, so this only makes the outline; it enters the
    // tree with the owner's first move.
    createShadow();
}

std::shared_ptr<ui::View> NQViewWithShadow::makeShadowView(const ui::Rect& frame) {
    auto shadow = std::make_shared<ui::View>(frame);
    shadow->setBackgroundColor(ui::Color::clearColor());
    shadow->layer()->setCornerRadius(10);
    shadow->layer()->setBorderWidth(1);
    shadow->layer()->setBorderColor(ui::Color(1, 1, 1, 0.2));
    shadow->setClipsToBounds(true);
    return shadow;
}

void NQViewWithShadow::moveShadow(const std::shared_ptr<ui::View>& shadow, ui::View* newSuperview) {
    if (!shadow) {
        return;
    }
    // Done even when there is no new superview, so an owner taken off screen leaves no outline
    // behind.
    shadow->removeFromSuperview();
    if (newSuperview) {
        newSuperview->addSubview(shadow);
    }
}

void NQViewWithShadow::placeShadowBelow(const std::shared_ptr<ui::View>& shadow, ui::View& owner) {
    // The superview picks the owner's slot before the move hook adds the outline, so the outline can end up on
    // top; restacking it here keeps it underneath.
    if (shadow && owner.superviewPointer()) {
        owner.superviewPointer()->insertSubviewBelowSubview(shadow, &owner);
    }
}

void NQViewWithShadow::createShadow() {
    if (!viewShadow_) {
        viewShadow_ = makeShadowView(movedDown(frame(), 1));
    }
    placeShadowBelow(viewShadow_, *this);
}

void NQViewWithShadow::willMoveToSuperview(ui::View* newSuperview) {
    moveShadow(viewShadow_, newSuperview);
    ui::View::willMoveToSuperview(newSuperview);
}

void NQViewWithShadow::didMoveToSuperview() {
    ui::View::didMoveToSuperview();
    placeShadowBelow(viewShadow_, *this);
}

void NQViewWithShadow::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // The outline can be null, because setViewShadow accepts any pointer. With one present, a
    // frame of (0, 20, 100, 50) puts it at (0, 21, 100, 50).
    if (viewShadow_) {
        viewShadow_->setFrame(movedDown(frame, 1));
    }
}

void NQViewWithShadow::setBounds(const ui::Rect& bounds) {
    ui::View::setBounds(bounds);
    if (viewShadow_) {
        viewShadow_->setBounds(movedDown(bounds, 1));
    }
}

void NQViewWithShadow::setCenter(const ui::Point& center) {
    ui::View::setCenter(center);
    if (viewShadow_) {
        viewShadow_->setCenter(ui::Point{center.x, center.y + 0.5});
    }
}

void NQViewWithShadow::setAlpha(double alpha) {
    ui::View::setAlpha(alpha);
    if (viewShadow_) {
        viewShadow_->setAlpha(alpha);
    }
}

void NQViewWithShadow::setHidden(bool hidden) {
    ui::View::setHidden(hidden);
    if (viewShadow_) {
        viewShadow_->setHidden(hidden);
    }
}
