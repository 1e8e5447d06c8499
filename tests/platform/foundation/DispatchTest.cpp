/*
 * Exercises the code that moves work between threads: posting to the main loop, the global pool,
 * detached threads, operation queues and locks. Tests of the main loop use a fixture with a manual
 * clock and pump the loop themselves, so posted blocks run while the test drives it. Tests with
 * real threads meet at a Gate, where workers report their arrival and wait until the test opens
 * it, which replaces sleeping and guessing. Two small operation classes record cancellation or
 * finish late, to show what a queue does with them.
 */
#include "platform/foundation/Dispatch.h"

#include "platform/foundation/Lock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ns::RunLoop;

constexpr auto kCap = std::chrono::seconds(30); // generous: only reached when something is broken

// Counts arrivals and holds them until released; every wait has a real-time cap.
class Gate {
public:
    void arrive() {
        std::lock_guard lock(mutex_);
        ++arrived_;
        changed_.notify_all();
    }
    // Returns false when the cap runs out first. The predicate is checked before sleeping, so
    // arrivals that came earlier still count.
    bool waitArrived(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kCap, [&] { return arrived_ >= n; });
    }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // The gate stays open for good: threads that reach pass() later go straight through.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool pass() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kCap, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, as is open_. Both change under the lock before the notify, so a waiter
    // cannot miss the change between its check and its sleep.
    int arrived_ = 0;
    bool open_ = false;
};

class DispatchTest : public ::testing::Test {
protected:
    ns::ManualClockScope scope;
    RunLoop& loop = RunLoop::main();
};

TEST_F(DispatchTest, DispatchSyncMainRunsInlineWhenAlreadyOnMain) {
    std::vector<std::string> order;
    loop.post([&] { order.push_back("posted earlier"); });
    // This thread is the main one, so the block has to run right here. Queueing it and waiting
    // would block the very loop that should run it. The block posted earlier therefore comes last,
    // once the loop is pumped.
    EXPECT_TRUE(ns::dispatchSyncMain([&] { order.push_back("sync"); }));
    order.push_back("returned");
    scope.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"sync", "returned", "posted earlier"}));
}

TEST_F(DispatchTest, DispatchSyncMainFromAnotherThreadBlocksUntilTheMainLoopRanIt) {
    // Atomic because the worker writes it while the main thread polls it. The plain variables
    // below need no atomics: they are written in the block on main and read after the call has
    // returned or the worker is joined.
    std::atomic<bool> workerReturned{false};
    bool ranOnMain = false;
    bool workerWasBlocked = false;
    int value = 0;
    std::thread worker([&] {
        bool ran = ns::dispatchSyncMain([&] {
            ranOnMain = RunLoop::isMainThread();
            // Runs on main while the worker should still be inside its call, so the flag must not
            // be set yet.
            workerWasBlocked = !workerReturned.load();
            value = 42;
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(value, 42); // the write on main is visible once the call returns
        workerReturned = true;
        ns::dispatchAsyncMain([] {}); // wakes the loop below
    });
    // The loop has to run before the join. Joining first would deadlock, since the worker waits
    // for a block that only this thread can run.
    EXPECT_TRUE(loop.runUntil([&] { return workerReturned.load(); }, 30));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(workerWasBlocked);
}

TEST_F(DispatchTest, DispatchAsyncMainKeepsOrderAcrossThreadsHandOver) {
    std::vector<int> received;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            // The index is captured by value because the block runs after the iteration is over.
            // The vector needs no lock, as it is touched only on the main thread.
            ns::dispatchAsyncMain([&, i] { received.push_back(i); });
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return received.size() == 50; }, 30));
    worker.join();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(received[i], i);
    }
}

TEST_F(DispatchTest, DispatchAfterMainWaitsForItsDelayAndIgnoresTracking) {
    bool fired = false;
    loop.setTracking(true);
    ns::dispatchAfterMain(2, [&] { fired = true; });
    // The clock moves only when told to: 1.9 of the 2 seconds leaves the block waiting, and the
    // next 0.1 makes it due.
    scope.advance(1.9);
    EXPECT_FALSE(fired);
    scope.advance(0.1);
    EXPECT_TRUE(fired);
}

