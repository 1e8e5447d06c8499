#include "advertising/NQAdView.h"

#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/URLOpener.h"

#include <gtest/gtest.h>

namespace {

using Ad = NQMovieAdvertiseData::Ad;

std::shared_ptr<NQAdView> frontView() {
    return std::make_shared<NQAdView>(1, std::make_shared<NQMovieAdvertiseData>(std::vector<Ad>{
                                             {"a1.mp4", 5, false, 1, "http://ads.test/a1"},
                                             {"a2.png", 3, false, 3, "ftp://ads.test/a2"},
                                             {"brand.mp4", 2, true, 2, ""},
                                         }));
}

// The merged chain moves on as the position in the joined stream passes each ad's end, and only then; the
// current ad's data (material, earlier ads, picture address, client record) follows it.
TEST(NQAdViewTest, MergedAdsEndOneByOne) {
    auto view = frontView();
    const auto& data = view->adData();
    const struct {
        double position;
        bool moved;
        std::size_t current;
        int material;
        int before;
        const char* picture;
        bool brand;
    } steps[] = {
        {0.0, false, 0, 1, 0, "", false},       {4.9, false, 0, 1, 0, "", false}, {5.0, true, 1, 3, 5, "a2.png", false},
        {7.5, false, 1, 3, 5, "a2.png", false}, {8.2, true, 2, 2, 8, "", true},   {10.0, false, 2, 2, 8, "", true},
        {30.0, false, 2, 2, 8, "", true},
    };
    auto client = data->clientInfo();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.position);
        EXPECT_EQ(view->checkCurrAdCombinePlayFinished(s.position), s.moved);
        EXPECT_EQ(data->currentIndex(), s.current);
        EXPECT_EQ(data->adType(), s.material);
        EXPECT_EQ(data->totalDurationOfPreAds(), s.before);
        EXPECT_EQ(data->getImageAddress(), s.picture);
        EXPECT_EQ(view->isAdFrontBrand(), s.brand);
        ASSERT_TRUE(data->clientInfo());
        EXPECT_EQ(data->clientInfo() == client, s.current == 0); // one record per ad
    }
    // Each ad recorded as finished once, the last one too.
    EXPECT_EQ(view->finishedAds(), std::vector<std::size_t>({0, 1, 2}));

    // The whole merged run ends once.
    view->onAdCombinePlayFinished(1, 100, 102, 9);
    view->onAdCombinePlayFinished(3, 100, 102, 11);
    ASSERT_EQ(view->combineFinishes().size(), 1u);
    EXPECT_EQ(view->combineFinishes()[0].status, 1);
    EXPECT_EQ(view->combineFinishes()[0].playedTime, 9);

    // A brand ad followed by another is no closing brand ad; a view without data answers NO everywhere.
    NQAdView twoBrands(1, std::make_shared<NQMovieAdvertiseData>(std::vector<Ad>{{"b1", 1, true}, {"b2", 1, true}}));
    EXPECT_FALSE(twoBrands.isAdFrontBrand());
    NQAdView empty(1, nullptr);
    EXPECT_FALSE(empty.isAdFrontBrand());
    EXPECT_FALSE(empty.checkCurrAdCombinePlayFinished(100));
    EXPECT_FALSE(empty.onAdClicked());
}

// A tap opens the current ad's target through the application, which takes http and https only.
TEST(NQAdViewTest, TapsOpenOnlyWebTargets) {
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    auto opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
    auto view = frontView();
    EXPECT_TRUE(view->onAdClicked());
    view->checkCurrAdCombinePlayFinished(5);
    EXPECT_FALSE(view->onAdClicked()); // ftp
    view->checkCurrAdCombinePlayFinished(8);
    EXPECT_FALSE(view->onAdClicked()); // no target
    EXPECT_EQ(opener->opened, std::vector<std::string>({"http://ads.test/a1"}));
    EXPECT_EQ(view->openedTargets(), opener->opened);
}

// The manager pauses, resumes and opens the view it holds for a type, and does nothing for a type without one.
TEST(NQAdViewTest, TheManagerDrivesItsViews) {
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    auto manager = NQAdvertiseManager::sharedManager();
    auto view = frontView();
    manager->adDidLoadWithType(1, view, 1, ns::Value::emptyArray());
    manager->pauseADWithType(1);
    EXPECT_TRUE(view->isAdPaused());
    manager->playADWithType(1);
    EXPECT_FALSE(view->isAdPaused());
    manager->openAdWithType(1);
    manager->openAdWithType(2);
    manager->pauseADWithType(2);
    EXPECT_EQ(view->openCount(), 1);
    manager->removeAdWithType(1);
    manager->pauseADWithType(1);
    EXPECT_FALSE(view->isAdPaused());
}

} // namespace
