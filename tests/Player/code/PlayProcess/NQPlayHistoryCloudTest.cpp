// The cloud play record against the demo service's cloud routes, on a real play-history database.

#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/SettingManager.h"
#include "demo/src/CloudRoutes.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/Transport.h"
#include "service/NQDataModelEngine.h"
#include "statistics/NQDataCenter.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using playprocesstest::PlayProcessTest;

class PlayHistoryCloudTest : public PlayProcessTest {
protected:
    void SetUp() override {
        PlayProcessTest::SetUp();
        reachability->setFlags(net::FakeReachability::kWifi);
        logIn("42");
    }
    void TearDown() override {
        NQDataModelEngine::setErrorLogWriter(nullptr);
        PlayProcessTest::TearDown();
    }

    static void logIn(const std::string& uid) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid}}));
        SettingManager::setUserCenterTVToken(std::string("TOKEN-SECRET"));
    }
    // Rows "m0".."m<n-1>", m0 the oldest.
    static void writeRows(int n) {
        for (int i = 0; i < n; ++i) {
            writeRow("m" + std::to_string(i), 10 + i, 1'700'000'000 + i);
        }
    }
    static void writeRow(const std::string& movieId, int offset, double seconds) {
        NQPlayHistoryCommand row;
        row.movie_id = movieId;
        row.cid = std::string("2");
        row.vid = "v" + movieId;
        row.vtype = std::string("1");
        row.offset = offset;
        row.updateTime = ns::Date::fromSecondsSince1970(seconds);
        ASSERT_TRUE(row.updateDB());
    }
    std::vector<demo::LoggedRequest> cloudRequests(const std::string& act) const {
        std::vector<demo::LoggedRequest> out;
        for (const auto& logged : service.requestLog()) {
            auto c = logged.params.find("ctl");
            auto a = logged.params.find("act");
            if (c != logged.params.end() && c->second == "cloud" && a != logged.params.end() && a->second == act) {
                out.push_back(logged);
            }
        }
        return out;
    }
    // Runs a batch upload until its finish block ran; false when it never did.
    bool upload(int* finishes = nullptr) {
        auto count = std::make_shared<int>(0);
        NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock([count] { ++*count; });
        const bool finished = waitFor([count] { return *count > 0; });
        if (finishes) {
            *finishes = *count;
        }
        return finished;
    }
    static std::map<std::string, demo::CloudRoutes::Record> cloudOf(const std::string& uid) {
        auto store = demo::CloudRoutes::snapshot();
        return store[uid];
    }
};

std::size_t uploadedCount(const demo::LoggedRequest& logged) {
    auto data = logged.params.find("data");
    if (data == logged.params.end()) {
        return 0;
    }
    return ns::JSONSerialization::parse(data->second).value_or(ns::Value()).count();
}

// 45 rows go up newest first in three requests of 20, 20 and 5; the table ends empty, the finish block runs once.
TEST_F(PlayHistoryCloudTest, FortyFiveRowsUploadInThreeRequests) {
    writeRows(45);
    int finishes = 0;
    ASSERT_TRUE(upload(&finishes));
    const auto imports = cloudRequests("import");
    ASSERT_EQ(imports.size(), 3u);
    EXPECT_EQ(uploadedCount(imports[0]), 20u);
    EXPECT_EQ(uploadedCount(imports[1]), 20u);
    EXPECT_EQ(uploadedCount(imports[2]), 5u);
    EXPECT_EQ(imports[0].params.find("uid")->second, "42");
    const ns::Value first = ns::JSONSerialization::parse(imports[0].params.find("data")->second).value().at(0);
    EXPECT_EQ(first, ns::Value::dictionaryOf({{"uid", "42"},
                                              {"vid", "vm44"},
                                              {"cid", "2"},
                                              {"pid", "m44"},
                                              {"nvid", ""},
                                              {"vtype", "1"},
                                              {"htime", "54"},
                                              {"from", "3"},
                                              {"utime", "1700000044"}}));
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(cloudOf("42").size(), 45u);
}

