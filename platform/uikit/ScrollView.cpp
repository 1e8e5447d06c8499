/*
 * Turns drags, flings and calls from code into changes of the bounds origin, which meet in
 * setBounds so that subclasses and the delegate hear of them in one place. ScrollViewPan reports
 * fingers to fingerDown and fingerUp, while the pan's state changes reach handlePan. A release
 * goes to endDrag, which stops, snaps or starts a timed coast; a snap or coast that runs its
 * course ends in finishDeceleration. The motion flags and pending run loop ids link these steps,
 * and delegate calls may re-enter them, so the order of flag changes and calls matters.
 */
#include "platform/uikit/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Scroll views in drags or deceleration; the loop stays in tracking mode while any is.
int& trackingScrollViews() {
    static int count = 0;
    return count;
}

double decayConstant(double rate) {
    // Turns a per-millisecond factor into a per-second exponent: 0.998 gives about 2.002, so about
    // 13.5% of the speed is left after one second. The clamp keeps the result positive and finite;
    // a rate of 1 would give 0, by which decelerationStep divides.
    return -1000.0 * std::log(std::clamp(rate, 0.5, 0.999999));
}

} // namespace

// The pan of a scroll view: it also tells its view when a finger goes down and lifts (tracking, stopping a
// deceleration under the finger), which a plain pan does not report before it begins.
class ScrollViewPan : public PanGestureRecognizer {
public:
    explicit ScrollViewPan(ScrollView* owner) : owner_(owner) {}
    std::string className() const override { return "UIScrollViewPanGestureRecognizer"; }

protected:
    // The view hears of the finger first, so a running coast is already stopped when the base
    // class processes the touch.
    void touchesBegan(const TouchSet& touches, const Event& event) override {
        if (auto v = view(); v && v.get() == owner_) {
            owner_->fingerDown();
        }
        PanGestureRecognizer::touchesBegan(touches, event);
    }
    void touchesEnded(const TouchSet& touches, const Event& event) override {
        // Here the base class goes first and the view's tracking state is cleared after it has
        // handled the lift.
        PanGestureRecognizer::touchesEnded(touches, event);
        if (auto v = view(); v && v.get() == owner_) {
            owner_->fingerUp();
        }
    }
    void touchesCancelled(const TouchSet& touches, const Event& event) override {
        PanGestureRecognizer::touchesCancelled(touches, event);
        if (auto v = view(); v && v.get() == owner_) {
            owner_->fingerUp();
        }
    }

private:
    ScrollView* owner_; // the view owns this recognizer; checked through view() before use
};

ScrollView::ScrollView() {
    init();
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    init();
}

// Withdraws the timer and the delayed ends, then gives back this view's share of the tracking
// count; otherwise the main loop would stay in tracking mode after a view destroyed in mid-motion.
ScrollView::~ScrollView() {
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
    }
    if (snapEnd_) {
        ns::RunLoop::main().cancelPerform(snapEnd_);
    }
    if (animationEnd_) {
        ns::RunLoop::main().cancelPerform(animationEnd_);
    }
    setTrackingMode(false);
}

void ScrollView::init() {
    setClipsToBounds(true);
    pan_ = std::make_shared<ScrollViewPan>(this);
    pan_->setDelaysTouchesBegan(delaysContentTouches_);
    pan_->addTarget([this](GestureRecognizer&) { handlePan(); }, this);
    addGestureRecognizer(pan_);
}

void ScrollView::didMoveToSuperview() {
    // addGestureRecognizer cannot attach during construction (no shared owner yet): attach now.
    auto self = weak_from_this().lock();
    if (!self) {
        return;
    }
    // Recognizers that already have a view are left alone, so moving to another superview does not
    // attach them twice.
    for (auto& recognizer : gestureRecognizers()) {
        if (!recognizer->view()) {
            recognizer->attachToView(self);
        }
    }
}

// --- Content ---

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    noteVisualChange();
}

