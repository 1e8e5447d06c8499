/*
 * Drives the main loop, its timers and its delayed calls, mostly on a manual clock that moves only
 * when a test advances it, so an hour passes at once. Posted tasks run in order of posting, while
 * timed items run by due date, with the clock standing at that date during the call. The main loop
 * is shared by the whole process, so a ManualClockScope resets it and installs the clock around
 * each case. Tests with threads or blocking runs use real time only as an upper limit.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopWake.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using ns::RunLoop;
using ns::RunLoopMode;
using ns::Timer;

class RunLoopTest : public ::testing::Test {
protected:
    // Must come before start: the scope installs the manual clock that start is read from, and
    // elapsed() would otherwise compare two different clocks.
    ns::ManualClockScope scope;
    RunLoop& loop = RunLoop::main();
    double start = ns::clock().monotonic();
    // Rounded to microseconds so expectations can be written as decimals.
    double elapsed() const { return std::round((ns::clock().monotonic() - start) * 1e6) / 1e6; }
};

TEST_F(RunLoopTest, AnHourLongDelayedCallFiresOnTheManualClockWithoutWaiting) {
    double wallBefore = ns::clock().now();
    // A value the clock cannot produce, so it means not fired yet.
    double firedAt = -1;
    loop.performAfter(3600, [&] { firedAt = elapsed(); });

    scope.advance(3599.5);
    EXPECT_EQ(firedAt, -1);
    scope.advance(0.5);
    EXPECT_DOUBLE_EQ(firedAt, 3600);
    EXPECT_DOUBLE_EQ(ns::clock().now() - wallBefore, 3600);
    EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST_F(RunLoopTest, ItemsFireInTimeOrderWithTiesInSchedulingOrderAndTimeStandsAtEachDueDate) {
    std::vector<std::pair<std::string, double>> fired;
    // The name is copied because the returned callback runs long after record() has returned;
    // fired and the fixture are still alive then and are captured by reference.
    auto record = [&](std::string name) { return [&, name] { fired.emplace_back(name, elapsed()); }; };
    loop.performAfter(5, record("c5"));
    loop.performAfter(1, record("a1"));
    auto timer = Timer::scheduled(2, true, record("timer"));
    loop.performAfter(2, record("b2")); // same due date as the timer's first tick, scheduled later
    loop.performAfter(0, record("zero"));
    // Posted last yet expected first: waiting posts run ahead of timed items, even one that is due
    // with no delay.
    loop.post([&] { fired.emplace_back("posted", elapsed()); });
    // A fired item posts: the posted task runs before the next due item.
    loop.performAfter(3, [&] {
        fired.emplace_back("d3", elapsed());
        loop.post([&] { fired.emplace_back("d3-posted", elapsed()); });
        // Counted from the moment d3 runs, at 3, so it is due at 3.5 and not at the end of the
        // advance in progress.
        loop.performAfter(0.5, record("d3+0.5"));
    });

    // Splitting the five seconds leaves d3 pending across the break, and c5 falls exactly on the
    // end of the second step, which is included.
    scope.advance(2.5);
    scope.advance(2.5);
    timer->invalidate();

    std::vector<std::pair<std::string, double>> expected{
        {"posted", 0}, {"zero", 0},      {"a1", 1},       {"timer", 2}, {"b2", 2},
        {"d3", 3},     {"d3-posted", 3}, {"d3+0.5", 3.5}, {"timer", 4}, {"c5", 5},
    };
    EXPECT_EQ(fired, expected);
    EXPECT_DOUBLE_EQ(elapsed(), 5);
}

TEST_F(RunLoopTest, RepeatingTimerTickCountsAcrossAdvances) {
    struct Case {
        double interval;
        std::vector<double> advances;
        std::vector<int> countsAfterEach;
    };
    // For 2.5 the advances reach 2.4, 2.5, 7.4 and 7.5, giving 0, 1, 2 and 3 ticks. 0.1 has no
    // exact binary form, yet one second must give 10 ticks and not 9. The smallest interval is
    // raised to 0.0001, so 0.001 seconds hold 10 ticks.
    const std::vector<Case> cases{
        {1, {10}, {10}},
        {0.1, {1, 1}, {10, 20}},
        {2.5, {2.4, 0.1, 4.9, 0.1}, {0, 1, 2, 3}},
        {1, {0.5, 0.5, 0.5, 0.5}, {0, 1, 1, 2}},
        {0.00001, {0.001}, {10}}, // below the 0.1-ms floor
        {60, {3600}, {60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        int count = 0;
        auto timer = Timer::scheduled(c.interval, true, [&] { ++count; });
        for (std::size_t i = 0; i < c.advances.size(); ++i) {
            scope.advance(c.advances[i]);
            EXPECT_EQ(count, c.countsAfterEach[i]) << "after advance #" << i;
        }
        // The loop holds the timer too, so letting go of this pointer would not stop it; it would
        // go on ticking in the next case and increment a count that no longer exists.
        timer->invalidate();
    }
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndBecomesInvalid) {
    int count = 0;
    auto timer = Timer::scheduled(1.5, false, [&] { ++count; });
    EXPECT_TRUE(timer->isValid());
    // The fire date is on the wall clock's scale, so it is compared with now() and not with
    // monotonic().
    EXPECT_DOUBLE_EQ(timer->fireDate(), ns::clock().now() + 1.5);
    scope.advance(10);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(timer->fireDate(), 0);
    EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST_F(RunLoopTest, InvalidateIsIdempotentAndAllowedInsideTheCallback) {
    int count = 0;
    std::weak_ptr<Timer> weak;
    {
        // Taking the timer as an argument lets the callback stop it without capturing a shared
        // pointer, which would make the timer own itself.
        auto timer = Timer::scheduled(1, true, [&](Timer& t) {
            if (++count == 3) {
                t.invalidate();
                t.invalidate();
            }
        });
        weak = timer;
    } // only the loop holds it now
    EXPECT_FALSE(weak.expired());
    scope.advance(10);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(weak.expired()); // the loop let go once it was invalidated

    auto other = Timer::scheduled(1, true, [&] { ++count; });
    other->invalidate();
    other->invalidate();
    scope.advance(5);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(other->isValid());
}

TEST_F(RunLoopTest, FireRunsNowWithoutMovingTheScheduleAndSetFireDateMovesIt) {
    std::vector<double> fired;
    auto timer = Timer::scheduled(10, true, [&] { fired.push_back(elapsed()); });
    scope.advance(3);
    // An extra call at 3. The regular tick stays at 10, as the next advance shows; it does not
    // move to 13.
    timer->fire();
    EXPECT_EQ(fired, (std::vector<double>{3}));
    scope.advance(7);
    EXPECT_EQ(fired, (std::vector<double>{3, 10}));

    // Pausing with a far date, then resuming: ticks count from the new date.
    timer->setFireDate(ns::clock().now() + 1e9);
    scope.advance(100);
    EXPECT_EQ(fired.size(), 2u);
    // The clock stands at 110 here, so the timer ticks at 111 and then, ten seconds later, at 121;
    // the advance ends at 130, one short of the next tick.
    timer->setFireDate(ns::clock().now() + 1);
    scope.advance(20);
    EXPECT_EQ(fired, (std::vector<double>{3, 10, 111, 121}));
    timer->invalidate();

    auto once = Timer::scheduled(5, false, [&] { fired.push_back(-1); });
    once->fire();
    EXPECT_FALSE(once->isValid());
    scope.advance(10);
    EXPECT_EQ(fired.back(), -1);
    // Firing a one-shot timer by hand uses it up: the advance past its due date adds nothing, so
    // there are four earlier entries and a single -1.
    EXPECT_EQ(fired.size(), 5u);
}

TEST_F(RunLoopTest, TrackingHoldsDefaultModeItemsAndLetsCommonModeItemsPostsAndMissedTicksThrough) {
    std::vector<std::pair<std::string, double>> fired;
    // No mode is given, so this timer belongs to the default mode and is held back while the loop
    // is tracking; the countdown is the same timer in the common mode.
    auto defaultTimer = Timer::scheduled(1, true, [&] { fired.emplace_back("default", elapsed()); });
    auto countdown = Timer::scheduled(
        1, true, [&] { fired.emplace_back("common", elapsed()); }, RunLoopMode::Common);
    loop.performAfter(0.5, [&] { fired.emplace_back("delayed", elapsed()); });
    loop.performAfter(
        0.7, [&] { fired.emplace_back("delayed-common", elapsed()); }, RunLoopMode::Common);

    loop.setTracking(true);
    loop.post([&] { fired.emplace_back("posted", elapsed()); });
    // Both default-mode items fall due during this advance and stay queued, while the posted task
    // and the common-mode items run at their normal times.
    scope.advance(3.5);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{
                         {"posted", 0}, {"delayed-common", 0.7}, {"common", 1}, {"common", 2}, {"common", 3}}));

    fired.clear();
    loop.setTracking(false);
    // Time does not move here. The overdue items run by their original due dates, the delayed call
    // from 0.5 before the timer from 1.
    scope.runUntilIdle();
    // The waiting delayed call runs, and the timer that missed three ticks fires once.
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"delayed", 3.5}, {"default", 3.5}}));
    // It keeps its phase: next at 4, not 4.5. At the tie, the countdown goes first: it was rescheduled first.
    EXPECT_DOUBLE_EQ(defaultTimer->fireDate() - ns::clock().now(), 0.5);
    fired.clear();
    scope.advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{{"common", 4}, {"default", 4}}));
    defaultTimer->invalidate();
    countdown->invalidate();
}

TEST_F(RunLoopTest, DelayedCallsCancelByHandleKeyAndOwner) {
    int owner1 = 0;
    int owner2 = 0;
    std::vector<std::string> fired;
    auto call = [&](std::string name) { return [&, name] { fired.push_back(name); }; };
    // A key is an owner and two strings. The entries below differ in one part at a time, so that
    // each cancellation can show what it leaves alone.
    auto h = loop.performAfter(1, {&owner1, "hide", ""}, call("hide"));
    loop.performAfter(1, {&owner1, "show", "a"}, call("show-a"));
    loop.performAfter(2, {&owner1, "show", "a"}, call("show-a-again"));
    loop.performAfter(1, {&owner1, "show", "b"}, call("show-b"));
    loop.performAfter(1, {&owner2, "show", "a"}, call("owner2-show-a"));
    loop.performAfter(1, {&owner2, "tick", ""}, call("owner2-tick"));
    auto unkeyed = loop.performAfter(1, call("unkeyed"));
    loop.performAfter(1, call("unkeyed-kept"));
    auto timer = Timer::scheduled(1, false, call("timer"));

    EXPECT_TRUE(loop.cancelPerform(h));
    // A handle works once; a second try reports that nothing was cancelled.
    EXPECT_FALSE(loop.cancelPerform(h));
    // Cancels every call with the same key, whatever its due date: here the ones at 1 and at 2.
    // "show-b" and the other owner's call differ in one part and stay.
    EXPECT_EQ(loop.cancelPerform(ns::PerformKey{&owner1, "show", "a"}), 2);
    EXPECT_EQ(loop.cancelPerform(ns::PerformKey{&owner1, "show", "c"}), 0);
    EXPECT_EQ(loop.cancelPerforms(&owner2), 2);
    EXPECT_EQ(loop.cancelPerform(ns::PerformKey{}), 0); // no owner: matches nothing, not every unkeyed call
    EXPECT_EQ(loop.cancelPerforms(nullptr), 0);
    EXPECT_TRUE(loop.cancelPerform(unkeyed));

    scope.advance(5);
    // The three left share the due date 1, so they come in scheduling order.
    EXPECT_EQ(fired, (std::vector<std::string>{"show-b", "unkeyed-kept", "timer"}));
}

TEST_F(RunLoopTest, ACancelledCallThatRescheduledItselfDoesNotLeak) {
    // The double-tap pattern: each tap cancels the pending single-tap action and schedules it again.
    int owner = 0;
    int singleTaps = 0;
    for (int tap = 0; tap < 5; ++tap) {
        loop.cancelPerform(ns::PerformKey{&owner, "singleTap", ""});
        loop.performAfter(0.4, {&owner, "singleTap", ""}, [&] { ++singleTaps; });
        // Shorter than the 0.4 delay, so the next tap always finds the call still pending and
        // replaces it.
        scope.advance(0.3);
    }
    EXPECT_EQ(singleTaps, 0);
    // The last tap came at 1.2 and the clock is at 1.5, so this step reaches its due date of 1.6.
    // Of five scheduled calls only that one runs.
    scope.advance(0.1);
    EXPECT_EQ(singleTaps, 1);
}

TEST_F(RunLoopTest, PostedTasksRunFifoAfterTheCurrentOne) {
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        // Joins the back of the queue, behind the task that appends 3, and does not run inside
        // this one. It still belongs to the same runUntilIdle, which therefore counts three tasks.
        loop.post([&] { order.push_back(4); });
        order.push_back(2);
    });
    loop.post([&] { order.push_back(3); });
    EXPECT_EQ(scope.clock().monotonic(), start);
    EXPECT_EQ(loop.runUntilIdle(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunLoopTest, PostFromAnotherThreadWakesABlockedRunUntil) {
    std::atomic<int> received{0};
    std::thread worker([&] {
        EXPECT_FALSE(RunLoop::isMainThread());
        for (int i = 0; i < 100; ++i) {
            loop.post([&, i] {
                EXPECT_TRUE(RunLoop::isMainThread());
                // Only these tasks raise the counter, one at a time on the main thread, so it
                // equals i exactly when they run in the order they were posted.
                EXPECT_EQ(received.load(), i); // FIFO
                ++received;
            });
        }
    });
    // The limit is in real seconds and is there to end a failing test; a passing one returns as
    // soon as the last task has run.
    EXPECT_TRUE(loop.runUntil([&] { return received == 100; }, 30));
    worker.join();
    EXPECT_TRUE(RunLoop::isMainThread());
}

TEST_F(RunLoopTest, AHostWaitingOnItsOwnEventsLearnsOfNewWorkAndHowLongItMaySleep) {
    // Nothing to do: the host may sleep until its own events come.
    EXPECT_EQ(Timer::secondsUntilNextFire(loop), std::numeric_limits<double>::infinity());
    std::atomic<int> wakes{0};
    ns::setMainLoopWakeHook([&] { ++wakes; });
    auto timer = Timer::scheduled(2, true, [] {});
    loop.performAfter(
        0.5, [] {}, RunLoopMode::Default);
    // One wake for the timer and one for the delayed call: scheduling wakes the host as posting
    // does, since either may shorten its sleep.
    EXPECT_EQ(wakes, 2);
    EXPECT_DOUBLE_EQ(Timer::secondsUntilNextFire(loop), 0.5);
    // While tracking, a default-mode call waits: the next that may run is the common-mode one.
    loop.performAfter(
        1.5, [] {}, RunLoopMode::Common);
    loop.setTracking(true);
    // The call at 0.5 and the timer at 2 are both in the default mode, so neither counts while
    // tracking.
    EXPECT_DOUBLE_EQ(Timer::secondsUntilNextFire(loop), 1.5);
    loop.setTracking(false);
    scope.advance(0.75);
    // The clock is at 0.75 and the call from 0.5 has run, so the common-mode call at 1.5 is next.
    EXPECT_DOUBLE_EQ(Timer::secondsUntilNextFire(loop), 0.75);
    // Work posted from another thread wakes the host at once.
    std::thread([&] { loop.post([] {}); }).join();
    EXPECT_EQ(wakes, 4);
    EXPECT_EQ(Timer::secondsUntilNextFire(loop), 0);
    scope.runUntilIdle();
    EXPECT_DOUBLE_EQ(Timer::secondsUntilNextFire(loop), 0.75);
    // Another loop's work is not the host's.
    RunLoop other;
    other.post([] {});
    // The hook refers to a local counter, so it must be taken out before the test ends. The post
    // that follows shows that it is no longer called.
    ns::setMainLoopWakeHook(nullptr);
    loop.post([] {});
    EXPECT_EQ(wakes, 4);
    timer->invalidate();
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterItsRealCapAndDoesNotMoveTheManualClock) {
    loop.performAfter(1, [] { FAIL() << "manual time must not move by itself"; });
    // The cap is measured in real time. If it used the loop's clock, which nobody advances here,
    // the call would never return.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.01));
    EXPECT_EQ(elapsed(), 0);
    // Discards the call scheduled above, which would fail the test if it ever ran.
    loop.reset();
}

TEST_F(RunLoopTest, RunUntilWaitsForADueItemOnTheSystemClock) {
    // Without a clock of its own the loop goes by real time, so the delayed call comes due without
    // an advance.
    loop.setClock(nullptr);
    bool fired = false;
    loop.performAfter(0.02, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 30));
}

TEST_F(RunLoopTest, RunEndsAtStopAndNestedRunsStopInnermostFirst) {
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("outer task");
        loop.post([&] {
            order.push_back("inner task");
            loop.stop(); // ends the nested run
        });
        // Runs the loop from inside one of its own tasks. The inner task's stop() ends just this
        // run; the outer one continues until the stop() two lines down.
        loop.run();
        order.push_back("nested run returned");
        loop.stop();
    });
    loop.run();
    order.push_back("run returned");
    EXPECT_EQ(order, (std::vector<std::string>{"outer task", "inner task", "nested run returned", "run returned"}));

    // stop() with no run in progress is not remembered.
    loop.stop();
    bool ran = false;
    loop.post([&] {
        ran = true;
        loop.stop();
    });
    loop.run();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
    // The stop is posted and not called directly from the thread: it then executes as a task
    // inside run(), even if the thread is faster than the main one. A direct call made before
    // run() began would be forgotten, and run() would not end.
    std::thread stopper([&] { loop.post([&] { loop.stop(); }); });
    loop.run();
    stopper.join();
}

TEST_F(RunLoopTest, AThrowingTaskDoesNotStopTheLoop) {
    int after = 0;
    loop.post([] { throw std::runtime_error("boom"); });
    // Not derived from std::exception, so the loop has to catch any type. It throws from a timed
    // item, the task above from a posted one.
    loop.performAfter(1, [] { throw 42; });
    loop.post([&] { ++after; });
    loop.performAfter(2, [&] { ++after; });
    scope.advance(2);
    // One increment comes from the post behind the first throw, the other from the timed call
    // behind the second.
    EXPECT_EQ(after, 2);
}

TEST(ManualClockScopeTest, ResetsTheMainLoopSoNothingLeaksIntoTheNextCase) {
    bool leaked = false;
    // Declared outside the scope, so the timer object outlives it; what ends the timer is the
    // reset of the loop and not the loss of its last pointer.
    std::shared_ptr<Timer> timer;
    {
        ns::ManualClockScope first;
        timer = Timer::scheduled(1, true, [&] { leaked = true; });
        RunLoop::main().performAfter(1, [&] { leaked = true; });
        RunLoop::main().post([&] { leaked = true; });
        RunLoop::main().setTracking(true);
    }
    EXPECT_FALSE(timer->isValid());
    ns::ManualClockScope second;
    EXPECT_FALSE(RunLoop::main().isTracking());
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    second.advance(10);
    EXPECT_FALSE(leaked);
    EXPECT_EQ(&ns::clock() == &ns::clock(), true);
    // The loop must follow the second scope's clock, or the advance above would have proved
    // nothing about leftovers.
    EXPECT_EQ(RunLoop::main().currentClock().get(), &second.clock());
}

TEST(ManualClockScopeTest, RestoresThePreviousClockAndStartsAtTheGivenWallDate) {
    // Held as a shared pointer, so the earlier clock stays alive and the final comparison is one
    // of identity.
    auto before = RunLoop::main().currentClock();
    {
        ns::ManualClockScope scope(1'500'000'000.0);
        EXPECT_DOUBLE_EQ(ns::clock().now(), 1'500'000'000.0);
        scope.advance(60);
        EXPECT_DOUBLE_EQ(ns::clock().now(), 1'500'000'060.0);
        scope.clock().setWallTime(2'000'000'000.0); // a wall jump moves no timer
        EXPECT_DOUBLE_EQ(ns::clock().now(), 2'000'000'000.0);
    }
    EXPECT_EQ(RunLoop::main().currentClock(), before);
}

TEST(SystemClockTest, NowIsWallTimeAndMonotonicNeverGoesBack) {
    ns::SystemClock clock;
    EXPECT_GT(clock.now(), 1.6e9);
    double a = clock.monotonic();
    double b = clock.monotonic();
    // Equal readings are allowed: two calls in quick succession may fall on the same clock step.
    EXPECT_LE(a, b);
}

} // namespace
