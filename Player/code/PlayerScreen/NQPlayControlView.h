#pragma once

// NQPlayControlView: the layer over the whole player screen. It owns no control of its own: it holds the
// player picture and the screen's control views in seven slots it asks its delegate for, places them around
// the player rectangle, fades the controls in and out with a 5-second hide timer, and turns taps, one-finger
// pans and two-finger swipes into reports (delegate) and commands (playControlDelegate).
//
// Pans: one starting in the right 110 points of the player changes the system volume, one starting further
// left too (the left zone spans the rest), unless it starts in the seek band (between the top and bottom
// bars) and first moves sideways: then it seeks. Gestures, pans and automatic hiding work only while
// isGestureSupported() (full screen); taps are reported always.
//
// Ownership: owns its tap surface, recognizers, pan zones and timer; slot views are kept by their fields
// (also after a rebuild left them off screen); both delegates are held weakly. Made with std::make_shared.
// Thread: main thread only; timer, taps and recognizers call back on the main run loop.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <memory>

namespace ns {
class Timer;
}
namespace ui {
class GestureRecognizer;
class PanGestureRecognizer;
class SwipeGestureRecognizer;
} // namespace ui

class NQPlayControlViewDelegate;
class NQPlayControlDelegate;

class NQPlayControlView : public ui::View, public NQDoubleTapViewDelegate {
public:
    // Slots asked of the delegate.
    enum Slot : int {
        kSlotPlayer = 0,
        kSlotTop = 1,
        kSlotBottom = 2,
        kSlotLeft = 3,
        kSlotRight = 4,
        kSlotCenter = 5,
        kSlotBehind = 6,
    };
    // Gesture codes reported to the delegate.
    enum Gesture : int {
        kGestureSingleTap = 0,
        kGestureDoubleTap = 1,
        kGestureSwipeUp = 2,
        kGestureSwipeDown = 3,
    };
    // Kinds of the pan under way.
    enum TouchMoveType : int {
        kTouchMoveNone = 0,
        kTouchMoveLeftVolume = 1,
        kTouchMoveRightVolume = 2,
        kTouchMoveSeek = 3,
    };
    static constexpr double kHideDelay = 5.0;
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kRightZoneWidth = 110;
    static constexpr double kMoveThreshold = 10;
    static constexpr double kVolumeStep = 0.02;

    // initWithFrame: a plain view; nothing is built before the first update or reloadData.
    explicit NQPlayControlView(const ui::Rect& frame);
    ~NQPlayControlView() override; // stops the hide timer and shows the status bar

    std::string className() const override { return "NQPlayControlView"; }

    std::shared_ptr<NQPlayControlViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQPlayControlViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> delegate) {
        playControlDelegate_ = std::move(delegate);
    }

    // Slot views as last placed (kept after a rebuild that got none for their slot).
    const std::shared_ptr<ui::View>& viewPlayer() const { return viewPlayer_; }
    const std::shared_ptr<ui::View>& viewTop() const { return viewTop_; }
    const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
    const std::shared_ptr<ui::View>& viewLeft() const { return viewLeft_; }
    const std::shared_ptr<ui::View>& viewRight() const { return viewRight_; }
    const std::shared_ptr<ui::View>& viewCenter() const { return viewCenter_; }
    const std::shared_ptr<ui::View>& viewBehind() const { return viewBehind_; }
    // The transparent tap surface over the player rectangle: parent of slots 1-5, carrier of the recognizers.
    const std::shared_ptr<NQDoubleTapView>& viewAbove() const { return viewAbove_; }
    ui::Rect rectPlayer() const { return rectPlayer_; }
    bool controlIsHidden() const { return controlIsHidden_; }
    bool isGestureSupported() const { return isGestureSupported_; }
    bool isStatusBarHidden() const { return isStatusBarHidden_; }
    bool isTouchMoving() const { return isTouchMoving_; }
    int touchMoveingType() const { return touchMoveingType_; }
    // The running hide timer, null when none.
    const std::shared_ptr<ns::Timer>& controlTimer() const { return controlTimer_; }

    // updateControlFrame:andPlayerFrame:andGestureSupported:andStatusBarHidden: sets the four and rebuilds.
    void updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(const ui::Rect& frame,
                                                                               const ui::Rect& playerFrame,
                                                                               bool gestureSupported,
                                                                               bool statusBarHidden);
    // Rebuilds the slots from the delegate's answers; shows the controls.
    void reloadData();
    // Fades the controls out or in (only with gestures on); the status bar follows them.
    void setControlIsHidden(bool hidden);
    // (Re)starts or stops the 5-second hide timer.
    void startControlTimer();
    void stopControlTimer();

    // NQDoubleTapViewDelegate (the tap surface, 0.4 s after a tap).
    void singleTap(NQDoubleTapView* view) override;
    void doubleTap(NQDoubleTapView* view) override;

    // Recognizer actions.
    void notifyPanGesturRecognizer(ui::GestureRecognizer& recognizer);
    void notifySwipeGesture(ui::GestureRecognizer& recognizer);

private:
    void loadViewGesture();
    void addPlayerGestureRecognizers();
    void removePlayerGestureRecognizers();
    void onControlTimer();
    void TouchMovingOperatorByMoveTypeOperatorType(int moveType, bool direction);
    void placeSlotViews(const std::shared_ptr<ui::View> (&answers)[7]);
    void animateControls(bool hidden);
    void reportGesture(int gesture);

    std::weak_ptr<NQPlayControlViewDelegate> delegate_;
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;

    std::shared_ptr<ui::View> viewPlayer_, viewTop_, viewBottom_, viewLeft_, viewRight_, viewCenter_, viewBehind_;
    std::shared_ptr<NQDoubleTapView> viewAbove_;
    ui::Rect rectPlayer_;
    bool controlIsHidden_ = false;
    bool isGestureSupported_ = false;
    bool isStatusBarHidden_ = false;

    std::shared_ptr<ui::PanGestureRecognizer> gesturePan_;
    std::shared_ptr<ui::SwipeGestureRecognizer> gestureSwipe2FingerUp_, gestureSwipe2FingerDown_;
    std::shared_ptr<ui::View> viewDummyGesture_, viewGestureLeft_, viewGestureRight_, viewGestureHorizon_;
    std::shared_ptr<ns::Timer> controlTimer_;

    ui::Point aTouchStartLocation_, aTouchCurLocation_;
    bool isTouchMoving_ = false;
    int touchMoveingType_ = kTouchMoveNone;
    // The pan under way began inside the seek band. One for all layers: one player screen exists at a time.
    static bool panBeganInSeekBand_;
};
