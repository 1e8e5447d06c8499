#pragma once

// The base of every pop-up: a view that puts itself on the application delegate's window above the root
// controller's views, covers the window less four margins (measured from the edges as the user sees them),
// catches touches outside its content on a back view, places its content by the first placement flag set,
// and turns itself to the interface orientation, since views placed directly on the window do not rotate.
//
// Owns its back view and content view. Must be owned by a shared_ptr (make_shared) before show:, as views are.
// Observes the device-orientation notification from creation to destruction; it only lays out again while
// its superview is a window. Main thread only; showFinishedAction and closeFinishedAction run on the main run
// loop when the 0.2 s fades finish (at once for an unanimated close).

#include "platform/foundation/Subscription.h"
#include "platform/uikit/View.h"
#include "ui/NQImageViewDelegate.h"

#include <cstdint>
#include <memory>

namespace ns {
struct Notification;
}
class NQImageView;

class NQCustomPopView : public ui::View, public NQImageViewDelegate {
public:
    explicit NQCustomPopView(const ui::Rect& frame);
    ~NQCustomPopView() override;

    const std::shared_ptr<NQImageView>& viewBack() const { return viewBack_; }
    // Replaces the back view (the old one leaves); the pop-up becomes its delegate.
    void setViewBack(std::shared_ptr<NQImageView> view);
    void setviewBack(std::shared_ptr<NQImageView> view) { setViewBack(std::move(view)); }
    const std::shared_ptr<ui::View>& viewContent() const { return viewContent_; }
    // Also adds the view above the back view.
    void setViewContent(std::shared_ptr<ui::View> view);

    // Margins between the window's edges and the pop-up; each setter lays out at once.
    float fTopSpace() const { return fTopSpace_; }
    void setFTopSpace(float value);
    float fBottomSpace() const { return fBottomSpace_; }
    void setFBottomSpace(float value);
    float fLeftSpace() const { return fLeftSpace_; }
    void setFLeftSpace(float value);
    float fRightSpace() const { return fRightSpace_; }
    void setFRightSpace(float value);

    // Placement flags: the first set in the order centre, bottom, right-top, top, left-bottom, right-bottom
    // wins at the next layout. Setting one does not lay out.
    unsigned char bCloseWhenClickBack = 1;
    unsigned char bShowAtCenter = 1;
    unsigned char bShowAtBottom = 0;
    unsigned char bShowAtTop = 0;
    unsigned char bShowAtRightTop = 0;
    ui::Size sizeRightTop;
    unsigned char bShowAtLeftBottom = 0;
    ui::Size sizeLeftBottom;
    unsigned char bShowAtRightBottom = 0;
    ui::Size sizeRightBottom;
    // While true, layout leaves the content alone.
    bool isPauseClickedAdWebView = false;

    // Adds the pop-up to the window (or brings it to the front there), lays it out and fades it in.
    // Nothing at all when the application delegate has no window.
    virtual void show(bool animated);
    virtual void close(bool animated);
    virtual void showFinishedAction() {}
    // Removes the pop-up from its superview; overrides call the base.
    virtual void closeFinishedAction();
    // The layout for the current interface orientation.
    virtual void setViewTransform();
    void deviceOrientationDidChange(const ns::Notification& notification);

    // The interface orientation of the last layout (0 before the first).
    int lastOrientation() const { return lastOrientation_; }

    void NQImageViewTouchBegin(NQImageView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

    void didMoveToSuperview() override;

private:
    void adoptBackView();

    int lastOrientation_ = 0;
    // Raised by every show and close: a fade's completion removes the pop-up only while its close is current.
    std::uint64_t presentation_ = 0;
    std::shared_ptr<NQImageView> viewBack_;
    std::shared_ptr<ui::View> viewContent_;
    float fTopSpace_ = 0;
    float fBottomSpace_ = 0;
    float fLeftSpace_ = 0;
    float fRightSpace_ = 0;
    ns::Subscription orientationObservation_;
};
