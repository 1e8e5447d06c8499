/*
 * Bookings are written to the database and read back through the static functions of
 * LiveOrderCommand, then searched, deleted and expired. The push switches are exercised against a
 * demo service on the loopback, where the confirmed state ends up in the user defaults. The
 * fixture opens the database and points the configuration at the service before each test, and a
 * fake reachability source decides whether the client believes it is online.
 */
#include "Player/code/Live/LiveOrderCommand.h"

#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/LiveRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/sqlite/Database.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/LoopbackTest.h"

#include <gtest/gtest.h>

#include <future>

namespace {

ns::Date at(const char* text) {
    auto date = ns::DateFormatter::parse(text, "yyyy-MM-dd HH:mm");
    EXPECT_TRUE(date) << text;
    return date.value_or(ns::Date());
}

// Keeps the order of the rows, so comparing the names also checks the sorting of a search.
std::vector<std::string> namesOf(const std::vector<LiveOrderCommand>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.orderName());
    }
    return names;
}

class LiveOrderCommandTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        demo::LiveRoutes::install(service, "0123456789abcdef012");
        // The override needs the service's address, which is there only once the base SetUp has
        // run; hence a pointer filled here rather than a plain member.
        configuration_ = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
        ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    }
    void TearDown() override {
        // The database is closed here, while the sandbox still exists: members are destroyed only
        // after TearDown.
        SqlDBHelper::close();
        LoopbackTest::TearDown();
    }
    // The switches' answers are written on a queue of their own, which does not wake the main loop: look often.
    bool waitForStored(const std::string& value, int looks = 2000) {
        auto stored = [] { return SettingManager::getStringValueFromUserDefaults(SettingManager::kPushLiveOrderKey); };
        // The default of 2000 looks of 0.01 seconds gives up after about 20 seconds. A caller that
        // expects no change passes fewer, such as 50 for half a second.
        for (int i = 0; i < looks; ++i) {
            // The type is checked first, since the key may hold no text before the first answer is
            // stored.
            if (stored().isText() && stored().text() == value) {
                return true;
            }
            // The condition is never true, so each call runs the loop for its whole slice and then
            // returns to look again.
            ns::RunLoop::main().runUntil([] { return false; }, 0.01);
        }
        return false;
    }
    // The channel name is derived from the code, which lets a test predict it: ZJTV2 is stored as
    // 频道ZJTV2. The day must carry a time as well, or at() records a failure.
    static bool book(const std::string& name, const std::string& time, const std::string& code, const char* day) {
        return LiveOrderCommand::insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
            name, time, code, at(day), "频道" + code);
    }

    ns::testing::TempSandbox sandbox_;
    // Declared before the scope below, which is initialised from it; members are built in order of
    // declaration.
    std::shared_ptr<net::FakeReachability> reachability_ = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope_{reachability_};
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> configuration_;
};

TEST_F(LiveOrderCommandTest, InsertRefusesIncompleteBookingsAndReadsRowsBack) {
    // A blank name is refused like a missing date, and the empty search afterwards shows that a
    // refused booking leaves no row behind.
    EXPECT_FALSE(LiveOrderCommand::insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
        " ", "08:00", "ZJTV1", at("2014-03-05 00:00"), "x"));
    EXPECT_FALSE(LiveOrderCommand::insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
        "a", "08:00", "", at("2014-03-05 00:00"), "x"));
    EXPECT_FALSE(LiveOrderCommand::insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
        "a", "08:00", "ZJTV1", std::nullopt, "x"));
    EXPECT_TRUE(LiveOrderCommand::searchAll().empty());

    // Inserted out of time order, 21:00 before 07:30, so the sorted result below cannot come from
    // insertion order. The name with both kinds of quotes checks that such text survives storing,
    // searching and deleting.
    ASSERT_TRUE(book("晚间新闻", "21:00", "ZJTV1", "2014-03-05 23:59"));
    ASSERT_TRUE(book("早间新闻", "07:30", "ZJTV1", "2014-03-05 08:00"));
    ASSERT_TRUE(book("It's \"news\"", "12:00", "ZJTV2", "2014-03-05 01:00"));
    ASSERT_TRUE(book("明日", "06:00", "ZJTV2", "2014-03-06 01:00"));

    // Any time of the day finds the day's bookings, earliest first.
    EXPECT_EQ(namesOf(LiveOrderCommand::searchByOrderDate(at("2014-03-05 17:45"))),
              (std::vector<std::string>{"早间新闻", "It's \"news\"", "晚间新闻"}));
    const auto quoted = LiveOrderCommand::searchByName("It's \"news\"");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->channel_code(), "ZJTV2");
    EXPECT_EQ(quoted->channel_name(), "频道ZJTV2");
    EXPECT_EQ(ns::DateFormatter::format(*quoted->orderDate(), "yyyy-MM-dd"), "2014-03-05");
    EXPECT_TRUE(LiveOrderCommand::searchByBillDateBillTimeChannelCode("2014-03-05", "21:00", "ZJTV1"));
    // Date, time and channel match a row here, but the name does not, and all four have to.
    EXPECT_FALSE(LiveOrderCommand::searchByBillDateBillTimeChannelCodeOrderName("2014-03-05", "21:00", "ZJTV1", "x"));

    // Each deletion selects its row in a different way: by id, by time and channel whatever the
    // date, and by all four values. Three of the four rows go, which leaves the 21:00 one.
    EXPECT_TRUE(LiveOrderCommand::deleteByID(quoted->id()));
    EXPECT_FALSE(LiveOrderCommand::searchByName("It's \"news\""));
    EXPECT_TRUE(LiveOrderCommand::deleteByPlayTimeChannel_code("06:00", "ZJTV2"));
    EXPECT_TRUE(
        LiveOrderCommand::deleteByDatePlayTimeChannel_codeOrderName("2014-03-05", "07:30", "ZJTV1", "早间新闻"));
    EXPECT_EQ(namesOf(LiveOrderCommand::searchAll()), std::vector<std::string>{"晚间新闻"});
    EXPECT_TRUE(LiveOrderCommand::deleteAll());
    EXPECT_TRUE(LiveOrderCommand::searchAll().empty());
}

