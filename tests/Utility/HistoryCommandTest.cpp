/*
 * Tests the stored favourites, follows and play records against a real SQLite database in a
 * temporary folder and a demo service that keeps the push registrations. A follow exists in two
 * places, as a table row and as a registration at the service, so the tests compare both after a
 * change. The push request goes first and the table follows; if either fails, both should end up
 * as they were. Favourites and play records need no service and keep working without it.
 */
#include "Utility/HistoryCommand.h"

#include "Player/code/MyPage/Services/PushCommand.h"
#include "Utility/DeviceManager.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "demo/src/DemoService.h"
#include "demo/src/PushRoutes.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/sqlite/Database.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

// Faults are set on this path, so they hit the push requests of the follow operations.
constexpr const char* kPushPath = "/android/dynamic.php";
constexpr const char* kFav = HistoryCommand::kFavourite;
constexpr const char* kFollow = HistoryCommand::kFollow;
constexpr const char* kPlay = HistoryCommand::kPlayRecord;

// Sets the three fields most tests need. The rest stay unset, which the round-trip test shows
// being read back as empty text.
MovieInfo record(const std::string& album, const std::string& type) {
    MovieInfo info;
    info.setMovie_ID(album);
    info.setData_type(type);
    info.setTitle("title " + album);
    return info;
}

std::vector<std::string> albumsOf(const std::vector<MovieInfo>& records) {
    std::vector<std::string> albums;
    for (const MovieInfo& info : records) {
        // A record without an album id shows up as "?" in the compared list instead of throwing.
        albums.push_back(info.movie_ID().value_or("?"));
    }
    return albums;
}

// A fresh database and the demo service's push registry. Follow operations block on the push request, so they
// run on a thread of their own, as the app runs them.
class HistoryCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service has to run before its address can go into the configuration, and the routes
        // are installed on the running service. A failed ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(service_.start());
        configuration_ = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service_.baseURL()));
        routes_ = demo::PushRoutes::install(service_);
        // Registrations are kept per device, so this id is needed to read back the ones made by
        // the test.
        device_ = DeviceManager::getDeviceUUID();
        ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    }
    // Closes the database before the members, and with them the sandbox folder, are destroyed.
    void TearDown() override { SqlDBHelper::close(); }

    // Runs the operation on a new thread and returns its result. After 30 seconds the wait marks
    // the test as failed, but get() still blocks until the operation ends and passes on anything
    // it throws.
    template <class F> static auto offMain(F operation) {
        auto answer = std::async(std::launch::async, std::move(operation));
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return answer.get();
    }
    static bool insert(const MovieInfo& info) {
        // The record is copied into the lambda, so the other thread works on its own copy.
        return offMain([info] { return HistoryCommand::insertWithMovieInfo(info); });
    }
    // Reads the registrations from the service's side, so it shows what has arrived there and not
    // what the app believes it sent.
    std::set<std::string> pushes() const { return routes_->albums(device_); }
    void setOffline() {
        // The cast holds because this fixture itself puts a FakeReachability into the override.
        static_cast<net::FakeReachability*>(reachability_.get())->setFlags(net::FakeReachability::kNone);
    }

    // `count` rows of the type for albums "1".."count", in one transaction and without push calls.
    static void fill(const std::string& type, int count) {
        const auto database = SqlDBHelper::setUp();
        ASSERT_TRUE(database->beginTransaction());
        // Rows go in from album 1 upwards, and the eviction tests rely on the lowest numbers being
        // the oldest.
        for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(database->executeUpdate("INSERT INTO history(movie_ID, data_type) VALUES (?, ?)",
                                                std::to_string(i), type));
        }
        ASSERT_TRUE(database->commit());
    }

    ns::testing::TempSandbox sandbox_;
    ns::ScopedOverride<net::ReachabilitySource> reachability_{std::make_shared<net::FakeReachability>()};
    // Declared before the configuration that points to it, so the override ends first and the
    // service stops afterwards.
    demo::DemoService service_;
    // Held by pointer because it can only be built in SetUp, once the service's address is known.
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> configuration_;
    std::shared_ptr<demo::PushRoutes> routes_;
    std::string device_;
};

