/*
 * Stacks the player picture, a tap surface carrying the control bars, and a view below the film,
 * and turns touches into commands. The geometry and two switches are stored first, then reloadData
 * asks the layout delegate for the slot views, places them and measures the gesture zones from the
 * bars. Taps, two-finger swipes and one-finger pans go out to the delegates or change the system
 * volume. Visibility runs in a cycle: setControlIsHidden starts a fade, a finished fade-in starts
 * the timer, and the timer asks for hiding again.
 */
#include "Player/code/PlayerScreen/NQPlayControlView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerScreen/NQPlayControlViewDelegate.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// One value shared by all instances. It remembers that the pan began in the seek band even when a
// side zone claimed it first, until the pan turns out vertical or ends.
bool NQPlayControlView::panBeganInSeekBand_ = false;

namespace {

double heightOf(const std::shared_ptr<ui::View>& view) {
    // A missing bar counts as height 0, so the layout sums below need no special case for it.
    return view ? view->frame().size.height : 0;
}

// Whole points apart: the difference is cut toward zero before its size is taken.
int wholeDistance(double from, double to) {
    // From 10 to 22.9 gives 12, and from 22.9 to 10 gives 12 as well; a move of less than one
    // point gives 0.
    return std::abs(static_cast<int>(std::trunc(to - from)));
}

// The tap surface over the player. Its recognizers do not cancel its touches, so the finger lifted at the end of a
// pan or a swipe still ends a touch here; such a touch is not a tap (it would toggle the controls the pan just
// showed, and turn the user's next tap into the opposite of what it means).
class PlayerTapSurface : public NQDoubleTapView {
public:
    using NQDoubleTapView::NQDoubleTapView;

    // A single touch with a recognized gesture swallows the whole set, so the base class sees no
    // end for any of them. Recognizers are held weakly, and those already gone are skipped.
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override {
        for (const auto& touch : touches) {
            for (const auto& weak : touch->gestureRecognizers()) {
                if (auto recognizer = weak.lock(); recognizer && recognizer->hasRecognized()) {
                    return;
                }
            }
        }
        NQDoubleTapView::touchesEnded(touches, event);
    }
};

} // namespace

NQPlayControlView::NQPlayControlView(const ui::Rect& frame) : ui::View(frame) {}

// The status bar belongs to the application and setControlIsHidden may have hidden it, so it is
// brought back here; otherwise it would stay hidden after the player is gone.
NQPlayControlView::~NQPlayControlView() {
    stopControlTimer();
    ui::Application::sharedApplication()->setStatusBarHidden(false);
}

void NQPlayControlView::updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(
    const ui::Rect& frame, const ui::Rect& playerFrame, bool gestureSupported, bool statusBarHidden) {
    // All four values must be in place before reloadData, which reads them while placing views.
    // The first rectangle is the whole layer; the second is the film's place within it.
    setFrame(frame);
    rectPlayer_ = playerFrame;
    isGestureSupported_ = gestureSupported;
    isStatusBarHidden_ = statusBarHidden;
    reloadData();
}

