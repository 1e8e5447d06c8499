/*
 * Drives tab pages and pop-up cards in a headless window and checks what a user would see: frames,
 * titles, pixels, pushed pages, alerts and tips. Each test builds a TabHarness, which puts one
 * page in a navigator, installs targets that record their calls and moves time by a hand-run
 * clock. Taps go through the test driver, or straight to a button's action where the button is
 * covered or hidden. The targets, settings, notification centre, history view and toast are shared
 * beyond a single page, so the harness sets them up before the page appears and tidies up when it
 * ends.
 */
#include "Player/code/PageBase/CommonPopViewController.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PageBase/NQHistoryViewBase.h"
#include "Player/code/PageBase/NQWebViewController.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Timer.h"
#include "platform/network/FakeReachability.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Toolbar.h"
#include "tests/Player/code/PageBase/BaseTestSupport.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/LoadingView.h"
#include "ui/NQAutocloseToastView.h"

#include <gtest/gtest.h>

namespace {

// The shared play-history view as the my page will give it: it tells its delegate when it closes.
class FakeHistoryView : public NQHistoryViewBase {
public:
    FakeHistoryView() : NQHistoryViewBase(ui::Rect(0, 0, 300, 400)) {}
    // Held weakly, so the shared view does not keep a page alive; a page can die while it is still
    // the delegate.
    void setDelegate(std::weak_ptr<NQHistoryViewDelegate> delegate) override { delegate_ = std::move(delegate); }
    // The animation flag is dropped. Tests read the counter to tell a fresh opening from a tap
    // that merely closed the view.
    void refreshWithAnimatedFirstOpenedFlag(bool, bool firstOpened) override {
        ++refreshes;
        lastFirstOpened = firstOpened;
    }
    // The delegate is told after the base class has closed, so it finds the view already shut. It
    // stays set afterwards, and a further close tells it again.
    void close(bool animated) override {
        NQHistoryViewBase::close(animated);
        if (auto d = delegate_.lock()) {
            d->historyViewClose();
        }
    }
    // Gives null once the delegate has been destroyed, which lets a test compare owners without
    // keeping one alive.
    std::shared_ptr<NQHistoryViewDelegate> delegate() const { return delegate_.lock(); }
    int refreshes = 0;
    bool lastFirstOpened = false;

private:
    std::weak_ptr<NQHistoryViewDelegate> delegate_;
};

// A login page that reports success when the test says so.
class FakeLoginPage : public CommonPopViewController {
public:
    // The delegate is public so that a test can play the login result through it, as a real login
    // page would.
    explicit FakeLoginPage(std::weak_ptr<NQLoginViewControllerDelegate> d) : delegate(std::move(d)) {}
    std::weak_ptr<NQLoginViewControllerDelegate> delegate;
};

// A tab page in a navigator at the window's root, with a network, a sandbox for the settings and targets that
// hand out recognisable pages.
struct TabHarness : PopUpHarness {
    AlertTextsScope alertTexts;
    ns::testing::TempSandbox sandbox;
    // Must come before the override below, which is initialised from it; members are built in
    // declaration order.
    std::shared_ptr<net::FakeReachability> network = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{network};
    std::shared_ptr<SubCommonViewController> page = std::make_shared<SubCommonViewController>();
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<FakeHistoryView> history = std::make_shared<FakeHistoryView>();
    // Empty until the page asks for a login page, so a test can also use it to see whether the
    // request was made.
    std::shared_ptr<FakeLoginPage> login;
    std::vector<std::string> played;
    std::vector<std::string> searchEntries;
    std::vector<std::string> posted;
    // Declared after the vector its callbacks append to, so the subscriptions are destroyed first.
    std::vector<ns::Subscription> observations;