// The push operations are the app's, installed at launch; without them no follow is made or converted and no
// setting changes, as when the service cannot be reached.
TEST_F(HistoryCommandTest, WithoutThePushHookNoFollowChanges) {
    // With empty operations a new follow, a conversion to a follow and the push setting are all
    // refused. A plain favourite still goes in, and album 2 stays one after its refused
    // conversion.
    TVUpdatePush::install({});
    EXPECT_FALSE(insert(record("1", kFollow)));
    EXPECT_TRUE(insert(record("2", kFav)));
    EXPECT_FALSE(offMain([] { return HistoryCommand::insertWithMovieInfo(record("2", kFollow)); }));
    EXPECT_FALSE(offMain([] { return SettingManager::setpushMovieEnabled(false); }));
    EXPECT_TRUE(HistoryCommand::searchAll(kFollow).empty());
    EXPECT_EQ(albumsOf(HistoryCommand::searchAll(kFav)), std::vector<std::string>{"2"});
    EXPECT_TRUE(pushes().empty());

    // Puts the app's operations back, both to show that the same insert now works and because the
    // other tests here use them without installing them.
    TVUpdatePush::install(PushCommand::tvUpdatePushOperations());
    EXPECT_TRUE(insert(record("1", kFollow)));
    EXPECT_EQ(pushes(), std::set<std::string>{"1"});
}

TEST_F(HistoryCommandTest, RecordRoundTripWithValuesAlwaysBound) {
    // The album id would end the statement if it were pasted into the SQL text. Finding the record
    // again by this same id shows that writing and reading both bind it.
    MovieInfo info = record("7'; DROP TABLE history; --", kFav);
    info.setV_ID("v1");
    info.setMmsID("m1");
    info.setTitle("标题 \"quoted\" 'x'");
    info.setIntro("?");
    info.setC_ID("2");
    info.setVType(5);
    info.setOffset(120);
    info.setNeedpay(1);
    info.setViptag("vip");
    info.setDeviceFromType(2);
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(info));

    const auto stored = HistoryCommand::searchByMovieIdAndDataType(*info.movie_ID(), kFav);
    ASSERT_TRUE(stored);
    EXPECT_GT(stored->ID(), 0);
    EXPECT_EQ(stored->title(), info.title());
    EXPECT_EQ(stored->intro(), "?");
    EXPECT_EQ(stored->v_ID(), "v1");
    EXPECT_EQ(stored->mmsID(), "m1");
    EXPECT_EQ(stored->c_ID(), "2");
    EXPECT_EQ(stored->vType(), 5);
    EXPECT_EQ(stored->offset(), 120);
    EXPECT_EQ(stored->needpay(), 1);
    EXPECT_EQ(stored->viptag(), "vip");
    EXPECT_EQ(stored->deviceFromType(), 2);
    EXPECT_EQ(stored->director(), ""); // nil is stored as NULL and read as the empty text
    // The time is stored as text like "2030-01-02 03:04:05": ten characters of date, a space and
    // eight of time make 19.
    EXPECT_EQ(stored->lastRecordTime()->size(), 19u);
    EXPECT_EQ(HistoryCommand::searchByID(stored->ID())->movie_ID(), info.movie_ID());
    EXPECT_FALSE(HistoryCommand::searchByID(stored->ID() + 1));
    EXPECT_EQ(HistoryCommand::countByMovieIDAndVTypeByDataType(*info.movie_ID(), 5, kFav), 1);
    EXPECT_EQ(HistoryCommand::countByMovieIDAndVTypeByDataType(*info.movie_ID(), 4, kFav), 0);
    // A vType of -1 matches any: the row holds 5 and is still counted, while asking for 4 above
    // finds nothing.
    EXPECT_EQ(HistoryCommand::countByMovieIDAndVidAndVTypeByDataType(*info.movie_ID(), "v1", -1, kFav), 1);
    EXPECT_EQ(HistoryCommand::countByMmsidByDataType("m1", kFav), 1);

    // A row with NULLs where later versions added defaults.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "INSERT INTO history(movie_ID, data_type, vippf, deviceType, offset, odumIndex) VALUES ('8', ?, NULL, NULL, "
        "NULL, NULL)",
        kFav));
    const auto bare = HistoryCommand::searchByMovieIdAndDataType("8", kFav);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->needpay(), 0);
    // A NULL device type reads as 3, not 0, whereas a NULL offset or pay flag reads as 0.
    EXPECT_EQ(bare->deviceFromType(), 3);
    EXPECT_EQ(bare->offset(), 0);
    EXPECT_EQ(bare->title(), "");
}