// Rebuilds the stack and can be called again at any time. Without a delegate that answers for
// layout, it leaves everything as it stands.
void NQPlayControlView::reloadData() {
    auto d = delegate();
    if (!d || !d->implements(NQPlayControlViewDelegate::Method::ViewForLayout)) {
        return;
    }
    // The player picture is asked for until there is one, and then kept, lowest of all.
    if (!viewPlayer_) {
        viewPlayer_ = d->NQPlayControlViewViewForLayout(this, kSlotPlayer);
    }
    if (viewPlayer_) {
        viewPlayer_->setFrame(rectPlayer_);
        if (!viewPlayer_->superview()) {
            addSubview(viewPlayer_);
        }
    }

    // Ends the countdown of the previous layout. When gestures are supported, the fade-in
    // requested at the end starts a new one.
    stopControlTimer();
    if (viewAbove_) {
        viewAbove_->removeFromSuperview();
        // Detached on each reload, so a surface whose gesture support was switched off is left
        // without recognizers; they are attached again below when it is on.
        removePlayerGestureRecognizers();
    }
    if (viewBehind_) {
        viewBehind_->removeFromSuperview();
    }
    if (!viewAbove_) {
        viewAbove_ = std::make_shared<PlayerTapSurface>(rectPlayer_);
        // shared_from_this needs an owning shared_ptr, so this method cannot be called from the
        // constructor.
        viewAbove_->setDelegateTapView(std::static_pointer_cast<NQPlayControlView>(shared_from_this()));
        viewAbove_->setBackgroundColor(ui::Color::clearColor());
        viewAbove_->setOpaque(false);
    }
    viewAbove_->setFrame(rectPlayer_);

    // The views leave the screen but the fields keep them: placeSlotViews compares against them to
    // tell a new view from one answered again.
    for (const auto* field : {&viewTop_, &viewBottom_, &viewLeft_, &viewRight_, &viewCenter_, &viewBehind_}) {
        if (*field) {
            (*field)->removeFromSuperview();
        }
    }
    // Indexed by slot number, so the slots from kSlotTop to kSlotBehind must stay below 7. The
    // player slot is not among them; it was asked for above.
    std::shared_ptr<ui::View> answers[7];
    for (int slot = kSlotTop; slot <= kSlotBehind; ++slot) {
        answers[slot] = d->NQPlayControlViewViewForLayout(this, slot);
    }
    placeSlotViews(answers);
    // Runs after the bars are placed, because the seek band is measured from them, and before the
    // tap surface is added, so that the surface lies on top.
    loadViewGesture();
    addSubview(viewAbove_);
    if (isGestureSupported_) {
        addPlayerGestureRecognizers();
    }
    setControlIsHidden(false);
}

// A null answer leaves its field unchanged. Centre, top and bottom are framed on each call, while
// left, right and behind are framed only when the view is new, so one answered again keeps the
// frame it has.
void NQPlayControlView::placeSlotViews(const std::shared_ptr<ui::View> (&answers)[7]) {
    const double layerWidth = frame().size.width;
    const double layerHeight = frame().size.height;
    const double W = rectPlayer_.size.width;
    const double H = rectPlayer_.size.height;
    const double T = isStatusBarHidden_ ? 0 : ui::Application::statusBarHeight;

    if (const auto& center = answers[kSlotCenter]) {
        ui::Size own = center->frame().size;
        center->setFrame({(W - own.width) / 2, 0, own.width, own.height});
        // Added before the other controls, so the bars and side views lie over it where they
        // overlap.
        viewAbove_->addSubview(center);
        viewCenter_ = center;
    }
    if (const auto& left = answers[kSlotLeft]) {
        if (left != viewLeft_) {
            ui::Size own = left->frame().size;
            // Centred in the part below the status-bar inset: with H 320, T 20 and a height of
            // 100, y is 20 + 100 = 120.
            left->setFrame({0, T + (H - T - own.height) / 2, own.width, own.height});
        }
        viewAbove_->addSubview(left);
        viewLeft_ = left;
    }
    if (const auto& top = answers[kSlotTop]) {
        top->setFrame({0, T, W, top->frame().size.height});
        viewAbove_->addSubview(top);
        viewTop_ = top;
    }
    if (const auto& bottom = answers[kSlotBottom]) {
        double own = bottom->frame().size.height;
        bottom->setFrame({0, H - own, W, own});
        viewAbove_->addSubview(bottom);
        viewBottom_ = bottom;
    }
    if (const auto& right = answers[kSlotRight]) {
        if (right != viewRight_) {
            // Centred between the bars placed now (below the status-bar inset when it does not fit), a little
            // higher than the middle.
            ui::Size own = right->frame().size;
            // With H 320, T 20 and bars of 44 and 56, free is 200. A view 120 high then gets y =
            // 20 + 44 + 40 - 28 = 76. One 220 high does not fit, so the bars are ignored and y =
            // 20 + 40 - 28 = 32.
            double t = heightOf(answers[kSlotTop]);
            double b = heightOf(answers[kSlotBottom]);
            double free = H - t - b - T;
            double y = free >= own.height ? T + t + (free - own.height) / 2 - 28 : T + (H - T - own.height) / 2 - 28;
            right->setFrame({W - own.width, y, own.width, own.height});
        }
        viewAbove_->addSubview(right);
        viewRight_ = right;
    }
    if (const auto& behind = answers[kSlotBehind]) {
        if (behind != viewBehind_) {
            // Starts at the film's lower edge; in a layer 568 high, a film of 180 at the top
            // leaves 388.
            behind->setFrame({0, rectPlayer_.maxY(), layerWidth, layerHeight - H});
        }
        // Goes into the layer itself, not onto the tap surface, so it takes no part in the
        // player's taps or in the fading of the bars.
        addSubview(behind);
        viewBehind_ = behind;
    }
}