    // Members are initialised before this body runs, so the page object already exists here. The
    // targets and the logo information are still in place before it goes into the window.
    explicit TabHarness(const ns::Value& logoInfo = {}) {
        // Targets are global; starting from a reset keeps those of another harness from answering
        // this page.
        ViewControllerNavManager::resetTargets();
        SettingManager::setLogoInfo(logoInfo);
        // The search button hands this title on as its entry, which is how it turns up in
        // searchEntries.
        page->setTitle("首页");
        auto& t = ViewControllerNavManager::targets();
        t.makeMyPage = [] { return std::make_shared<NamedPage>("my page"); };
        t.makeSearchPage = [this](const std::string& entry) {
            searchEntries.push_back(entry);
            return std::make_shared<NamedPage>("search");
        };
        t.makeExchangeAppPage = [] { return std::make_shared<NamedPage>("apps"); };
        // The same object is returned on each request, since several pages have to share one
        // history view for the ownership checks.
        t.sharedHistoryView = [this] { return history; };
        // Keeps the page it hands out, so the test can reach the delegate that was passed in.
        t.makeLoginPage = [this](std::weak_ptr<NQLoginViewControllerDelegate> d) {
            login = std::make_shared<FakeLoginPage>(std::move(d));
            return login;
        };
        // Joins the arguments in the order type, id, vid, offset, title, play-from, so one string
        // comparison covers the whole call.
        t.playMovie = [this](int type, const std::string& id, const std::string& vid, int offset,
                             const std::string& title, int from) {
            played.push_back(std::to_string(type) + "|" + id + "|" + vid + "|" + std::to_string(offset) + "|" + title +
                             "|" + std::to_string(from));
        };
        // Just these two names are recorded, so a test can compare the whole list without other
        // notifications getting in.
        for (const char* name :
             {CommonViewController::kHideVIPExpirePromptViewNotification, kUserLoginSuccessNotification}) {
            observations.push_back(ns::NotificationCenter::shared()->addObserver(
                name, nullptr, [this, name](const ns::Notification&) { posted.push_back(name); }));
        }
        nav = std::make_shared<ui::NavigationController>(page);
        window->setRootViewController(nav);
        // Lets the first appearance finish before a test looks at the page.
        clock.runUntilIdle();
    }
    // The history view is closed while the page is still alive, because closing calls its
    // delegate. The toast is shared, so one left open would show up in the next test. The targets
    // capture this harness and must be dropped before its members go.
    ~TabHarness() {
        history->close(false);
        NQAutocloseToastView::sharedView()->close(false);
        ViewControllerNavManager::resetTargets();
    }
    std::string top() const { return nav->topViewController()->className(); }
    // Running until idle completes the push that a tap starts, yet uses up none of a running
    // ten-second logo period, as the flip test relies on.
    void tap(const std::shared_ptr<ui::Button>& button) {
        driver.tap(*button);
        clock.runUntilIdle();
    }
    // Another page over this one and back: the page disappears and appears again.
    void appearAgain() {
        // Both moves are unanimated and the clock runs until idle after each, so the disappearance
        // is over before the return begins. Leaving also closes an open history view, tip or
        // loading pop-up, so do not use this where one must survive.
        nav->pushViewController(std::make_shared<NamedPage>("over"), false);
        clock.runUntilIdle();
        nav->popViewControllerAnimated(false);
        clock.runUntilIdle();
    }
};

// Positions follow from the 1024-wide bar: the history button spans 914 to 994, search 824 to 904
// and my page 724 to 804. The red line starts 10 before the leftmost visible button and runs to
// the right edge.
TEST(SubCommonViewController, TopBarShowsHistorySearchAndMyPageFromTheRight) {
    TabHarness h;
    auto bar = h.page->topBar();
    EXPECT_EQ(bar->frame(), ui::Rect(0, 20, 1024, 44)) << "below the status bar from system 7";
    EXPECT_EQ(bar->superview(), h.page->view());
    EXPECT_EQ(h.page->view()->subviews().back(), bar) << "the bar stays in front";
    EXPECT_EQ(h.page->view()->backgroundColor(), ui::Color::rgb255(246, 246, 246));
    EXPECT_EQ(h.page->imageLogo()->frame(), ui::Rect(20, 0, 60, 44));
    EXPECT_EQ(h.page->logoBtn()->frame(), ui::Rect(20, 0, 60, 44));
    EXPECT_TRUE(h.page->channelLbl()->isHidden());
    // The page draws its own bar, so the navigator's must stay out of the way.
    EXPECT_TRUE(h.nav->isNavigationBarHidden());

    const struct {
        std::shared_ptr<ui::Button> button;
        std::string title;
        ui::Rect frame;
    } buttons[] = {
        {h.page->recordButton(), "看过", {914, 0, 80, 44}},
        {h.page->searchBtn(), "搜索", {824, 0, 80, 44}},
        {h.page->myqiroBtn(), "我的", {724, 0, 80, 44}},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->superview(), bar) << b.title;
        EXPECT_FALSE(b.button->isHidden()) << b.title;
        EXPECT_EQ(b.button->currentTitle(), b.title);
        EXPECT_EQ(b.button->frame(), b.frame) << b.title;
        EXPECT_EQ(b.button->currentTitleColor(), ui::Color::rgb255(57, 57, 57)) << b.title;
        EXPECT_EQ(b.button->titleColorForState(ui::ControlStateHighlighted), ui::Color::rgb255(230, 0, 18));
    }
    // The history action looks at the sender's tag, so a changed tag would leave the button
    // without effect.
    EXPECT_EQ(h.page->recordButton()->tag(), SubCommonViewController::kRecordButtonTag);
    EXPECT_TRUE(h.page->moreProductBtn()->isHidden());
    // While hidden it has an empty frame and takes no room, so the red line starts at 724 - 10 =
    // 714 and is 1024 - 714 = 310 wide.
    EXPECT_EQ(h.page->moreProductBtn()->frame(), ui::Rect());
    EXPECT_EQ(h.page->separatorRedLine()->frame(), ui::Rect(714, 43, 310, 1));
    EXPECT_EQ(h.page->bottomLine()->frame(), ui::Rect(0, 43, 1024, 1));

