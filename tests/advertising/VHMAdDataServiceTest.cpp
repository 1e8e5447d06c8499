// The ad request service against the demo's ad server on loopback: refusals, answers, and every failure with the
// reason the statistics get.

#include "advertising/VHMAdDataService.h"

#include "demo/src/AdRoutes.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "tests/advertising/AdServerOnLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Drives VHMAdDataService::getAdData against a demo server on loopback and checks which block it
// calls, on which thread, and what the statistics sink is told. The fixture sets the server list
// and the sink through static calls, so they outlive a single service object and are put back
// after each test. ask() makes one request, receives the block's part of an Outcome through a
// promise, then polls for the record that arrives separately and merges the two. The sink and the
// test exchange records through stats, under mutex.
struct Outcome {
    // The blocks in ask() fill this struct by position, so reordering or inserting a field changes
    // what they report.
    bool completed = false;
    bool failed = false;
    std::size_t items = 0;
    bool onMainThread = false;
    std::vector<int> reasons; // the error records sent
    int gotRecords = 0;
};

class VHMAdDataServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::AdRoutes::install(service);
        ASSERT_TRUE(service.start());
        VHMDebugManager::setServers({service.url("/zot/"), "", "", "", "http://cdn."});
        // Both lambdas capture this and may run off the test's thread, hence the lock around each
        // write and the reset in TearDown.
        VHMAdDataService::setStatSink({[this](const VHMAdItems&, const VHMAdReqParams&) {
                                           std::lock_guard lock(mutex);
                                           ++stats.gotRecords;
                                       },
                                       [this](const VHMAdReqParams&, int reason) {
                                           std::lock_guard lock(mutex);
                                           stats.reasons.push_back(reason);
                                       }});
    }
    void TearDown() override {
        // The installed sink holds a pointer to this fixture; leaving it in place would let a
        // later record write into a destroyed object.
        VHMAdDataService::setStatSink(VHMAdDataService::defaultStatSink());
        VHMDebugManager::setServers({});
    }

    // Asks and waits for the one block called and the statistics record sent after it.
    Outcome ask(int azType, bool vip = false, bool disabled = false, double timeout = 10) {
        {
            // Clears the previous call's record, so that the polling below ends on this request's
            // record and not on an old one.
            std::lock_guard lock(mutex);
            stats = {};
        }
        auto client = std::make_shared<VHMClientInfo>();
        client->vid = "200001";
        client->isVIP = vip;
        client->isDisableAd = disabled;
        VHMAdDataService adService;
        adService.timeout = timeout;
        // Shared because both blocks hold it. A promise takes one value only, so a second block
        // call would throw instead of passing unnoticed.
        auto done = std::make_shared<std::promise<Outcome>>();
        adService.getAdData(
            {azType, client},
            [done](const VHMAdItems& items) {
                done->set_value({true, false, items.size(), ns::RunLoop::isMainThread(), {}, 0});
            },
            [done] {
                done->set_value({false, true, 0, ns::RunLoop::isMainThread(), {}, 0});
            });
        // A refusal calls its block before getAdData returns. The promise keeps that value, so
        // fetching the future afterwards loses nothing.
        auto future = done->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        Outcome outcome = future.get();
        Outcome sent = recorded();
        // Polls up to 200 times at 10 ms, about two seconds, and stops at the first record of
        // either kind. If none comes, both fields stay empty and the caller's expectations decide.
        for (int i = 0; i < 200 && sent.reasons.empty() && !sent.gotRecords; ++i) { // the record follows the block
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sent = recorded();
        }
        outcome.reasons = sent.reasons;
        outcome.gotRecords = sent.gotRecords;
        return outcome;
    }

    // Returns a copy made under the lock, so callers can inspect it while the sink goes on
    // writing.
    Outcome recorded() {
        std::lock_guard lock(mutex);
        return stats;
    }

    demo::DemoService service;
    std::mutex mutex;
    Outcome stats; // mutex
};

TEST_F(VHMAdDataServiceTest, RefusalsNeverReachTheNetwork) {
    struct Case {
        int azType;
        bool vip;
        bool disabled;
        int reason;
    } cases[] = {
        {VHMAdSlotPause, true, false, VHMAdReasonMember},
        {VHMAdSlotPreRoll, true, false, VHMAdReasonMember},
        {VHMAdSlotCuePoint, true, false, VHMAdReasonMember},
        {VHMAdSlotPreRoll, true, true, VHMAdReasonDisabled},
    };
    // The last case sets both flags and expects VHMAdReasonDisabled: the disabled setting takes
    // precedence over membership.
    for (const Case& c : cases) {
        const Outcome outcome = ask(c.azType, c.vip, c.disabled);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.onMainThread); // at once, on the caller's thread
        EXPECT_EQ(outcome.reasons, std::vector<int>{c.reason});
    }
    EXPECT_TRUE(demo::AdRoutes::requests().empty());
    // A member still gets the placements that are no film ads.
    const Outcome other = ask(VHMAdSlotOther, true);
    EXPECT_TRUE(other.completed);
    EXPECT_EQ(demo::AdRoutes::requests().size(), 1u);
}

