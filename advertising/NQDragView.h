#pragma once

// A picture the user drags over a page towards a drop area: it follows the finger, tells its delegate when it
// starts, enters or leaves the area and ends, and whether it was let go over the area, then slides back to where
// it was. Over the area means the overlap of its frame with the area is wider or taller than 10 points.
//
// Ownership: the delegate is held weakly. Thread: main thread only; the messages run inside touch dispatch.

#include "platform/uikit/Control.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class NQDragView;

class NQDragViewDelegate {
public:
    virtual ~NQDragViewDelegate() = default;
    virtual void NQDragViewBeganDragging(NQDragView* /*view*/) {}
    virtual void NQDragViewEnteredTarget(NQDragView* /*view*/) {}
    virtual void NQDragViewLeftTarget(NQDragView* /*view*/) {}
    virtual void NQDragViewEndedDragging(NQDragView* /*view*/) {}
    virtual void NQDragViewDidInter(NQDragView* /*view*/) {}
};

class NQDragView : public ui::Control {
public:
    static constexpr double kOverlap = 10; // points the overlap must exceed in width or height

    // The named picture fills the control; targetRect is in the superview's space.
    NQDragView(const ui::Rect& frame, const std::string& imagePath, const ui::Rect& targetRect);
    std::string className() const override { return "NQDragView"; }

    std::shared_ptr<NQDragViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQDragViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ImageView>& dragView() const { return dragView_; }
    const ui::Rect& targetRect() const { return targetRect_; }
    bool isOverTarget() const { return isOverTarget_; }
    ui::Point startPoint() const { return startPoint_; }

    bool beginTrackingWithTouch(const ui::Touch& touch, const ui::Event* event) override;
    bool continueTrackingWithTouch(const ui::Touch& touch, const ui::Event* event) override;
    void endTrackingWithTouch(const ui::Touch* touch, const ui::Event* event) override;
    void cancelTrackingWithEvent(const ui::Event* event) override;

private:
    bool overlapsTarget() const;
    void moveToTouch(const ui::Touch& touch);
    void endDragging();

    std::shared_ptr<ui::ImageView> dragView_;
    ui::Point startPoint_;
    bool isOverTarget_ = false;
    ui::Rect targetRect_;
    std::weak_ptr<NQDragViewDelegate> delegate_;
};