    // The headless dump and picture show the bar: its texts, the blue line and the red line over it.
    const std::string dump = ui::TestDriver::dumpTree(*h.window);
    for (const char* text : {"看过", "搜索", "我的"}) {
        EXPECT_NE(dump.find(text), std::string::npos) << text;
    }
    render::Renderer renderer;
    renderer.setRoot(h.window);
    renderer.render();
    // The mask drops the top byte, leaving red, green and blue for the comparison.
    auto rgb = [&](int x, int y) { return renderer.pixelAt(x, y) & 0xFFFFFFu; };
    // Window row 63 is the bar's top of 20 plus the line's offset of 43. Column 100 lies left of
    // 714, so the blue line is uncovered there, while at column 900 the red line is drawn over it.
    EXPECT_EQ(rgb(100, 63), 0x00A0E9u) << "blue bottom line";
    EXPECT_EQ(rgb(900, 63), 0xE60012u) << "red line under the buttons";
    EXPECT_EQ(rgb(500, 400), 0xF6F6F6u) << "page";

    // Review mode with the recommended-apps switch on: the fourth button shows at the next appearance.
    SettingManager::setAudit(true);
    SettingManager::setHideRecommendAppPage(false);
    // Changing the settings alone moves nothing; the page reads them again when it appears or
    // rotates.
    EXPECT_TRUE(h.page->moreProductBtn()->isHidden());
    h.appearAgain();
    EXPECT_FALSE(h.page->moreProductBtn()->isHidden());
    EXPECT_EQ(h.page->moreProductBtn()->frame(), ui::Rect(624, 0, 80, 44));
    EXPECT_EQ(h.page->moreProductBtn()->currentTitle(), "应用");
    // With the fourth button at 624 the line starts at 614 and grows to 1024 - 614 = 410.
    EXPECT_EQ(h.page->separatorRedLine()->frame(), ui::Rect(614, 43, 410, 1));
    SettingManager::setHideRecommendAppPage(true);
    // A rotation lays the bar out again from the current settings, so the button goes without the
    // page having to reappear.
    h.page->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_TRUE(h.page->moreProductBtn()->isHidden());
    EXPECT_EQ(h.page->separatorRedLine()->frame(), ui::Rect(714, 43, 310, 1));
}

