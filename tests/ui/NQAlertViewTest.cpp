/*
 * These tests pin down which texts an alert gets, when it counts as shown, and how a sponsor's ad
 * joins it. Texts come from a shared message manager: built-in ones first, then the server table
 * once a test delivers it. The sponsor tests replace the ad hooks with lambdas over a harness, so
 * a test loads an ad by setting a view and sees requests and reports as plain counters. The
 * message manager, the hooks and the shown state are shared between tests, so the harnesses reset
 * the first two on the way out and tests dismiss the alerts they show.
 */
#include "ui/NQAlertView.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAlertSponsorAd.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

namespace {

// The manager is a shared instance, so it is reset on both sides of a test: a table delivered in
// one test would otherwise change the texts the next one expects.
struct AlertHarness : PopUpHarness {
    std::shared_ptr<NQAlertMsgManager> alerts = NQAlertMsgManager::shareAlertManageInstance();
    AlertHarness() { alerts->resetForTesting(); }
    ~AlertHarness() { alerts->resetForTesting(); }
};

TEST(NQAlertView, BuiltInTextsUntilTheServerTableArrives) {
    AlertHarness h;
    auto builtIn = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {});
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->message(), "网络连接异常,请检查您的网络");
    EXPECT_EQ(builtIn->title(), ""); // id 28 has no built-in title

    // Rows are keyed by server codes, not by alert ids: id 28 takes its texts from row "1201" and
    // id 1 from row "101". The alert made above keeps its own object; a new one is made to see the
    // new texts.
    h.alerts->tableDidArrive(ns::Value::dictionaryOf({
        {"1201", ns::Value::dictionaryOf({{"title", "网络"}, {"message", "请检查网络连接"}})},
        {"101", ns::Value::dictionaryOf({{"title", " "}, {"message", "任务已存在"}})},
    }));
    auto server = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {"重试", "设置"});
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->title(), "网络");
    EXPECT_EQ(server->message(), "请检查网络连接");
    // The cancel title takes index 0 and the other titles follow in order, so one cancel title and
    // two others make three buttons.
    ASSERT_EQ(server->numberOfButtons(), 3);
    EXPECT_EQ(server->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(server->buttonTitleAtIndex(1), "重试");
    EXPECT_EQ(server->buttonTitleAtIndex(2), "设置");

    // A blank server title wins over the built-in "提示" and gives no title.
    auto blankTitle = NQAlertView::alertWithIdentifier(1, {}, std::string("取消"), {});
    ASSERT_NE(blankTitle, nullptr);
    EXPECT_EQ(blankTitle->title(), "");
    EXPECT_EQ(blankTitle->message(), "任务已存在");
}

// An id that yields no message gives a null pointer rather than an empty alert, so callers must
// check the result before showing it.
TEST(NQAlertView, AnIdWithoutTextMakesNoAlert) {
    AlertHarness h;
    EXPECT_EQ(NQAlertView::alertWithIdentifier(104, {}, std::string("确定"), {}), nullptr);
    EXPECT_EQ(NQAlertView::alertWithIdentifier(0, {}, std::string("确定"), {}), nullptr);
    EXPECT_EQ(NQAlertView::alertWithIdentifier(500, {}, std::string("确定"), {}), nullptr);
}

// Both alerts stay alive through their shared pointers until the end of the test, so the flag can
// only fall because of dismissal, not destruction.
TEST(NQAlertView, ShownOnlyBetweenShowAndDismiss) {
    AlertHarness h;
    ASSERT_FALSE(NQAlertView::isAnyShown());
    auto first = NQAlertView::alertWithIdentifier(26, {}, std::string("取消"), {"确定"});
    auto second = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title(), "提示");
    EXPECT_FALSE(NQAlertView::isAnyShown()) << "made, not shown";
    first->show();
    EXPECT_TRUE(NQAlertView::isAnyShown());
    second->show();
    first->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_TRUE(NQAlertView::isAnyShown()) << "the second is still on screen";
    // This dismissal goes through a button tap, unlike the direct unanimated one above, so the
    // clock is moved on before the flag is checked.
    ASSERT_TRUE(second->tapButtonAtIndex(0));
    h.clock.advance(1);
    EXPECT_FALSE(NQAlertView::isAnyShown()) << "both dismissed, both still alive";

    // A platform alert is not one of the app's alerts.
    auto platformAlert = std::make_shared<ui::AlertView>("", "x", std::weak_ptr<ui::AlertViewDelegate>(),
                                                         std::string("确定"), std::vector<std::string>{});
    platformAlert->show();
    EXPECT_FALSE(NQAlertView::isAnyShown());
    platformAlert->dismissWithClickedButtonIndexAnimated(0, false);
}

