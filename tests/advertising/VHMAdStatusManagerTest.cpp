// The status of a shown ad: the trackers a played pre-roll fires through the one-second progress timer, in order,
// each once, as the demo's ad server records them; and the timer's end in every way it can end.

#include "advertising/VHMAdStatusManager.h"

#include "demo/src/AdRoutes.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/network/URLConnection.h"
#include "tests/advertising/PlayerTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

class VHMAdStatus : public ::testing::Test {
protected:
    void SetUp() override {
        demo::AdRoutes::install(service);
        ASSERT_TRUE(service.start());
        VHMDebugManager::setServers({service.url("/zot/"), "", "", "", "http://cdn."});
    }
    void TearDown() override { VHMDebugManager::setServers({}); }

    // The pre-roll answer's items, their client reporting to `player`.
    VHMAdItems preRoll(const std::shared_ptr<PlayerTimes>& player) {
        auto client = std::make_shared<VHMClientInfo>();
        client->vid = "200001";
        client->setPlayerStatusDelegate(player);
        const VHMAdReqParams params{VHMAdSlotPreRoll, client};
        const VHMZotReqURLDef def = VHMAdDataUtil::generateReqURL(params);
        const auto answer = std::async(std::launch::async, [&] {
                                return net::URLConnection::sendSynchronous(net::URLRequest(def.url));
                            }).get();
        return VHMAdDataParser().parseAdData(answer.data, params, def.zot).items;
    }

    // Waits until `count` tracker hits have arrived; their events, the last group sorted (it goes out together).
    std::vector<std::string> hits(std::size_t count, std::size_t group = 1) {
        std::vector<demo::AdRoutes::Hit> all;
        for (int i = 0; i < 1000 && (all = demo::AdRoutes::trackerHits()).size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> events;
        for (const auto& hit : all) {
            events.push_back(hit.params.count("ev") ? hit.params.at("ev") : "?");
        }
        std::sort(events.end() - static_cast<long>(std::min(group, events.size())), events.end());
        return events;
    }

    ns::ManualClockScope clock{1'781'700'000.0};
    demo::DemoService service;
};

TEST_F(VHMAdStatus, PlayedPreRollFiresEveryTrackerOnceInOrder) {
    auto player = std::make_shared<PlayerTimes>();
    const auto items = preRoll(player);
    ASSERT_EQ(items.size(), 2u);
    const auto manager = ns::make<VHMAdStatusManager>(items[0]);
    manager->adLoadComplete(120);
    EXPECT_EQ(items[0]->extraInfo->getMediaFileTime, 120);

    manager->adPlayStart();
    EXPECT_TRUE(VHMAdStatusManager::isProgressTimerRunning());
    EXPECT_EQ(hits(1), std::vector<std::string>{"impression"});
    clock.advance(1); // ad time 0: start and the first quartile (0.75 s counts by its whole seconds)
    EXPECT_EQ(hits(3, 2), (std::vector<std::string>{"impression", "firstQuartile", "start"}));
    player->ad = 1.4;
    player->video = -1.6;
    clock.advance(1);
    EXPECT_EQ(hits(4).back(), "midpoint");
    EXPECT_EQ(items[0]->extraInfo->adCurrentTime, 1);
    EXPECT_EQ(items[0]->extraInfo->videoCurrentTime, -1600);
    clock.advance(1); // nothing new is due
    player->ad = 2;
    clock.advance(1);
    EXPECT_EQ(hits(5).back(), "thirdQuartile");
    manager->adClicked();
    EXPECT_EQ(hits(6).back(), "click");
    manager->adPlayComplete();
    manager->adPlayComplete();
    EXPECT_EQ(hits(7).back(), "complete");
    EXPECT_FALSE(VHMAdStatusManager::isProgressTimerRunning());
    // The shared client no longer reports this player's times.
    EXPECT_EQ(items[0]->extraInfo->clientInfo->playerStatusDelegate(), nullptr);
    clock.advance(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(demo::AdRoutes::trackerHits().size(), 7u);
}

TEST_F(VHMAdStatus, ProgressTimerEnds) {
    auto player = std::make_shared<PlayerTimes>();
    auto items = preRoll(player);
    ASSERT_EQ(items.size(), 2u);

    // A tick that finds the player gone.
    auto manager = ns::make<VHMAdStatusManager>(items[0]);
    manager->adPlayStart();
    player.reset();
    clock.advance(1);
    EXPECT_FALSE(VHMAdStatusManager::isProgressTimerRunning());

    // The manager let go of while the ad plays.
    player = std::make_shared<PlayerTimes>();
    items = preRoll(player);
    manager = ns::make<VHMAdStatusManager>(items[0]);
    manager->adPlayStart();
    manager.reset();
    EXPECT_FALSE(VHMAdStatusManager::isProgressTimerRunning());

    // Another manager's start, and a load error that drops the ad: its click fires nothing.
    auto first = ns::make<VHMAdStatusManager>(items[0]);
    auto second = ns::make<VHMAdStatusManager>(items[1]); // the cue point: in-stream too
    first->adPlayStart();
    second->adPlayStart();
    EXPECT_TRUE(VHMAdStatusManager::isProgressTimerRunning());
    second->adLoadError("{\"err\":\"404\"}");
    EXPECT_FALSE(VHMAdStatusManager::isProgressTimerRunning());
    const std::size_t before = hits(4).size(); // two impressions of the second pair
    second->adClicked();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(demo::AdRoutes::trackerHits().size(), before);
}

} // namespace