// Taking each route online first gives a baseline of three posted notifications, against which the
// offline half can show that nothing was added.
TEST(SubCommonViewController, ButtonsPushTheirPagesOnlyWithANetwork) {
    TabHarness h;
    h.tap(h.page->searchBtn());
    EXPECT_EQ(h.top(), "search");
    EXPECT_EQ(h.searchEntries, std::vector<std::string>{"首页"});
    h.nav->popToRootViewControllerAnimated(false);
    h.tap(h.page->myqiroBtn());
    EXPECT_EQ(h.top(), "my page");
    h.nav->popToRootViewControllerAnimated(false);
    // This button is hidden in the default setup, so its action is called directly instead of
    // being tapped.
    h.page->recommand(h.page->moreProductBtn().get());
    EXPECT_EQ(h.top(), "apps");
    h.nav->popToRootViewControllerAnimated(false);
    // One notification for each of the three pushes.
    EXPECT_EQ(h.posted, std::vector<std::string>(3, CommonViewController::kHideVIPExpirePromptViewNotification));

    // Offline: the no-network prompt, nothing pushed, nothing posted; an open history view is closed first.
    int prompts = 0;
    NetworkReachability::setOutOfServicePrompt([&](bool) { ++prompts; });
    h.network->setFlags(net::FakeReachability::kNone);
    // Opening the history works offline and raises no prompt; the two counted below come from
    // search and my page.
    h.tap(h.page->recordButton());
    ASSERT_TRUE(h.history->isShowing());
    // The open history view covers the bar, so the buttons' actions are sent as their taps would.
    h.page->navToSearchView(h.page->searchBtn().get());
    h.page->myqiro(h.page->myqiroBtn().get());
    // The callback refers to the local counter, so it is removed as soon as both actions have run.
    NetworkReachability::setOutOfServicePrompt(nullptr);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(h.top(), "SubCommonViewController");
    // Still three: the network check comes before the notification as well as before the push.
    EXPECT_EQ(h.posted.size(), 3u);
    EXPECT_FALSE(h.history->isShowing());
    EXPECT_FALSE(h.page->recordButton()->isSelected());
}

TEST(SubCommonViewController, HistoryViewOpensForThePageAndPlaysARow) {
    TabHarness h;
    h.tap(h.page->recordButton());
    EXPECT_TRUE(h.history->isShowing());
    EXPECT_EQ(h.history->refreshes, 1);
    EXPECT_TRUE(h.history->lastFirstOpened);
    // The cast matters because a base subobject may have another address than the page itself;
    // both sides have to be delegate pointers.
    EXPECT_EQ(h.history->delegate().get(), static_cast<NQHistoryViewDelegate*>(h.page.get()));
    EXPECT_TRUE(h.page->recordButton()->isSelected());

    // Another button with another tag does nothing.
    h.page->popHistoryView(h.page->searchBtn().get());
    EXPECT_EQ(h.history->refreshes, 1);

    // A row plays with play-from 3; the row's offset and video type are not passed on.
    h.history->delegate()->playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset("1", "A9", 2, "剧名", "V3", 120);
    EXPECT_EQ(h.played, std::vector<std::string>{"1|A9|V3|-1|剧名|3"});
    EXPECT_FALSE(h.history->isShowing());
    EXPECT_FALSE(h.page->recordButton()->isSelected());

    // Open for another page: the tap of a page that never opened it only closes it.
    auto other = std::make_shared<SubCommonViewController>();
    auto third = std::make_shared<SubCommonViewController>();
    // These two pages are in no window, so asking for the view builds it and its buttons before
    // their actions are used.
    other->view();
    third->view();
    other->popHistoryView(other->recordButton().get());
    ASSERT_TRUE(h.history->isShowing());
    EXPECT_TRUE(other->recordButton()->isSelected());
    // The third page's own button is not selected, yet the shared view is showing, so this tap
    // counts as a close. The refresh count stays at 2: one from the harness page and one from the
    // other page.
    third->popHistoryView(third->recordButton().get());
    EXPECT_FALSE(h.history->isShowing());
    EXPECT_FALSE(third->recordButton()->isSelected());
    EXPECT_EQ(h.history->refreshes, 2);
    // The third page became the delegate although it just closed the view. A page that cleared the
    // delegate unconditionally when destroyed would cut off this later owner.
    other.reset();
    EXPECT_EQ(h.history->delegate().get(), static_cast<NQHistoryViewDelegate*>(third.get()))
        << "a page that goes away leaves the shared view's delegate alone";

    // Leaving the page closes it.
    h.tap(h.page->recordButton());
    ASSERT_TRUE(h.history->isShowing());
    h.nav->pushViewController(std::make_shared<NamedPage>("next"), false);
    h.clock.runUntilIdle();
    EXPECT_FALSE(h.history->isShowing());
}

