#pragma once

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

// A timer on the main run loop. It holds a std::function, never its owner: owners keep the shared_ptr and call
// invalidate() at teardown (capture a weak handle, see ns::guard, when the callback touches the owner).
// The main loop keeps a scheduled timer alive until it is invalidated or, when it does not repeat, has fired.
// A repeating timer that missed ticks (tracking mode, a long event) fires once and keeps its phase.
// Thread: main thread only; the callback runs on the main thread.

namespace ns {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // First fire after `interval` seconds; intervals below 0.1 ms count as 0.1 ms.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback fn,
                                            RunLoopMode mode = RunLoopMode::Default);
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void()> fn,
                                            RunLoopMode mode = RunLoopMode::Default);

    // Idempotent; allowed inside the timer's own callback.
    void invalidate();
    bool isValid() const { return valid_; }

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    RunLoopMode mode() const { return mode_; }

    // Wall date (seconds since 1970) of the next fire; 0 once invalid.
    double fireDate() const;
    // Moves the next fire (a far date pauses the timer, as the platform allowed).
    void setFireDate(double wallDate);

    // Runs the callback now without changing the schedule; a timer that does not repeat is then invalidated.
    void fire();

    // Seconds of `loop`'s clock until its next timer or delayed call that may run now comes due: 0 when one is
    // due or a task is posted, infinity when nothing is scheduled. What a host waiting on other events (a
    // window's) sleeps at most. Any thread.
    static double secondsUntilNextFire(const RunLoop& loop);

    Timer(double interval, bool repeats, Callback fn, RunLoopMode mode); // use scheduled()

private:
    friend class RunLoop;
    void fireFromLoop();
    void scheduleNext();

    double interval_;
    bool repeats_;
    Callback fn_;
    RunLoopMode mode_;
    bool valid_ = true;
    PerformId id_ = 0;      // the loop's item for the next fire; 0 while firing or unscheduled
    double anchor_ = 0;     // monotonic date the ticks count from; setFireDate moves it
    std::int64_t tick_ = 0; // the next fire is at anchor_ + tick_ * interval_
};

} // namespace ns
