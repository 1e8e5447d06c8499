#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>
#include <memory>

// A clock that moves only when told. Installed on the main run loop by tests (ManualClockScope below), it makes
// a 3,600-second delayed call fire at once: advance() steps time from one due item to the next.
// Thread: now()/monotonic() from any thread; advance() and runUntilIdle() on the main thread only.

namespace ns {

class ManualClock final : public Clock {
public:
    explicit ManualClock(double wallStart = 1'400'000'000.0) : wallStart_(wallStart) {}

    double now() const override { return wallStart_ + (monotonic_.load() - kMonotonicStart); }
    double monotonic() const override { return monotonic_.load(); }

    // Moves time forward by `seconds`. When this clock is installed on the main loop, due timers and delayed
    // calls fire in time order (ties in scheduling order), time standing at each one's due date while it runs,
    // and every task they post runs before the next one; at the end time stands at start + seconds.
    void advance(double seconds);
    // Runs posted tasks and items due now on the main loop until none is left (time does not move).
    void runUntilIdle();

    // Sets time without firing anything (the run loop uses it while advancing; tests may jump the wall date).
    void setMonotonic(double t) { monotonic_.store(t); }
    void setWallTime(double wall) { wallStart_ = wall - (monotonic_.load() - kMonotonicStart); }

private:
    static constexpr double kMonotonicStart = 1000.0;
    std::atomic<double> wallStart_;
    std::atomic<double> monotonic_{kMonotonicStart};
};

// RAII set-up for a test case: declares the calling thread the main thread, resets the main loop (drops posted
// tasks, delayed calls and timers left by an earlier case), installs a fresh manual clock; on destruction resets
// the main loop again and restores the clock that was installed before.
class ManualClockScope {
public:
    explicit ManualClockScope(double wallStart = 1'400'000'000.0);
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *clock_; }
    void advance(double seconds) { clock_->advance(seconds); }
    void runUntilIdle() { clock_->runUntilIdle(); }

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

} // namespace ns