// Follows a login asked for from the history view: the page shows the login in its own pop-up
// navigator, and the success callback posts the notification, reopens the history and schedules
// the tip.
TEST(SubCommonViewController, LoginFromTheHistoryViewClosesThePopUpAndRefreshesTheHistory) {
    TabHarness h;
    h.tap(h.page->recordButton());
    ASSERT_EQ(h.history->refreshes, 1);
    // Called through the delegate, as the history view would do it; the page then fetches the
    // login page from its target.
    h.history->delegate()->loginButtonClicked();
    ASSERT_TRUE(h.login);
    EXPECT_EQ(h.page->popViewWithNavigator()->navController()->topViewController(), h.login);
    EXPECT_EQ(h.page->popViewWithNavigator()->viewContent()->frame().size, (ui::Size{697, 603}));
    ASSERT_TRUE(h.page->popViewWithNavigator()->superview());

    auto toast = NQAutocloseToastView::sharedView();
    // The page passed itself as the login page's delegate, and the lock succeeds because the
    // harness still holds the page.
    h.login->delegate.lock()->NQLoginViewControllerDidSuccess();
    EXPECT_EQ(h.posted, std::vector<std::string>{kUserLoginSuccessNotification});
    EXPECT_TRUE(h.history->isShowing());
    // The count was 1 before the login, so two more openings make 3, and the view has to end up
    // open with its button selected.
    EXPECT_EQ(h.history->refreshes, 3) << "closed and opened twice";
    EXPECT_TRUE(h.page->recordButton()->isSelected());

    // The login tip comes 0.2 s later.
    h.clock.advance(0.19);
    EXPECT_EQ(toast->superview(), nullptr);
    h.clock.advance(0.02);
    EXPECT_EQ(toast->superview(), h.window);
    EXPECT_EQ(toast->lblToast()->text(), "登录成功");
    // By now 0.71 s have passed since the login, and the pop-up has to be off the screen.
    h.clock.advance(0.5);
    EXPECT_EQ(h.page->popViewWithNavigator()->superview(), nullptr);
}

TEST(SubCommonViewController, RedPointAndFailureView) {
    TabHarness h;
    auto center = ns::NotificationCenter::shared();
    center->post(SubCommonViewController::kRemoveVipExpireNotification); // none yet: nothing
    center->post(SubCommonViewController::kShowVipExpireNotification);
    center->post(SubCommonViewController::kShowVipExpireNotification);
    // Counts all direct children with the tag. Looking one up by tag would find a point but not
    // reveal a duplicate left by the second notification.
    auto points = [&] {
        int n = 0;
        for (const auto& child : h.page->myqiroBtn()->subviews()) {
            // The comparison gives 0 or 1, which is added to the count.
            n += child->tag() == SubCommonViewController::kRedPointTag;
        }
        return n;
    };
    EXPECT_EQ(points(), 1);
    auto point = h.page->myqiroBtn()->viewWithTag(SubCommonViewController::kRedPointTag);
    EXPECT_EQ(point->frame().origin, (ui::Point{32, 10}));
    center->post(SubCommonViewController::kRemoveVipExpireNotification);
    EXPECT_EQ(points(), 0);

    // The setting brings it back at an appearance; a NO there does not remove it.
    SettingManager::setIsNeedShowVipExpireRedPoint(true);
    h.appearAgain();
    EXPECT_EQ(points(), 1);
    SettingManager::setIsNeedShowVipExpireRedPoint(false);
    h.appearAgain();
    EXPECT_EQ(points(), 1);

    auto fail = h.page->viewRequestFail();
    EXPECT_TRUE(fail->isHidden());
    EXPECT_EQ(fail->superview(), h.page->view());
    // Centred across the page: (1024 - 290) / 2 = 367 is left on either side.
    EXPECT_EQ(fail->frame(), ui::Rect(367, 339, 290, 50));
    EXPECT_EQ(h.page->reloadBtn()->superview(), fail);
    EXPECT_EQ(h.page->reloadBtn()->currentTitle(), "重新加载");
    // The sentence is split between a label and the button: the label's text stops at 请 and the
    // button's title 重新加载 completes it.
    const std::string dump = ui::TestDriver::dumpTree(*fail);
    EXPECT_NE(dump.find("获取数据失败，请"), std::string::npos);
}