void NQPlayControlView::loadViewGesture() {
    // The holder and the zones are made once and reused by later layouts.
    if (!viewDummyGesture_) {
        viewDummyGesture_ = std::make_shared<ui::View>(rectPlayer_);
        viewDummyGesture_->setBackgroundColor(ui::Color::clearColor());
        viewDummyGesture_->setOpaque(false);
        viewDummyGesture_->setUserInteractionEnabled(false); // only its zones' frames are used
    }
    // Resizing the holder carries the side zones along through their masks: the left keeps its
    // width, the right stays at the right edge, and both follow the height. Only the band is
    // measured anew.
    viewDummyGesture_->setFrame(rectPlayer_);
    addSubview(viewDummyGesture_);
    const ui::Size holder = viewDummyGesture_->bounds().size;
    if (!viewGestureLeft_) {
        // The screen's long side, whatever the player's width: on a full-screen player the two side zones
        // cover the whole width.
        double longSide = ui::Screen::mainScreen()->bounds().size.height;
        // On a player narrower than the long side this zone overlaps the right one, and the pan
        // handler tests the left first.
        viewGestureLeft_ = std::make_shared<ui::View>(ui::Rect{0, 0, longSide - kRightZoneWidth, holder.height});
        viewGestureLeft_->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin |
                                              ui::ViewAutoresizingFlexibleHeight);
        viewDummyGesture_->addSubview(viewGestureLeft_);
    }
    if (!viewGestureRight_) {
        viewGestureRight_ =
            std::make_shared<ui::View>(ui::Rect{holder.width - kRightZoneWidth, 0, kRightZoneWidth, holder.height});
        viewGestureRight_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                               ui::ViewAutoresizingFlexibleHeight);
        viewDummyGesture_->addSubview(viewGestureRight_);
    }
    if (!viewGestureHorizon_) {
        viewGestureHorizon_ = std::make_shared<ui::View>();
        viewDummyGesture_->addSubview(viewGestureHorizon_);
    }
    for (const auto& zone : {viewGestureLeft_, viewGestureRight_, viewGestureHorizon_}) {
        zone->setBackgroundColor(ui::Color::clearColor());
        zone->setOpaque(false);
        zone->setUserInteractionEnabled(false);
    }
    // The seek band: between the top and bottom bars last placed (also when they are off screen now).
    double top = heightOf(viewTop_);
    // With a height of 320 and bars of 44 and 56, the band is 220 high. It spans the full width
    // and so overlaps the side zones; the direction of the pan decides between them.
    viewGestureHorizon_->setFrame({0, top, holder.width, holder.height - top - heightOf(viewBottom_)});
}

