// The demo service's live channels as the client's models read them: every channel's signed address dispatches
// to two nodes of an endless playlist (the dead channel's answers 404), the bill follows the service clock.
#include "demo/src/LiveRoutes.h"

#include "Player/code/Live/LiveModels.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/URLConnection.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "tests/support/LoopbackTest.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// The routes verify signatures with this salt, while getPlayUrl() is given none. The 200 answers
// below therefore also show that the client's own salt agrees with it.
constexpr const char* kSalt = "0123456789abcdef012";

class LiveRoutesTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        demo::LiveRoutes::install(service, kSalt);
        config_ = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
    }
    // Status and body of a GET, off the main thread.
    static std::pair<int, std::string> get(const std::string& url) {
        // The launch policy forces a new thread, so the blocking request does not run on the main
        // one, although get() waits for its result. Without a response the status is 0, which
        // matches none of the expected codes.
        return std::async(std::launch::async,
                          [url] {
                              const auto result = net::URLConnection::sendSynchronous(net::URLRequest(url));
                              return std::make_pair(result.response ? result.response->statusCode() : 0, result.data);
                          })
            .get();
    }
    // Takes the payload out of the answer's envelope. An answer that does not parse ends as a
    // default Value, and the caller's check on the model then reports it.
    static ns::Value body(const std::string& text) {
        return ns::JSONSerialization::parse(text).value_or(ns::Value()).value("body");
    }
    std::string module(int number, const std::vector<std::string>& values) {
        return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(number, values);
    }

    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> config_;
};

TEST_F(LiveRoutesTest, SignedChannelsDispatchToEndlessStreamsAndTheDeadOneIsOffTheAir) {
    auto list =
        NQJSONModel::modelWithJSON<LiveChannelListModel>(body(get(module(URLModule::kLiveChannels, {})).second));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->data.size(), static_cast<std::size_t>(demo::LiveRoutes::kChannelCount));
    EXPECT_EQ(list->indexOfLiveChannelCode(demo::LiveRoutes::kFirstChannelCode), 0);
    for (const auto& channel : list->data) {
        ASSERT_TRUE(channel);
        const std::string address = channel->getPlayUrl();
        const auto [status, answer] = get(address);
        // Holds for the dead channel too: its dispatch succeeds, and the failure appears only when
        // a node's playlist is fetched.
        ASSERT_EQ(status, 200) << address;
        const ns::Value nodes = ns::JSONSerialization::parse(answer).value_or(ns::Value()).array("nodelist");
        ASSERT_EQ(nodes.count(), 2u);
        const auto [playlistStatus, playlist] = get(nodes.at(0).text("location"));
        if (channel->code == demo::LiveRoutes::kDeadChannelCode) {
            EXPECT_EQ(playlistStatus, 404);
        } else {
            EXPECT_EQ(playlistStatus, 200) << channel->code;
            // In HLS this tag says that no more segments will come. Its absence makes a player
            // keep reloading the list, as a live stream needs.
            EXPECT_EQ(playlist.find("#EXT-X-ENDLIST"), std::string::npos);
        }
    }
    // This channel has no main address, so the one it plays must be the alternative, recognisable
    // by the -350 ahead of the query.
    const auto& alternative = list->data[static_cast<std::size_t>(list->indexOfLiveChannelCode("ZJTV3"))];
    EXPECT_TRUE(alternative->url.empty());
    EXPECT_NE(alternative->getPlayUrl().find("-350?"), std::string::npos);

    // A wrong key is refused; a signature older than its validity has expired.
    const auto& first = list->data[0];
    // Asked before the clock moves, so the signature is still fresh and the 403 is due to the key
    // alone.
    EXPECT_EQ(get(first->getPlayUrlWithSalt("another")).first, 403);
    // The model keeps the tm it was read with, so signing again after the validity plus ten
    // seconds still gives an expired address. The service tells this 424 apart from the 403 of a
    // wrong key, and the page retries on it.
    clock.advance(demo::LiveRoutes::kKeyValidity + 10);
    EXPECT_EQ(get(first->getPlayUrl()).first, 424);
}

