/*
 * Drives the push registration calls against a demo HTTP service and compares their yes or no with
 * what the service recorded. The calls block, so tests run them on a second thread and read the
 * service's log and route state afterwards. Others go through performInBackground, which works off
 * the main thread and reports back on the main loop. The fixture also installs the push operations
 * that a stored follow uses, so inserting a history record reaches the same service. Timeouts are
 * tried both on a hand-driven clock and in real time.
 */
#include "Player/code/MyPage/Services/PushCommand.h"

#include "Utility/DeviceManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "demo/src/DemoService.h"
#include "demo/src/PushRoutes.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

constexpr const char* kPath = "/android/dynamic.php";
// Wall-clock limit for waiting on a worker thread. It is separate from the loop clock, which
// stands still under a ManualClockScope until a test advances it.
constexpr auto kRealCap = std::chrono::seconds(20);

// Members are destroyed in reverse order, so the configuration override goes before the service it
// points at, and the sandbox goes last, after everything that may use its files.
class PushCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        // The service must be started first, because the override is built from its base URL.
        configuration = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
        routes = demo::PushRoutes::install(service);
        device = DeviceManager::getDeviceUUID();
        TVUpdatePush::install(PushCommand::tvUpdatePushOperations()); // as the app does at launch
    }
    void TearDown() override {
        // Takes back the operations set in SetUp, so that no later test registers follows through
        // them by accident.
        TVUpdatePush::install({});
        SqlDBHelper::close(); // the connection would outlive the sandbox and keep this test's follows
    }

    // Runs a blocking operation on a thread of its own, as the follow changes do, and waits for its answer.
    static bool offMain(std::function<bool()> operation) {
        // A future from std::async joins its thread when it is destroyed. The operation therefore
        // never outlives this call, even when the cap has passed and false is returned.
        auto answer = std::async(std::launch::async, std::move(operation));
        if (answer.wait_for(kRealCap) != std::future_status::ready) {
            ADD_FAILURE() << "the operation did not end";
            return false;
        }
        return answer.get();
    }

    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::DemoService service;
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> configuration;
    std::shared_ptr<demo::PushRoutes> routes;
    // The key under which the demo routes keep this device's albums and its push switch; the same
    // value is expected as devid in the request.
    std::string device;
};

TEST_F(PushCommandTest, RegistersAndUnregistersWithTheService) {
    EXPECT_TRUE(offMain([] { return PushCommand::addTVUpdatePush("100"); }));
    EXPECT_TRUE(offMain([] { return PushCommand::addTVUpdatePush("200"); }));
    EXPECT_EQ(routes->albums(device), (std::set<std::string>{"100", "200"}));
    EXPECT_TRUE(offMain([] { return PushCommand::delTVUpdatePush("100"); }));
    EXPECT_EQ(routes->albums(device), (std::set<std::string>{"200"}));
    EXPECT_TRUE(offMain([] { return PushCommand::cleanTVUpdatePush(); }));
    EXPECT_TRUE(routes->albums(device).empty());
    // Cleaning and closing are different things: cleaning empties the album list, while closing
    // turns the device's pushes off and opening turns them on again.
    EXPECT_TRUE(offMain([] { return PushCommand::closeTVUpdatePush(); }));
    EXPECT_FALSE(routes->pushesOn(device));
    EXPECT_TRUE(offMain([] { return PushCommand::openTVUpdatePush(); }));
    EXPECT_TRUE(routes->pushesOn(device));

    const auto log = service.requestLog();
    // Two adds, one delete, a clean, a close and an open make six, one request for each call. The
    // routes' state is read directly in memory and adds nothing to the log.
    ASSERT_EQ(log.size(), 6u);
    const demo::LoggedRequest& first = log.front();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, kPath);
    // A multimap is compared as a whole, so a missing, extra or repeated query parameter fails the
    // test, not just a wrong value.
    const std::multimap<std::string, std::string> expected = {{"mod", "minfo"},
                                                              {"ctl", "bookalbum"},
                                                              {"act", "add"},
                                                              {"devid", device},
                                                              {"id", "100"},
                                                              {"pcode", "demo0001"},
                                                              {"version", ns::Bundle::shared()->version()}};
    EXPECT_EQ(first.params, expected);
}

TEST_F(PushCommandTest, OnlyStatus200IsSuccess) {
    // Any body counts with a 200.
    service.addRoute("GET", kPath, [](const demo::Request&, demo::Response& response) { response.body = "<html>"; });
    EXPECT_TRUE(offMain([] { return PushCommand::openTVUpdatePush(); }));
    // 201 is in the list to show that the rule is exactly 200 and not the whole 2xx range.
    for (int status : {500, 404, 201}) {
        service.setFault(kPath, demo::Fault{.status = status});
        EXPECT_FALSE(offMain([] { return PushCommand::addTVUpdatePush("1"); })) << status;
    }
    // Here no status arrives at all, and a broken connection has to count as a plain no as well.
    service.setFault(kPath, demo::Fault{.dropConnection = true});
    EXPECT_FALSE(offMain([] { return PushCommand::cleanTVUpdatePush(); }));
}