TEST_F(DispatchTest, DispatchGlobalRunsOffMainAndGrowsSoBlockedTasksDoNotStarveOthers) {
    constexpr int kTasks = 12; // more than any fixed small pool
    // Shared with the pool threads, which may still be leaving the gates when the test ends.
    struct Shared {
        Gate gate;
        Gate left;
        std::atomic<int> offMain{0};
    };
    // Each task holds a reference, so the gates live until the last thread has let go of them,
    // even if the test function has returned by then.
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < kTasks; ++i) {
        auto priority = i % 2 ? ns::DispatchPriority::Background : ns::DispatchPriority::High;
        ns::dispatchGlobal(priority, [shared] {
            if (!RunLoop::isMainThread()) {
                ++shared->offMain;
            }
            // With the gate closed no task can end, so the twelfth arrival needs twelve threads at
            // the same time. A pool that stopped growing earlier would leave waitArrived() to run
            // into its cap.
            shared->gate.arrive();
            shared->gate.pass();
            shared->left.arrive();
        });
    }
    EXPECT_TRUE(shared->gate.waitArrived(kTasks)); // all of them run at once
    shared->gate.open();
    // The second gate counts tasks that got past the first one. Each task updates offMain before
    // arriving, so the total is complete when it is read.
    EXPECT_TRUE(shared->left.waitArrived(kTasks));
    EXPECT_EQ(shared->offMain.load(), kTasks);
}

TEST_F(DispatchTest, DetachedThreadRuns) {
    auto gate = std::make_shared<Gate>();
    // The name is longer than the 15 characters Linux keeps for a thread, and the thread must
    // start regardless.
    ns::Thread::detach([gate] { gate->arrive(); }, "a-long-thread-name-cut-at-15");
    EXPECT_TRUE(gate->waitArrived(1));
}

// Records what its queue did with it.
class RecordingOperation : public ns::Operation {
public:
    explicit RecordingOperation(std::function<void(RecordingOperation&)> body = {}) : body_(std::move(body)) {}
    std::atomic<bool> mainCalled{false};
    std::atomic<bool> sawCancelled{false};
    // Counts calls of didCancel(), which shows whether a repeated cancel() runs the hook again.
    std::atomic<int> cancelHooks{0};

protected:
    void main() override {
        mainCalled = true;
        // Sampled once, on entry: a cancel that comes while the body runs does not change it.
        sawCancelled = isCancelled(); // a cancelled operation takes its failure path here
        if (body_ && !isCancelled()) {
            body_(*this);
        }
    }
    void didCancel() override { ++cancelHooks; }

private:
    std::function<void(RecordingOperation&)> body_;
};