// The ad system as the alert meets it through its hook: one sponsor view, its name, requests and reports.
struct SponsorHarness : AlertHarness {
    // Must stay declared before the defaults, whose initializer asks it for a path. Members are
    // destroyed in reverse, so the override ends before the folder does.
    testsupport::TempFolder folder;
    ns::ScopedOverride<ns::UserDefaults> defaults{std::make_shared<ns::UserDefaults>(folder.file("defaults.json"))};
    // Null stands for "no ad loaded yet"; the name hook then answers with no value.
    std::shared_ptr<ui::View> adView;
    std::string name = "赞助商";
    int requests = 0;
    int reports = 0;

    // The members are already initialised when this body runs, so the defaults override is in
    // place before the ad setting is saved.
    explicit SponsorHarness(bool adsOn = true) {
        SettingManager::saveBoolValueToUserDefaultsForKey(adsOn, SettingManager::kAdvertiseConfigedKey);
        // The lambdas capture this harness and read its fields at each call, so a test can change
        // the view or the name after the alert is made.
        NQAlertView::setSponsorAds({.adView = [this] { return adView; },
                                    .sponsorName = [this]() -> std::optional<std::string> {
                                        if (!adView) {
                                            return std::nullopt;
                                        }
                                        return name;
                                    },
                                    .request = [this] { ++requests; },
                                    .reportShown = [this] { ++reports; }});
    }
    // Puts the ad manager's hooks back before the members go, because the installed lambdas would
    // otherwise point into a destroyed harness.
    ~SponsorHarness() { NQAlertView::setSponsorAds(alertSponsorAdsOfAdManager()); }

    // Changes only what the hook returns and posts nothing; an alert already on screen learns of
    // it through notifyLoaded.
    void load() { adView = std::make_shared<ui::View>(ui::Rect{0, 0, 120, 90}); }
    static void notifyLoaded(int type) {
        ns::NotificationCenter::shared()->post("NQAdDidLoadNotification", nullptr, {},
                                               ns::Value::dictionaryOf({{"adView", "NQAdView"}, {"adType", type}}));
    }
    // The sponsor view lies beside the alert: its left edge on the alert's right edge, centred on its height.
    void expectBeside(const NQAlertView& alert) const {
        // A failed assertion here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(adView);
        // The frames below can be compared directly only because both views share one superview.
        ASSERT_EQ(adView->superview(), alert.superview());
        EXPECT_DOUBLE_EQ(adView->frame().minX(), alert.frame().maxX());
        EXPECT_DOUBLE_EQ(adView->frame().midY(), alert.frame().midY());
        EXPECT_DOUBLE_EQ(adView->frame().size.width, 120);
    }
};

