/*
 * Checks two ways of telling observers about something: a centre that matches posts by name and
 * sender, and a value holder that passes the old and new value to its observers. Registrations
 * either return a token, whose reset or destruction ends them, or are tied to an owner's address
 * or lifetime. Most of the care goes into changes made while a delivery is running, since
 * observers here post, add, remove and even destroy the source from inside a callback. The fixture
 * swaps in a fresh shared centre, so registrations do not carry over between its tests.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Observable.h"
#include "platform/foundation/ScopedOverride.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using ns::Notification;
using ns::NotificationCenter;
using ns::Value;

// Records (observer, name, sender, object, userInfo) of every delivery it is given.
struct Recorder {
    struct Entry {
        std::string observer;
        std::string name;
        // Compared as an address only; it is not dereferenced here.
        const void* sender;
        Value object;
        Value userInfo;
    };
    std::vector<Entry> entries;
    // The callback keeps a pointer to this recorder and its own copy of the label, so the recorder
    // must stay in place for as long as a post can reach the callback.
    NotificationCenter::Observer as(std::string observer) {
        return [this, observer](const Notification& n) {
            entries.push_back({observer, n.name, n.sender, n.object, n.userInfo});
        };
    }
    std::vector<std::string> observers() const {
        std::vector<std::string> out;
        for (auto& e : entries) {
            out.push_back(e.observer);
        }
        return out;
    }
};

class NotificationCenterTest : public ::testing::Test {
protected:
    // Has to be declared before center: members are initialized in declaration order, and the
    // reference must bind to the replacement, not to the centre that was shared before.
    ns::ScopedOverride<NotificationCenter> scoped{std::make_shared<NotificationCenter>()};
    NotificationCenter& center = *NotificationCenter::shared();
    Recorder recorder;
    // Only the addresses of these two matter, as two distinct sender identities.
    int senderA = 0;
    int senderB = 0;
};

TEST_F(NotificationCenterTest, DeliversToMatchingObserversInRegistrationOrderWithObjectAndUserInfo) {
    // Each token is kept in a variable because a dropped token ends its registration at once; the
    // posts below would then reach nobody.
    auto anyName = center.addObserver("", nullptr, recorder.as("any"));
    auto byName = center.addObserver("showToast", nullptr, recorder.as("byName"));
    auto bySender = center.addObserver("", &senderA, recorder.as("bySender"));
    auto both = center.addObserver("showToast", &senderA, recorder.as("both"));
    auto other = center.addObserver("other", nullptr, recorder.as("other"));

    auto info = Value::dictionaryOf({{"key", "v"}, {"count", 2}});
    center.post("showToast", &senderA, "网络不给力", info);
    // An ASSERT, because the checks below index entry 3, which exists only if all four matching
    // observers were called. Entry 3 is the last one reached, so it also shows that object and
    // userInfo arrive unchanged at the end of the chain.
    ASSERT_EQ(recorder.observers(), (std::vector<std::string>{"any", "byName", "bySender", "both"}));
    EXPECT_EQ(recorder.entries[3].name, "showToast");
    EXPECT_EQ(recorder.entries[3].sender, &senderA);
    EXPECT_EQ(recorder.entries[3].object.text(), "网络不给力");
    EXPECT_TRUE(recorder.entries[3].userInfo.equals(info));

    struct Case {
        std::string name;
        const void* sender;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"showToast", &senderB, {"any", "byName"}},
        {"showToast", nullptr, {"any", "byName"}}, // an observer of one sender ignores anonymous posts
        {"other", &senderA, {"any", "bySender", "other"}},
        {"pauseDownload42", nullptr, {"any"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.entries.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(recorder.observers(), c.expected);
        // Reading entry 0 relies on the "any" observer matching every case in the table. A post
        // without an object delivers an absent value.
        EXPECT_TRUE(recorder.entries[0].object.isAbsent());
    }
}

TEST_F(NotificationCenterTest, ObserversMayPostAddAndRemoveDuringDelivery) {
    std::vector<std::string> calls;
    // Both tokens are declared ahead of the callbacks because the first observer captures them by
    // reference and they are assigned later.
    ns::Subscription late;
    ns::Subscription removedOne;
    auto first = center.addObserver("go", nullptr, [&](const Notification&) {
        calls.push_back("first");
        // Without this check the second "go" would register another late observer and replace the
        // token of the first.
        if (!late) {
            late = center.addObserver("go", nullptr, [&](const Notification&) { calls.push_back("late"); });
        }
        // Runs while the centre is in the middle of delivering "go", with the removed observer
        // still ahead in the order. On the second post the token is already empty and the reset
        // does nothing.
        removedOne.reset();
        center.post("nested");
    });
    auto nested = center.addObserver("nested", nullptr, [&](const Notification&) { calls.push_back("nested"); });
    removedOne = center.addObserver("go", nullptr, [&](const Notification&) { calls.push_back("removed"); });
    auto last = center.addObserver("go", nullptr, [&](const Notification&) { calls.push_back("last"); });

    center.post("go");
    // The nested post is delivered inline; the one added during the post misses it; the removed one is skipped.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested", "last"}));
    calls.clear();
    center.post("go");
    // The late observer registered after "last" did, so it comes at the end now that a whole post
    // has started with it present.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested", "last", "late"}));
}

TEST_F(NotificationCenterTest, AnObserverMayRemoveItselfAndTokensMayOutliveTheCentre) {
    int calls = 0;
    ns::Subscription self;
    // The token is declared first and assigned here so that the callback can capture it and end
    // its own registration while it is being called. The second post then finds no observer, and
    // calls stays at 1.
    self = center.addObserver("once", nullptr, [&](const Notification&) {
        ++calls;
        self.reset();
    });
    center.post("once");
    center.post("once");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 0u);

    // Declared outside the block so that the token is still held when the local centre is
    // destroyed. The one post to that centre raises calls from 1 to 2.
    ns::Subscription survivor;
    {
        NotificationCenter local;
        survivor = local.addObserver("x", nullptr, [&](const Notification&) { ++calls; });
        local.post("x");
    }
    survivor.reset(); // the centre is gone: nothing to do, no crash
    EXPECT_EQ(calls, 2);
}

TEST_F(NotificationCenterTest, RemoveObserverByOwnerAndName) {
    int owner = 0;
    int otherOwner = 0;
    // This form takes an owner's address in place of returning a token to keep; the registration
    // lasts until it is removed by that address.
    center.addObserver(&owner, "a", nullptr, recorder.as("owner-a"));
    center.addObserver(&owner, "b", nullptr, recorder.as("owner-b"));
    center.addObserver(&otherOwner, "a", nullptr, recorder.as("other-a"));

    // Owner and name must both match: owner-b survives because of its name, other-a because of its
    // owner.
    center.removeObserver(&owner, "a");
    center.post("a");
    center.post("b");
    EXPECT_EQ(recorder.observers(), (std::vector<std::string>{"other-a", "owner-b"}));

    recorder.entries.clear();
    // Without a name, whatever the owner still has goes, here owner-b.
    center.removeObserver(&owner);
    center.removeObserver(nullptr); // matches nobody
    center.post("a");
    center.post("b");
    EXPECT_EQ(recorder.observers(), (std::vector<std::string>{"other-a"}));
}

TEST_F(NotificationCenterTest, AnObserverTiedToAnOwnerEndsWhenTheOwnerDies) {
    auto owner = std::make_shared<int>(1);
    // The weak pointer does not keep the owner alive, so the reset below really destroys it. The
    // recorder's callback knows nothing of the owner; the centre has to notice the expiry by
    // itself.
    center.addObserver(std::weak_ptr<const void>(owner), "tick", nullptr, recorder.as("owned"));
    center.post("tick");
    EXPECT_EQ(recorder.entries.size(), 1u);
    owner.reset();
    center.post("tick");
    EXPECT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(center.observerCount(), 0u); // dropped, not kept forever

    // Removal by the owner's address works for tied observers too.
    auto second = std::make_shared<int>(2);
    center.addObserver(std::weak_ptr<const void>(second), "tick", nullptr, recorder.as("second"));
    // The second owner is still alive at this point, so the silence that follows comes from the
    // removal and not from an expired owner.
    center.removeObserver(second.get());
    center.post("tick");
    EXPECT_EQ(recorder.entries.size(), 1u);
}

TEST_F(NotificationCenterTest, PostsAndRegistrationsFromManyThreadsAreSafe) {
    // Atomic because delivery happens on the posting thread, so four threads may increment it at
    // the same time.
    std::atomic<int> delivered{0};
    auto counter = center.addObserver("count", nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Listens for senderB while the posts come from senderA, so it is never called.
                // Its token dies at the end of each pass, which makes every thread add and remove
                // registrations while the others deliver.
                auto churn = center.addObserver("count", &senderB, [](const Notification&) {});
                center.post("count", &senderA);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Four threads with 200 posts each make 800 deliveries: none lost and none doubled. Only the
    // counter's registration remains, as every churn token is gone.
    EXPECT_EQ(delivered.load(), 800);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterSharedTest, ScopedOverrideReplacesAndRestoresTheSharedCentre) {
    // Holding the original keeps its address from being reused, so the last comparison proves that
    // the same object came back.
    auto original = NotificationCenter::shared();
    EXPECT_EQ(NotificationCenter::shared(), original); // lazily made once
    {
        auto replacement = std::make_shared<NotificationCenter>();
        ns::ScopedOverride<NotificationCenter> scoped(replacement);
        EXPECT_EQ(NotificationCenter::shared(), replacement);
        EXPECT_EQ(scoped.get(), replacement.get());
    }
    EXPECT_EQ(NotificationCenter::shared(), original);
}

TEST(ObservableTest, SetCallsObserversWithOldAndNewInOrderOnEverySet) {
    ns::Observable<std::string> ready{"no"};
    std::vector<std::string> calls;
    auto a =
        ready.observe([&](const std::string& old, const std::string& now) { calls.push_back("a:" + old + ">" + now); });
    auto b =
        ready.observe([&](const std::string& old, const std::string& now) { calls.push_back("b:" + old + ">" + now); });
    ready.set("yes");
    ready.set("yes");
    EXPECT_EQ(ready.get(), "yes");
    // Setting an equal value still notifies: the second "yes" gives "yes>yes" for both observers.
    // Code that wants changes only has to compare the two arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:no>yes", "b:no>yes", "a:yes>yes", "b:yes>yes"}));
    a.reset();
    calls.clear();
    ready.set("done");
    EXPECT_EQ(calls, (std::vector<std::string>{"b:yes>done"}));
}

TEST(ObservableTest, ReentrantSetSubscribeAndUnsubscribeDuringNotification) {
    ns::Observable<int> step{0};
    std::vector<std::string> calls;
    ns::Subscription late;
    ns::Subscription victim;
    auto driver = step.observe([&](int old, int now) {
        calls.push_back("driver " + std::to_string(old) + ">" + std::to_string(now));
        // Limits the nested set to the first message; without it the driver would call itself
        // without end.
        if (now == 1) {
            step.set(2); // the next message, sent from inside
            late = step.observe([&](int, int now2) { calls.push_back("late " + std::to_string(now2)); });
            victim.reset();
        }
    });
    victim = step.observe(
        [&](int old, int now) { calls.push_back("victim " + std::to_string(old) + ">" + std::to_string(now)); });
    step.set(1);
    EXPECT_EQ(step.get(), 2);
    // set(1) calls the driver, whose nested set(2) runs to completion first and reaches driver and
    // victim with 1>2. Then late is added and victim removed, so when the outer set(1) goes on,
    // the victim is gone and the newcomer is not called.
    EXPECT_EQ(calls, (std::vector<std::string>{"driver 0>1", "driver 1>2", "victim 1>2"}));
    calls.clear();
    step.set(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"driver 2>3", "late 3"}));
}

TEST(ObservableTest, SubscriptionsMayOutliveTheObservableAndAnObserverMayDestroyIt) {
    ns::Subscription token;
    {
        ns::Observable<int> value;
        token = value.observe([](int, int) {});
        EXPECT_EQ(value.observerCount(), 1u);
    }
    token.reset();

    auto owner = std::make_unique<ns::Observable<int>>(0);
    int calls = 0;
    auto first = owner->observe([&](int, int) {
        ++calls;
        // Destroys the observable while its set() is still calling observers. The second observer
        // must still be called, hence 2 below, so the notification cannot depend on the object
        // being alive.
        owner.reset();
    });
    auto second = owner->observe([&](int, int) { ++calls; });
    owner->set(1);
    EXPECT_EQ(calls, 2);
}

} // namespace