TEST_F(HistoryCommandTest, ListsAreNewestFirst) {
    // The stored time has no fractions of a second, so these inserts can easily share one value.
    // The later insert must still be listed first, which gives c, b, a.
    for (const char* album : {"a", "b", "c"}) {
        ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(record(album, kFav)));
        ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(record(album, kPlay)));
    }
    EXPECT_EQ(albumsOf(HistoryCommand::searchAll(kFav)), (std::vector<std::string>{"c", "b", "a"}));
    // The times are changed by album without naming a type. Album a moves to 2030 and c to 2001,
    // while b keeps the time of its insert between them, so the play records read a, b, c.
    ASSERT_TRUE(HistoryCommand::updateLastRefreshTime("a", "2030-01-02 03:04:05"));
    ASSERT_TRUE(HistoryCommand::updateLastRefreshTime("c", "2001-01-01 00:00:00"));
    EXPECT_EQ(albumsOf(HistoryCommand::searchAll(kPlay)), (std::vector<std::string>{"a", "b", "c"}));

    ASSERT_TRUE(HistoryCommand::fixHistoryWithVidAndVTypeByMovieId("v9", 3, "b"));
    EXPECT_EQ(HistoryCommand::searchPlayRecordByMovieIdAndVType("b", 3).size(), 1u);
    EXPECT_EQ(HistoryCommand::searchPlayRecordByMovieIdAndVType("b", -1).at(0).v_ID(), "v9");
    MovieInfo played = record("b", kPlay);
    played.setV_ID("v9");
    EXPECT_TRUE(HistoryCommand::movieInfoIsExist(played));
    // A play record counts as existing only with the same video id: the album is stored with v9,
    // so v8 is not found.
    played.setV_ID("v8");
    EXPECT_FALSE(HistoryCommand::movieInfoIsExist(played));

    played.setTitle("new title");
    // The record still carries v8 while the row holds v9, yet the title is updated, so the row is
    // found by album and type and not by video id.
    ASSERT_TRUE(HistoryCommand::updateMovieInfo(played));
    EXPECT_EQ(HistoryCommand::searchByMovieIdAndDataType("b", kPlay)->title(), "new title");
    EXPECT_EQ(HistoryCommand::searchByMovieIdAndDataType("b", kFav)->title(), "title b"); // other type untouched
}

TEST_F(HistoryCommandTest, FavouritesAndFollowsConvertWithTheirPushes) {
    ASSERT_TRUE(insert(record("1", kFav)));
    EXPECT_TRUE(insert(record("1", kFav))); // already there: nothing added
    EXPECT_EQ(HistoryCommand::countByDataType(kFav), 1);

    // The row changes its type instead of a second one being added, so an album is not a favourite
    // and a follow at once. The push is registered along with it.
    EXPECT_TRUE(insert(record("1", kFollow))); // the favourite becomes a follow
    EXPECT_EQ(HistoryCommand::countByDataType(kFav), 0);
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 1);
    EXPECT_EQ(pushes(), (std::set<std::string>{"1"}));

    // The state follows whether the album is still being updated.
    EXPECT_EQ(offMain([] { return HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus("1", false); }), kFav);
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(offMain([] { return HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus("1", true); }),
              kFollow);
    EXPECT_EQ(pushes(), (std::set<std::string>{"1"}));
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 1);
    EXPECT_EQ(HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus("2", true), "");
    EXPECT_FALSE(HistoryCommand::isAlreadyFavFavOrFollow("2", false));

    // Equal types or blank arguments change nothing.
    EXPECT_TRUE(HistoryCommand::updateDataTypeToDataTypeByMovieId(kFollow, kFollow, "1"));
    EXPECT_TRUE(HistoryCommand::updateDataTypeToDataTypeByMovieId(kFollow, kFav, " "));
    EXPECT_FALSE(HistoryCommand::updateDataTypeToDataTypeByMovieId(kFav, kFollow, "absent"));
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 1);

    const int row = HistoryCommand::searchByMovieIdAndDataType("1", kFollow)->ID();
    // Deleting by row id must notice that the row is a follow and withdraw its push too. The
    // second delete finds no row and returns false.
    EXPECT_TRUE(offMain([row] { return HistoryCommand::deleteByID(row); }));
    EXPECT_TRUE(pushes().empty());
    EXPECT_FALSE(HistoryCommand::deleteByID(row));
}

