/*
 * Drives the home page's prompts: the membership expiry banner, the login invitation and the
 * first-page pop-up. Each scenario builds a page, feeds it answers of the demo service and posts
 * the notification that ends the boot screen, then reads the banner from the page and the red
 * point and pop-ups from lists the fixture records. Display times run on a manual clock that moves
 * when a test advances it, while service answers are waited for in real time. What has been shown
 * is remembered outside the page, so replacing the page stands for a new launch.
 */
#include "Player/code/Catalogue/IndexViewController.h"
#include "Player/code/Membership/NQVIPExpirePromptView.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/LoadingView.h"

#include <gtest/gtest.h>

namespace {

// Records what the page reports to the outside, so tests can count and order it: red point
// notifications in one list, pop-up titles in another.
class IndexPromptsTest : public cataloguetest::CataloguePageTest {
protected:
    void SetUp() override {
        CataloguePageTest::SetUp();
        IndexShellServices shell;
        shell.launchedByPush = [this] { return launchedByPush; };
        shell.showFirstPagePopView = [this](const std::shared_ptr<PopinfoModel>& popinfo) {
            // A pop-up without data or title is still recorded, as an empty string, so the number
            // of entries equals the number of calls.
            popups.push_back(popinfo && popinfo->title() ? *popinfo->title() : "");
        };
        IndexViewController::setShellServices(shell);
        auto center = ns::NotificationCenter::shared();
        // Both observers are registered under this fixture, which lets one removeObserver call in
        // TearDown drop the two together.
        center->addObserver(this, "kShowVipExpireNotification", nullptr,
                            [this](const ns::Notification&) { redPoint.push_back(true); });
        center->addObserver(this, "kRemoveVipExpireNotification", nullptr,
                            [this](const ns::Notification&) { redPoint.push_back(false); });
    }
    void TearDown() override {
        ns::NotificationCenter::shared()->removeObserver(this);
        // The page goes while the shell services and the demo service are still in place; the base
        // class takes its own set-up down last. Login data is cleared because SettingManager is
        // shared and would carry over to the next test.
        page.reset();
        IndexViewController::setShellServices({});
        SettingManager::setUserCenterUserInfo(ns::Value());
        SettingManager::setUserCenterTVToken(std::nullopt);
        CataloguePageTest::TearDown();
    }
    void showPage() {
        // Assigning a new page releases the previous one, so calling this again acts as a fresh
        // start with whatever was stored before.
        page = ns::make<IndexViewController>();
        page->view();
        // Read before viewWillAppear, which starts the load; an answer counted earlier would
        // otherwise satisfy the wait.
        const int before = answered;
        page->viewWillAppear(false);
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        // Lets work that the answer queued on the main loop finish, so tests see the page settled.
        ns::RunLoop::main().runUntilIdle();
    }
    // The token tells the demo service what to answer: "vip:" is followed by the seconds left,
    // negative once the membership has ended.
    void login(const std::string& token) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "10001"}}));
        SettingManager::setUserCenterTVToken(token);
    }
    // Runs the membership check against the demo service and waits for its answer.
    void check(const std::string& token) {
        login(token);
        // The end of a check is recognised by its red point notification, either show or remove,
        // so the list must grow whatever the result is.
        const std::size_t before = redPoint.size();
        page->vipExpireDetect();
        ASSERT_TRUE(waitFor([&] { return redPoint.size() > before; }));
    }
    void bootEnds() {
        ns::NotificationCenter::shared()->post("BootingShowFinishedNotification", nullptr, ns::Value("1"));
    }
    std::string bannerText() {
        auto banner = page->vipExpirePromptView();
        // An empty text stands for no banner, so a comparison fails cleanly instead of going
        // through a null pointer.
        return banner ? banner->titleLabel()->text() : "";
    }

    std::shared_ptr<IndexViewController> page;
    std::vector<bool> redPoint;
    std::vector<std::string> popups;
    bool launchedByPush = false;
};

// Seconds are divided by 86400 and the rest is dropped: 604800 gives 7 and 86399 gives 0. The sign
// is ignored, and text that is no number counts as 0. The smallest 64-bit value matters because
// its magnitude does not fit the signed type.
TEST_F(IndexPromptsTest, DayCountsAreWholeDaysOfTheMagnitudeIn64Bits) {
    const std::pair<const char*, const char*> cases[] = {
        {"604800", "7"},
        {"-86400", "1"},
        {"86399", "0"},
        {"", "0"},
        {"x", "0"},
        {"9223372036854775807", "106751991167300"},
        {"-9223372036854775808", "106751991167300"},
    };
    for (const auto& [seconds, days] : cases) {
        EXPECT_EQ(IndexViewController::convertSecondToDay(seconds), days) << seconds;
    }
}

