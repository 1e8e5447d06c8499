/*
 * Moves a control under the finger and turns its position into delegate messages. Each touch moves
 * it first and tests the overlap afterwards, and isOverTarget_ remembers the last result so that
 * just a change is reported. Ending and cancelling take the same path back to the saved start
 * point.
 */
#include "advertising/NQDragView.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Touch.h"

namespace {
constexpr const char* kDragAnimation = "drag";
}

NQDragView::NQDragView(const ui::Rect& frame, const std::string& imagePath, const ui::Rect& targetRect)
    : ui::Control(frame), targetRect_(targetRect) {
    dragView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.width(), frame.height()));
    dragView_->setImage(ui::Image::imageNamed(imagePath));
    addSubview(dragView_);
}

bool NQDragView::overlapsTarget() const {
    // Either side is enough: an overlap 4 wide and 40 tall counts, one of exactly 10 by 10 does
    // not.
    const ui::Rect overlap = frame().intersection(targetRect_);
    return !overlap.isNull() && (overlap.width() > kOverlap || overlap.height() > kOverlap);
}

void NQDragView::moveToTouch(const ui::Touch& touch) {
    const auto parent = superview();
    if (!parent) {
        return;
    }
    ui::View::beginAnimations(kDragAnimation);
    setCenter(touch.locationInView(parent.get()));
    ui::View::commitAnimations();
    const bool over = overlapsTarget();
    if (over == isOverTarget_) {
        return;
    }
    isOverTarget_ = over;
    if (auto target = delegate()) {
        if (over) {
            target->NQDragViewEnteredTarget(this);
        } else {
            target->NQDragViewLeftTarget(this);
        }
    }
}

bool NQDragView::beginTrackingWithTouch(const ui::Touch& touch, const ui::Event* /*event*/) {
    if (auto target = delegate()) {
        target->NQDragViewBeganDragging(this);
    }
    // Saved before the first move, which already shifts the centre; the slide back needs the old
    // one.
    startPoint_ = center();
    moveToTouch(touch);
    return true;
}

bool NQDragView::continueTrackingWithTouch(const ui::Touch& touch, const ui::Event* /*event*/) {
    moveToTouch(touch);
    return true;
}

void NQDragView::endTrackingWithTouch(const ui::Touch* /*touch*/, const ui::Event* /*event*/) {
    endDragging();
}

void NQDragView::cancelTrackingWithEvent(const ui::Event* /*event*/) {
    endDragging();
}

void NQDragView::endDragging() {
    // Cleared without a left message, so a delegate must take the end of dragging as leaving the
    // area too.
    isOverTarget_ = false;
    const auto target = delegate();
    if (target) {
        target->NQDragViewEndedDragging(this);
    }
    // Tested before the slide back changes the frame; the drop message follows the ended message.
    if (target && overlapsTarget()) {
        target->NQDragViewDidInter(this);
    }
    ui::View::beginAnimations(kDragAnimation);
    setTransform(ui::AffineTransform::identity());
    setCenter(startPoint_);
    ui::View::commitAnimations();
}