TEST_F(HistoryCommandTest, FailedPushStopsTheFollowChange) {
    ASSERT_TRUE(insert(record("1", kFollow)));
    ASSERT_TRUE(insert(record("2", kFav)));
    // Set after the first two inserts, since the follow among them needs a working push. The fault
    // stays until it is cleared.
    service_.setFault(kPushPath, demo::Fault{.status = 500});

    EXPECT_FALSE(insert(record("3", kFollow)));
    EXPECT_FALSE(HistoryCommand::searchByMovieIdAndDataType("3", kFollow));
    EXPECT_FALSE(insert(record("2", kFollow))); // the favourite stays one
    EXPECT_EQ(HistoryCommand::countByDataType(kFav), 1);
    // Removing a follow also needs the service: if the push cannot be withdrawn the row stays, as
    // otherwise the device would keep getting pushes for an album it no longer lists.
    EXPECT_FALSE(offMain([] { return HistoryCommand::deleteByDataTypeAndMovieId(kFollow, "1"); }));
    EXPECT_FALSE(offMain([] { return HistoryCommand::deleteByDataType(kFollow); }));
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 1);
    EXPECT_EQ(offMain([] { return HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus("1", false); }),
              kFollow); // could not convert: the stored state

    // Offline the same, while favourites and play records still work.
    service_.clearFaults();
    setOffline();
    EXPECT_FALSE(insert(record("4", kFollow)));
    EXPECT_TRUE(insert(record("4", kFav)));
    EXPECT_TRUE(insert(record("4", kPlay)));
    EXPECT_EQ(pushes(), (std::set<std::string>{"1"}));
}

TEST_F(HistoryCommandTest, FailedTableChangeUndoesThePush) {
    // Without the table the push request succeeds and the row cannot be written. The log must then
    // show an "add" followed by a "del", which leaves no registration without a row.
    SqlDBHelper::dropTable("history");
    EXPECT_FALSE(insert(record("1", kFollow)));
    EXPECT_TRUE(pushes().empty());
    const auto log = service_.requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].params.find("act")->second, "add");
    EXPECT_EQ(log[1].params.find("act")->second, "del");
}

TEST_F(HistoryCommandTest, FullFavouritesLoseTheTenOldestOnlyForANewAlbum) {
    // Fills the table to its limit of 300. Adding album 150 again must be recognised before room
    // is made, or ten favourites would be lost for nothing.
    fill(kFav, HistoryCommand::kMaxRowsPerType);
    // Already stored: nothing is evicted.
    EXPECT_TRUE(insert(record("150", kFav)));
    EXPECT_EQ(HistoryCommand::countByDataType(kFav), 300);
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("1", kFav));

    EXPECT_TRUE(insert(record("new", kFav)));
    // Ten are evicted and one is added: 300 - 10 + 1 = 291. Albums 1 to 10 go and 11 is the oldest
    // one left.
    EXPECT_EQ(HistoryCommand::countByDataType(kFav), 291);
    EXPECT_FALSE(HistoryCommand::searchByMovieIdAndDataType("10", kFav));
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("11", kFav));
    EXPECT_EQ(HistoryCommand::searchAll(kFav).front().movie_ID(), "new");
}

TEST_F(HistoryCommandTest, FullFollowsLoseTheOldestWithItsPush) {
    fill(kFollow, HistoryCommand::kMaxRowsPerType);
    // The filled rows have no registrations, so album 1, the next to be evicted, gets one here.
    // Its removal can then be seen at the service.
    ASSERT_TRUE(offMain([] { return PushCommand::addTVUpdatePush("1"); }));

    // A new follow whose push cannot be registered evicts nothing.
    service_.setFault(kPushPath, demo::Fault{.status = 500, .count = 1});
    EXPECT_FALSE(insert(record("new", kFollow)));
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 300);

    EXPECT_TRUE(insert(record("new", kFollow)));
    // Follows lose one row where favourites lose ten: 300 - 1 + 1 = 300.
    EXPECT_EQ(HistoryCommand::countByDataType(kFollow), 300);
    EXPECT_FALSE(HistoryCommand::searchByMovieIdAndDataType("1", kFollow));
    EXPECT_EQ(pushes(), (std::set<std::string>{"new"}));
}

TEST_F(HistoryCommandTest, EvictionByType) {
    fill(kPlay, 12);
    // Album 12 was added last but now has the earliest time, so its removal shows that eviction
    // goes by time and not by row order. Ten of the twelve go, leaving two.
    ASSERT_TRUE(HistoryCommand::updateLastRefreshTime("12", "2000-01-01 00:00:00")); // the oldest by time
    EXPECT_TRUE(HistoryCommand::deleteAutoByDataType(kPlay));
    EXPECT_EQ(albumsOf(HistoryCommand::searchAll(kPlay)).size(), 2u);
    EXPECT_FALSE(HistoryCommand::searchByMovieIdAndDataType("12", kPlay));

    // Eviction reports false for an unknown type and when there is no row to remove, so false does
    // not have to mean a database error.
    EXPECT_FALSE(HistoryCommand::deleteAutoByDataType("0009"));
    EXPECT_FALSE(offMain([] { return HistoryCommand::deleteAutoByDataType(kFollow); })); // none to evict
    EXPECT_TRUE(HistoryCommand::deleteByDataType(kPlay));
    EXPECT_EQ(HistoryCommand::countByDataType(kPlay), 0);
}

} // namespace