TEST_F(LiveRoutesTest, TheBillMarksTheProgrammeOnAirByTheServiceClock) {
    const ns::Date midnight = ns::Calendar::startOfDay(ns::Date::now());
    clock.clock().setWallTime(midnight.addingTimeInterval(3 * 3600 + 10 * 60).timeIntervalSince1970()); // 03:10: slot 6
    auto bill =
        NQJSONModel::modelWithJSON<LiveBillModel>(body(get(module(URLModule::kLiveBill, {"ZJTV2", ""})).second));
    ASSERT_TRUE(bill);
    // A day is cut into 48 half-hour slots counted from midnight. At 03:10, 190 minutes have
    // passed, and 190 / 30 gives slot 6, which began at 03:00.
    ASSERT_EQ(bill->liveItemList.size(), 48u);
    EXPECT_EQ(bill->getCurrentPlayingIndex(), 6);
    // The first argument is the channel's index counted from zero, so ZJTV2 is 1.
    EXPECT_EQ(bill->liveItemList[6]->getLiveItemTitle(), "03:00 " + demo::LiveRoutes::programmeName(1, 6));
    // Now 03:40, or 220 minutes, which falls in slot 7.
    clock.advance(30 * 60);
    bill = NQJSONModel::modelWithJSON<LiveBillModel>(body(get(module(URLModule::kLiveBill, {"ZJTV2", ""})).second));
    EXPECT_EQ(bill->getCurrentPlayingIndex(), 7);

    // Another day has its bill, nothing on air.
    const std::string tomorrow = ns::DateFormatter::format(midnight.addingTimeInterval(86400 + 3600), "yyyy-MM-dd");
    bill =
        NQJSONModel::modelWithJSON<LiveBillModel>(body(get(module(URLModule::kLiveBill, {"ZJTV2", tomorrow})).second));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->getCurrentPlayingIndex(), -1);

    auto info =
        NQJSONModel::modelWithJSON<LiveChannelInfo>(body(get(module(URLModule::kLiveChannelInfo, {"ZJTV2"})).second));
    ASSERT_TRUE(info);
    // The clock has not moved since the second bill, so slot 7 is still on air.
    EXPECT_EQ(info->program->currentProgram->name, demo::LiveRoutes::programmeName(1, 7));
    // The service stamps tm with its current time in whole seconds. Exact equality can be asked
    // because the test's clock does not run on by itself.
    EXPECT_EQ(*info->channel->tm, std::to_string(static_cast<long long>(ns::Date::now().timeIntervalSince1970())));
}

TEST(LivePlaylistTest, TheWindowMovesWithTheClockAndMarksEachLoopStart) {
    // Segments last two seconds, so 22.5 seconds fall in number 11, which is the newest of the
    // five listed.
    const std::string at22 = demo::LiveRoutes::playlistAt(22.5, "/m/"); // segments 7 to 11
    EXPECT_NE(at22.find("#EXT-X-MEDIA-SEQUENCE:7\n"), std::string::npos);
    // The media has ten segments and then starts over: number 9 is segment9.ts and number 10 is
    // segment0.ts again. The discontinuity tag between them warns the player that the timestamps
    // jump back.
    EXPECT_NE(at22.find("/m/segment9.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:2.000000,\n/m/segment0.ts"), std::string::npos)
        << at22;
    // Number 11 maps to segment1.ts, and nothing may follow it.
    EXPECT_EQ(at22.rfind("/m/segment1.ts\n"), at22.size() - std::string("/m/segment1.ts\n").size());
    EXPECT_EQ(demo::LiveRoutes::playlistAt(1e9, "/m/").find("#EXT-X-ENDLIST"), std::string::npos);
}

} // namespace
