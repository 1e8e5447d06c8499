// The ad statistics as the demo's collector receives them on loopback: data records of requests and view records
// of a played ad, their keys in the collector's order.

#include "advertising/VHMAdStatistics.h"

#include "advertising/VHMAdDataService.h"
#include "advertising/VHMAdStatusManager.h"
#include "demo/src/AdRoutes.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "tests/advertising/PlayerTimes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Checks the statistics records that ad requests and played ads send, as a demo collector on
// loopback receives them. ask() runs a request and returns its items, whose data record arrives
// later; a VHMAdStatusManager made from an item then sends view records as the ad starts, is
// clicked, completes or fails. Records travel separately, so the tests wait with records() after
// each step to keep the arrival order known, then read them by index. The last test builds a
// record's URL directly, without a server.
class VHMAdStats : public ::testing::Test {
protected:
    void SetUp() override {
        demo::AdRoutes::install(service);
        ASSERT_TRUE(service.start());
        // The third address is where the statistics go; the first takes the ad requests.
        VHMDebugManager::setServers({service.url("/zot/"), "", service.url("/zot/va/"), "", "http://cdn."});
    }
    void TearDown() override { VHMDebugManager::setServers({}); }

    // Makes a new client on each call, so a change such as isVIP in one request does not reach the
    // next.
    std::shared_ptr<VHMClientInfo> client() {
        auto c = std::make_shared<VHMClientInfo>();
        c->vid = "200001";
        c->cid = "2";
        c->pcode = "010110004";
        c->userUniqueId = "dev-1";
        c->pv = "5.3";
        return c;
    }
    // Asks and waits for the block; the record follows.
    VHMAdItems ask(int azType, std::shared_ptr<VHMClientInfo> c) {
        // A failed request yields an empty list, the same as an answer without ads; tests that
        // need items check the size first.
        auto done = std::make_shared<std::promise<VHMAdItems>>();
        VHMAdDataService().getAdData(
            {azType, std::move(c)}, [done](const VHMAdItems& items) { done->set_value(items); },
            [done] { done->set_value({}); });
        auto future = done->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }
    // Here count is the total since the start of the test, not the number of new records. It waits
    // up to 500 times 10 ms, about five seconds, and then returns what has arrived, so callers
    // must check the size before indexing.
    std::vector<demo::AdRoutes::Hit> records(std::size_t count) {
        std::vector<demo::AdRoutes::Hit> all;
        for (int i = 0; i < 500 && (all = demo::AdRoutes::statistics()).size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return all;
    }
    demo::DemoService service;
};

TEST_F(VHMAdStats, DataRecordsOfRequests) {
    auto member = client();
    member->isVIP = true;
    ask(VHMAdSlotPause, member); // refused: ia 1
    // Waits until the refusal's record is in, because the checks below take it to be got[0].
    records(1);
    ask(VHMAdSlotPreRoll, client()); // two ads
    records(2);
    ask(VHMAdSlotSplash, client()); // boot screens send nothing
    // Set only now, so that the malformed answer hits the last request and not the earlier ones.
    service.setFault("/zot/s", {.malformedJSON = true});
    ask(VHMAdSlotOther, client()); // 453
    const auto got = records(3);
    // records(3) returns as soon as three are there; the pause gives an unwanted fourth, such as
    // one for the splash request, time to show up in the exact count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(demo::AdRoutes::statistics().size(), 3u);

    const auto& refused = got[0].params;
    EXPECT_EQ(refused.at("act"), "ac");
    EXPECT_EQ(refused.at("ia"), "1");
    EXPECT_EQ(refused.at("err"), "0");
    EXPECT_EQ(refused.at("ct"), "0");
    EXPECT_EQ(refused.at("atype"), "6");
    EXPECT_FALSE(refused.count("oiid"));
    EXPECT_FALSE(refused.count("mmsid")); // no value, no key

    const auto& answered = got[1].params;
    EXPECT_EQ(answered.at("ct"), "2");
    // Values of the two ads are joined by an underscore in answer order, here durations 3 and 0;
    // oiid follows the same pattern.
    EXPECT_EQ(answered.at("dur"), "3_0");
    EXPECT_EQ(answered.at("oiid"), "19101_19102");
    EXPECT_EQ(answered.at("ia"), "0");
    EXPECT_EQ(answered.at("vhm"), "VHM_iOS_2.0.17");
    EXPECT_EQ(answered.at("lc"), "dev-1");

    EXPECT_EQ(got[2].params.at("err"), "453");
    EXPECT_EQ(got[2].params.at("atype"), "2");
}

// The player's times belong to the main thread: the data record, made on the request's queue, carries the film time
// read when the request was made.
TEST_F(VHMAdStats, DataRecordsTakeTheFilmTimeOnTheMainThread) {
    // Notes a call from another thread but still returns the time, so the request finishes
    // normally and the test fails at its final check. The flag is atomic because such a call would
    // write it off the main thread.
    struct MainThreadPlayer : PlayerTimes {
        std::atomic<bool> askedElsewhere{false};
        double videoCurrentTime() override {
            if (!ns::RunLoop::isMainThread()) {
                askedElsewhere = true;
            }
            return PlayerTimes::videoCurrentTime();
        }
    };
    auto player = std::make_shared<MainThreadPlayer>();
    player->video = 30.5;
    auto c = client();
    c->setPlayerStatusDelegate(player);
    ask(VHMAdSlotPreRoll, c);
    // Makes the second request fail, so the film time is checked for failure records as well as
    // for answered ones.
    service.setFault("/zot/s", {.status = 500});
    ask(VHMAdSlotPause, c);
    const auto got = records(2);
    ASSERT_EQ(got.size(), 2u);
    // The player reports seconds and the record carries milliseconds: 30.5 becomes 30500. Both
    // records expect the same value, so their order of arrival does not matter here.
    EXPECT_EQ(got[0].params.at("ontime"), "30500");
    EXPECT_EQ(got[1].params.at("ontime"), "30500");
    EXPECT_FALSE(player->askedElsewhere);
}

TEST_F(VHMAdStats, ViewRecordsOfAPlayedAd) {
    auto player = std::make_shared<PlayerTimes>();
    auto c = client();
    c->setPlayerStatusDelegate(player);
    const auto items = ask(VHMAdSlotPreRoll, c);
    ASSERT_EQ(items.size(), 2u);
    // Lets the request's own record arrive first; it takes index 0, and the view records follow
    // from index 1.
    records(1); // the data record
    player->video = -2.5;
    const auto manager = ns::make<VHMAdStatusManager>(items[1]); // the cue point: the answer's second ad
    // Each record goes out on its own: one at a time, so they arrive in order.
    manager->adPlayStart();
    records(2);
    manager->adClicked();
    records(3);
    // Has to be set before adPlayComplete, which takes the film time for its record: 12.345 s is
    // sent as 12345.
    player->video = 12.345;
    manager->adPlayComplete();
    manager->adPlayComplete(); // the completion record goes once
    records(4);
    // Uses the answer's first ad, so this record shows ord 1 where the cue point's impression
    // shows 2.
    const auto errorManager = ns::make<VHMAdStatusManager>(items[0]);
    errorManager->adLoadError("{\"err\":\"-2\"}");
    const auto got = records(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One data record, then start, click, one completion and the error make five; a repeated
    // completion would be the sixth.
    ASSERT_EQ(demo::AdRoutes::statistics().size(), 5u);

    const auto& impression = got[1].params;
    EXPECT_EQ(impression.at("act"), "event");
    EXPECT_EQ(impression.at("id"), "1");
    EXPECT_EQ(impression.at("ord"), "2");
    EXPECT_EQ(impression.at("oiid"), "19102");
    EXPECT_EQ(impression.at("atype"), "13");
    EXPECT_EQ(impression.at("ftype"), "video");
    EXPECT_EQ(impression.at("ontime"), "0"); // a negative film time
    EXPECT_EQ(got[2].params.at("id"), "2");
    EXPECT_EQ(got[3].params.at("id"), "3");
    EXPECT_EQ(got[3].params.at("ontime"), "12345"); // taken before the player stopped reporting
    // The error shares id 1 with the impression. What tells them apart is the err value, taken
    // from the JSON text, and the absent ftype.
    EXPECT_EQ(got[4].params.at("id"), "1");
    EXPECT_EQ(got[4].params.at("err"), "-2");
    EXPECT_FALSE(got[4].params.count("ftype"));
    EXPECT_EQ(got[4].params.at("ord"), "1");
}

TEST(VHMAdStatRecord, KeysInTheCollectorsOrder) {
    VHMDebugManager::setServers({"", "", "http://va.test/va/", "", ""});
    VHMClientInfo client;
    // Contains characters that would start a new parameter; the expected URL carries them as %26
    // and %3D.
    client.vid = "1&x=2";
    client.cid = "5";
    const auto record = VHMBaseStatUtil::genBaseInfo(client, VHMAdSlotOther, {}, true, std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ(VHMBaseStatUtil::genUrlParamsForObj(*record, VHMAdDataStatManager::getKeys()),
              "http://va.test/va/?act=ac&vhm=VHM_iOS_2.0.17&atype=2&cid=5&ct=0&dur=0&err=0&ontime=0&ry=1&sys=1&ty=0"
              "&vid=1%26x%3D2&vlen=0&ver=2.0");
    for (int type : {VHMAdSlotSplash, VHMAdSlotFocus, VHMAdSlotBanner}) {
        // These slot types get no base record at all, which is why the result is tested as an
        // optional before it is used.
        EXPECT_FALSE(VHMBaseStatUtil::genBaseInfo(client, type, {}, true, std::nullopt)) << type;
    }
    // The server list is set through a static call and this test has no fixture to reset it.
    VHMDebugManager::setServers({});
}

} // namespace