// Compares what was stored before and after the base call, not the argument. A change of size
// alone reaches only contentOffsetDidChange; a change of offset reaches that hook first and then
// the delegate.
void ScrollView::setBounds(const Rect& bounds) {
    const Point before = contentOffset();
    const Size sizeBefore = this->bounds().size;
    View::setBounds(bounds);
    if (!(before == contentOffset()) || !(sizeBefore == this->bounds().size)) {
        contentOffsetDidChange();
        if (!(before == contentOffset())) {
            if (auto d = delegate()) {
                d->scrollViewDidScroll(this);
            }
        }
    }
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
    // A new offset, animated or not, replaces the pending end of an earlier animation, whose
    // did-end message is then not sent.
    if (animationEnd_) {
        ns::RunLoop::main().cancelPerform(animationEnd_);
        animationEnd_ = 0;
    }
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    View::animate(kSnapDuration, [this, offset] { setContentOffset(offset); });
    animationEnd_ = ns::RunLoop::main().performAfter(kSnapDuration,
                                                     ns::guard(this,
                                                               [this] {
                                                                   // Zeroed before the delegate is called: the delegate
                                                                   // may start another animation, and clearing
                                                                   // afterwards would lose its id. A nonzero id also
                                                                   // tells fingerDown that an animation is running.
                                                                   animationEnd_ = 0;
                                                                   if (auto d = delegate()) {
                                                                       d->scrollViewDidEndScrollingAnimation(this);
                                                                   }
                                                               }),
                                                     ns::RunLoopMode::Common);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    noteVisualChange();
}

// A top inset of 64 lets the content rest at y = -64.
Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// Content 1200 high with a bottom inset of 50 in a view 500 high gives 750. Content 300 high would
// give -200, so the minimum is used instead, which also keeps the range valid for std::clamp.
Point ScrollView::maximumContentOffset() const {
    const Point lo = minimumContentOffset();
    const Size b = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampOffset(Point p) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// The far edge is tested first and the near edge last, so a rectangle larger than the view shows
// its start. In a view 100 high at offset 0, a rectangle from y 50 to 250 first gives 150 and then
// 50.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    const Rect b = bounds();
    Point target = b.origin;
    if (rect.maxX() > b.maxX()) {
        target.x = rect.maxX() - b.width();
    }
    if (rect.minX() < target.x) {
        target.x = rect.minX();
    }
    if (rect.maxY() > b.maxY()) {
        target.y = rect.maxY() - b.height();
    }
    if (rect.minY() < target.y) {
        target.y = rect.minY();
    }
    target = clampOffset(target);
    if (!(target == b.origin)) {
        setContentOffsetAnimated(target, animated);
    }
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) {
        return false;
    }
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(this)) {
        return false;
    }
    // A coast left running would keep writing its own offsets over the new target.
    stopMotion();
    setContentOffsetAnimated({contentOffset().x, -contentInset_.top}, true);
    if (auto d = delegate()) {
        d->scrollViewDidScrollToTop(this);
    }
    return true;
}

// --- Behaviour ---

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setDelaysContentTouches(bool delays) {
    delaysContentTouches_ = delays;
    pan_->setDelaysTouchesBegan(delays);
}

// With the always-bounce flag an axis can be dragged even when the content fits.
bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

bool ScrollView::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
    if (&recognizer != pan_.get()) {
        return View::gestureRecognizerShouldBegin(recognizer);
    }
    // For a view that scrolls only vertically, a translation of (12, 5) is refused and (5, 12)
    // goes on to the content check below.
    const Point t = pan_->translationInView(this);
    const bool h = canScrollHorizontally();
    const bool v = canScrollVertically();
    if (!h && !v) {
        return false;
    }
    // Along one axis only: a drag mostly across it belongs to an enclosing scroller.
    if (h && !v && std::abs(t.y) > std::abs(t.x)) {
        return false;
    }
    if (v && !h && std::abs(t.x) > std::abs(t.y)) {
        return false;
    }
    // One touched descendant that refuses cancellation is enough to veto the drag. The cast is
    // needed because the hook is not const while this method is.
    if (canCancelContentTouches_) {
        for (auto& touched : pan_->touchedViews()) {
            if (touched.get() != this && touched->isDescendantOfView(this) &&
                !const_cast<ScrollView*>(this)->touchesShouldCancelInContentView(touched.get())) {
                return false;
            }
        }
    }
    return true;
}

