// The ad request and its answer against the demo's ad server on loopback: one request per slot type the app asks
// for, each answer parsed into items whose media the service really serves.

#include "advertising/VHMAdDataParser.h"
#include "demo/src/AdRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/PosterRoutes.h"
#include "platform/network/URLConnection.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Off the main thread, as the ad requests go.
net::URLConnection::Result fetch(const std::string& url) {
    return std::async(std::launch::async, [url] { return net::URLConnection::sendSynchronous(net::URLRequest(url)); })
        .get();
}

class VHMAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        demo::AdRoutes::install(service);
        demo::PosterRoutes::install(service); // the pictures of the ads
        ASSERT_TRUE(service.start());
        VHMDebugManager::setServers({service.url("/zot/"), service.url("/zot-testing/"), "", "", "http://cdn."});
        VHMDebugManager::setIsDebug(false, false);
    }
    void TearDown() override { VHMDebugManager::setServers({}); }

    VHMAdParseResult request(int azType, const std::string& vid = "200001") {
        auto client = std::make_shared<VHMClientInfo>();
        client->deviceType = 1;
        client->pcode = "010110004";
        client->pv = "5.3";
        client->userUniqueId = "dev-1";
        client->vid = vid;
        if (!vid.empty()) {
            client->cid = "2"; // a picture slot with a channel would get the other-videos slot
        }
        const VHMAdReqParams params{azType, client};
        const VHMZotReqURLDef def = VHMAdDataUtil::generateReqURL(params);
        const auto answer = fetch(def.url);
        EXPECT_FALSE(answer.error) << def.url;
        EXPECT_EQ(answer.response ? answer.response->statusCode() : 0, 200) << def.url;
        return VHMAdDataParser().parseAdData(answer.data, params, def.zot);
    }

    demo::DemoService service;
};

TEST_F(VHMAdServer, PreRollAnswerWithItsClipAndCuePoint) {
    const VHMAdParseResult result = request(VHMAdSlotPreRoll);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.items.size(), 2u);
    const auto& front = *result.items[0];
    EXPECT_EQ(front.azType, VHMAdSlotPreRoll);
    EXPECT_EQ(front.adId, "5101");
    EXPECT_EQ(front.duration, 3);
    EXPECT_EQ(front.mediaFileType, 1);
    EXPECT_EQ(front.clickShowType, VHMClickWebView);
    EXPECT_NE(front.AdParameters.find("\"skipType\":1"), std::string::npos); // the user may skip it
    EXPECT_EQ(front.extraInfo->zot, "251");                                  // the tablet's channel-2 slot
    EXPECT_EQ(front.extraInfo->adData->impressionArr.size(), 1u);
    EXPECT_EQ(front.extraInfo->adData->trackingEvents.size(), 4u);
    EXPECT_EQ(front.extraInfo->adData->completeTrackingEvents.size(), 1u);
    const auto clip = fetch(front.mediaFileURL);
    EXPECT_EQ(clip.response ? clip.response->statusCode() : 0, 200);
    EXPECT_GT(clip.data.size(), 10000u);

    const auto& cue = *result.items[1];
    EXPECT_EQ(cue.azType, VHMAdSlotCuePoint);
    EXPECT_EQ(cue.adIndex, 2);
    EXPECT_EQ(cue.clickShowType, VHMClickPlayVideo);
    EXPECT_EQ(cue.mediaFileType, 1); // this version takes the cue point's clip, not its picture
    const auto cueClip = fetch(cue.mediaFileURL);
    EXPECT_EQ(cueClip.response ? cueClip.response->statusCode() : 0, 200);

    const auto requests = demo::AdRoutes::requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.at("ct"), "2,3");
    EXPECT_EQ(requests[0].params.at("cuid"), "dev1" + std::string(28, '0'));
    EXPECT_EQ(requests[0].params.at("vid"), "200001");
    EXPECT_EQ(requests[0].params.at("v"), "zAze_5.3");
}

TEST_F(VHMAdServer, EverySlotTypeOfTheAppGetsItsAnswer) {
    struct Case {
        int azType;
        std::size_t ads;
        int fileType;
    } cases[] = {
        {VHMAdSlotSplash, 1, 0}, {VHMAdSlotFocus, 1, 0}, {VHMAdSlotBanner, 1, 0},
        {VHMAdSlotPause, 1, 0},  {VHMAdSlotOther, 0, 0},
    };
    for (const Case& c : cases) {
        // Picture slots ask without a film.
        const bool film = c.azType == VHMAdSlotPause;
        const VHMAdParseResult result = request(c.azType, film ? "200001" : "");
        ASSERT_TRUE(result.ok()) << c.azType << ": " << result.error;
        ASSERT_EQ(result.items.size(), c.ads) << c.azType;
        for (const auto& item : result.items) {
            EXPECT_EQ(item->azType, c.azType);
            EXPECT_EQ(item->mediaFileType, c.fileType);
            const auto media = fetch(item->mediaFileURL);
            EXPECT_EQ(media.response ? media.response->statusCode() : 0, 200) << item->mediaFileURL;
        }
    }
}

// Runs that are not about ads turn the demo's ads off: every slot then answers with none.
TEST_F(VHMAdServer, NoAdsWhenTurnedOff) {
    demo::AdRoutes::answerNoAds(service);
    for (int azType : {VHMAdSlotPreRoll, VHMAdSlotPause, VHMAdSlotFocus, VHMAdSlotBanner, VHMAdSlotSplash}) {
        const VHMAdParseResult result =
            request(azType, azType == VHMAdSlotPreRoll || azType == VHMAdSlotPause ? "200001" : "");
        ASSERT_TRUE(result.ok()) << azType << ": " << result.error;
        EXPECT_TRUE(result.items.empty()) << azType;
    }
}

} // namespace
