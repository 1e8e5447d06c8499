#include "service/VideoFileModel.h"

#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Urls = std::vector<std::string>; // main, back-up 0-2; "-" stands for an absent key

ns::Value itemJSON(const Urls& urls) {
    static const char* kKeys[] = {"mainUrl", "backUrl0", "backUrl1", "backUrl2"};
    ns::Value item = ns::Value::emptyDictionary();
    for (std::size_t i = 0; i < urls.size() && i < 4; ++i) {
        if (urls[i] != "-") {
            item.set(kKeys[i], urls[i]);
        }
    }
    return item;
}

// Code rates 1-3 from the lists given; an empty list leaves the rate out.
std::shared_ptr<VideoFileModel> model(const Urls& rate1, const Urls& rate2, const Urls& rate3) {
    ns::Value infos = ns::Value::emptyDictionary();
    if (!rate1.empty()) {
        infos.set("mp4_350", itemJSON(rate1));
    }
    if (!rate2.empty()) {
        infos.set("mp4_1000", itemJSON(rate2));
    }
    if (!rate3.empty()) {
        infos.set("mp4_1300", itemJSON(rate3));
    }
    return NQJSONModel::modelWithJSON<VideoFileModel>(infos);
}

class VideoFileModelTest : public ::testing::Test {
protected:
    servicetest::CatalogueEnvironment env;
    const std::string suffix = std::string("&pcode=") + servicetest::kProductCode + "&version=" + servicetest::kVersion;
};

TEST_F(VideoFileModelTest, CodeRateFallBacks) {
    const Urls usable = {"http://s/a?x"};
    const Urls blank = {"", " ", "(null)", "-"};
    const struct {
        Urls r1, r2, r3;
        int wanted, chosen;
    } cases[] = {
        {usable, usable, usable, 2, 2},
        {usable, {}, {}, 3, 1},         // 3 falls to 2, then 1
        {usable, usable, {}, 3, 2},     //
        {{}, usable, usable, 1, 2},     // 1 falls to 2
        {{}, {}, usable, 1, 3},         // then 3
        {usable, {}, usable, 2, 1},     // 2 falls to 1
        {{}, {}, usable, 2, 3},         // then 3
        {blank, blank, blank, 2, 0},    // only blank URLs: nothing to play
        {{}, {}, {}, 1, 0},             // no stream files
        {usable, usable, usable, 7, 7}, // a wanted value outside 1-3 comes back unchanged
        {usable, usable, usable, 0, 0},
    };
    for (const auto& c : cases) {
        auto files = model(c.r1, c.r2, c.r3);
        ASSERT_TRUE(files);
        EXPECT_EQ(files->verifyCodeType(c.wanted), c.chosen)
            << c.wanted << " with " << c.r1.size() << c.r2.size() << c.r3.size();
    }

    // Unknown keys of the answer are not rates; an entry that is no object is left out.
    auto odd = NQJSONModel::modelWithJSON<VideoFileModel>(
        ns::JSONSerialization::parse(
            R"({"mp4_9999": {"mainUrl": "http://s/x"}, "mp4_1000": "not an object", "mp4_1300": {"backUrl2": "http://s/y"}})")
            .value());
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->getNotEmptyBitrate(), std::vector<int>({3}));
    EXPECT_EQ(odd->verifyCodeType(2), 3);
}

TEST_F(VideoFileModelTest, UrlWalkMarksEachUrlItLooksAt) {
    // One stream file walked to its end: each row is one getVerifiedUrl (after invalidating what it gave) with
    // the URL given and the four marks after it.
    auto files = model({}, {"", "http://s/b0?x", "http://s/b1?x", "http://s/b2?x"}, {});
    const struct {
        std::string given; // "" for nil
        std::vector<int> marks;
    } walk[] = {
        {"http://s/b0?x", {2, 1, 0, 0}}, // a blank main URL is marked invalid on the way
        {"http://s/b1?x", {2, 2, 1, 0}},
        {"http://s/b2?x", {2, 2, 2, 1}},
        {"", {2, 2, 2, 2}},
    };
    auto item = files->getVideoFileItemByCodeRate(2);
    for (const auto& step : walk) {
        OptionalText url = files->getVerifiedUrlByCodeRate(2);
        EXPECT_EQ(url.value_or(""), step.given.empty() ? "" : step.given + suffix);
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i) {
            marks.push_back(item->markAt(i));
        }
        EXPECT_EQ(marks, step.marks) << step.given;
        // A usable URL is offered again until a failure marks it.
        if (url) {
            EXPECT_EQ(files->getVerifiedUrlByCodeRate(2), url);
            files->invalidateUrlByCodeRate(*url + "&format=1&expect=1", 2);
        }
    }
    EXPECT_EQ(files->getRealSupportedBitrate(), std::vector<int>());
    EXPECT_EQ(files->verifyCodeType(2), 0);
}