void NQPlayControlView::addPlayerGestureRecognizers() {
    // Recognizers are created once and attached again after each reload.
    if (!gesturePan_) {
        gesturePan_ = std::make_shared<ui::PanGestureRecognizer>(
            ns::guard(this, [this](ui::GestureRecognizer& recognizer) { notifyPanGesturRecognizer(recognizer); }));
        gesturePan_->setMaximumNumberOfTouches(1);
        gesturePan_->setCancelsTouchesInView(false); // taps still reach the tap surface
    }
    auto swipe = [&](unsigned direction) {
        auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>(
            ns::guard(this, [this](ui::GestureRecognizer& r) { notifySwipeGesture(r); }));
        // Two fingers here against at most one for the pan keep the two kinds of gesture apart.
        recognizer->setNumberOfTouchesRequired(2);
        recognizer->setDirection(direction);
        return recognizer;
    };
    if (!gestureSwipe2FingerUp_) {
        gestureSwipe2FingerUp_ = swipe(ui::SwipeGestureRecognizerDirectionUp);
    }
    if (!gestureSwipe2FingerDown_) {
        gestureSwipe2FingerDown_ = swipe(ui::SwipeGestureRecognizerDirectionDown);
    }
    viewAbove_->addGestureRecognizer(gesturePan_);
    viewAbove_->addGestureRecognizer(gestureSwipe2FingerUp_);
    viewAbove_->addGestureRecognizer(gestureSwipe2FingerDown_);
}

void NQPlayControlView::removePlayerGestureRecognizers() {
    // The casts bring the different types into one list. Entries are null as long as gestures have
    // not been supported yet; the caller makes sure viewAbove_ exists.
    for (const auto& recognizer : {std::static_pointer_cast<ui::GestureRecognizer>(gesturePan_),
                                   std::static_pointer_cast<ui::GestureRecognizer>(gestureSwipe2FingerUp_),
                                   std::static_pointer_cast<ui::GestureRecognizer>(gestureSwipe2FingerDown_)}) {
        if (recognizer) {
            viewAbove_->removeGestureRecognizer(recognizer.get());
        }
    }
}

// --- Showing and hiding ---

void NQPlayControlView::setControlIsHidden(bool hidden) {
    if (!isGestureSupported_) {
        return;
    }
    // A request to hide is turned into a request to show when the delegate refuses or a seek is
    // moving. The fade-in then starts the timer again, so hiding is tried anew after another
    // delay.
    if (hidden) {
        auto d = delegate();
        bool seeking = isTouchMoving_ && touchMoveingType_ == kTouchMoveSeek;
        if ((d && !d->NQPlayControlControlHideSupported()) || seeking) {
            hidden = false;
        }
    }
    controlIsHidden_ = hidden;
    animateControls(hidden);
    ui::Application::sharedApplication()->setStatusBarHidden(controlIsHidden_);
}

void NQPlayControlView::animateControls(bool hidden) {
    // The list is copied into both blocks, so the end of the fade deals with the views it started
    // with even if a reload has replaced the fields.
    std::vector<std::shared_ptr<ui::View>> views{viewTop_, viewBottom_, viewLeft_, viewRight_};
    std::erase(views, nullptr);
    if (hidden && viewCenter_) {
        viewCenter_->setHidden(true); // the overlay goes at once, the bars fade
    }
    ui::View::animate(
        kFadeDuration,
        [views, hidden] {
            for (const auto& v : views) {
                v->setAlpha(hidden ? 0 : 1);
            }
        },
        ns::guard(this, [this, views, hidden](bool finished) {
            // An interrupted fade changes neither the hidden state nor the timer, so an overtaken
            // hide cannot remove bars that a later show brought back.
            if (!finished) {
                return;
            }
            for (const auto& v : views) {
                v->setHidden(hidden);
            }
            if (hidden) {
                stopControlTimer();
                return;
            }
            if (viewCenter_) {
                viewCenter_->setHidden(false);
            }
            // The delay counts from the end of the fade-in, not from the tap.
            startControlTimer();
        }));
}