// A position written while the upload is out is not deleted with the rows sent; the next upload takes it.
TEST_F(PlayHistoryCloudTest, PositionWrittenDuringAnUploadSurvivesIt) {
    writeRows(3);
    auto finished = std::make_shared<bool>(false);
    NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock([finished] { *finished = true; });
    writeRow("m1", 999, 1'700'000'100); // the player saves a newer position of m1 now
    ASSERT_TRUE(waitFor([finished] { return *finished; }));
    EXPECT_EQ(cloudRequests("import").size(), 1u); // the rounds the rows at the start needed, no more
    ASSERT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("m1")->offset, 999);
    EXPECT_EQ(cloudOf("42")["m1"].htime, "11");

    ASSERT_TRUE(upload());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    EXPECT_EQ(cloudOf("42")["m1"].htime, "999");
}

// The connection of the second request drops: the rows it carried stay and the next upload brings them all.
TEST_F(PlayHistoryCloudTest, ConnectionDroppedHalfWayLosesNothing) {
    logIn(demo::CloudRoutes::kDroppingUser);
    writeRows(45);
    ASSERT_TRUE(upload());
    EXPECT_EQ(cloudRequests("import").size(), 2u);
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 25);
    EXPECT_EQ(cloudOf(demo::CloudRoutes::kDroppingUser).size(), 20u);

    ASSERT_TRUE(upload());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 0);
    EXPECT_EQ(cloudOf(demo::CloudRoutes::kDroppingUser).size(), 45u);
}

// An expired token ends the login and calls the finish block; the rows stay.
TEST_F(PlayHistoryCloudTest, ExpiredUploadEndsTheLoginAndKeepsTheRows) {
    logIn(demo::CloudRoutes::kExpiredUser);
    writeRows(2);
    ASSERT_TRUE(upload());
    EXPECT_FALSE(SettingManager::isUserLogin());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 2);
}

// Logged out or offline: nothing is sent, upload and pull still finish.
TEST_F(PlayHistoryCloudTest, WithoutLoginOrNetworkNothingIsSent) {
    writeRows(2);
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            SettingManager::resetUserInfo();
        } else {
            logIn("42");
            reachability->setFlags(net::FakeReachability::kNone);
        }
        int calls = 0;
        NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock([&calls] { ++calls; });
        NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock([&calls] { ++calls; });
        NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag("m0", true);
        NQPlayHistoryCommand::cleanFromCloud();
        EXPECT_EQ(calls, 2) << round;
    }
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 2);
}

