// Saving the play position from the player (locally and into the cloud record) and queueing downloads.

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/CloudRoutes.h"
#include "demo/src/StatisticsCollector.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

namespace {

using namespace playprocesstest;

class PlayProcessHistoryTest : public PlayProcessTest {
protected:
    void SetUp() override {
        PlayProcessTest::SetUp();
        subscription = ns::NotificationCenter::shared()->addObserver(
            kMoviePlayerDidPlayNotification, nullptr,
            [this](const ns::Notification& n) { posted.push_back(n.object); });
    }
    void TearDown() override {
        NQPlayProcess::setDownloadQueue({});
        PlayProcessTest::TearDown();
    }
    static ns::Value didPlay(const std::string& movieId, const std::string& vid, const std::string& kind,
                             const std::string& position) {
        return ns::Value::arrayOf({movieId, vid, kind, position});
    }
    std::vector<ns::Value> posted;
    ns::Subscription subscription;
};

// An episode is saved under its album with the position cut to whole seconds and posted with six decimals;
// a stand-alone video under its own id; with submit the cloud record gets the position too.
TEST_F(PlayProcessHistoryTest, PositionIsSavedAndAnnounced) {
    play(1, "100005", "305002");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    // Saved before the album detail arrived, the row still holds the position and later takes the album's name.
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(5, 1800, false);
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(12.7, 1800, false);
    posted.erase(posted.begin());
    auto row = NQPlayHistoryCommand::searchByMovieID("100005");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->offset, 12);
    EXPECT_EQ(row->duration, 1800);
    EXPECT_EQ(row->vid, "305002");
    EXPECT_EQ(row->nameCn, process->movieDetail()->nameCn());
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), 1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], didPlay("100005", "305002", "1", "12.700000"));

    // Positions that are no positions are never written, but nothing else happens either.
    for (double bad : {0.0, -3.0, std::nan(""), HUGE_VAL}) {
        process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(bad, 1800, false);
    }
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100005")->offset, 12);
    EXPECT_EQ(posted.size(), 1u);
    // A stream that reports more seconds than an int holds is kept at the most there is.
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(3e9, 4e9, false);
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100005")->offset, INT_MAX);
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100005")->duration, INT_MAX);
    posted.pop_back();

    // Logged in, a pause submits to the cloud record.
    reachability->setFlags(net::FakeReachability::kWifi);
    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "42"}}));
    SettingManager::setUserCenterTVToken(std::string("tok"));
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(95, 1800, true);
    ASSERT_TRUE(pollUntil([] { return demo::CloudRoutes::snapshot()["42"]["100005"].htime == "95"; }));
    EXPECT_EQ(demo::CloudRoutes::snapshot()["42"]["100005"].vid, "305002");
    EXPECT_EQ(NQPlayHistoryCommand::searchByMovieID("100005")->offset, 95); // kept locally

    renew();
    play(3, "200009");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(2, 3, false);
    EXPECT_EQ(posted.back(), didPlay("200009", "200009", "3", "2.000000"));
    EXPECT_TRUE(NQPlayHistoryCommand::searchByMovieID("200009"));

    // A live play neither writes nor announces.
    renew();
    process->resetWithLivingUrl(demo::PlayRoutes::liveStreamURL(service.baseURL()));
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    const auto count = NQPlayHistoryCommand::countOfHistory();
    const auto announced = posted.size();
    process->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(40, 100, true);
    EXPECT_EQ(NQPlayHistoryCommand::countOfHistory(), count);
    EXPECT_EQ(posted.size(), announced);
}

// A download is queued only under a plain media id, named "<mid>_<seconds>.mp4", and announced; without a
// download queue nothing is claimed.
TEST_F(PlayProcessHistoryTest, DownloadIsQueuedOnlyUnderAPlainMediaId) {
    play(1, "100005", "305001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    auto videoWithMid = [](const std::string& mid) {
        auto video = NQJSONModel::modelWithJSON<VideoModel>(
            ns::JSONSerialization::parse(R"({"id": "305001", "cid": "2", "nameCn": "第1集", "mid": ")" + mid +
                                         R"(", "episode": "1", "porder": "1", "pay": "0", "type": "1", "play": "1",
                "jump": "0", "download": "1", "brList": ["mp4_350"], "videoType": "0001",
                "picAll": {"300*300": "http://p/v.png"}})")
                .value());
        EXPECT_TRUE(video) << mid;
        return video;
    };
    EXPECT_FALSE(process->downloadWithVideoAndCodeRateIsHalfPlayer(videoWithMid("m305001"), 2, true)); // no queue
    // Operation records go out within a statistics session.
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("dev_1400000000"),
                                                        SettingManager::kVirtualLoginUUIDKey);

    std::vector<std::string> names;
    NQPlayProcess::setDownloadQueue({.insert = [&names](const auto&, const auto&, int, const std::string& name) {
        names.push_back(name);
        return true;
    }});
    std::vector<std::string> notified;
    auto sub = ns::NotificationCenter::shared()->addObserver(
        kNotifyDownloadNotification, nullptr,
        [&notified](const ns::Notification& n) { notified.push_back(n.object.text()); });
    for (const char* unsafe : {"../x", "a/b", "..", "", "m 1"}) {
        EXPECT_FALSE(process->downloadWithVideoAndCodeRateIsHalfPlayer(videoWithMid(unsafe), 2, false)) << unsafe;
    }
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(process->downloadWithVideoAndCodeRateIsHalfPlayer(videoWithMid("m305001"), 0, false));

    ASSERT_TRUE(process->downloadWithVideoAndCodeRateIsHalfPlayer(videoWithMid("m-305_001"), 2, false));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].rfind("m-305_001_", 0) == 0 && names[0].size() > 14 &&
                names[0].substr(names[0].size() - 4) == ".mp4")
        << names[0];
    EXPECT_EQ(notified, std::vector<std::string>{"305001"});

    // The download's action record names the album and the video (category 28, "a133", from the full screen).
    std::optional<demo::StatisticsCollector::Record> action;
    ASSERT_TRUE(pollUntil([&] {
        for (const auto& record : demo::StatisticsCollector::received()) {
            if (record.flag == "op" && record.params.count("acode") && record.params.at("acode") == "0") {
                action = record;
            }
        }
        return action.has_value();
    }));
    EXPECT_EQ(action->params.at("ap"), "fl=a133&wz=1&cid=2"); // the empty name left out
    EXPECT_EQ(action->params.at("cid"), "2");
    EXPECT_EQ(action->params.at("pid"), "100005");
    EXPECT_EQ(action->params.at("vid"), "305001");
    EXPECT_EQ(action->params.at("ar"), "0");
}

} // namespace