TEST_F(IndexPromptsTest, TheExpiryBannerShowsOncePerDayCountAndHidesAfterSixSeconds) {
    showPage();
    // Logged in first, because the end of the boot screen would otherwise bring up the invitation
    // for logged-out users.
    login("vip:604800");
    bootEnds(); // logged in, nothing found yet: no banner, but later finds show at once
    EXPECT_FALSE(page->vipExpirePromptView());

    check("vip:604800"); // 7 days left, the warning window is 7 days
    ASSERT_TRUE(page->vipExpirePromptView());
    EXPECT_EQ(bannerText(), "会员服务即将到期，点击续费。");
    EXPECT_TRUE(page->vipExpirePromptView()->isLogin());
    EXPECT_EQ(page->currentLastDay(), "7");
    EXPECT_EQ(redPoint.back(), true);
    EXPECT_EQ(SettingManager::getVipExpirePromptDate(), "") << "stored once the banner has appeared";
    // The day count is written half a second after the banner is added. With the next two steps
    // the clock reaches 5.9 s and then exactly 6 s.
    clock.advance(0.5);
    EXPECT_EQ(SettingManager::getVipExpirePromptDate(), "7");
    clock.advance(5.4);
    EXPECT_TRUE(page->vipExpirePromptView());
    clock.advance(0.1);
    EXPECT_FALSE(page->vipExpirePromptView()) << "hidden 6 s after it was added";
    // The page lets go of the banner at six seconds; 0.2 s later its view must have left the
    // hierarchy too.
    clock.advance(0.2);
    EXPECT_FALSE(page->view()->viewWithTag(IndexViewController::kVipPromptTag));

    check("vip:604800"); // the same day count: red point only
    EXPECT_FALSE(page->vipExpirePromptView());
    EXPECT_EQ(redPoint.back(), true);

    // 604801 seconds are also 7 whole days, so the window has to be compared in seconds and not in
    // day counts.
    check("vip:604801"); // one second outside the window
    EXPECT_EQ(redPoint.back(), false);
    check("vip:-9223372036854775808"); // far outside, no overflow
    EXPECT_EQ(redPoint.back(), false);
    EXPECT_FALSE(page->vipExpirePromptView());

    // The day count is now 1 and differs from the stored 7, which is why a banner appears again.
    check("vip:-86400"); // ended a day ago: the "expired" text, although an earlier check found time left
    ASSERT_TRUE(page->vipExpirePromptView());
    EXPECT_FALSE(page->isVipWillExpire());
    EXPECT_EQ(bannerText(), "会员服务已过期，点击续费。");
    EXPECT_EQ(page->currentLastDay(), "1");
    ns::NotificationCenter::shared()->post("kHideVIPExpirePromptView");
    EXPECT_FALSE(page->vipExpirePromptView()) << "other pages hide it as the user moves on";

    check("notoken"); // no warning window
    EXPECT_EQ(redPoint.back(), false);
}

TEST_F(IndexPromptsTest, AMembershipThatRanOutOnTheSameDayCountIsShownAsExpired) {
    showPage();
    // Found while the boot screen is still up, so the result is kept and shown by bootEnds.
    check("vip:86400"); // a day left, before the boot screen ends
    bootEnds();
    EXPECT_EQ(bannerText(), "会员服务即将到期，点击续费。");
    clock.advance(6.5);
    ASSERT_FALSE(page->vipExpirePromptView());
    EXPECT_EQ(SettingManager::getVipExpirePromptDate(), "1");

    check("vip:-86400"); // ended a day ago: the same day count, so no banner of its own
    EXPECT_FALSE(page->vipExpirePromptView());
    EXPECT_FALSE(page->isVipWillExpire());
    // The end of the boot screen shows the banner even for a day count already stored, with the
    // text of the latest check.
    bootEnds(); // the boot screen ends again (the app came back)
    EXPECT_EQ(bannerText(), "会员服务已过期，点击续费。");
    clock.advance(6.5);

    // 365 days left. The earlier finding must be forgotten, or the next boot end would bring the
    // old banner back.
    check("vip:31536000"); // renewed for a year: outside the warning window
    bootEnds();
    EXPECT_FALSE(page->vipExpirePromptView());
}