// The pull writes the cloud's records over the local rows (the cloud wins, also over a newer local position);
// rows of other albums stay; a record whose pid is its vid becomes a single video.
TEST_F(PlayHistoryCloudTest, PullMergesTheCloudOverTheLocalRows) {
    writeRow("a1", 30, 1'700'000'000);
    writeRow("solo", 40, 1'700'000'001);
    ASSERT_TRUE(upload());
    writeRow("a1", 500, 1'800'000'000); // newer locally
    writeRow("local", 7, 1'700'000'002);
    std::vector<std::string> posted;
    auto s1 = ns::NotificationCenter::shared()->addObserver(
        NQPlayHistoryCommand::kRefreshLocalRecordNotification, nullptr,
        [&posted](const ns::Notification& n) { posted.push_back(n.name); });
    auto s2 = ns::NotificationCenter::shared()->addObserver(
        NQPlayHistoryCommand::kGetLocalPlayRecordNotification, nullptr,
        [&posted](const ns::Notification& n) { posted.push_back(n.name); });
    bool finished = false;
    NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock([&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&finished] { return finished; }));
    EXPECT_EQ(posted, (std::vector<std::string>{NQPlayHistoryCommand::kRefreshLocalRecordNotification,
                                                NQPlayHistoryCommand::kGetLocalPlayRecordNotification}));
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 3);
    auto a1 = NQPlayHistoryCommand::searchByMovieID("a1");
    EXPECT_EQ(a1->offset, 30);
    EXPECT_EQ(a1->type, 1);
    EXPECT_EQ(a1->at, 2);
    EXPECT_EQ(a1->updateTime->timeIntervalSince1970(), 1'700'000'000);
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("local")->offset, 7);

    auto item = NQJSONModel::modelWithJSON<NQCloudRecordItemModel>(
        ns::JSONSerialization::parse(R"({"pid": "9", "vid": "9", "htime": 12, "nc": "3", "utime": "5"})").value());
    ASSERT_TRUE(item);
    auto row = NQPlayHistoryCommand::localPlayHistoryFromCloudRecordItem(*item);
    EXPECT_EQ(row->type, 3);
    EXPECT_EQ(row->offset, 12);
    EXPECT_EQ(row->vepisode, 3);
    EXPECT_EQ(row->vporder, 3);

    // Numbers beyond an int keep to its ends instead of wrapping round to a small position.
    item = NQJSONModel::modelWithJSON<NQCloudRecordItemModel>(
        ns::JSONSerialization::parse(R"({"pid": "9", "htime": "4294967396", "vtime": "-4294967396", "nc": "1e99"})")
            .value());
    ASSERT_TRUE(item);
    row = NQPlayHistoryCommand::localPlayHistoryFromCloudRecordItem(*item);
    EXPECT_EQ(row->offset, INT_MAX);
    EXPECT_EQ(row->duration, INT_MIN);
    EXPECT_EQ(row->vepisode, 1);
}

// The single submission deletes the local row only when the service took it (status 1); every answer posts the
// refresh notification; status 5 ends the login.
TEST_F(PlayHistoryCloudTest, SingleSubmissionDeletesOnlyWhatTheServiceTook) {
    struct Case {
        const char* uid;
        bool rowDeleted;
        bool stillLoggedIn;
    };
    for (const Case& c : {Case{"42", true, true}, Case{demo::CloudRoutes::kRefusingUser, false, true},
                          Case{demo::CloudRoutes::kExpiredUser, false, false}}) {
        logIn(c.uid);
        writeRow("p1", 66, 1'700'000'000);
        int refreshes = 0;
        ns::Value lastRow;
        auto s1 = ns::NotificationCenter::shared()->addObserver(kRefreshCloudRecordNotification, nullptr,
                                                                [&refreshes](const ns::Notification&) { ++refreshes; });
        auto s2 = ns::NotificationCenter::shared()->addObserver(
            NQPlayHistoryCommand::kLastPlayHistoryCommandNotification, nullptr,
            [&lastRow](const ns::Notification& n) { lastRow = n.userInfo; });
        NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag("p1", true);
        auto sent = lastRow.value(NQPlayHistoryCommand::kLastPlayHistoryCommandNotification).as<NQPlayHistoryCommand>();
        ASSERT_TRUE(sent) << c.uid;
        EXPECT_EQ(sent->offset, 66);
        ASSERT_TRUE(waitFor([&refreshes] { return refreshes > 0; })) << c.uid;
        EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("p1") == nullptr, c.rowDeleted) << c.uid;
        EXPECT_EQ(SettingManager::isUserLogin(), c.stillLoggedIn) << c.uid;
    }
    const auto adds = cloudRequests("add");
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0].params.find("htime")->second, "66");
    EXPECT_EQ(adds[0].params.find("from")->second, "3");
    EXPECT_EQ(adds[0].params.count("nvid"), 0u);
    EXPECT_EQ(cloudOf("42")["p1"].htime, "66");

    // No local row: nothing is sent, nothing posted.
    logIn("42");
    service.clearRequestLog();
    NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag("none", false);
    EXPECT_EQ(service.requestCount(), 0u);
}

// Deletes: the id list names the vid before the pid of each record, and the service forgets those records.
TEST_F(PlayHistoryCloudTest, DeletesSendTheIdListAndNotify) {
    writeRows(3);
    ASSERT_TRUE(upload());
    auto record = [](const std::string& pid) {
        auto item = std::make_shared<NQCloudRecordItemModel>();
        item->pid = pid;
        item->vid = "v" + pid;
        return item;
    };
    std::vector<std::string> objects;
    auto sub = ns::NotificationCenter::shared()->addObserver(
        NQPlayHistoryCommand::kDelCloudRecordNotification, nullptr,
        [&objects](const ns::Notification& n) { objects.push_back(n.object.text()); });
    NQPlayHistoryCommand::deleteFromCloud({record("m0"), record("m1")});
    ASSERT_TRUE(waitFor([&objects] { return objects.size() == 1; }));
    const auto del = cloudRequests("del");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].params.find("idstr")->second, "(vid:vm0,pid:m0,vid:vm1,pid:m1)");
    EXPECT_EQ(del[0].params.find("backdata")->second, "2");
    EXPECT_EQ(del[0].params.count("pid"), 0u);
    EXPECT_EQ(cloudOf("42").size(), 1u);

    NQPlayHistoryCommand::deleteFromCloudWithPidAndVid("", ""); // nothing to name: nothing sent
    NQPlayHistoryCommand::cleanFromCloud();
    ASSERT_TRUE(waitFor([&objects] { return objects.size() == 2; }));
    EXPECT_EQ(objects, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(cloudRequests("del").size(), 2u);
    EXPECT_TRUE(cloudOf("42").empty());
}