TEST_F(LiveOrderCommandTest, ExpiryRemovesBegunBookingsOnEveryChannelAndKeepsUnparsableTimes) {
    // The result tells whether any row was removed, so an empty table gives false.
    EXPECT_FALSE(LiveOrderCommand::deleteByExpiredTime(at("2014-03-05 12:00"))); // nothing booked
    ASSERT_TRUE(book("a", "08:00", "ZJTV1", "2014-03-05 00:00"));
    ASSERT_TRUE(book("b", "08:00", "ZJTV2", "2014-03-05 00:00"));
    ASSERT_TRUE(book("later", "20:00", "ZJTV1", "2014-03-05 00:00"));
    // Its date lies four days before the cutoff, yet it stays, because "soon" gives no start time
    // to compare.
    ASSERT_TRUE(book("odd", "soon", "ZJTV3", "2014-03-01 00:00"));

    EXPECT_FALSE(LiveOrderCommand::deleteByExpiredTime(at("2014-03-05 07:59")));
    EXPECT_EQ(LiveOrderCommand::searchAll().size(), 4u);
    // A start equal to the cutoff counts as begun: at 07:59 nothing goes, at 08:00 both 08:00
    // bookings do, whatever their channel.
    EXPECT_TRUE(LiveOrderCommand::deleteByExpiredTime(at("2014-03-05 08:00")));
    EXPECT_EQ(namesOf(LiveOrderCommand::searchAll()), (std::vector<std::string>{"later", "odd"}));
}

TEST_F(LiveOrderCommandTest, PushSwitchesStoreTheConfirmedStateAndNothingOffline) {
    ASSERT_TRUE(LiveOrderCommand::openLiveOrder());
    // Waiting for each answer before the next switch keeps the two writes from overtaking each
    // other.
    ASSERT_TRUE(waitForStored("1"));
    ASSERT_TRUE(LiveOrderCommand::closeLiveOrder());
    ASSERT_TRUE(waitForStored("0"));

    // A refused switch leaves the stored state alone.
    service.setFault("/android/dynamic.php", demo::Fault{.status = 500});
    // True means only that the request was started; it is returned here although the service
    // answers 500.
    ASSERT_TRUE(LiveOrderCommand::openLiveOrder());
    // Open, close and open again make three requests. Waiting for the third ensures that the look
    // at the stored value comes after the service was asked.
    ASSERT_TRUE(waitForServiceRequests("/android/dynamic.php", 3));
    EXPECT_FALSE(waitForStored("1", 50));

    reachability_->setFlags(net::FakeReachability::kNone);
    EXPECT_FALSE(LiveOrderCommand::openLiveOrder());
    // Runs on a thread of its own because addOpt refuses the main thread, as the last check shows;
    // without it a false here would not prove the offline case.
    EXPECT_FALSE(
        std::async(std::launch::async, [&] { return LiveOrderCommand::addOpt(service.url("/status/200")); }).get());
    reachability_->setFlags(net::ReachabilityReachable);
    EXPECT_TRUE(
        std::async(std::launch::async, [&] { return LiveOrderCommand::addOpt(service.url("/status/200")); }).get());
    EXPECT_FALSE(
        std::async(std::launch::async, [&] { return LiveOrderCommand::addOpt(service.url("/status/404")); }).get());
    EXPECT_FALSE(LiveOrderCommand::addOpt(service.url("/status/200"))); // never blocks the main thread
}

} // namespace