TEST_F(VideoFileModelTest, InvalidationMarksTheUrlThatWasTried) {
    const struct {
        Urls urls;
        std::vector<int> tried; // indexes of the URLs failing in turn
        std::vector<int> marksAfter;
    } cases[] = {
        // Back-up 1 fails: only back-up 1 is marked.
        {{"http://s/m?x", "http://s/b0?x", "http://s/b1?x", "http://s/b2?x"}, {2}, {0, 0, 2, 0}},
        // Equal URLs: the second failure marks the second copy, so the walk ends.
        {{"http://s/same?x", "http://s/same?x", "-", "-"}, {0, 1}, {2, 2, 0, 0}},
        // One URL begins with another: the later one's failure marks it, not the earlier one again.
        {{"http://s/a?x", "http://s/a?x&more", "-", "-"}, {0, 1}, {2, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        auto files = model(c.urls, {}, {});
        for (int index : c.tried) {
            files->invalidateUrlByCodeRate(c.urls[static_cast<std::size_t>(index)] + suffix + "&format=1", 1);
        }
        auto item = files->getVideoFileItemByCodeRate(1);
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i) {
            marks.push_back(item->markAt(i));
        }
        EXPECT_EQ(marks, c.marksAfter) << c.urls[0];
    }

    // Nothing to mark: a blank URL, rate 0, a missing rate, a URL of no stream.
    auto files = model({"http://s/m?x"}, {}, {});
    files->invalidateUrlByCodeRate("", 1);
    files->invalidateUrlByCodeRate("http://s/m?x", 0);
    files->invalidateUrlByCodeRate("http://s/m?x", 3);
    files->invalidateUrlByCodeRate("http://other/m?x", 1);
    EXPECT_EQ(files->getVideoFileItemByCodeRate(1)->markAt(0), 0);

    // Every URL of a rate at once (the download's hold on its rate): 2 falls back to 1, then 3.
    auto all = model({"http://s/1?x"}, {"http://s/2?x"}, {"http://s/3?x"});
    all->invalidateAllUrlsByCodeRate(2);
    EXPECT_EQ(all->verifyCodeType(2), 1);
    all->invalidateAllUrlsByCodeRate(1);
    EXPECT_EQ(all->verifyCodeType(2), 3);
    EXPECT_EQ(all->getRealSupportedBitrate(), std::vector<int>({3}));
    EXPECT_EQ(all->getNotEmptyBitrate(), std::vector<int>({1, 2, 3}));
}

TEST_F(VideoFileModelTest, NowPlayingRecordResetAndQuestions) {
    SettingManager::setDefaultBitrateOfPlay(3);
    NQPlayingInfo info;
    info.setPlayStatus(4);
    info.setScale(50);
    info.reset();
    EXPECT_EQ(info.offset(), -1);
    EXPECT_EQ(info.playStatus(), -1);
    EXPECT_FLOAT_EQ(info.scale(), 100.0f);
    EXPECT_EQ(info.videoCodeType(), 3);
    for (const char* vid : {"", "  ", "(null)", "0"}) {
        info.setVid(std::string(vid));
        EXPECT_FALSE(info.isVidValid()) << vid;
    }
    info.setVid(std::nullopt);
    EXPECT_FALSE(info.isVidValid());
    info.setVid("00");
    EXPECT_TRUE(info.isVidValid());
    for (int status = -1; status <= 6; ++status) {
        info.setPlayStatus(status);
        EXPECT_EQ(info.getPlayerType(), status == 4 ? 1 : 0) << status;
    }
}

} // namespace
