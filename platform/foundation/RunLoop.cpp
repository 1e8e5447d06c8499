/*
 * Runs queued closures and timed items one at a time on the looping thread, while other threads
 * may add work. Posted tasks wait in a FIFO queue and timed items in a map sorted by due time; the
 * running methods take one piece at a time, posted tasks first, and call it with mutex_ released
 * so that it can use the loop itself. With nothing to run, waitForWork() sleeps on wake_ until a
 * post, a stop, a due time or a change of changes_. Time comes from clock_, which advance() can
 * step by hand when it is a ManualClock.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoopWake.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Timer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace ns {

namespace {

std::atomic<std::thread::id> gMainThread{};

// Items due within a nanosecond of now count as due, so sums of intervals do not miss a tick by rounding.
constexpr double kDueSlack = 1e-9;

// Real time, independent of clock_, so waits and caps still elapse when a manual clock stands
// still.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A task that throws must not take the loop down with it.
template <class F> void invokeSafely(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(std::string("ns::RunLoop: task threw: ") + e.what());
    } catch (...) {
        log::error("ns::RunLoop: task threw");
    }
}

} // namespace

RunLoop::RunLoop() : clock_(std::make_shared<SystemClock>()) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Never destroyed: worker threads may still post while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

bool RunLoop::isMainThread() {
    // A default-constructed id belongs to no thread, so it doubles as the mark that none has been
    // declared.
    std::thread::id declared = gMainThread.load();
    if (declared != std::thread::id{}) {
        return declared == std::this_thread::get_id();
    }
    // Until a thread declares itself, the process's first thread is the main one, whichever thread happens to
    // touch the loop first (a worker handing a result over must not become "main").
    return gettid() == getpid();
}

void RunLoop::declareMainThread() {
    gMainThread.store(std::this_thread::get_id());
}

namespace {

std::mutex gWakeHookLock;
std::shared_ptr<const std::function<void()>> gWakeHook; // gWakeHookLock

// The main loop's host learns of new work (MainLoopWake.h).
void wakeHost(const RunLoop* loop) {
    if (loop != &RunLoop::main()) {
        return;
    }
    std::shared_ptr<const std::function<void()>> hook;
    {
        // Copying the shared_ptr keeps the hook alive if setMainLoopWakeHook() swaps it meanwhile,
        // and calling the copy outside the lock lets the hook set another one without deadlock.
        std::lock_guard lock(gWakeHookLock);
        hook = gWakeHook;
    }
    if (hook) {
        (*hook)();
    }
}

} // namespace

void setMainLoopWakeHook(std::function<void()> hook) {
    auto next = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard lock(gWakeHookLock);
    gWakeHook = std::move(next);
}

void RunLoop::post(std::function<void()> fn) {
    if (!fn) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    // The task is in the queue before the signal, so a woken waiter finds its predicate true.
    wake_.notify_all();
    wakeHost(this);
}

PerformId RunLoop::schedule(double due, Item item) {
    PerformId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        item.id = id;
        // The rising sequence number keeps keys unique and equal due times in scheduling order:
        // two items due at 5.0 become (5.0, 1) and (5.0, 2).
        scheduled_.emplace(Slot{due, nextSequence_++}, std::move(item));
        ++changes_;
    }
    wake_.notify_all();
    wakeHost(this);
    return id;
}

PerformId RunLoop::performAfter(double delay, PerformKey key, std::function<void()> fn, RunLoopMode mode) {
    if (!fn) {
        // Ids start at 1, so 0 can stand for nothing scheduled.
        return 0;
    }
    // A negative delay counts as zero, yet the call still runs from the loop and not from here.
    // currentClock() takes mutex_ itself, so it has to be read before schedule() locks.
    double due = currentClock()->monotonic() + std::max(0.0, delay);
    return schedule(due, Item{0, mode, std::move(key), std::move(fn), nullptr});
}

PerformId RunLoop::performAfter(double delay, std::function<void()> fn, RunLoopMode mode) {
    return performAfter(delay, PerformKey{}, std::move(fn), mode);
}

bool RunLoop::cancelPerform(PerformId id) {
    Item removed; // destroyed outside the lock: its captures may call back into the loop
    {
        std::lock_guard lock(mutex_);
        // The map is sorted by due time, so finding an id takes a full scan. An item that is
        // already firing has left the map and answers false.
        auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](auto& e) { return e.second.id == id; });
        if (it == scheduled_.end()) {
            return false;
        }
        removed = std::move(it->second);
        scheduled_.erase(it);
        ++changes_;
    }
    return true;
}

int RunLoop::cancelPerform(const PerformKey& key) {
    // Calls scheduled without a key carry a null owner, so an empty key would otherwise match them
    // all.
    if (key.owner == nullptr) {
        return 0;
    }
    // Declared outside the locked block so that the closures are destroyed after mutex_ is
    // released.
    std::vector<Item> removed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (!it->second.timer && it->second.key == key) {
                removed.push_back(std::move(it->second));
                it = scheduled_.erase(it);
            } else {
                ++it;
            }
        }
        ++changes_;
    }
    return static_cast<int>(removed.size());
}

int RunLoop::cancelPerforms(const void* owner) {
    if (owner == nullptr) {
        return 0;
    }
    std::vector<Item> removed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (!it->second.timer && it->second.key.owner == owner) {
                removed.push_back(std::move(it->second));
                it = scheduled_.erase(it);
            } else {
                ++it;
            }
        }
        ++changes_;
    }
    return static_cast<int>(removed.size());
}

void RunLoop::setTracking(bool tracking) {
    {
        std::lock_guard lock(mutex_);
        tracking_ = tracking;
        ++changes_;
    }
    // Leaving tracking mode can make held-back items runnable, so a sleeping loop has to plan
    // again.
    wake_.notify_all();
}

bool RunLoop::isTracking() const {
    std::lock_guard lock(mutex_);
    return tracking_;
}

bool RunLoop::runnable(RunLoopMode mode) const {
    return !tracking_ || mode == RunLoopMode::Common;
}

// Walks items in due order and answers the first one the current mode allows. Default items held
// back by tracking are passed over and stay in the map, so they fire late and are not lost.
bool RunLoop::findNextDue(double limit, Slot* slot) const {
    for (const auto& [key, item] : scheduled_) {
        if (key.first > limit + kDueSlack) {
            return false;
        }
        if (runnable(item.mode)) {
            *slot = key;
            return true;
        }
    }
    return false;
}

bool RunLoop::runOnePosted() {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) {
            return false;
        }
        // Taken off the queue before it runs, so the task can post more work without touching its
        // own entry.
        fn = std::move(posted_.front());
        posted_.pop_front();
    }
    invokeSafely(fn);
    return true;
}

bool RunLoop::fireOneDue() {
    Item item;
    {
        std::lock_guard lock(mutex_);
        Slot slot;
        if (!findNextDue(clock_->monotonic(), &slot)) {
            return false;
        }
        // The item leaves the map under the same lock that found it, so no other thread can cancel
        // it in between and it cannot fire twice.
        item = std::move(scheduled_.extract(slot).mapped());
        ++changes_;
    }
    if (item.timer) {
        auto timer = item.timer; // keeps the timer alive while it fires
        invokeSafely([&] { timer->fireFromLoop(); });
    } else {
        invokeSafely(item.fn);
    }
    return true;
}

int RunLoop::runUntilIdle() {
    int count = 0;
    // The short circuit drains all posted tasks before each due item. Work added by a callback is
    // run and counted too, so a task that keeps posting itself keeps this from returning.
    while (runOnePosted() || fireOneDue()) {
        ++count;
    }
    return count;
}

void RunLoop::waitForWork(double realDeadline) {
    std::unique_lock lock(mutex_);
    if (!posted_.empty() || stopRequests_ > 0) {
        return;
    }
    double deadline = realDeadline;
    // Only a clock that moves by itself makes a scheduled item come due while we wait.
    if (!dynamic_cast<ManualClock*>(clock_.get())) {
        Slot slot;
        if (findNextDue(std::numeric_limits<double>::infinity(), &slot)) {
            // Converts a due time on the loop's clock to steady time: due 105 with the clock at
            // 100 and steady time at 1000 gives a deadline of 1005.
            deadline = std::min(deadline, steadySeconds() + (slot.first - clock_->monotonic()));
        }
    }
    // Taken under the lock that planned the deadline, so a later schedule change ends the wait and
    // the caller plans afresh.
    std::uint64_t changes = changes_;
    auto ready = [&] { return !posted_.empty() || stopRequests_ > 0 || changes_ != changes; };
    // An infinite duration cannot be converted to nanoseconds, so an unlimited wait needs its own
    // call.
    if (deadline == std::numeric_limits<double>::infinity()) {
        wake_.wait(lock, ready);
    } else {
        auto wait = std::chrono::duration<double>(std::max(0.0, deadline - steadySeconds()));
        wake_.wait_for(lock, std::chrono::duration_cast<std::chrono::nanoseconds>(wait), ready);
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        ++runDepth_;
    }
    while (true) {
        {
            std::lock_guard lock(mutex_);
            // Looked at before each piece of work, so tasks still queued at a stop stay queued. In
            // nested runs the innermost is the one looping, so it uses up the request.
            if (stopRequests_ > 0) {
                --stopRequests_;
                --runDepth_;
                return;
            }
        }
        if (runOnePosted() || fireOneDue()) {
            continue;
        }
        waitForWork(std::numeric_limits<double>::infinity());
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        // Requests never exceed the active runs, so a stop with no run() in progress is dropped
        // and does not end a later one.
        if (stopRequests_ < runDepth_) {
            ++stopRequests_;
        }
    }
    wake_.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realCap) {
    double deadline = steadySeconds() + std::max(0.0, realCap);
    while (true) {
        if (pred()) {
            return true;
        }
        if (runOnePosted() || fireOneDue()) {
            continue;
        }
        // The cap is looked at only when nothing is ready, so even a cap of zero runs the work at
        // hand first.
        if (steadySeconds() >= deadline) {
            // Asked again because another thread may have made it true since the last check.
            return pred();
        }
        waitForWork(deadline);
    }
}

std::shared_ptr<Clock> RunLoop::setClock(std::shared_ptr<Clock> clock) {
    if (!clock) {
        clock = std::make_shared<SystemClock>();
    }
    std::shared_ptr<Clock> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(clock_, std::move(clock));
        // A sleeping loop worked out its deadline from the old clock, so it has to plan again.
        ++changes_;
    }
    wake_.notify_all();
    return previous;
}

std::shared_ptr<Clock> RunLoop::currentClock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

void RunLoop::advance(double seconds) {
    auto manual = std::dynamic_pointer_cast<ManualClock>(currentClock());
    if (!manual) {
        runUntilIdle();
        return;
    }
    // Fixed at the start: from 0 with items due at 2 and 5, advance(4) stops at 2, fires that
    // item, then ends at 4 and leaves the other pending. An item that reschedules itself within
    // the span fires again.
    double target = manual->monotonic() + std::max(0.0, seconds);
    while (true) {
        runUntilIdle();
        Slot slot;
        {
            std::lock_guard lock(mutex_);
            if (!findNextDue(target, &slot)) {
                break;
            }
        }
        // Time stands at each item's due date while it fires.
        if (slot.first > manual->monotonic()) {
            manual->setMonotonic(slot.first);
        }
    }
    // A callback may have moved the clock past the target, and time is not set back.
    if (target > manual->monotonic()) {
        manual->setMonotonic(target);
    }
    runUntilIdle();
}

void RunLoop::reset() {
    std::deque<std::function<void()>> posted;
    std::map<Slot, Item> scheduled;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        scheduled.swap(scheduled_);
        tracking_ = false;
        ++changes_;
    }
    for (auto& [slot, item] : scheduled) {
        if (item.timer) {
            // The item is already out of scheduled_, so the id the timer holds names nothing any
            // more and is cleared before invalidate() runs.
            item.timer->id_ = 0;
            item.timer->invalidate();
        }
    }
    // posted and scheduled die here, outside the lock.
}

std::size_t RunLoop::scheduledCount() const {
    std::lock_guard lock(mutex_);
    return scheduled_.size();
}

} // namespace ns