TEST_F(IndexPromptsTest, LoggedOutUsersAreInvitedAtEachBootEnd) {
    showPage();
    bootEnds();
    ASSERT_TRUE(page->vipExpirePromptView());
    EXPECT_EQ(bannerText(), "登录看片更流畅，下载更快。");
    EXPECT_FALSE(page->vipExpirePromptView()->isLogin());
    clock.advance(6.5);
    EXPECT_FALSE(page->vipExpirePromptView());
    bootEnds();
    EXPECT_TRUE(page->vipExpirePromptView()) << "no date limits the invitation";
}

// On a slow first load the loading cover, which takes the touches there, lies over the banner's place: an
// invitation due under it, or one it comes over, waits for it to lift, and its six seconds run from then.
class IndexPromptsUnderCoverTest : public IndexPromptsTest {
protected:
    void SetUp() override {
        IndexPromptsTest::SetUp();
        // The page needs a key window here: making it the root controller lets it appear the way
        // it does in the app, loading cover included.
        delegate->window_ = std::make_shared<ui::Window>();
        delegate->window_->makeKeyAndVisible();
        ui::Application::shared()->setDelegate(delegate);
    }
    void TearDown() override {
        ui::Application::shared()->setDelegate(nullptr);
        IndexPromptsTest::TearDown();
    }
    // A cover that still exists but has been taken out of its parent view counts as lifted.
    bool coverUp() const { return page->ltloadingView() && page->ltloadingView()->superview(); }
    void seenForSixSeconds() {
        // Waiting for the answer takes real time and does not use up the banner's six seconds;
        // those pass in the advances below, to 5.9 s and then 6.1 s.
        ASSERT_TRUE(waitFor([&] { return page->vipExpirePromptView() != nullptr; }));
        EXPECT_FALSE(coverUp());
        EXPECT_EQ(bannerText(), "登录看片更流畅，下载更快。");
        clock.advance(5.9);
        EXPECT_TRUE(page->vipExpirePromptView()) << "six seconds from when it could be seen";
        clock.advance(0.2);
        EXPECT_FALSE(page->vipExpirePromptView());
    }

    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
};

TEST_F(IndexPromptsUnderCoverTest, AnInvitationTheLoadingCoverComesOverWaitsForItToLift) {
    page = ns::make<IndexViewController>();
    bootEnds(); // before the page appears
    ASSERT_TRUE(page->vipExpirePromptView());
    // Half of the first display time is used up before the cover comes. The banner must still get
    // a full six seconds afterwards, not the remaining three.
    clock.advance(3);
    delegate->window_->setRootViewController(page); // appears: its first load puts the cover up
    ASSERT_TRUE(coverUp());
    EXPECT_FALSE(page->vipExpirePromptView());
    EXPECT_FALSE(page->view()->viewWithTag(IndexViewController::kVipPromptTag));
    seenForSixSeconds();
}

TEST_F(IndexPromptsUnderCoverTest, AnInvitationDueUnderTheLoadingCoverWaitsForItToLift) {
    page = ns::make<IndexViewController>();
    delegate->window_->setRootViewController(page);
    // The other order: the cover is already up when the invitation falls due, so it must not
    // appear at all until the cover lifts.
    bootEnds();
    ASSERT_TRUE(coverUp());
    EXPECT_FALSE(page->vipExpirePromptView());
    seenForSixSeconds();
}

TEST_F(IndexPromptsTest, TheFirstPagePopUpShowsOnceADayAfterTheBootScreen) {
    showPage();
    EXPECT_TRUE(popups.empty()) << "it waits for the end of the boot screen";
    bootEnds();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("今日推荐"), std::string::npos);
    EXPECT_TRUE(page->isPopViewShow());
    bootEnds();
    EXPECT_EQ(popups.size(), 1u) << "once per page";

    // The new page has no memory of its own, so the pop-up is held back by the stored time of the
    // last one.
    showPage(); // a new launch within the day
    bootEnds();
    EXPECT_EQ(popups.size(), 1u);
    clock.advance(86400);
    showPage();
    bootEnds();
    EXPECT_EQ(popups.size(), 1u) << "exactly a day later is not more than a day";
    // At 86401 seconds the pop-up is due, which leaves the push launch as the sole reason for it
    // to stay away.
    clock.advance(1);
    launchedByPush = true;
    showPage();
    bootEnds();
    EXPECT_EQ(popups.size(), 1u) << "a launch by a push message shows none";
    launchedByPush = false;
    // The suppressed launch did not count as a showing: the next ordinary one gets the pop-up
    // without further waiting.
    showPage();
    bootEnds();
    EXPECT_EQ(popups.size(), 2u);
}

} // namespace
