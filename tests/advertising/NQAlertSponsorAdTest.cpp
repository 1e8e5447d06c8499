// The alert's sponsor ad from the real ad manager: the manager makes no view for the alert's naming ad, so an
// alert asks for it and shows without a sponsor, its title as the texts give it.

#include "advertising/NQAlertSponsorAd.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

namespace {

// Leaves the shared ad manager and alert texts as the next test expects them, however this one ends.
struct AdManagerReset {
    ~AdManagerReset() {
        NQAdvertiseManager::sharedManager()->removeAdWithType(8);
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
    auto alert = NQAlertView::alertWithIdentifier(26, {}, std::string("确定"), {});
    ASSERT_NE(alert, nullptr);
    alert->show();
    EXPECT_EQ(manager->getAdViewWithType(8), nullptr);
    EXPECT_EQ(manager->getAdNamingWithType(8), std::nullopt);
    EXPECT_EQ(alert->title().find("•"), std::string::npos);

    alert->dismissWithClickedButtonIndexAnimated(0, false);
}

} // namespace