// --- Motion ---

void ScrollView::setTrackingMode(bool on) {
    // A view counts at most once, so repeated calls with false, as from stopMotion and then the
    // destructor, do not take away another view's share.
    if (on == inTrackingMode_) {
        return;
    }
    inTrackingMode_ = on;
    int& count = trackingScrollViews();
    count += on ? 1 : -1;
    count = std::max(count, 0);
    ns::RunLoop::main().setTracking(count > 0);
}

void ScrollView::fingerDown() {
    tracking_ = true;
    // Armed only when none is pending, so a second finger landing during the wait does not restart
    // it.
    if (delaysContentTouches_ && !contentTouchRelease_) {
        contentTouchRelease_ = ns::RunLoop::main().performAfter(
            kContentTouchDelay, ns::guard(this, [this] { releaseContentTouch(); }), ns::RunLoopMode::Common);
    }
    // Must be read before stopMotion clears decelerating_. A running offset animation counts too,
    // though it is not stopped here.
    touchStoppedMotion_ = decelerating_ || animationEnd_ != 0;
    if (decelerating_) {
        // A finger on a moving list stops it where it is.
        stopMotion();
        if (auto d = delegate()) {
            d->scrollViewDidEndDecelerating(this);
        }
    }
}

// Ends the wait for a resting finger and restores the delay, which releaseContentTouch may have
// switched off for this touch.
void ScrollView::fingerUp() {
    tracking_ = false;
    if (contentTouchRelease_) {
        ns::RunLoop::main().cancelPerform(contentTouchRelease_);
        contentTouchRelease_ = 0;
    }
    pan_->setDelaysTouchesBegan(delaysContentTouches_);
}

void ScrollView::releaseContentTouch() {
    contentTouchRelease_ = 0;
    // Nothing to release once the finger has lifted, a drag has started or the pan has decided.
    if (!tracking_ || dragging_ || !pan_->isUndecided()) {
        return;
    }
    // The finger rests: the content hears its touch-down now; a drag that starts later cancels it.
    pan_->setDelaysTouchesBegan(false);
    detail::recognizerDecided();
}

// Silent: callers that owe the delegate a did-end-decelerating message send it themselves.
// Tracking mode stays on while a drag still needs it.
void ScrollView::stopMotion() {
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
        decelerationTimer_ = nullptr;
    }
    if (snapEnd_) {
        ns::RunLoop::main().cancelPerform(snapEnd_);
        snapEnd_ = 0;
    }
    decelerating_ = false;
    if (!dragging_) {
        setTrackingMode(false);
    }
}

// With a maximum of 500, a drag to 560 shows 530 when bouncing and 500 when not; with a minimum of
// 0, a drag to -40 shows -20.
Point ScrollView::rubberBand(Point p) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    auto axis = [this](double value, double min, double max) {
        if (value < min) {
            return bounces_ ? min - (min - value) / 2 : min;
        }
        if (value > max) {
            return bounces_ ? max + (value - max) / 2 : max;
        }
        return value;
    };
    return {axis(p.x, lo.x, hi.x), axis(p.y, lo.y, hi.y)};
}

