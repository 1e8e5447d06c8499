// The ad record and its chain: what an answer of the ad platform becomes per placement (chain, fix-ups,
// durations, addresses), the cache file, and the chain after the merge answer.

#include "advertising/NQMovieAdvertiseData.h"

#include "advertising/NQADCombineModel.h"
#include "advertising/VHMAdDataParser.h"
#include "platform/foundation/FileManager.h"
#include "tests/advertising/AdServerOnLoopback.h"

#include <gtest/gtest.h>

namespace {

using adtest::Ad;

// A record of the app ad type filled from the platform's answer of those ads, as a network answer fills it.
std::shared_ptr<NQMovieAdvertiseData> recordOf(int type, const std::vector<Ad>& ads) {
    const adtest::AdServerOnLoopback server; // only its answer text
    auto client = NQMovieAdvertiseData::getBasicClientInfo();
    // The record speaks in app ad types and the parser in the platform's slots, so the type is
    // converted for the request but set unconverted on the record below.
    VHMAdReqParams params{NQMovieAdvertiseData::convertAdvertiseType(type), client};
    auto parsed = VHMAdDataParser().parseAdData(server.answerOf(ads), params, "1");
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    auto record = std::make_shared<NQMovieAdvertiseData>();
    // Must come before handleAnswer: the chain and the duration fix-ups depend on the placement.
    record->setAdvertiseType(type);
    record->handleAnswer(parsed.items);
    return record;
}

// Follows the chain from the given record to its end, so comparing the result checks the number
// and order of the records as well as their durations. A null head gives an empty list.
std::vector<int> durationsOf(const std::shared_ptr<NQMovieAdvertiseData>& head) {
    std::vector<int> out;
    for (auto r = head; r; r = r->nextAdData()) {
        out.push_back(r->adDuration());
    }
    return out;
}

TEST(NQMovieAdvertiseDataTest, ChainsDurationsAndFixUpsByPlacement) {
    const std::string v = "http://m.test/a.mp4";
    const std::string p = "http://m.test/p.png";
    const struct {
        const char* name;
        int type;
        std::vector<Ad> ads;
        // In the first row the 4 s picture is dropped because a picture already heads the chain.
        // That leaves 5, 15 and 10, which make the total of 30.
        std::vector<int> chain; // durations along the chain after the fix-ups
        // The rows expect 1 where an mp4 heads the chain and 3 where a png does.
        int material;           // of the head
        int total;
        // Only a brand ad at the very end is taken off: 15 + 5 gives 20 and 15, while 15 + 5 + 10
        // with the brand ad in the middle gives 30 for both.
        int exceptBrand;
        // One entry per chained record, in order; a picture keeps its place with an empty string,
        // so indexes still match the chain.
        std::vector<std::string> addresses;
    } cases[] = {
        {"front: a picture heads, later pictures are skipped",
         1,
         {{p, 5}, {v, 15}, {"http://m.test/q.jpg", 4}, {v, 10}},
         {5, 15, 10},
         3,
         30,
         30,
         {"", v, v}},
        {"front: 0 and 300 s become 3 s, 299 stays",
         1,
         {{v, 0}, {v, 300}, {v, 299}},
         {3, 3, 299},
         1,
         305,
         305,
         {v, v, v}},
        {"front: a brand ad closing the chain has no countdown",
         1,
         {{v, 15}, {v, 5, true}},
         {15, 5},
         1,
         20,
         15,
         {v, v}},
        {"front: a brand ad inside the chain counts",
         1,
         {{v, 15}, {v, 5, true}, {v, 10}},
         {15, 5, 10},
         1,
         30,
         30,
         {v, v, v}},
        {"live front: the same limits", 4, {{v, 400}}, {3}, 1, 3, 3, {v}},
        {"pause: every item chains, none fixed", 2, {{p, 0}, {v, 400}}, {0, 400}, 3, 400, 400, {"", v}},
        {"focus: only the first, no duration, a picture", 6, {{p, 9}, {p, 9}, {p, 9}}, {0}, 3, 0, 0, {""}},
        {"booting: 30 s become 3 s", 10, {{p, 30}}, {3}, 3, 3, 3, {""}},
        {"booting: 29 s stay", 10, {{p, 29}}, {29}, 3, 29, 29, {""}},
        {"banner: nothing fixed", 9, {{p, 0}}, {0}, 3, 0, 0, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto head = recordOf(c.type, c.ads);
        EXPECT_TRUE(head->dataIsReady());
        EXPECT_EQ(durationsOf(head), c.chain);
        EXPECT_EQ(head->adType(), c.material);
        EXPECT_EQ(head->getAdTotalDuration(), c.total);
        EXPECT_EQ(head->getAdTotalDurationExceptBrand(), c.exceptBrand);
        EXPECT_EQ(head->getOriginalAddresses(), c.addresses);
        for (auto r = head; r; r = r->nextAdData()) {
            EXPECT_EQ(r->totalDurationOfPreAds(), 0); // the chain is built before any record is parsed
        }
    }
}

TEST(NQMovieAdvertiseDataTest, FocusPositionsAndTheSecondFocusSlot) {
    const std::string p = "http://m.test/p.png";
    EXPECT_EQ(recordOf(6, {{p, 1}})->adPosition(), 3); // a video creative carries no index: the third page
    // Both ads are usable, and the slot takes the second: tfid "72", standing alone without a next
    // record.
    auto second = recordOf(7, {{p, 1, false, "", "71"}, {p, 1, false, "", "72"}});
    EXPECT_EQ(second->tfid(), "72");
    EXPECT_EQ(second->adPosition(), 7);
    EXPECT_FALSE(second->nextAdData());
}

TEST(NQMovieAdvertiseDataTest, AnEmptyAnswerIsReadyWithoutAnAdAndKeepsTheCacheFile) {
    // Handling this answer also writes the cache file, which the rest of the test reads.
    auto booting = recordOf(10, {{"http://m.test/boot.png", 5}});
    const std::string path = booting->formatLocalDataPath();
    ASSERT_TRUE(ns::FileManager::shared()->fileExists(path));
    // A fresh record, so the address and the 5 seconds can only have come from the file.
    auto stored = std::make_shared<NQMovieAdvertiseData>();
    ASSERT_TRUE(stored->requestLocalADWithType(10));
    EXPECT_EQ(stored->getImageAddress(), "http://m.test/boot.png");
    EXPECT_EQ(stored->adDuration(), 5);

    // Same type and therefore the same cache file; an answer without ads must not wipe the stored
    // booting ad.
    auto empty = recordOf(10, {});
    EXPECT_TRUE(empty->dataIsReady());
    EXPECT_FALSE(empty->adItem());
    EXPECT_EQ(empty->adType(), 3); // the booting fix-up still runs
    EXPECT_TRUE(ns::FileManager::shared()->fileExists(path));

    ns::FileManager::shared()->removeItem(path);
    EXPECT_FALSE(std::make_shared<NQMovieAdvertiseData>()->requestLocalADWithType(10));
}

TEST(NQMovieAdvertiseDataTest, ThePayAndOfflinePairs) {
    // Decoded, this reads offline=0&pay=1: the first argument is the offline flag, the second the
    // pay flag. An empty or blank value becomes 0.
    EXPECT_EQ(NQMovieAdvertiseData::pyOf("", "1"), "offline%3D0%26pay%3D1");
    EXPECT_EQ(NQMovieAdvertiseData::pyOf("1", " "), "offline%3D1%26pay%3D0");
}

TEST(NQMovieAdvertiseDataTest, TheChainAfterTheMergeAnswer) {
    const std::string v = "http://m.test/a.mp4";
    const struct {
        const char* name;
        std::vector<int> durations;
        // One status per ad, in chain order. "1" keeps the ad; "0", a negative number or a missing
        // entry drops it. nullopt stands for an answer without the list.
        std::optional<std::vector<std::string>> ahs;
        std::vector<int> chain; // durations from the new head
        // Start of each kept ad in the merged stream. With 15, 10, 5 and the middle one dropped,
        // the last starts at 15, not 25. Without a list nothing is recomputed, so the second
        // record still says 0.
        std::vector<int> preAds;
        int total;
    } cases[] = {
        {"all merged", {15, 10}, std::vector<std::string>{"1", "1"}, {15, 10}, {0, 15}, 25},
        {"the middle one dropped", {15, 10, 5}, std::vector<std::string>{"1", "0", "1"}, {15, 5}, {0, 15}, 20},
        {"the first one dropped", {15, 10}, std::vector<std::string>{"0", "1"}, {10}, {0}, 10},
        {"no status for the last", {15, 10}, std::vector<std::string>{"1"}, {15}, {0}, 15},
        {"a negative status", {15, 10}, std::vector<std::string>{"-2", "1"}, {10}, {0}, 10},
        {"no list: the chain stays", {15, 10}, std::nullopt, {15, 10}, {0, 0}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ad> ads;
        // The ads share one video address and differ only in length, so the durations alone
        // identify who stayed.
        for (int d : c.durations) {
            ads.push_back({v, d});
        }
        // The returned record has to be used from here on, as the old head may itself have been
        // dropped.
        auto head = recordOf(1, ads)->updateDataByAhsCombineStatus(c.ahs);
        EXPECT_EQ(durationsOf(head), c.chain);
        std::vector<int> preAds;
        for (auto r = head; r; r = r->nextAdData()) {
            preAds.push_back(r->totalDurationOfPreAds());
        }
        EXPECT_EQ(preAds, c.preAds);
        EXPECT_EQ(head->getAdTotalDuration(), c.total);
    }
    // A blank "ahs" counts as no list and makes the merge a failure, even though the "vs" and
    // "muri" fields are filled.
    const NQADCombineModel blank(ns::Value::dictionaryOf({{"ahs", " "}, {"vs", "1"}, {"muri", "http://m/x"}}));
    EXPECT_FALSE(blank.ahs());
    EXPECT_TRUE(blank.isCombineFailed());
}

} // namespace