TEST_F(VHMAdDataServiceTest, AnswersAndFailuresWithTheirReasons) {
    const Outcome preRoll = ask(VHMAdSlotPreRoll);
    EXPECT_TRUE(preRoll.completed);
    EXPECT_FALSE(preRoll.onMainThread);
    EXPECT_EQ(preRoll.items, 2u);
    EXPECT_EQ(preRoll.gotRecords, 1);
    EXPECT_TRUE(preRoll.reasons.empty());

    struct Case {
        const char* name;
        demo::Fault fault;
        double timeout;
        int reason;
    } cases[] = {
        {"status 500", {.status = 500}, 10, VHMAdReasonRequestFailed},
        {"dropped", {.dropConnection = true}, 10, VHMAdReasonRequestFailed},
        {"malformed", {.malformedJSON = true}, 10, VHMAdReasonUnparsable},
        {"timed out", {.delay = 3}, 0.5, VHMAdReasonTimedOut},
    };
    for (const Case& c : cases) {
        // The request goes to the first server address plus "s", so the fault has to sit on
        // "/zot/s". In the timeout case the delay of 3 outlasts the timeout of 0.5, so the client
        // gives up first.
        service.setFault("/zot/s", c.fault);
        const Outcome outcome = ask(VHMAdSlotPause, false, false, c.timeout);
        EXPECT_TRUE(outcome.failed) << c.name;
        EXPECT_FALSE(outcome.onMainThread) << c.name;
        EXPECT_EQ(outcome.reasons, std::vector<int>{c.reason}) << c.name;
        EXPECT_EQ(outcome.gotRecords, 0) << c.name;
        // Removes the fault before the next case and before the requests after the loop, which
        // need undisturbed answers.
        service.clearFaults();
    }

    // An answer of many ads costs its text once; one beyond the limit is refused as a failed request, unread.
    const auto many = [](int count) {
        // Repeats one identical ad, so the size of the answer grows with count alone and every
        // item can be compared with the first.
        return adtest::AdServerOnLoopback::answerOf("http://127.0.0.1", std::vector<adtest::Ad>(count, {"v.mp4", 15}));
    };
    std::string answer; // mutex
    // The handler reads answer at request time under the fixture's mutex, so the test can swap the
    // text between requests without adding a second route.
    service.addRoute("GET", "/many/s", [this, &answer](const demo::Request&, demo::Response& response) {
        std::lock_guard lock(mutex);
        response.contentType = "application/json";
        response.body = answer;
    });
    VHMDebugManager::setServers({service.url("/many/"), "", "", "", ""});
    {
        std::lock_guard lock(mutex);
        answer = many(200);
        // Checks the premise: 200 ads must stay below the limit, or the parse that follows would
        // prove nothing about accepted answers.
        ASSERT_LT(answer.size(), static_cast<std::size_t>(VHMAdDataService::kAnswerLimitBytes));
    }
    // Calls the service directly because ask() keeps only the number of items. The failure block
    // delivers an empty list, which the size check below turns into a test failure.
    auto items = std::make_shared<std::promise<VHMAdItems>>();
    VHMAdDataService().getAdData(
        {VHMAdSlotPause, std::make_shared<VHMClientInfo>()}, [items](const VHMAdItems& got) { items->set_value(got); },
        [items] { items->set_value({}); });
    auto got = items->get_future();
    ASSERT_EQ(got.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const VHMAdItems parsed = got.get();
    ASSERT_EQ(parsed.size(), 200u);
    for (const auto& item : parsed) {
        ASSERT_EQ(item->adJSONStr, parsed.front()->adJSONStr);
    }
    {
        std::lock_guard lock(mutex);
        answer = many(1000);
        // The counterpart premise: 1000 ads must exceed the limit, so a change of
        // kAnswerLimitBytes shows up here rather than as a puzzling result below.
        ASSERT_GT(answer.size(), static_cast<std::size_t>(VHMAdDataService::kAnswerLimitBytes));
    }
    const Outcome tooLarge = ask(VHMAdSlotPause);
    EXPECT_TRUE(tooLarge.failed);
    EXPECT_EQ(tooLarge.reasons, std::vector<int>{VHMAdReasonRequestFailed});

    // An empty answer is no failure for the host, but the statistics hear of it.
    VHMDebugManager::setServers({service.url("/zot/t"), "", "", "", ""}); // the tracker path answers empty
    const Outcome empty = ask(VHMAdSlotPause);
    // The completion block runs with zero items, yet the sink gets a failure reason; a completed
    // request therefore does not imply an empty reasons list.
    EXPECT_TRUE(empty.completed);
    EXPECT_EQ(empty.items, 0u);
    EXPECT_EQ(empty.reasons, std::vector<int>{VHMAdReasonRequestFailed});
}

} // namespace