void NQPlayControlView::startControlTimer() {
    // Keeps at most one countdown pending; each new show starts the delay over.
    stopControlTimer();
    controlTimer_ =
        ns::Timer::scheduled(kHideDelay, false, std::function<void()>(ns::guard(this, [this] { onControlTimer(); })));
}

void NQPlayControlView::stopControlTimer() {
    if (controlTimer_ && controlTimer_->isValid()) {
        controlTimer_->invalidate();
    }
    controlTimer_.reset();
}

void NQPlayControlView::onControlTimer() {
    // A call from a timer that was stopped meanwhile is ignored. The timer is cleared before
    // hiding because a refused hide leads to a new one.
    if (!controlTimer_ || !controlTimer_->isValid()) {
        return;
    }
    stopControlTimer();
    setControlIsHidden(true);
}

// --- Taps and swipes ---

void NQPlayControlView::reportGesture(int gesture) {
    if (auto d = delegate()) {
        d->NQPlayControlViewDidTriggerGesture(this, gesture);
    }
}

void NQPlayControlView::singleTap(NQDoubleTapView* /*view*/) {
    // Without gesture support the controls do not toggle, but the tap is still reported.
    if (isGestureSupported_) {
        setControlIsHidden(!controlIsHidden_);
    }
    reportGesture(kGestureSingleTap);
}

void NQPlayControlView::doubleTap(NQDoubleTapView* /*view*/) {
    if (auto commands = playControlDelegate()) {
        commands->NQPlayControlSwitchPlayerScalingMode();
    }
    reportGesture(kGestureDoubleTap);
}

void NQPlayControlView::notifySwipeGesture(ui::GestureRecognizer& recognizer) {
    // Both swipes send the film to a TV, which needs a connection, so without a network they are
    // dropped and not even reported.
    if (recognizer.state() != ui::GestureRecognizerState::Recognized || !NetworkReachability::connectedToNetwork()) {
        return;
    }
    // Both recognizers share this handler and are told apart by address.
    bool up = &recognizer == gestureSwipe2FingerUp_.get();
    if (!up && &recognizer != gestureSwipe2FingerDown_.get()) {
        return;
    }
    reportGesture(up ? kGestureSwipeUp : kGestureSwipeDown);
    if (auto commands = playControlDelegate()) {
        if (up) {
            commands->NQPlayControlPushToTvPlay();
        } else {
            commands->NQPlayControlPushToTvDownload();
        }
    }
}

// --- Pans ---