// The parity of the flip count decides both picture and tap: an odd count shows the programme and
// a tap opens its page, an even count shows the logo and a tap switches to the programme.
TEST(CommonViewController, FlipLogoAlternatesEveryTenSecondsAndOpensTheProgramme) {
    TabHarness h(ns::Value::dictionaryOf({{"status", "1"}, {"padicon", ""}, {"padurl", "http://example.test/show"}}));
    auto logo = h.page->imageLogo();
    // An empty name stands for no picture, so a missing image fails the comparison instead of
    // crashing the test.
    auto name = [&] { return logo->image() ? logo->image()->name() : std::string(); };
    h.page->startFlipLogo();
    auto timer = h.page->logoFlipTimer();
    ASSERT_TRUE(timer);
    h.page->startFlipLogo();
    EXPECT_EQ(h.page->logoFlipTimer(), timer) << "one timer";
    EXPECT_EQ(name(), "qirologo");
    // The steps of 9.9 and 0.1 s pin the change to the tenth second, not merely to some time
    // before it.
    h.clock.advance(9.9);
    EXPECT_EQ(name(), "qirologo");
    h.clock.advance(0.1);
    EXPECT_EQ(name(), "i_msinger");
    EXPECT_EQ(h.page->flipCount(), 1);
    h.clock.advance(10);
    EXPECT_EQ(name(), "qirologo");
    EXPECT_EQ(h.page->flipCount(), 2);

    // A tap on the plain logo shows the programme at once and restarts the period.
    h.clock.advance(5);
    h.tap(h.page->logoBtn());
    EXPECT_EQ(name(), "i_msinger");
    EXPECT_EQ(h.page->flipCount(), 1);
    h.clock.advance(9.9);
    EXPECT_EQ(name(), "i_msinger");
    h.clock.advance(0.1);
    EXPECT_EQ(name(), "qirologo");

    // A tap while the programme shows opens its page in the tab layout.
    h.page->enterMySinger(nullptr);
    EXPECT_EQ(h.top(), "SubCommonViewController") << "an even count shows the logo: it only restarts";
    h.page->enterMySinger(h.page->logoBtn().get());
    auto web = std::dynamic_pointer_cast<NQWebViewController>(h.nav->topViewController());
    ASSERT_TRUE(web);
    // The page address gets a ref parameter; this one had no query yet, so it is joined with a
    // question mark.
    EXPECT_EQ(web->requestUrl(), "http://example.test/show?ref=ipad");
    EXPECT_EQ(web->webtitle(), "我是歌手 第二季");
    EXPECT_TRUE(web->isShowImSinger());
    // One entry for the page that opened; the taps that merely restarted the flipping posted
    // nothing.
    EXPECT_EQ(h.posted, std::vector<std::string>{CommonViewController::kHideVIPExpirePromptViewNotification});
}

// Separates two cases: without any logo information neither the start call nor a tap has an
// effect, while information with status 0 blocks the start call alone.
TEST(CommonViewController, NoLogoInformationNoFlipAndTapsDoNothing) {
    TabHarness h;
    h.page->startFlipLogo();
    EXPECT_FALSE(h.page->logoFlipTimer());
    h.tap(h.page->logoBtn());
    EXPECT_EQ(h.page->flipCount(), 0);
    EXPECT_FALSE(h.page->logoFlipTimer());
    EXPECT_EQ(h.top(), "SubCommonViewController");

    // Another status leaves the plain logo, but a tap still starts the flipping.
    TabHarness other(ns::Value::dictionaryOf({{"status", "0"}, {"padurl", "http://example.test/x"}}));
    other.page->startFlipLogo();
    EXPECT_FALSE(other.page->logoFlipTimer());
    other.tap(other.page->logoBtn());
    EXPECT_TRUE(other.page->logoFlipTimer());
    EXPECT_EQ(other.page->flipCount(), 1);
}

