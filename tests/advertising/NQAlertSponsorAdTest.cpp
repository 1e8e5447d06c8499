// The alert's sponsor ad from the real ad manager: requested when missing, and once its source delivers it,
// beside the shown alert with the sponsor's name before the title, its opening reported once.

#include "advertising/NQAlertSponsorAd.h"

#include <gtest/gtest.h>

#include "Player/code/AppShell/Base/NQAlertMsgManager.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"

namespace {

// Leaves the shared ad manager and alert texts as the next test expects them, however this one ends.
struct AdManagerReset {
    ~AdManagerReset() {
        NQAdvertiseManager::sharedManager()->removeAdWithType(8);
        NQAdvertiseManager::setAdSource({});
        NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
    }
};

TEST(NQAlertSponsorAd, TheAdManagersSponsorAdJoinsAShownAlert) {
    PopUpHarness h;
    testsupport::TempFolder folder;
    ns::ScopedOverride<ns::UserDefaults> defaults(std::make_shared<ns::UserDefaults>(folder.file("defaults.json")));
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
    AdManagerReset reset;
    NQAlertView::setSponsorAds(alertSponsorAdsOfAdManager());
    auto manager = NQAdvertiseManager::sharedManager();
    std::vector<int> requested;
    NQAdvertiseManager::setAdSource([&](int type, const ns::Value& params) {
        requested.push_back(type);
        EXPECT_TRUE(params.isAbsentOrNull());
        return true;
    });

    auto alert = NQAlertView::alertWithIdentifier(26, {}, std::string("确定"), {});
    ASSERT_NE(alert, nullptr);
    alert->show();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.back(), 8);

    auto adView = std::make_shared<NQAdView>(8, nullptr);
    adView->setFrame({0, 0, 100, 80});
    adView->setAdNaming("赞助商");
    manager->adDidLoadWithType(8, adView, 0, ns::Value());
    EXPECT_EQ(alert->title(), "赞助商•提示");
    EXPECT_EQ(adView->superview(), alert->superview());
    EXPECT_DOUBLE_EQ(adView->frame().minX(), alert->frame().maxX());
    manager->adDidLoadWithType(8, adView, 0, ns::Value()); // loaded again: still one opening
    EXPECT_EQ(adView->openCount(), 1);
    EXPECT_EQ(alert->title(), "赞助商•提示");

    alert->dismissWithClickedButtonIndexAnimated(0, false);
}

} // namespace