// Being placed, named and reported are separate outcomes. A blank sponsor name still places the
// view but reports nothing, while an untitled alert is reported although its title stays empty.
TEST(NQAlertViewSponsor, PlacedNamedAndReportedOnceWhenShown) {
    const struct {
        const char* label;
        bool adsOn;
        bool loadedBeforeShow;
        std::string name;
        int alertId; // 26 is titled "提示", 28 has no title
        std::string shownTitle;
        int reports;
        bool placed;
    } cases[] = {
        {"loaded, titled", true, true, "赞助商", 26, "赞助商•提示", 1, true},
        {"loaded, no title", true, true, "赞助商", 28, "", 1, true},
        {"loaded, no sponsor name", true, true, " ", 26, "提示", 0, true},
        {"not loaded", true, false, "赞助商", 26, "提示", 0, false},
        {"ads off", false, true, "赞助商", 26, "提示", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new harness for each row starts the counters at zero and the ad view at null.
        SponsorHarness h(c.adsOn);
        h.name = c.name;
        if (c.loadedBeforeShow) {
            h.load();
        }
        auto alert = NQAlertView::alertWithIdentifier(c.alertId, {}, std::string("确定"), {});
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(h.reports, 0) << "an alert made but not shown reports nothing";
        alert->show();
        alert->refreshAdvertise(); // a second refresh neither names twice nor reports again
        EXPECT_EQ(alert->title(), c.shownTitle);
        EXPECT_EQ(h.reports, c.reports);
        // Only whether a request was made is checked, not how many, since showing and refreshing
        // may each ask.
        EXPECT_EQ(h.requests > 0, c.adsOn && !c.loadedBeforeShow);
        if (c.placed) {
            h.expectBeside(*alert);
        } else if (h.adView) {
            EXPECT_EQ(h.adView->superview(), nullptr);
        }
        // Dismissed inside the loop so that no alert is still shown when the next row starts.
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

TEST(NQAlertViewSponsor, AnAdLoadedLaterJoinsTheShownAlertAndFollowsItsMoves) {
    SponsorHarness h;
    auto alert = NQAlertView::alertWithIdentifier(26, {}, std::string("确定"), {});
    ASSERT_NE(alert, nullptr);
    alert->show();
    EXPECT_GT(h.requests, 0);
    EXPECT_EQ(alert->title(), "提示");

    // The ad is available from here on, yet a notification of type 9 must not make the alert pick
    // it up; type 8 does.
    h.load();
    SponsorHarness::notifyLoaded(9); // another ad type changes nothing
    EXPECT_EQ(h.adView->superview(), nullptr);
    EXPECT_EQ(alert->title(), "提示");

    SponsorHarness::notifyLoaded(8);
    h.expectBeside(*alert);
    // A repeated notification must not prefix the name a second time or raise the report count to
    // 2.
    SponsorHarness::notifyLoaded(8);
    EXPECT_EQ(alert->title(), "赞助商•提示");
    EXPECT_EQ(h.reports, 1);

    // Moving by centre and moving by frame are separate setters, and each has to carry the sponsor
    // view along.
    alert->setCenter({alert->center().x - 100, alert->center().y + 40});
    h.expectBeside(*alert);
    alert->setFrame({10, 20, alert->frame().size.width, alert->frame().size.height});
    h.expectBeside(*alert);

    // Dismissed, the alert shows and reports no further ad.
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    // The new name makes an unwanted refresh visible: had the dismissed alert still listened, its
    // title could change.
    h.name = "别的赞助商";
    SponsorHarness::notifyLoaded(8);
    EXPECT_EQ(h.reports, 1);
    EXPECT_EQ(alert->title(), "赞助商•提示");
}

// Both alerts draw on the same single ad view. The one with ads off must neither take it when
// shown nor drag it along when moved, and the single report comes from the sponsored alert.
TEST(NQAlertViewSponsor, AnAlertWithAdsOffLeavesAnotherAlertsSponsorViewAlone) {
    SponsorHarness h;
    h.load();
    auto sponsored = NQAlertView::alertWithIdentifier(26, {}, std::string("确定"), {});
    auto plain = NQAlertView::alertWithIdentifier(28, {}, std::string("确定"), {});
    ASSERT_TRUE(sponsored && plain);
    plain->setIsAdSupported(false);
    sponsored->show();
    plain->show();
    plain->setCenter({100, 100});
    h.expectBeside(*sponsored);
    EXPECT_EQ(h.reports, 1);
    plain->dismissWithClickedButtonIndexAnimated(0, false);
    sponsored->dismissWithClickedButtonIndexAnimated(0, false);
}

} // namespace