TEST(CommonViewController, ReturnFromThePlayerLoadingTipsAndRotation) {
    TabHarness h;
    // The full-screen player hid the status bar and laid the page out for itself.
    ui::Application::shared()->setStatusBarHidden(true);
    h.page->topBar()->setFrame(ui::Rect(0, 0, 1024, 44));
    // The checks follow without running the clock, so the page has to restore the status bar and
    // its layout during the post itself.
    ns::NotificationCenter::shared()->post(kExitMoviePlayerNotification);
    EXPECT_FALSE(ui::Application::shared()->isStatusBarHidden());
    EXPECT_EQ(h.page->topBar()->frame(), ui::Rect(0, 20, 1024, 44));

    EXPECT_TRUE(h.page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(h.page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(h.page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(h.page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));

    h.page->addLoading();
    auto loading = h.page->ltloadingView();
    ASSERT_TRUE(loading);
    // The pop-up hangs on the window and not on the page's view, so it would stay on screen if the
    // page did not take it down when it leaves.
    EXPECT_EQ(loading->superview(), h.window);
    EXPECT_EQ(loading->loadingType(), 0);
    h.page->addLoading(5);
    EXPECT_EQ(h.page->ltloadingView(), loading) << "the same pop-up, another text";
    EXPECT_EQ(loading->loadingType(), 5);
    h.page->removeLoading();
    EXPECT_EQ(loading->superview(), nullptr);
    // Removing with nothing on screen is allowed and does not spoil the next showing.
    h.page->removeLoading();
    h.page->addLoading();
    EXPECT_EQ(loading->loadingType(), 0) << "the plain text again";
    h.page->removeLoading();

    h.page->showTip("已收藏");
    auto toast = NQAutocloseToastView::sharedView();
    EXPECT_EQ(toast->lblToast()->text(), "已收藏");
    EXPECT_EQ(toast->superview(), h.window);
    // Put up again so that the push below has both a tip and a loading pop-up to clear away.
    h.page->addLoading();
    h.nav->pushViewController(std::make_shared<NamedPage>("next"), false);
    h.clock.runUntilIdle();
    EXPECT_EQ(toast->superview(), nullptr) << "leaving the page closes the tip";
    EXPECT_EQ(loading->superview(), nullptr) << "and the loading pop-up";
}

TEST(CommonViewController, BeforeSystem7TheBarHasItsPictureAndStaysAtTheTop) {
    // Declared before the harness, so the page is built under these facts and is gone before the
    // former ones return.
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
    // Set on the replacement object and before the page builds its bar, whose offset and picture
    // depend on the version.
    ns::DeviceFacts::shared()->setSystemVersion("6.1");
    TabHarness h;
    auto bar = h.page->topBar();
    EXPECT_EQ(bar->frame(), ui::Rect(0, 0, 1024, 44));
    ASSERT_TRUE(bar->backgroundImage());
    EXPECT_EQ(bar->backgroundImage()->name(), "default_titlebg");
    EXPECT_TRUE(bar->shadowImage()) << "an empty shadow from system 6 on";
    EXPECT_EQ(h.page->edgesForExtendedLayout(), unsigned(ui::RectEdgeAll)) << "left as the platform had it";
}

// A timer or observer holding the page strongly would keep it alive, and one holding a bare
// pointer would call into freed memory. The test checks that the page dies and then triggers both.
TEST(CommonViewController, ADeadPageIsNotCalledByItsTimerOrNotifications) {
    std::weak_ptr<SubCommonViewController> gone;
    {
        TabHarness h(ns::Value::dictionaryOf({{"status", "1"}}));
        h.page->startFlipLogo();
        gone = h.page;
        // The page is held by the navigator and by the harness, and the navigator in turn by the
        // window and the harness. All of these have to let go before the page can die.
        h.window->setRootViewController(std::make_shared<ui::ViewController>());
        h.nav.reset();
        h.page.reset();
        EXPECT_TRUE(gone.expired());
        // Three flip periods, enough for a timer still running to fire.
        h.clock.advance(30);
        ns::NotificationCenter::shared()->post(kExitMoviePlayerNotification);
        ns::NotificationCenter::shared()->post(SubCommonViewController::kShowVipExpireNotification);
    }
}

// Two pages are stacked in one card so that the same layout can be checked with and without a way
// back, and the back and close buttons told apart.
TEST(CommonPopViewController, CardTipsAlertsAndTheCloseLock) {
    TabHarness h;
    auto pop = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto root = std::make_shared<CommonPopViewController>();
    auto second = std::make_shared<CommonPopViewController>();
    pop->showWithRootViewControllerWithAnimated(root, false);
    root->navigationController()->pushViewController(second, false);
    h.clock.runUntilIdle();
    EXPECT_EQ(second->view()->frame(), ui::Rect(0, 0, 697, 603));
    EXPECT_TRUE(second->view()->clipsToBounds());
    EXPECT_EQ(second->viewTitle()->frame(), ui::Rect(0, 0, 697, 45));
    // 100 is kept free on both sides for the buttons: 697 - 200 = 497.
    EXPECT_EQ(second->lblTitle()->frame(), ui::Rect(100, 0, 497, 45));
    EXPECT_EQ(second->btnBack()->frame(), ui::Rect(15, 0, 44, 44));
    EXPECT_EQ(second->btnClose()->frame(), ui::Rect(637, 0, 44, 44));
    // Starts under the 45-high title and ends at 45 + 518 = 563, leaving 40 of the card's 603
    // below it.
    EXPECT_EQ(second->viewContent()->frame(), ui::Rect(0, 45, 697, 518));
    EXPECT_TRUE(second->viewContent()->alwaysBounceVertical());
    // The first page has nothing to go back to, so it hides the button.
    EXPECT_TRUE(root->btnBack()->isHidden());
    EXPECT_FALSE(second->btnBack()->isHidden());

    // The flag changes the title of the single button and nothing else. Each alert is tapped away
    // before the next, which the count of exactly one further down depends on.
    for (bool cancel : {true, false}) {
        second->showAlertTipWithCancelFlag("手机号码不能为空", cancel);
        auto alert = ui::AlertView::visibleAlerts().back();
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), cancel ? "取消" : "确定");
        EXPECT_EQ(alert->message(), "手机号码不能为空");
        EXPECT_EQ(alert->title(), "");
        ui::AlertView::tapButtonOfTopAlert(0);
    }
    second->showAlertTipWithIdentifierWithCancelFlag(30, false);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), "手机号码不能为空");
    ui::AlertView::tapButtonOfTopAlert(0);
    second->showAlertTipWithIdentifierWithCancelFlag(137 + 1, false);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "no text, no alert";

    // Loading over the card; after a screen loading every later one covers the window.
    second->addLoading();
    auto loading = second->ltloadingView();
    // These spaces fit the loading view to the card; the left one matches the whole part of (1024
    // - 697) / 2 = 163.5.
    EXPECT_EQ(loading->fTopSpace(), 127);
    EXPECT_EQ(loading->fLeftSpace(), 163);
    second->addScreenLoading(2);
    EXPECT_EQ(loading->fTopSpace(), 0);
    second->removeLoading();
    // The loading type goes back to 0, but the zero margins of the screen loading stay.
    second->addLoading();
    EXPECT_EQ(loading->fRightSpace(), 0);
    EXPECT_EQ(loading->loadingType(), 0);
    second->removeLoading();

    // The close lock: back and close do nothing, and the backdrop keeps the pop-up.
    second->enableClose(false);
    EXPECT_FALSE(second->btnBack()->isEnabled());
    EXPECT_FALSE(second->btnClose()->isEnabled());
    EXPECT_FALSE(pop->bCloseWhenClickBack);
    // Unlocked again because the taps below need working buttons.
    second->enableClose(true);
    EXPECT_TRUE(pop->bCloseWhenClickBack);
    second->showTip("提示");
    h.driver.tap(*second->btnBack());
    h.clock.advance(1);
    EXPECT_EQ(pop->navController()->topViewController(), root);
    EXPECT_EQ(NQAutocloseToastView::sharedView()->superview(), nullptr) << "leaving a page closes its tip";
    // Close on the first page takes down the whole pop-up, whereas back on the second left it
    // standing with the first page on top.
    h.driver.tap(*root->btnClose());
    h.clock.advance(1);
    EXPECT_EQ(pop->superview(), nullptr);
}

} // namespace
