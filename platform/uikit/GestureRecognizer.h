#pragma once

// ui::GestureRecognizer: watches the touches over its view (and the view's subviews) and calls its actions as
// its state moves: possible -> began -> changed... -> ended (continuous gestures) or possible -> ended
// (discrete ones), or to failed/cancelled. Subclasses read touches and set the state; the base applies the
// rules between recognizers: should-begin (delegate and views), waiting for required recognizers to fail,
// failing the others when one begins over fingers that are down, cancelling the view's touches.
// Ownership: the view owns its recognizers; a recognizer holds its view and delegate weakly.
// Thread: main thread only; actions run inside touch dispatch or delayed calls on the main run loop (the loop
// clock times multi-taps and long presses).

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Event;
class View;

enum class GestureRecognizerState : int {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5,
    Recognized = 3,
};

class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* /*recognizer*/) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer* /*recognizer*/, const Touch& /*touch*/) {
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer* /*recognizer*/,
                                                                                     GestureRecognizer* /*other*/) {
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using State = GestureRecognizerState;
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    virtual std::string className() const { return "UIGestureRecognizer"; }

    // owner is an identity for removeTarget only.
    void addTarget(Action action, const void* owner = nullptr);
    void removeTarget(const void* owner); // null: every action

    std::shared_ptr<View> view() const { return view_.lock(); }
    State state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling cancels a gesture in progress.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }
    // Holds touch-down (and moves) from the view until this recognizer fails; a recognition means the view
    // never hears of the touch (a scroll view's content delay).
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // This recognizer recognizes only once `other` has failed (a single tap waiting for a double tap).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches (the last one while none is down), in view's space (null: the window's).
    virtual Point locationInView(const View* view) const;
    Point locationOfTouchInView(std::size_t index, const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    // The views first hit by the fingers this recognizer watches (a scroll view asks whether to cancel them).
    std::vector<std::shared_ptr<View>> touchedViews() const;

    // --- Dispatch side (the window's touch routing); not for app code ---
    void attachToView(const std::shared_ptr<View>& view) { view_ = view; }
    void detachFromView();
    void routeTouchesBegan(const TouchSet& touches, const Event& event);
    void routeTouchesMoved(const TouchSet& touches, const Event& event);
    void routeTouchesEnded(const TouchSet& touches, const Event& event);
    void routeTouchesCancelled(const TouchSet& touches, const Event& event);
    bool tracksTouch(const Touch* touch) const;
    // Still able to recognize (possible, or holding a recognition until required recognizers fail).
    bool isUndecided() const { return state_ == State::Possible; }
    // Recognized (began or ended from possible) during the current touch sequence.
    bool hasRecognized() const { return recognized_; }
    // Fails this recognizer when another one won over the same fingers.
    void failBecauseOf(GestureRecognizer* winner);
    bool canBePreventedBy(GestureRecognizer* other);
    bool canRecognizeSimultaneouslyWith(GestureRecognizer* other);
    // Back to possible once a final state is reached and every finger lifted.
    void resetIfFinished();

protected:
    // Subclass hooks; the base keeps touches() current before calling them.
    virtual void touchesBegan(const TouchSet& /*touches*/, const Event& /*event*/) {}
    virtual void touchesMoved(const TouchSet& /*touches*/, const Event& /*event*/) {}
    virtual void touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {}
    virtual void touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) { setState(State::Cancelled); }
    // Back to the start of a new gesture (cancel timers here).
    virtual void reset() {}

    void setState(State state);
    const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }
    Point centroidInWindow() const;

private:
    struct Target {
        Action action;
        const void* owner = nullptr;
    };
    void callActions();
    bool shouldBegin();
    void applyRecognition(State state);
    void dependencyResolved(GestureRecognizer* other, bool failed);
    void didFail();

    std::vector<Target> targets_;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesEnded_ = true;
    bool delaysTouchesBegan_ = false;
    bool recognized_ = false;
    bool pending_ = false; // a recognition held until required recognizers fail
    State pendingState_ = State::Possible;
    std::vector<std::weak_ptr<GestureRecognizer>> required_;   // must fail first
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_; // wait for this one
    std::vector<std::shared_ptr<Touch>> touches_;
    Point lastLocation_; // window space, kept after the fingers lift
};

} // namespace ui
