/*
 * Counts taps and ends once the required number has been made with the required number of fingers.
 * A tap runs from the first finger down to the last finger up; between taps a timer fails the
 * gesture if the next one does not come. Movement, extra fingers or a distant next tap fail it
 * too.
 */
#include "platform/uikit/TapGestureRecognizer.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kNextTapDistance = 40; // a following tap lands near the first
}

TapGestureRecognizer::~TapGestureRecognizer() {
    cancelTimeout();
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    cancelTimeout();
    const Point c = centroidInWindow();
    if (fingersThisTap_ == 0) {
        // Measured from the first tap, not the previous one: after a tap at (100, 100), one at
        // (130, 130) is about 42 away and fails.
        if (tapsDone_ > 0 && std::hypot(c.x - firstTap_.x, c.y - firstTap_.y) > kNextTapDistance) {
            setState(State::Failed);
            return;
        }
        if (tapsDone_ == 0) {
            firstTap_ = c;
        }
    }
    // Taken anew whenever a finger lands, because the centroid jumps then and touchesMoved would
    // count the jump as movement.
    start_ = c;
    fingersThisTap_ = std::max(fingersThisTap_, int(touches().size()));
    if (fingersThisTap_ > touchesRequired_) {
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    const Point c = centroidInWindow();
    if (std::hypot(c.x - start_.x, c.y - start_.y) > kAllowableMovement) {
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    std::size_t remaining = 0;
    for (const auto& t : this->touches()) {
        if (!touches.contains(t.get())) {
            ++remaining;
        }
    }
    if (remaining > 0) {
        return; // the tap ends when the last finger lifts
    }
    if (fingersThisTap_ != touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // Zero marks the next touch as the start of a new tap.
    fingersThisTap_ = 0;
    ++tapsDone_;
    if (tapsDone_ >= tapsRequired_) {
        setState(State::Ended);
    } else {
        armTimeout();
    }
}

void TapGestureRecognizer::reset() {
    cancelTimeout();
    tapsDone_ = 0;
    fingersThisTap_ = 0;
}

void TapGestureRecognizer::armTimeout() {
    cancelTimeout();
    timeout_ = ns::RunLoop::main().performAfter(kMultiTapInterval,
                                                ns::guard(this,
                                                          [this] {
                                                              // The timer has already fired, so its id is cleared
                                                              // before the state change; a later cancelTimeout
                                                              // then has nothing to cancel.
                                                              timeout_ = 0;
                                                              setState(State::Failed);
                                                          }),
                                                ns::RunLoopMode::Common);
}

void TapGestureRecognizer::cancelTimeout() {
    if (timeout_) {
        ns::RunLoop::main().cancelPerform(timeout_);
        timeout_ = 0;
    }
}

} // namespace ui
