/*
 * Drives a callback at display rate from a repeating ns::Timer. Changes of interval, loop or pause
 * state go through reschedule(), which drops the old timer and makes a new one only while the link
 * is valid, added and not paused. The timer calls fire(), which stamps the time before calling the
 * function. invalidate() is final, since nothing sets valid_ again.
 */
#include "platform/media/DisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

namespace media {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback fn) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(fn)));
}

DisplayLink::~DisplayLink() {
    if (timer_) {
        timer_->invalidate();
    }
}

void DisplayLink::setFrameInterval(int interval) {
    if (interval >= 1 && interval != frameInterval_) {
        frameInterval_ = interval;
        reschedule();
    }
}

void DisplayLink::addToRunLoop(ns::RunLoop& loop, ns::RunLoopMode mode) {
    if (!valid_ || &loop != &ns::RunLoop::main()) {
        return;
    }
    added_ = true;
    mode_ = mode;
    reschedule();
}

void DisplayLink::removeFromRunLoop(ns::RunLoop& loop, ns::RunLoopMode mode) {
    if (&loop == &ns::RunLoop::main() && added_ && mode == mode_) {
        added_ = false;
        reschedule();
    }
}

void DisplayLink::setPaused(bool paused) {
    if (paused != paused_) {
        paused_ = paused;
        reschedule();
    }
}

void DisplayLink::invalidate() {
    valid_ = false;
    added_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void DisplayLink::reschedule() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (!valid_ || !added_ || paused_) {
        return;
    }
    // The timer's function holds the link: the loop keeps a scheduled link alive, as the platform did.
    auto self = shared_from_this();
    // The period is in seconds: an interval of 1 gives 1/60, about 0.0167, and 2 gives about
    // 0.0333.
    timer_ = ns::Timer::scheduled(
        frameInterval_ / kRefreshRate, true, [self] { self->fire(); }, mode_);
}

void DisplayLink::fire() {
    if (!valid_ || paused_) {
        return;
    }
    timestamp_ = ns::clock().monotonic();
    // The function may call invalidate(), which drops the timer and perhaps the last owner of the
    // link; this reference keeps the link and fn_ alive until the call returns.
    const auto keep = weak_from_this().lock();
    if (fn_) {
        fn_(*this);
    }
}

} // namespace media