void ScrollView::handlePan() {
    const auto keep = weak_from_this().lock(); // delegates may drop this view
    switch (pan_->state()) {
    case GestureRecognizerState::Began: {
        stopMotion();
        if (animationEnd_) {
            ns::RunLoop::main().cancelPerform(animationEnd_);
            animationEnd_ = 0;
        }
        dragging_ = true;
        tracking_ = true;
        // Taken after motion has stopped. Later changes add the whole translation to this start,
        // not to the current offset, so the halving past an edge does not build up from step to
        // step.
        dragStartOffset_ = contentOffset();
        lockedAxis_ = 0;
        if (directionalLockEnabled_) {
            const Point t = pan_->translationInView(this);
            // A tie goes to the horizontal axis: (10, 10) locks to 1.
            lockedAxis_ = std::abs(t.x) >= std::abs(t.y) ? 1 : 2;
        }
        setTrackingMode(true);
        if (auto d = delegate()) {
            d->scrollViewWillBeginDragging(this);
        }
        // The translation made before the pan began is applied at once, without waiting for the
        // next change.
        [[fallthrough]];
    }
    case GestureRecognizerState::Changed: {
        if (!dragging_) {
            return;
        }
        const Point t = pan_->translationInView(this);
        Point target = dragStartOffset_;
        if (canScrollHorizontally() && lockedAxis_ != 2) {
            // Content follows the finger, so the offset runs against it: a finger moving 30 points
            // left raises x by 30.
            target.x -= t.x;
        }
        if (canScrollVertically() && lockedAxis_ != 1) {
            target.y -= t.y;
        }
        setContentOffset(rubberBand(target));
        break;
    }
    case GestureRecognizerState::Ended:
        if (dragging_) {
            // Negated like the translation. An axis that cannot scroll or is locked out gives 0,
            // so it adds nothing to the speed tested in endDrag.
            const Point v = pan_->velocityInView(this);
            endDrag({canScrollHorizontally() && lockedAxis_ != 2 ? -v.x : 0,
                     canScrollVertically() && lockedAxis_ != 1 ? -v.y : 0});
        }
        break;
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // A broken-off drag still goes through endDrag, without speed, so an offset past an edge
        // springs back and the delegate hears that dragging ended.
        if (dragging_) {
            endDrag({0, 0});
        }
        break;
    default:
        break;
    }
}

// With pages 768 wide and a drag from 768 released at 900, a slow release rounds 1.17 to page 1
// and returns to 768, while a velocity of 150 goes to 1536 and -150 to 0. A fling counts from the
// page where the drag started, so a long drag with a fling still turns one page.
Point ScrollView::pageTarget(Point velocity) const {
    const Size page = bounds().size;
    const Point start = dragStartOffset_;
    auto axis = [](double offset, double startOffset, double v, double pageSize) {
        // A view without size has no pages; this avoids dividing by zero.
        if (pageSize <= 0) {
            return offset;
        }
        const double startPage = std::round(startOffset / pageSize);
        double target = std::round(offset / pageSize);
        if (std::abs(v) > kFlingThreshold) {
            target = v > 0 ? startPage + 1 : startPage - 1; // a fling goes one page on
        }
        return target * pageSize;
    };
    const Point p = contentOffset();
    return clampOffset({axis(p.x, start.x, velocity.x, page.width), axis(p.y, start.y, velocity.y, page.height)});
}

