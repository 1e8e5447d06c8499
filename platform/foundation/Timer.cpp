#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace ns {

namespace {
constexpr double kMinimumInterval = 0.0001;
constexpr double kDueSlack = 1e-9;
} // namespace

Timer::Timer(double interval, bool repeats, Callback fn, RunLoopMode mode)
    : interval_(std::max(interval, kMinimumInterval)), repeats_(repeats), fn_(std::move(fn)), mode_(mode) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback fn, RunLoopMode mode) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(fn), mode);
    timer->anchor_ = RunLoop::main().currentClock()->monotonic();
    timer->tick_ = 1;
    timer->scheduleNext();
    return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void()> fn, RunLoopMode mode) {
    Callback callback;
    if (fn) {
        callback = [fn = std::move(fn)](Timer&) { fn(); };
    }
    return scheduled(interval, repeats, std::move(callback), mode);
}

void Timer::scheduleNext() {
    auto self = weak_from_this().lock();
    if (!self) {
        return; // not made by scheduled(): nothing can own it in the loop
    }
    double due = anchor_ + static_cast<double>(tick_) * interval_;
    id_ = RunLoop::main().schedule(due, RunLoop::Item{0, mode_, {}, {}, std::move(self)});
}

void Timer::invalidate() {
    if (!valid_) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the loop's reference may be the last one
    valid_ = false;
    if (id_ != 0) {
        RunLoop::main().cancelPerform(std::exchange(id_, 0));
    }
    fn_ = nullptr;
}

double Timer::fireDate() const {
    if (!valid_) {
        return 0;
    }
    auto clock = RunLoop::main().currentClock();
    return clock->now() + (anchor_ + static_cast<double>(tick_) * interval_ - clock->monotonic());
}

void Timer::setFireDate(double wallDate) {
    if (!valid_) {
        return;
    }
    auto clock = RunLoop::main().currentClock();
    if (id_ != 0) {
        RunLoop::main().cancelPerform(std::exchange(id_, 0));
    }
    anchor_ = clock->monotonic() + (wallDate - clock->now());
    tick_ = 0;
    scheduleNext();
}

void Timer::fire() {
    if (!valid_ || !fn_) {
        return;
    }
    const auto keep = weak_from_this().lock();
    Callback fn = fn_; // a copy: the callback may invalidate and so clear fn_
    fn(*this);
    if (!repeats_) {
        invalidate();
    }
}

void Timer::fireFromLoop() {
    id_ = 0;
    if (!valid_ || !fn_) {
        return;
    }
    Callback fn = std::move(fn_); // held here so invalidate() inside the callback does not destroy it mid-call
    fn(*this);
    if (!valid_) {
        return;
    }
    fn_ = std::move(fn);
    if (id_ != 0) {
        return; // the callback moved the fire date
    }
    if (!repeats_) {
        invalidate();
        return;
    }
    // Missed ticks are skipped: the next fire is the first tick of the original phase after now.
    double now = RunLoop::main().currentClock()->monotonic();
    auto k = std::max<std::int64_t>(tick_ + 1, static_cast<std::int64_t>(std::floor((now - anchor_) / interval_)) + 1);
    while (anchor_ + static_cast<double>(k) * interval_ <= now + kDueSlack) {
        ++k;
    }
    tick_ = k;
    scheduleNext();
}

double Timer::secondsUntilNextFire(const RunLoop& loop) {
    std::lock_guard lock(loop.mutex_);
    if (!loop.posted_.empty()) {
        return 0;
    }
    RunLoop::Slot slot;
    if (!loop.findNextDue(std::numeric_limits<double>::infinity(), &slot)) {
        return std::numeric_limits<double>::infinity();
    }
    return std::max(0.0, slot.first - loop.clock_->monotonic());
}

} // namespace ns
