#include "platform/uikit/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    const int down = int(touches().size());
    if (down > touchesRequired_) {
        setState(state() == State::Possible ? State::Failed : State::Cancelled);
        return;
    }
    if (down < touchesRequired_ || state() != State::Possible) {
        return;
    }
    start_ = centroidInWindow();
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = ns::RunLoop::main().performAfter(
        minimumDuration_,
        [weak] {
            auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
            if (!self) {
                return;
            }
            self->timer_ = 0;
            if (self->state() == State::Possible && int(self->touches().size()) == self->touchesRequired_) {
                self->setState(State::Began);
            }
        },
        ns::RunLoopMode::Common);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == State::Possible) {
        const Point c = centroidInWindow();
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
