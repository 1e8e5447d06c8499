/*
 * Recognizes a press held in place by running a one-shot timer against finger movement. The timer
 * starts when the required number of fingers is down and moves the state to Began if it is still
 * Possible when it fires. Moving too far or lifting before that cancels the timer and fails the
 * gesture.
 */
#include "platform/uikit/LongPressGestureRecognizer.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    const int down = int(touches().size());
    // With two touches required, the first finger only waits, the second starts the timer, and a
    // third fails the gesture or cancels one already begun.
    if (down > touchesRequired_) {
        setState(state() == State::Possible ? State::Failed : State::Cancelled);
        return;
    }
    if (down < touchesRequired_ || state() != State::Possible) {
        return;
    }
    start_ = centroidInWindow();
    cancelTimer();
    timer_ = ns::RunLoop::main().performAfter(minimumDuration_,
                                              ns::guard(this,
                                                        [this] {
                                                            // Cleared first because this timer has fired, so
                                                            // cancelTimer has nothing left to cancel.
                                                            timer_ = 0;
                                                            if (state() == State::Possible &&
                                                                int(touches().size()) == touchesRequired_) {
                                                                setState(State::Began);
                                                            }
                                                        }),
                                              ns::RunLoopMode::Common);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == State::Possible) {
        const Point c = centroidInWindow();
        // The limit itself is still allowed: at the default 10, a shift of (6, 8) is exactly 10
        // and passes, while (7, 8) is about 10.6 and fails. Once begun, movement has no limit.
        if (std::hypot(c.x - start_.x, c.y - start_.y) > allowableMovement_) {
            cancelTimer();
            setState(State::Failed);
        }
    } else {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    cancelTimer();
    // The first finger to lift decides the outcome, even if others remain down.
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) {
        ns::RunLoop::main().cancelPerform(timer_);
        timer_ = 0;
    }
}

} // namespace ui