TEST(OperationQueueTest, NeverRunsMoreThanTheMaximumAtOnce) {
    struct Case {
        int set;
        int expected;
    };
    // Zero and negative limits select the default of 4, and 1 and 2 are taken as given.
    for (auto c : {Case{1, 1}, Case{2, 2}, Case{0, 4}, Case{-1, 4}}) {
        SCOPED_TRACE("max " + std::to_string(c.set));
        ns::OperationQueue queue;
        EXPECT_EQ(queue.maxConcurrentOperationCount(), 4);
        if (c.set != 4) {
            queue.setMaxConcurrentOperationCount(c.set);
        }
        EXPECT_EQ(queue.maxConcurrentOperationCount(), c.expected);
        Gate gate;
        std::atomic<int> running{0};
        std::atomic<int> peak{0};
        std::mutex orderMutex;
        std::vector<int> startOrder;
        constexpr int kOps = 8;
        for (int i = 0; i < kOps; ++i) {
            // The block refers to locals of this iteration, so the queue has to be drained before
            // the iteration ends.
            queue.addOperationWithBlock([&, i] {
                int now = ++running;
                int seen = peak.load();
                // Raises the peak without a lock. A failed exchange reloads seen, so the loop ends
                // once the peak is at least now: with now 2 and peak 1 it stores 2, but if another
                // thread stored 3 first, seen becomes 3 and nothing is written.
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                {
                    std::lock_guard lock(orderMutex);
                    startOrder.push_back(i);
                }
                gate.arrive();
                gate.pass();
                --running;
            });
        }
        ASSERT_TRUE(gate.waitArrived(c.expected));
        // Every running operation is held at the gate, so no slot frees and no other one may start.
        EXPECT_EQ(gate.arrived(), c.expected);
        auto ops = queue.operations();
        // The list holds running and waiting operations alike: with a limit of 2, two of the eight
        // execute and six wait.
        EXPECT_EQ(ops.size(), static_cast<std::size_t>(kOps));
        int executing = 0;
        for (auto& op : ops) {
            executing += op->isExecuting() ? 1 : 0;
        }
        EXPECT_EQ(executing, c.expected);
        gate.open();
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(queue.operationCount(), 0u);
        EXPECT_EQ(peak.load(), c.expected);
        // Only a single slot fixes the start order. With more slots, threads may reach orderMutex
        // in a different order than they were started.
        if (c.expected == 1) {
            EXPECT_EQ(startOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

TEST(OperationQueueTest, CancelledOperationsStillReachMainAndTheirCompletion) {
    ns::OperationQueue queue;
    // Nothing starts while the queue is suspended, so the cancellations below are certain to come
    // before main().
    queue.setSuspended(true);
    auto a = std::make_shared<RecordingOperation>();
    auto b = std::make_shared<RecordingOperation>();
    std::atomic<bool> blockRan{false};
    auto c = std::make_shared<ns::BlockOperation>([&] { blockRan = true; });
    std::atomic<int> completions{0};
    for (auto op : std::vector<std::shared_ptr<ns::Operation>>{a, b, c}) {
        // A raw pointer, because a shared one would make the operation own a block that owns the
        // operation, and neither would be freed. The block runs after the operation has become
        // finished.
        op->setCompletionBlock([&, raw = op.get()] {
            EXPECT_TRUE(raw->isFinished());
            ++completions;
        });
        queue.addOperation(op);
    }
    // Holds its own references, so the operations can still be inspected after the queue has
    // dropped them.
    auto snapshot = queue.operations();
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(snapshot[0], a);
    EXPECT_EQ(snapshot[2], c);

    b->cancel();
    b->cancel(); // idempotent: one hook
    EXPECT_TRUE(b->isCancelled());
    EXPECT_FALSE(a->isCancelled());
    EXPECT_EQ(b->cancelHooks.load(), 1);
    c->cancel();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_TRUE(a->mainCalled && !a->sawCancelled);
    EXPECT_TRUE(b->mainCalled && b->sawCancelled);
    // A cancelled block operation skips its block but still finishes and runs its completion, so
    // the count below is 3. As it is read right after the wait, that wait has to cover completion
    // blocks too.
    EXPECT_FALSE(blockRan);
    EXPECT_EQ(completions.load(), 3);
    for (auto op : snapshot) {
        EXPECT_TRUE(op->isFinished());
        EXPECT_FALSE(op->isExecuting());
    }
    EXPECT_TRUE(queue.operations().empty());
}

TEST(OperationQueueTest, CancelAllReachesRunningAndWaitingOperations) {
    ns::OperationQueue queue;
    // One slot keeps the second operation waiting while the first is held at the gate, so the
    // cancel meets one of each kind.
    queue.setMaxConcurrentOperationCount(1);
    Gate started;
    Gate cancelled;
    auto running = std::make_shared<RecordingOperation>([&](RecordingOperation& self) {
        started.arrive();
        cancelled.pass(); // until the test cancelled everything
        EXPECT_TRUE(self.isCancelled());
    });
    auto waiting = std::make_shared<RecordingOperation>();
    queue.addOperation(running);
    queue.addOperation(waiting);
    // The first operation must be inside its body before the cancel. Cancelled any earlier, it
    // would skip the body and never arrive.
    ASSERT_TRUE(started.waitArrived(1));
    queue.cancelAllOperations();
    cancelled.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(running->cancelHooks.load(), 1);
    EXPECT_EQ(waiting->cancelHooks.load(), 1);
    EXPECT_TRUE(waiting->mainCalled && waiting->sawCancelled);
}

// Finishes later, from another thread, as a transfer does.
class AsyncOperation : public ns::Operation {
public:
    explicit AsyncOperation(std::shared_ptr<Gate> release) : release_(std::move(release)) {}
    // Tells the queue that the return of main() is not the end of the operation; finish() is.
    bool isAsynchronous() const override { return true; }
    Gate mainDone;

protected:
    void main() override {
        // The thread holds this reference, so the operation stays alive until finish() has
        // returned. It requires that the operation is owned by a shared_ptr.
        auto self = std::static_pointer_cast<AsyncOperation>(shared_from_this());
        ns::Thread::detach([self] {
            self->release_->pass();
            self->finish();
        });
        mainDone.arrive();
    }

private:
    std::shared_ptr<Gate> release_;
};

TEST(OperationQueueTest, AnAsynchronousOperationHoldsItsSlotUntilItFinishes) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto release = std::make_shared<Gate>();
    Gate secondStarted;
    auto first = std::make_shared<AsyncOperation>(release);
    queue.addOperation(first);
    queue.addOperationWithBlock([&] { secondStarted.arrive(); });
    // main() is done but the operation is not finished: the next one must wait.
    ASSERT_TRUE(first->mainDone.waitArrived(1));
    EXPECT_TRUE(first->isExecuting());
    EXPECT_EQ(secondStarted.arrived(), 0);
    release->open();
    EXPECT_TRUE(secondStarted.waitArrived(1));
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(first->isFinished());
}

TEST(OperationQueueTest, OperationsStartedDirectlyAndAddedTwice) {
    auto op = std::make_shared<RecordingOperation>();
    // With no queue involved, start() has run main() by the time it returns, so the flags can be
    // checked at once.
    op->start();
    EXPECT_TRUE(op->mainCalled);
    EXPECT_TRUE(op->isFinished());
    op->waitUntilFinished(); // already finished: returns at once

    ns::OperationQueue queue;
    std::atomic<int> runs{0};
    auto once = std::make_shared<ns::BlockOperation>([&] { ++runs; });
    queue.addOperation(once);
    // Adding the operation again, to this queue or another, must neither run it twice nor leave a
    // queue waiting for it. A null operation is ignored in the same way.
    queue.addOperation(once);
    ns::OperationQueue other;
    other.addOperation(once);
    queue.addOperation(nullptr);
    queue.waitUntilAllOperationsAreFinished();
    other.waitUntilAllOperationsAreFinished();
    once->waitUntilFinished();
    EXPECT_EQ(runs.load(), 1);
}

TEST(OperationQueueTest, OperationsOutliveTheirQueueObject) {
    Gate gate;
    auto op = std::make_shared<ns::BlockOperation>([&] { gate.pass(); });
    {
        // The queue goes away while its operation is unfinished, since the gate opens only after
        // this scope. A destructor that waited for the operation would hang here until the gate's
        // cap.
        ns::OperationQueue queue;
        queue.addOperation(op);
    }
    gate.open();
    op->waitUntilFinished();
    EXPECT_TRUE(op->isFinished());
}

TEST_F(DispatchTest, MainQueueRunsItsOperationsOnTheMainLoop) {
    auto queue = ns::OperationQueue::mainQueue();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 1);
    std::vector<int> order;
    std::thread worker([&] {
        queue->addOperationWithBlock([&] {
            EXPECT_TRUE(RunLoop::isMainThread());
            order.push_back(1);
        });
    });
    // Adding does not wait for the operation to run, so the join is fine without pumping the loop.
    // It also settles the order: 1 is queued before 2.
    worker.join();
    queue->addOperationWithBlock([&] { order.push_back(2); });
    queue->waitUntilAllOperationsAreFinished(); // on main: runs the loop meanwhile
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(LockTest, SynchronizedIsReentrantPerObjectAndExcludesOtherThreads) {
    int object = 0;
    int other = 0;
    // Deliberately a plain long: without mutual exclusion, updates from the two threads could get
    // lost and the sum would fall short of 2 times 2000.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            ns::synchronized(&object, [&] {
                ns::synchronized(&object, [&] { ++counter; }); // re-entry on the same thread
            });
        }
    };
    std::thread t1(work);
    std::thread t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_EQ(ns::synchronized(&other, [] { return 7; }), 7);
    // A shared pointer also works as the key, and the result of the block is passed through.
    auto shared = std::make_shared<int>(1);
    EXPECT_EQ(ns::synchronized(shared, [&] { return *shared + 1; }), 2);
}

TEST(LockTest, LockExcludesAndConditionWakesItsWaiter) {
    ns::Lock lock;
    lock.lock();
    // Starts as true, so the check passes only if tryLock() really ran and refused.
    std::atomic<bool> otherGotIt{true};
    std::thread([&] { otherGotIt = lock.tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();

    ns::RecursiveLock recursive;
    {
        // The second guard locks again on the same thread, which would hang with a lock that is
        // not recursive.
        std::lock_guard a(recursive);
        std::lock_guard b(recursive);
    }

    ns::Condition condition;
    bool ready = false;
    std::thread producer([&] {
        condition.lock();
        ready = true;
        condition.signal();
        condition.unlock();
    });
    condition.lock();
    // The flag is checked under the lock before waiting. If the producer signalled first, the wait
    // is skipped rather than missing the signal, and a wakeup without cause just loops.
    while (!ready) {
        ASSERT_TRUE(condition.waitFor(30));
    }
    condition.unlock();
    producer.join();

    condition.lock();
    EXPECT_FALSE(condition.waitFor(0.001)); // nobody signals
    condition.unlock();
}

} // namespace
