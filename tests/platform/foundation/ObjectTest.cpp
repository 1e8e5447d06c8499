/*
 * Checks how shared objects are made and how late callbacks avoid touching a dead one. ns::make
 * constructs the object, gives it an owner and only then calls didMake(), the first point at which
 * weakSelf() may be used. ns::guard wraps a callback so that it holds the object during the call
 * and does nothing once the object is gone. The tests follow that life from constructor to
 * destructor, including a callback posted from another thread, with a log vector recording the
 * order of events.
 */
#include "platform/foundation/Object.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

struct Delegate {
    virtual ~Delegate() = default;
    virtual void told(int n) = 0;
};

// A made object that hands out late calls to itself and a weak delegate role, as the views do.
class Receiver : public ns::Object, public Delegate, public std::enable_shared_from_this<Receiver> {
public:
    // The log is held by reference and written by the destructor too, so it must outlive the
    // receiver; the tests declare it first.
    explicit Receiver(std::vector<std::string>& log) : log_(log) { log_.push_back("constructed"); }
    ~Receiver() override { log_.push_back("destroyed"); }

    void told(int n) override { heard += n; }

    std::function<void(int)> lateAdd() {
        return ns::guard(this, [this](int n) {
            // Notes whether the object still has an owner while the guarded body runs.
            aliveDuringCall = !weak_from_this().expired();
            heard += n;
        });
    }

    int heard = 0;
    bool aliveDuringCall = false;
    std::weak_ptr<Receiver> madeSelf;
    std::weak_ptr<Delegate> madeDelegate;

protected:
    // Runs when a shared owner already exists, so both weak pointers can be locked later. In the
    // constructor the same calls would abort, as the death test at the end shows.
    void didMake() override {
        log_.push_back("didMake");
        madeSelf = ns::weakSelf(this);
        madeDelegate = ns::weakSelf<Delegate>(this);
    }

private:
    std::vector<std::string>& log_;
};

// Made any way but ns::make, an object would skip didMake(): those spellings do not compile.
static_assert(std::is_abstract_v<Receiver> && !std::is_constructible_v<Receiver, std::vector<std::string>&>);
// Receiver stays abstract, so this wrapper is the type that accepts its constructor arguments.
static_assert(std::is_constructible_v<ns::detail::Made<Receiver>, std::vector<std::string>&>);

class Plain : public std::enable_shared_from_this<Plain> {
public:
    explicit Plain(int v) : value(v) {}
    int value;
};

TEST(ObjectTest, MakeCallsDidMakeOnceOwnedSoTheWeakSelfIsAlreadyTyped) {
    std::vector<std::string> log;
    auto receiver = ns::make<Receiver>(log);
    EXPECT_EQ(log, (std::vector<std::string>{"constructed", "didMake"}));
    EXPECT_EQ(receiver->madeSelf.lock(), receiver);
    ASSERT_TRUE(receiver->madeDelegate.lock());
    receiver->madeDelegate.lock()->told(4);
    EXPECT_EQ(receiver->heard, 4);
    EXPECT_EQ(receiver.use_count(), 1); // the weak references do not hold it

    receiver.reset();
    EXPECT_EQ(log.back(), "destroyed");

    // Objects that are not ns::Object are made as std::make_shared makes them.
    EXPECT_EQ(ns::make<Plain>(7)->value, 7);
}

TEST(ObjectTest, AGuardHoldsTheObjectForTheCallAndDropsCallsOnceItIsGone) {
    std::vector<std::string> log;
    auto receiver = ns::make<Receiver>(log);
    auto add = receiver->lateAdd();
    std::function<void()> lastOwnerGoesDuringCall = ns::guard(receiver.get(), [&] {
        // This was the only owner besides the guard's own hold. If the guard did not keep the
        // object, "destroyed" would already be the last log entry on the next line.
        receiver.reset(); // the caller lets go; the guard keeps the object to the end of the call
        EXPECT_NE(log.back(), "destroyed");
    });

    add(2);
    EXPECT_EQ(receiver->heard, 2);
    EXPECT_TRUE(receiver->aliveDuringCall);

    lastOwnerGoesDuringCall();
    EXPECT_EQ(log.back(), "destroyed");
    add(5); // dropped: nothing of the object is touched
    // The body must not run again: its check that the last entry is not "destroyed" would now
    // fail.
    lastOwnerGoesDuringCall();
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroyed"), 1);
}

TEST(ObjectTest, AGuardPostedToTheMainLoopRunsThereOrNotAtAll) {
    ns::ManualClockScope scope;
    std::vector<std::string> log;
    auto kept = ns::make<Receiver>(log);
    auto gone = ns::make<Receiver>(log);
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> posted{false};

    // The guards are built here on the main thread, while both objects are alive; the worker only
    // passes them on.
    std::thread worker([&, keptAdd = kept->lateAdd(), goneAdd = gone->lateAdd()] {
        ns::dispatchAsyncMain([keptAdd, &ranOnMain] {
            ranOnMain = ns::RunLoop::isMainThread();
            keptAdd(3);
        });
        ns::dispatchAsyncMain([goneAdd] { goneAdd(9); });
        posted = true;
    });
    worker.join();
    ASSERT_TRUE(posted);
    gone.reset(); // gone before the loop turns: its call is dropped there
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return kept->heard == 3; }, 30));
    // runUntil may return as soon as the first task has made its condition true. Draining the loop
    // makes sure the task for the gone object has had its turn too.
    scope.runUntilIdle();
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(kept->heard, 3);
}

TEST(ObjectTest, FromADestructorTheWeakSelfIsAlreadyExpired) {
    struct Leaving : public std::enable_shared_from_this<Leaving> {
        std::function<void()>& late;
        bool& called;
        Leaving(std::function<void()>& l, bool& c) : late(l), called(c) {}
        ~Leaving() {
            // The last owner has already let go when a destructor runs, so this guard starts out
            // expired. Its body would reach called through a dead object if it ever ran.
            late = ns::guard(this, [this] { called = true; });
        }
    };
    std::function<void()> late;
    bool called = false;
    ns::make<Leaving>(late, called).reset();
    late();
    EXPECT_FALSE(called);
}

TEST(ObjectDeathTest, WeakSelfInAConstructorFailsLoudly) {
    struct TooEarly : public std::enable_shared_from_this<TooEarly> {
        TooEarly() { (void)ns::weakSelf(this); }
    };
    EXPECT_DEATH(ns::make<TooEarly>(), "before the object is owned");
}

} // namespace