// The error log written for a refused cloud answer shows neither the login token nor the "tk" value.
TEST_F(PlayHistoryCloudTest, ErrorLogNeverShowsTheToken) {
    NQDataModelEngine::setErrorLogWriter([](const std::string& entry) { NQDataCenter::writeToErrorLogFile(entry); });
    logIn(demo::CloudRoutes::kExpiredUser);
    bool finished = false;
    NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock([&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&finished] { return finished; }));
    const auto bytes = ns::FileManager::shared()->contentsAtPath(NQDataCenter::errorLogFilePath());
    ASSERT_TRUE(bytes);
    const std::string log(bytes->begin(), bytes->end());
    EXPECT_NE(log.find("sso_tk"), std::string::npos);
    EXPECT_EQ(log.find("TOKEN-SECRET"), std::string::npos) << log;
}

// The real transport, marking on the main loop each answer whose completion the loop already holds (the marks
// come after the deliveries queued by the same answer).
class MarkingTransport : public net::Transport {
public:
    explicit MarkingTransport(std::shared_ptr<net::Transport> inner) : inner_(std::move(inner)) {}
    TaskId start(const net::URLRequest& request, Handlers handlers) override {
        auto mark = [count = answered] { ns::dispatchAsyncMain([count] { ++*count; }); };
        handlers.finish = [finish = std::move(handlers.finish), mark] {
            if (finish) {
                finish();
            }
            mark();
        };
        handlers.fail = [fail = std::move(handlers.fail), mark](const net::Error& error) {
            if (fail) {
                fail(error);
            }
            mark();
        };
        return inner_->start(request, std::move(handlers));
    }
    void cancel(TaskId task) override { inner_->cancel(task); }

    std::shared_ptr<int> answered = std::make_shared<int>(0); // main thread only
private:
    std::shared_ptr<net::Transport> inner_;
};

// A "token expired" answer ends only the login it was sent with: a user who logged in while the upload, the single
// submission or a delete was out stays logged in; without a new login each of them ends the login.
TEST_F(PlayHistoryCloudTest, AStaleExpiredAnswerLeavesALaterLoginAlone) {
    auto transport = std::make_shared<MarkingTransport>(net::Transport::shared());
    ns::ScopedOverride<net::Transport> scope{transport};
    const struct {
        const char* what;
        std::function<void()> send;
    } calls[] = {
        {"upload", [] { NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock({}); }},
        {"single submission", [] { NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag("m0", true); }},
        {"delete", [] { NQPlayHistoryCommand::deleteFromCloudWithPidAndVid("m0", "vm0"); }},
        {"clear", [] { NQPlayHistoryCommand::cleanFromCloud(); }},
    };
    writeRows(1);
    for (const auto& call : calls) {
        for (const bool loginSince : {true, false}) {
            SCOPED_TRACE(std::string(call.what) + (loginSince ? ", logged in since" : ""));
            logIn(demo::CloudRoutes::kExpiredUser);
            const int before = *transport->answered;
            call.send();
            if (loginSince) {
                SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "42"}}));
                SettingManager::setUserCenterTVToken(std::string("NEW-TOKEN"));
            }
            ASSERT_TRUE(waitFor([&] { return *transport->answered > before; }));
            EXPECT_EQ(SettingManager::isUserLogin(), loginSince);
            if (loginSince) {
                EXPECT_EQ(SettingManager::userCenterTVToken(), "NEW-TOKEN");
            }
        }
    }
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
}

} // namespace