void NQPlayControlView::notifyPanGesturRecognizer(ui::GestureRecognizer& recognizer) {
    if (!viewAbove_ || !viewGestureLeft_) {
        return;
    }
    // The tap surface and the zone holder both use rectPlayer_ as their frame, so this point can
    // be compared directly with the zones' frames.
    const ui::Point p = recognizer.locationInView(viewAbove_.get());
    const ui::Rect left = viewGestureLeft_->frame();
    const ui::Rect right = viewGestureRight_->frame();
    const ui::Rect band = viewGestureHorizon_->frame();
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        aTouchStartLocation_ = p;
        touchMoveingType_ = kTouchMoveNone;
        isTouchMoving_ = false;
        // The type stays kTouchMoveNone, which makes the Changed events of this pan return at
        // once. Hidden controls do not block the area.
        if (!controlIsHidden_ && viewBottom_ && viewBottom_->frame().contains(p)) {
            return; // on the bottom bar's own controls: not ours
        }
        // The side zones come before the band they overlap, so a pan there starts as volume and
        // may still become a seek.
        if (left.contains(p)) {
            touchMoveingType_ = kTouchMoveLeftVolume;
        } else if (right.contains(p)) {
            touchMoveingType_ = kTouchMoveRightVolume;
        } else if (band.contains(p)) {
            touchMoveingType_ = kTouchMoveSeek;
        }
        panBeganInSeekBand_ = band.contains(p);
        return;
    case ui::GestureRecognizerState::Changed: {
        if (touchMoveingType_ == kTouchMoveNone) {
            return;
        }
        if (!left.contains(p) && !right.contains(p) && !band.contains(p)) {
            return;
        }
        // Runs until the threshold is first passed, after which the kind is fixed. A pan that
        // began outside the band does not become a seek, however far sideways it goes.
        if (!isTouchMoving_) {
            int dx = wholeDistance(aTouchStartLocation_.x, p.x);
            int dy = wholeDistance(aTouchStartLocation_.y, p.y);
            if (dx > kMoveThreshold || dy > kMoveThreshold) {
                isTouchMoving_ = true;
                // The first clear movement settles the kind: mostly vertical keeps the volume for the whole
                // pan; sideways from the seek band seeks.
                if (dy > kMoveThreshold && dy > dx) {
                    panBeganInSeekBand_ = false;
                } else if (panBeganInSeekBand_) {
                    touchMoveingType_ = kTouchMoveSeek;
                }
            }
        }
        int dx = wholeDistance(aTouchStartLocation_.x, p.x);
        int dy = wholeDistance(aTouchStartLocation_.y, p.y);
        bool seek = touchMoveingType_ == kTouchMoveSeek;
        // A step needs more whole points along the pan's own axis than across it. Dropped events
        // leave the start point alone, so slow movement adds up: in a seek from x 100, 100.6 gives
        // 0 and is dropped, then 101.2 gives 1 and makes a step.
        if ((seek && !(dx > dy)) || (!seek && !(dy > dx)) || !isTouchMoving_) {
            return;
        }
        aTouchCurLocation_ = p;
        // One step per processed event, however far the finger went since the last one.
        if (!seek && aTouchCurLocation_.y != aTouchStartLocation_.y) {
            // True means down for the volume and, in the seek call below, to the left.
            TouchMovingOperatorByMoveTypeOperatorType(touchMoveingType_, aTouchCurLocation_.y > aTouchStartLocation_.y);
        } else if (seek && aTouchCurLocation_.x != aTouchStartLocation_.x) {
            TouchMovingOperatorByMoveTypeOperatorType(kTouchMoveSeek, aTouchCurLocation_.x < aTouchStartLocation_.x);
        }
        // The next event is measured from this point, so a finger that turns back reverses the
        // steps at once.
        aTouchStartLocation_ = aTouchCurLocation_;
        return;
    }
    case ui::GestureRecognizerState::Ended:
        panBeganInSeekBand_ = false;
        // Tested before the resets below, which erase the kind. A seek that did not pass the
        // threshold sends no end command.
        if (isTouchMoving_ && touchMoveingType_ == kTouchMoveSeek) {
            if (auto commands = playControlDelegate()) {
                commands->NQPlayControlHorizonPanGestureEnded();
            }
        }
        touchMoveingType_ = kTouchMoveNone;
        isTouchMoving_ = false;
        aTouchStartLocation_ = {};
        aTouchCurLocation_ = {};
        return;
    default:
        return; // cancelled and failed pans are reset by the next one's start
    }
}

void NQPlayControlView::TouchMovingOperatorByMoveTypeOperatorType(int moveType, bool direction) {
    if (moveType == kTouchMoveSeek) {
        if (auto commands = playControlDelegate()) {
            commands->NQPlayControlHorizonPanGestureMoved(direction);
        }
        // Each seek step shows the controls again and so renews their delay.
        setControlIsHidden(false);
    } else if (moveType == kTouchMoveLeftVolume || moveType == kTouchMoveRightVolume) {
        // The system output volume, in steps of 0.02 (down when the finger moved down).
        auto music = media::MusicPlayerController::applicationMusicPlayer();
        // Down from 0.50 gives 0.48; up from 0.99 gives 1.01, which is cut to 1.0.
        double volume = music->volume() + (direction ? -kVolumeStep : kVolumeStep);
        music->setVolume(std::clamp(volume, 0.0, 1.0));
    }
}