void ScrollView::endDrag(Point velocity) {
    const auto keep = weak_from_this().lock();
    dragging_ = false;
    const Point offset = contentOffset();
    Point target = offset;
    // The order of the cases decides: paging excludes the others, an offset past an edge springs
    // back whatever the speed, and only a release within range can coast. The threshold itself
    // does not count: a velocity of (60, 80) has length 100 and stops.
    enum class Next { Stop, Snap, Decelerate } next = Next::Stop;
    if (pagingEnabled_) {
        target = pageTarget(velocity);
        if (!(target == offset)) {
            next = Next::Snap;
        }
    } else if (!(clampOffset(offset) == offset)) {
        target = clampOffset(offset); // sprung past an edge: back in 0.3 s
        next = Next::Snap;
    } else if (std::hypot(velocity.x, velocity.y) > kFlingThreshold) {
        next = Next::Decelerate;
    }
    if (auto d = delegate()) {
        d->scrollViewDidEndDraggingWillDecelerate(this, next != Next::Stop);
    }
    if (next == Next::Stop) {
        setTrackingMode(false);
        return;
    }
    if (dragging_ || decelerating_) {
        return; // the delegate started something else
    }
    decelerating_ = true;
    setTrackingMode(true);
    if (auto d = delegate()) {
        d->scrollViewWillBeginDecelerating(this);
    }
    // The delegate may have ended the motion, for instance through scrollToTop, which calls
    // stopMotion; going on would override it.
    if (!decelerating_) {
        return;
    }
    if (next == Next::Snap) {
        if (!pagingEnabled_) {
            target = clampOffset(contentOffset()); // the delegate may have changed the insets (pull to refresh)
        }
        snapTo(target, true);
    } else {
        startDeceleration(velocity);
    }
}

// The offset has its final value at once, while decelerating_ stays set until the delayed call.
// stopMotion can cancel that call through snapEnd_.
void ScrollView::snapTo(Point target, bool /*asDeceleration*/) {
    View::animate(kSnapDuration, [this, target] { setContentOffset(target); });
    snapEnd_ = ns::RunLoop::main().performAfter(kSnapDuration,
                                                ns::guard(this,
                                                          [this] {
                                                              snapEnd_ = 0;
                                                              finishDeceleration();
                                                          }),
                                                ns::RunLoopMode::Common);
}

// Start point, velocity and time are kept so that each step computes its position afresh; a late
// timer tick does not change the path.
void ScrollView::startDeceleration(Point velocity) {
    decelerationStart_ = contentOffset();
    decelerationVelocity_ = velocity;
    decelerationBegan_ = ns::clock().monotonic();
    decelerationTimer_ = ns::Timer::scheduled(kFrameInterval, true, ns::guard(this, [this] { decelerationStep(); }),
                                              ns::RunLoopMode::Common);
}

void ScrollView::decelerationStep() {
    const double k = decayConstant(decelerationRate_);
    const double t = ns::clock().monotonic() - decelerationBegan_;
    const double decay = std::exp(-k * t);
    const Point v0 = decelerationVelocity_;
    // At 1000 points per second and k of about 2.002 the whole coast covers about 499.5 points, of
    // which about 432 are done after one second.
    Point p{decelerationStart_.x + v0.x / k * (1 - decay), decelerationStart_.y + v0.y / k * (1 - decay)};
    const double remaining = std::hypot(v0.x, v0.y) * decay / k; // distance still to go
    const Point clamped = clampOffset(p);
    const bool hitEdge = !(clamped == p);
    // Half a point left counts as arrived, after about 3.45 s for that example. Reaching an edge
    // on one axis ends the motion on both.
    if (remaining < 0.5 || hitEdge) {
        // The end: the resting point of the decay, or the edge it ran into.
        const Point rest =
            hitEdge ? clamped : clampOffset({decelerationStart_.x + v0.x / k, decelerationStart_.y + v0.y / k});
        decelerationTimer_->invalidate();
        decelerationTimer_ = nullptr;
        // The offset change calls the delegate, which may drop the last owner; this reference
        // keeps the view alive for finishDeceleration.
        const auto keep = weak_from_this().lock();
        setContentOffset(rest);
        finishDeceleration();
        return;
    }
    setContentOffset(p);
}

// Shared end of snaps and coasts. The flags are cleared before the delegate hears, so it sees
// isDecelerating() as false and can start a new motion that nothing here then resets.
void ScrollView::finishDeceleration() {
    const auto keep = weak_from_this().lock();
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
        decelerationTimer_ = nullptr;
    }
    decelerating_ = false;
    if (!dragging_) {
        setTrackingMode(false);
    }
    if (auto d = delegate()) {
        d->scrollViewDidEndDecelerating(this);
    }
}

} // namespace ui