TEST_F(PushCommandTest, OfflineAnswersNoWithoutARequest) {
    // The override hands out the base type, hence the cast to reach the fake's flags. With no
    // flags set the network looks unreachable.
    static_cast<net::FakeReachability*>(reachability.get())->setFlags(net::FakeReachability::kNone);
    EXPECT_FALSE(offMain([] { return PushCommand::addTVUpdatePush("1"); }));
    EXPECT_FALSE(offMain([] { return PushCommand::openTVUpdatePush(); }));
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(PushCommandTest, NeverBlocksTheMainThread) {
    ns::ManualClockScope clock; // this thread is the main thread now
    // Called directly on the main thread, the operation refuses at once. The zero count below
    // shows that it gave up before sending, not after a failed request.
    EXPECT_FALSE(PushCommand::addTVUpdatePush("1"));
    EXPECT_EQ(service.requestCount(), 0u);

    // A caller on the main thread hands the operation to a worker and hears back on the main loop.
    bool done = false;
    bool answer = false;
    bool onMain = false;
    // The first function runs on a worker, where blocking is allowed, and its result is passed to
    // the second. That one runs on the main loop, so the flags it sets are read and written by one
    // thread only and need no atomics.
    PushCommand::performInBackground([] { return PushCommand::addTVUpdatePush("300"); },
                                     [&](bool ok) {
                                         done = true;
                                         answer = ok;
                                         onMain = ns::Thread::isMainThread();
                                     });
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return done; }, 20));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(routes->albums(device), (std::set<std::string>{"300"}));
}

// Follow changes handed over from the main thread run one at a time, in the order given: two quick taps on one
// album add one follow and one registration.
TEST_F(PushCommandTest, BackgroundOperationsRunOneAtATimeInOrder) {
    ns::ManualClockScope clock;
    MovieInfo follow;
    follow.setMovie_ID("500");
    follow.setData_type(HistoryCommand::kFollow);
    std::vector<int> finished;
    std::atomic<int> running{0};
    std::atomic<int> overlapped{0};
    for (int i = 0; i < 4; ++i) {
        PushCommand::performInBackground(
            [&, follow] {
                // running++ yields the count before this operation entered. Alone it sees 0 and
                // adds nothing; had another still been inside, it would see 1 and add 1 to
                // overlapped.
                overlapped += running++ > 0;
                const bool ok = HistoryCommand::insertWithMovieInfo(follow);
                --running;
                return ok;
            },
            [&finished, i](bool ok) {
                // The repeated follows must answer yes too, although only the first of them adds a
                // record.
                EXPECT_TRUE(ok);
                finished.push_back(i);
            });
    }
    // Completions arrive only while this loop runs, so the vector is filled on this thread and
    // needs no lock.
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return finished.size() == 4; }, 20));
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(overlapped.load(), 0);
    // Four inserts of the same movie leave one record. Had they overlapped, two could each have
    // found no follow yet and both stored one.
    EXPECT_EQ(HistoryCommand::countByMovieIDByDataType("500", HistoryCommand::kFollow), 1);
    EXPECT_EQ(routes->albums(device), (std::set<std::string>{"500"}));
}

TEST_F(PushCommandTest, TimesOutAfterFifteenSecondsOfTheLoopClock) {
    ns::ManualClockScope clock;
    service.setFault(kPath, demo::Fault{.delay = 120});
    auto answer = std::async(std::launch::async, [] { return PushCommand::addTVUpdatePush("1"); });
    // The request must have reached the service before the clock moves. Advancing earlier could
    // use up the time before the request had begun to count it, and the call would then keep
    // waiting.
    ASSERT_TRUE(service.waitForRequests(kPath, 1, 20));
    // The clock moves by exactly the limit, so the timeout has to fire on reaching it and not only
    // once it is passed.
    clock.advance(PushCommand::kTimeoutSeconds);
    ASSERT_EQ(answer.wait_for(kRealCap), std::future_status::ready);
    EXPECT_FALSE(answer.get());
}

TEST_F(PushCommandTest, ShortRealTimeoutGivesNo) {
    // No manual clock is in place here, so the 0.3 given to addOpt below passes in real time, long
    // before the delayed answer is due.
    service.setFault(kPath, demo::Fault{.delay = 120});
    // addOpt takes a finished URL, so the query that the named operations would build is written
    // out by hand.
    const std::string url = service.url(kPath) + "?mod=minfo&ctl=bookalbum&act=open&devid=" + device;
    EXPECT_FALSE(offMain([url] { return PushCommand::addOpt(url, 0.3); }));
    EXPECT_FALSE(offMain([] { return PushCommand::addOpt(""); }));
}

TEST_F(PushCommandTest, PushMovieSettingIsStoredOnlyWhenTheServiceTookIt) {
    EXPECT_TRUE(offMain([] { return SettingManager::setpushMovieEnabled(false); }));
    EXPECT_FALSE(SettingManager::pushMovieEnabled());
    EXPECT_FALSE(routes->pushesOn(device));

    service.setFault(kPath, demo::Fault{.status = 500});
    // The service is asked before anything is stored. If the order were turned round, a refused
    // change would leave the app showing a setting that the service does not have.
    EXPECT_FALSE(offMain([] { return SettingManager::setpushMovieEnabled(true); }));
    EXPECT_FALSE(SettingManager::pushMovieEnabled()); // unchanged
    service.clearFaults();
    EXPECT_TRUE(offMain([] { return SettingManager::setpushMovieEnabled(true); }));
    EXPECT_TRUE(SettingManager::pushMovieEnabled());
    EXPECT_TRUE(routes->pushesOn(device));
}

} // namespace
