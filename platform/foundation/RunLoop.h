#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The event loop. RunLoop::main() is the main loop: user events, timers, delayed calls, notifications and request
// callbacks run on it. Other threads hand work over with post() (or ns::dispatchAsyncMain).
//
// Thread: post(), performAfter(), cancelPerform*() and clock() from any thread. run(), runUntil(),
// runUntilIdle(), setTracking(), advance() and reset() only on the thread that runs the loop (the main thread for
// main()). Every callback runs on that thread.

namespace ns {

class Clock;
class Timer;

// Default-mode timers and delayed calls wait while the loop is tracking (a scroll view drags or decelerates);
// common-mode ones, posted tasks and notifications go on.
enum class RunLoopMode { Default, Common };

// Names a delayed call the way the platform's cancelPreviousPerformRequests matched it: the object that asked,
// the action and its argument (as text; "" for none).
struct PerformKey {
    const void* owner = nullptr;
    std::string action;
    std::string argument;
    bool operator==(const PerformKey&) const = default;
};

// A handle to one delayed call (0 = none).
using PerformId = std::uint64_t;

class RunLoop {
public:
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& main();
    // The thread that declared itself last, or else the process's first thread.
    static bool isMainThread();
    // Makes the calling thread the main thread (the host at start-up; tests through ManualClockScope).
    static void declareMainThread();

    // Runs fn after the current event, FIFO, in every mode; wakes the loop. Any thread.
    void post(std::function<void()> fn);

    // Runs fn after `delay` seconds of the loop's clock, in `mode`. A call with a key can also be cancelled by
    // key or owner. Any thread.
    PerformId performAfter(double delay, PerformKey key, std::function<void()> fn,
                           RunLoopMode mode = RunLoopMode::Default);
    PerformId performAfter(double delay, std::function<void()> fn, RunLoopMode mode = RunLoopMode::Default);
    // Cancel pending calls; answer how many were cancelled. A call already running is not affected.
    bool cancelPerform(PerformId id);
    int cancelPerform(const PerformKey& key);
    int cancelPerforms(const void* owner);

    void setTracking(bool tracking);
    bool isTracking() const;

    // Runs until stop() (which ends the innermost run()).
    void run();
    void stop();
    // Runs tasks and due items until pred() holds or `realCap` real seconds have passed; answers pred().
    // Blocks on the task queue between events, never sleeps. A manual clock does not move meanwhile: this waits
    // for real work (other threads, I/O) only.
    bool runUntil(const std::function<bool()>& pred, double realCap);
    // Runs posted tasks and items due now until none is left; answers how many ran. Does not block.
    int runUntilIdle();

    // The loop's clock; nullptr installs the system clock. Answers the previous one.
    std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> currentClock() const;
    // With a ManualClock installed: moves time forward by `seconds`, firing due items in time order (see
    // ManualClock::advance). With another clock it only runs what is due.
    void advance(double seconds);

    // Drops posted tasks, delayed calls and timers (invalidated), leaves tracking mode. Tests call it (through
    // ManualClockScope) so nothing of one case fires in the next.
    void reset();

    // Number of pending delayed calls and timers (tests).
    std::size_t scheduledCount() const;

private:
    friend class Timer;
    struct Item {
        PerformId id = 0;
        RunLoopMode mode = RunLoopMode::Default;
        PerformKey key;
        std::function<void()> fn;
        std::shared_ptr<Timer> timer;
    };
    using Slot = std::pair<double, std::uint64_t>; // (due on the monotonic clock, scheduling order)

    PerformId schedule(double due, Item item);
    bool runOnePosted();
    bool fireOneDue();
    bool findNextDue(double limit, Slot* slot) const; // needs mutex_
    bool runnable(RunLoopMode mode) const;            // needs mutex_
    // Blocks until a task is posted, an item may be due, stop() or `realDeadline` (seconds of steady time).
    void waitForWork(double realDeadline);

    mutable std::mutex mutex_;
    std::condition_variable wake_;             // signalled on post, schedule and stop; with mutex_
    std::deque<std::function<void()>> posted_; // mutex_
    std::map<Slot, Item> scheduled_;           // mutex_
    std::uint64_t nextSequence_ = 1;           // mutex_
    std::uint64_t changes_ = 0;                // mutex_; counts schedule changes so a waiting loop re-plans
    PerformId nextId_ = 1;                     // mutex_
    bool tracking_ = false;                    // mutex_
    int runDepth_ = 0;                         // mutex_; nested run() calls
    int stopRequests_ = 0;                     // mutex_
    std::shared_ptr<Clock> clock_;             // mutex_
};

} // namespace ns
