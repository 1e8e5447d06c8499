// A start-up, a search and a play of the whole app against the demo service, and the statistics records the
// collector received, in order, compared key by key with a table.

#include "Player/code/PageBase/SubCommonViewController.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/Search/SearchViewController.h"
#include "demo/src/SearchRoutes.h"
#include "demo/src/StatisticsCollector.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/uikit/NavigationController.h"
#include "statistics/NQDataCenter.h"
#include "tests/Player/code/AppShell/PlayingAppTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using demo::StatisticsCollector;

class StatisticsRunTest : public appshelltest::PlayingAppTest {
protected:
    void SetUp() override {
        PlayingAppTest::SetUp();
        demo::SearchRoutes::install(harness.service);
        // Nothing an earlier test left queued reaches this run's collector.
        NQDataCenter::resetSendingForTests();
    }
};

TEST_F(StatisticsRunTest, StartUpSearchAndPlaySendTheirRecordsInOrder) {
    launchByPush();
    harness.clock.advance(5);
    ASSERT_TRUE(harness.waitFor([&] { return shows("NQIndexMatrixCell"); }));

    // The home page's search button, then a keyword on the search page.
    auto home = delegate->rootViewController()->viewControllerArray().front();
    auto page = std::dynamic_pointer_cast<SubCommonViewController>(home->topViewController());
    ASSERT_TRUE(page);
    page->navToSearchView(nullptr);
    harness.clock.advance(1);
    auto search = std::dynamic_pointer_cast<SearchViewController>(home->topViewController());
    ASSERT_TRUE(search);
    search->searchByKeywordsAndCID("星河", "-1");
    harness.clock.advance(1);
    ASSERT_TRUE(harness.waitFor([&] { return shows("星河"); }));

    ASSERT_TRUE(playDemoFilm());
    harness.clock.advance(20); // past the 15-second play-time record

    using Keys = std::vector<std::string>;
    const Keys op = {"ver", "p1",  "p2",   "p3", "acode",   "ap",    "ar",   "cid", "pid",
                     "vid", "uid", "uuid", "lc", "cur_url", "pcode", "auid", "ilu", "r"};
    const Keys pl = {"ver", "p1",  "p2",   "p3", "ac", "err", "pt", "ut",  "uid", "lc", "auid", "uuid",  "cid",
                     "pid", "vid", "vlen", "ch", "ry", "ty",  "vt", "url", "ref", "pv", "ilu",  "pcode", "r"};
    struct Expected {
        const char* flag;
        Keys keys;
        std::map<std::string, std::string> values;
    };
    const std::vector<Expected> table = {
        // start-up: the session's login and environment, then the push that launched the app
        {"lg",
         {"ver", "p1", "p2", "p3", "uid", "lc", "auid", "uuid", "lp", "ts", "pcode", "st", "r"},
         {{"lp", "usertype=n&onlen=-"}, {"st", "0"}, {"uid", "-"}}},
        {"env",
         {"p1", "p2", "p3", "lc", "uuid", "ip", "mac", "nt", "os", "osv", "app", "bd", "xh", "ro", "br", "ep", "r"},
         {{"nt", "wifi"}}},
        {"op", op, {{"acode", "18"}, {"ap", "fl=1"}, {"ilu", "1"}}},
        // the home page's search button (category 35, position 4)
        {"op", op, {{"acode", "0"}, {"ap", "fl=a2&wz=4"}}},
        // the play's stages, its start-up durations and the first play-time mark
        {"pl", pl, {{"ac", "init"}, {"vid", "200001"}, {"url", "-"}}},
        {"pl", pl, {{"ac", "gslb"}, {"vid", "200001"}}},
        {"pl", pl, {{"ac", "cload"}, {"vid", "200001"}}},
        {"pl", pl, {{"ac", "play"}, {"cid", "2"}, {"pid", "100001"}, {"vid", "200001"}}},
        {"op", op, {{"acode", "22"}, {"cid", "2"}, {"pid", "100001"}, {"vid", "200001"}}},
        {"pl", pl, {{"ac", "time"}, {"pt", "15"}, {"pid", "100001"}}},
    };
    // A stall of the film on a busy machine adds its "block" stage records: they are not part of this run's table.
    const auto stages = [] {
        auto all = StatisticsCollector::received();
        std::erase_if(
            all, [](const auto& r) { return r.flag == "pl" && r.params.count("ac") && r.params.at("ac") == "block"; });
        return all;
    };
    ASSERT_TRUE(harness.waitFor([&] { return stages().size() >= table.size(); }));
    const auto received = stages();
    std::string sent;
    for (const auto& r : received) {
        sent += r.flag + " " + r.query + "\n";
    }
    ASSERT_EQ(received.size(), table.size()) << sent;
    const std::string session = received[0].params.at("uuid");
    const std::string play = received[4].params.at("uuid");
    EXPECT_NE(play, session);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i) + " " + received[i].query);
        EXPECT_EQ(received[i].flag, table[i].flag);
        EXPECT_EQ(received[i].keys, table[i].keys);
        for (const auto& [key, value] : table[i].values) {
            EXPECT_EQ(received[i].params.count(key) ? received[i].params.at(key) : "(missing)", value) << key;
        }
        // One statistics session throughout; the play records carry the play's own id.
        EXPECT_EQ(received[i].params.at("uuid"), received[i].flag == std::string("pl") ? play : session);
    }
    EXPECT_NE(received[6].params.at("url").find("/media/"), std::string::npos);
    EXPECT_EQ(received[8].params.at("ap").rfind("type1=wifi&type2=", 0), 0u);
}

} // namespace
