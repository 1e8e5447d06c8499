/*
 * Checks the static dispatcher that turns a content item's jump code, or a direct call, into an
 * action: a detail pop-up, a player, a pushed page, a browser confirmation or nothing. A
 * NavHarness builds a two-tab app and fills the target table with lambdas that write each request
 * into one list, so tests can compare both arguments and order. Alerts are answered by button
 * index, and a recording opener stands in for the system browser. Targets and alerts are global,
 * so the harness resets the first when it starts and both when it ends.
 */
#include "Player/code/PageBase/ViewControllerNavManager.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQWebViewController.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/URLOpener.h"
#include "service/ServiceConfiguration.h"
#include "tests/Player/code/PageBase/BaseTestSupport.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAutocloseToastView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace {

// The app as the dispatcher sees it: a root tab bar showing its second navigator (the first stands for the home
// page's), every target recording what it was asked, and the system opener recording instead of opening.
struct NavHarness : PopUpHarness {
    AlertTextsScope alertTexts;
    ns::testing::TempSandbox sandbox;
    // Must precede the override that takes it, since members are built in declaration order.
    std::shared_ptr<net::FakeReachability> network = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{network};
    // Records addresses instead of starting a program, so a test can tell what would have been
    // opened.
    std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
    // A bundle of its own, so the version set in the constructor does not reach the one shared
    // outside this harness.
    ns::ScopedOverride<ns::Bundle> bundle{std::make_shared<ns::Bundle>()};
    // Optional because the configuration gets its product code in the constructor body before it
    // is installed.
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<ui::NavigationController> homeNav =
        std::make_shared<ui::NavigationController>(std::make_shared<NamedPage>("home"));
    std::shared_ptr<ui::NavigationController> shownNav =
        std::make_shared<ui::NavigationController>(std::make_shared<NamedPage>("channel"));
    // One list for targets and notification alike, so a comparison also fixes the order between
    // them.
    std::vector<std::string> calls;
    ns::Subscription myPageJump;

    NavHarness() {
        // Leaves no target from an earlier harness in the global table.
        ViewControllerNavManager::resetTargets();
        auto configuration = ServiceConfiguration::forDemoService("http://127.0.0.1:8080");
        // Product code and version are set to known values because the dispatcher adds them to
        // live addresses, as in pcode=P01&version=5.2.2.
        configuration->setProductCode("P01");
        config.emplace(configuration);
        ns::Bundle::shared()->setVersion("5.2.2");
        tabs->setViewControllers({homeNav, shownNav});
        // The second navigator is the one on show, so a page pushed to the first would be out of
        // sight and counts as an error below.
        tabs->setSelectedIndex(1);
        window->setRootViewController(tabs);

        auto& t = ViewControllerNavManager::targets();
        // Each lambda below copies this recorder, which points to the harness; the table therefore
        // has to be emptied before the harness goes.
        auto record = [this](std::string call) { calls.push_back(std::move(call)); };
        t.playMovie = [record](int type, const std::string& id, const std::string& vid, int offset,
                               const std::string& title, int from) {
            record("play " + std::to_string(type) + "|" + id + "|" + vid + "|" + std::to_string(offset) + "|" + title +
                   "|" + std::to_string(from));
        };
        t.playLivingUrl = [record](const std::string& url, const std::string& title, int from) {
            record("live " + url + "|" + title + "|" + std::to_string(from));
        };
        t.playLivingStream = [record](const std::string& url, const std::string& code, const std::string& tm,
                                      const std::string& title, int from) {
            record("stream " + url + "|" + code + "|" + tm + "|" + title + "|" + std::to_string(from));
        };
        t.closePlayer = [record](bool animated) { record(animated ? "close player animated" : "close player"); };
        t.dismissPlayer = [record](bool animated) { record(animated ? "dismiss player animated" : "dismiss player"); };
        t.showDetail = [record](const std::string& id, const std::string& type, const std::string& title,
                                const std::string& score) {
            record("detail " + id + "|" + type + "|" + title + "|" + score);
        };
        // Just the request is noted; the animation flag is ignored here and in the next target.
        t.closeDetail = [record](bool) { record("close detail"); };
        t.closeFirstPagePopUp = [record](bool) { record("close first page"); };
        t.makeTopicsPage = [] { return std::make_shared<NamedPage>("topics"); };
        t.makeMyPage = [] { return std::make_shared<NamedPage>("my page"); };
        t.gotoLiveController = [record](const std::string& code) { record("live page " + code); };
        // The filters are reduced to their number, so an array of two is recorded as 2.
        t.gotoNewChannelController = [record](const std::string& cid, int type, const ns::Value& filters) {
            record("channel " + cid + "|" + std::to_string(type) + "|" + std::to_string(filters.count()));
        };
        t.confirmationAnswered = [record] { record("answered"); };
        myPageJump = ns::NotificationCenter::shared()->addObserver(
            ViewControllerNavManager::kJumpToMyQiroNotification, nullptr,
            [record](const ns::Notification&) { record("jumpToMyQiro"); });
    }
    // Targets go first, so the dismissals below are no longer recorded. Alerts outlive a harness
    // and would be counted in the next case of the table test, so whatever is still up is
    // cancelled here.
    ~NavHarness() {
        ViewControllerNavManager::resetTargets();
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
    }

    // Title, score and play-from are fixed, which is why 片名, 9.1 and 5 keep turning up in the
    // expected calls. Running until idle lets pushes finish before the checks.
    void jump(int at, bool needJump, const std::string& albumId, const std::string& type, const std::string& url) {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            at, needJump, albumId, type, "片名", url, "9.1", 5);
        clock.runUntilIdle();
    }
    std::string shownTop() const { return shownNav->topViewController()->className(); }
};

// Runs each code through a complete app. Codes 0, 8 and 10 do nothing even with an address, and
// code 5 does nothing with a blank one. Code 6 adds product code and version to the address and
// passes the title on, whereas code 9 passes the address unchanged with an empty title.
TEST(ViewControllerNavManager, EachJumpCodeLandsOnItsTarget) {
    const struct {
        int at;
        bool needJump;
        std::string type, url;
        // Order counts: code 1 closes the detail, the first-page pop-up and the player before it
        // shows a new detail. Code 2 closes the first page before the detail, then plays as
        // 2|A1||-1|片名|5, with an empty vid and the offset -1.
        std::vector<std::string> calls; // what the targets were asked, in order
        std::string shownTop;           // the top page of the navigator the user sees afterwards
        // Code 3, and code 2 with needJump and type 2, stop at a confirmation, so they leave one
        // alert and no recorded opening.
        size_t alerts;
    } cases[] = {
        {1, false, "2", "", {"close detail", "close first page", "close player", "detail A1|2|片名|9.1"}, "channel", 0},
        {2, false, "2", "", {"close first page", "close detail", "play 2|A1||-1|片名|5"}, "channel", 0},
        // With needJump a single video (type 1) opens its detail instead of the browser.
        {2, true, "1", "", {"close detail", "close first page", "close player", "detail A1|1|片名|9.1"}, "channel", 0},
        {2, true, "2", "", {"close first page"}, "channel", 1},
        {3, false, "", "http://example.test/a", {}, "channel", 1},
        {4, false, "", "", {}, "topics", 0},
        {5, false, "", "http://example.test/page", {}, "NQWebViewController", 0},
        {5, false, "", "  ", {}, "channel", 0},
        {6,
         false,
         "",
         "http://live.test/s?id=1",
         {"live http://live.test/s?id=1&pcode=P01&version=5.2.2|片名|5"},
         "channel",
         0},
        {6, false, "", "", {}, "channel", 0},
        {7, false, "", "", {"jumpToMyQiro"}, "my page", 0},
        {8, false, "", "http://example.test/a", {}, "channel", 0},
        {9, false, "", "http://live.test/s?id=1", {"live http://live.test/s?id=1||5"}, "channel", 0},
        {10, false, "", "http://example.test/a", {}, "channel", 0},
        {0, false, "", "http://example.test/a", {}, "channel", 0},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, as all rows share the same checks.
        SCOPED_TRACE("code " + std::to_string(c.at) + (c.needJump ? " needJump" : "") + " type " + c.type);
        // A fresh app for each row, so calls, pushed pages and alerts do not carry over.
        NavHarness h;
        h.jump(c.at, c.needJump, "A1", c.type, c.url);
        EXPECT_EQ(h.calls, c.calls);
        EXPECT_EQ(h.shownTop(), c.shownTop);
        EXPECT_EQ(h.homeNav->viewControllers().size(), 1u) << "nothing lands on a hidden navigator";
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), c.alerts);
        EXPECT_TRUE(h.opener->opened.empty());
    }
}

TEST(ViewControllerNavManager, ConfirmationsOpenOnlyOnConfirmAndForgetTheAddress) {
    NavHarness h;
    // The host ends in a slash; the address expected below shows that it is joined to the path
    // with a single one.
    ViewControllerNavManager::setMainWebHost("https://www.example.test/");
    h.jump(2, true, "A7", "2", "");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), ViewControllerNavManager::kJumpoutPlayConfirmTag);
    EXPECT_EQ(alerts[0]->message(), "该内容需要跳转至浏览器查看");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "确定");
    // The address is kept while the alert is up, because the answer arrives later and brings
    // nothing but a button index.
    EXPECT_EQ(ViewControllerNavManager::strJumpoutPlayUrl(), "https://www.example.test/ptv/vplay/A7.html");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_TRUE(h.opener->opened.empty()) << "cancel opens nothing";
    // Cancelling has to forget it too, or a later confirmation could find an old address.
    EXPECT_EQ(ViewControllerNavManager::strJumpoutPlayUrl(), "");

    h.jump(2, true, "A7", "2", "");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    EXPECT_EQ(h.opener->opened, std::vector<std::string>{"https://www.example.test/ptv/vplay/A7.html"});
    EXPECT_EQ(ViewControllerNavManager::strJumpoutPlayUrl(), "");

    // Code 3: the address of the item, only when it is a web address.
    h.opener->opened.clear();
    h.jump(3, false, "", "", "https://example.test/x?a=1&b=2");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    // The scheme is not checked when asking: the address is stored and the alert appears, but
    // confirming it opens nothing.
    h.jump(3, false, "", "", "file:///etc/passwd");
    EXPECT_EQ(ViewControllerNavManager::strWebUrl(), "file:///etc/passwd");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    h.jump(3, false, "", "", "");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1)) << "a blank address still asks";
    // Of the three confirmed addresses just the web one got through, with its query unchanged.
    EXPECT_EQ(h.opener->opened, std::vector<std::string>{"https://example.test/x?a=1&b=2"});
    EXPECT_EQ(ViewControllerNavManager::strWebUrl(), "");
    // Two answers for code 2 and three for code 3. A cancel counts as an answer as well.
    EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "answered"), 5);
}

// A confirmed web address on a system without an opener program: the user is told on screen, not left waiting
// for a browser that never comes. An address the opener took, or a refused scheme, shows nothing.
TEST(ViewControllerNavManager, AConfirmedAddressNoProgramCanOpenSaysSoOnScreen) {
    NavHarness h;
    auto toast = NQAutocloseToastView::sharedView();
    // The harness's recording opener is still in place here, so this covers an address that was
    // taken: no message.
    h.jump(3, false, "", "", "https://example.test/page");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    EXPECT_FALSE(toast->superview());

    // A real opener whose program does not exist, so the failure is known at once and the toast
    // can be checked without waiting.
    auto missing = std::make_shared<ui::URLOpener>();
    missing->setProgram("qiro-test-no-such-opener");
    ns::ScopedOverride<ui::URLOpener> none{missing};
    // A refused scheme is not a failed opening, so the user is told nothing even though the opener
    // could not have worked.
    h.jump(3, false, "", "", "file:///etc/passwd");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    EXPECT_FALSE(toast->superview());
    testing::internal::CaptureStderr();
    h.jump(3, false, "", "", "https://example.test/page");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(toast->window());
    EXPECT_FALSE(toast->isHidden());
    EXPECT_EQ(toast->lblToast()->text(), ViewControllerNavManager::kCannotOpenWebText);
    // The log names the address, while the text on screen is the general one.
    EXPECT_NE(log.find("https://example.test/page"), std::string::npos);
    // The toast is shared and would otherwise still be up when the next case begins.
    toast->close(false);

    // An opener that runs but ends without a browser (xdg-open's status 3): told the same way, once it ends.
    testsupport::TempFolder folder;
    const std::string script = folder / "xdg-open";
    // The unnamed stream closes at the end of the statement, so the script is fully written before
    // it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    ::chmod(script.c_str(), 0700);
    auto failing = std::make_shared<ui::URLOpener>();
    failing->setProgram(script);
    // Stacked on the override above; at the end of the test they are undone in reverse order.
    ns::ScopedOverride<ui::URLOpener> ends{failing};
    // The toast already carries the same text from the case before, so a rise in this counter is
    // what proves a new showing.
    const std::uint64_t before = toast->showCounter();
    h.jump(3, false, "", "", "https://example.test/page");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    // The script is a real process, so the wait is on the main run loop and not on the test's
    // clock, with a limit in case the message never comes.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return toast->showCounter() > before; }, 20));
    EXPECT_EQ(toast->lblToast()->text(), ViewControllerNavManager::kCannotOpenWebText);
    toast->close(false);
}

TEST(ViewControllerNavManager, PlayPageHostFallsBackToTheServiceHost) {
    NavHarness h;
    // No web host is set in this test, so the base is the configured service host; album 9 becomes
    // the page 9.html. The test depends on no host being left over from another one.
    EXPECT_EQ(ViewControllerNavManager::playPageUrlOfAlbum("9"), "http://127.0.0.1:8080/ptv/vplay/9.html");
}

TEST(ViewControllerNavManager, WebPageWithoutNetworkShowsTheAlertInstead) {
    NavHarness h;
    // Set before the jump, because the network is checked before a web page is pushed.
    h.network->setFlags(net::FakeReachability::kNone);
    h.jump(5, false, "", "", "http://example.test/page");
    EXPECT_EQ(h.shownTop(), "channel");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "网络连接异常,请检查您的网络");
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
    // With a single button the confirm title has index 0; in the two-button confirmations that
    // index is cancel.
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
}

TEST(ViewControllerNavManager, LiveVariantAndOtherEntries) {
    NavHarness h;
    using M = ViewControllerNavManager;
    // Code 6 with a stream code goes to the stream target instead of the plain live one, again
    // with product code and version added to the address.
    M::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
        6, false, "A", "1", "直播", "http://live.test/s?id=2", "cctv1", "1700", "", 8);
    // Code 1 leaves no entry in the expected list: this variant does not open a detail.
    M::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
        1, false, "A", "1", "直播", "http://live.test/s?id=2", "cctv1", "1700", "", 8);
    // Without an album id the vid takes its place and the type becomes 3, giving 3|X|X|-1||7. With
    // both present, the next call gives type 1 and keeps them apart.
    M::enterMoviePlayWithPidWithVid("", "X");
    M::enterMoviePlayWithPidWithVid("P", "V");
    // The offset of 300 is not passed on and the player gets -1, whereas the 42 of the next call
    // does arrive.
    M::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom("P", "1", "V", 300, "标题", 4);
    M::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithOffsetWithVideoTitleAndPlayFrom("P", "1", "V", 42, "", 2);
    // Here the address is passed as it is, without product code and version, and the unused time
    // and title are empty.
    M::enterLiveWithUrlWithStreanID("http://live.test/s", "s9");
    M::enterLiveChannel("cctv5");
    // Both the closing of the detail and the channel itself wait for a later turn, so neither is
    // in the list until the clock has run.
    M::enterChannelWithInitTypeWithFilterArray("1001", 1, ns::Value::arrayOf({"a", "b"}));
    EXPECT_EQ(h.calls.back(), "live page cctv5") << "the channel is opened on a later turn";
    h.clock.runUntilIdle();
    const std::vector<std::string> expected = {
        "stream http://live.test/s?id=2&pcode=P01&version=5.2.2|cctv1|1700|直播|8",
        "play 3|X|X|-1||7",
        "play 1|P|V|-1||7",
        "play 1|P|V|-1|标题|4",
        "play 1|P|V|42||2",
        "dismiss player",
        "stream http://live.test/s|s9|||7",
        "live page cctv5",
        "close detail",
        "channel 1001|1|2",
    };
    // One comparison of the whole list also catches extra calls and a changed order.
    EXPECT_EQ(h.calls, expected);
}

TEST(ViewControllerNavManager, MissingTargetsOpenNothingAndSaySo) {
    NavHarness h;
    // Empties the table the harness has just filled, so each jump meets a missing target.
    ViewControllerNavManager::resetTargets();
    testing::internal::CaptureStderr();
    h.jump(1, false, "A1", "2", "");
    h.jump(2, false, "A1", "2", "");
    h.jump(4, false, "", "", "");
    h.jump(7, false, "", "", "");
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* what : {"the detail pop-up", "the player", "the topics page", "the my page"}) {
        EXPECT_NE(log.find(std::string(what) + " is not available"), std::string::npos) << what;
    }
    EXPECT_EQ(h.shownTop(), "channel");
    // The notification must not go out either, or its listeners would act on a page that was not
    // opened.
    EXPECT_TRUE(h.calls.empty()) << "no my-page jump without a my page";
    EXPECT_EQ(ViewControllerNavManager::navToZXingWidgetControllerWithScanType(h.shownNav, 1), nullptr);
}

// The return value and the opening are separate results: true means there was text to handle, not
// that anything was opened.
TEST(ViewControllerNavManager, OpenUrlAnswersYesForAnyNonBlankTextButOpensOnlyWebAddresses) {
    NavHarness h;
    h.opener->answer = false; // the system could not open it: still YES
    // The text (null) is treated like a blank one. An address with a space in it still goes to the
    // opener unchanged, while text that merely contains a web address further on does not.
    const struct {
        std::string url;
        bool answer, opened;
    } cases[] = {
        {"", false, false},
        {"   ", false, false},
        {"(null)", false, false},
        {"http://example.test/a b", true, true},
        {"https://example.test/", true, true},
        {"javascript:alert(1)", true, false},
        {"file:///etc/passwd", true, false},
        {"-e http://example.test/", true, false},
        {"itms-apps://store", true, false},
    };
    for (const auto& c : cases) {
        h.opener->opened.clear();
        EXPECT_EQ(ViewControllerNavManager::openUrl(c.url), c.answer) << c.url;
        EXPECT_EQ(h.opener->opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
}

// The limit is 1024 * 1024 * 1024 = 1073741824 free bytes: one byte less can warn, exactly that
// much does not. Below it a cached file is needed as well, except on version 5.0, which warns
// without one; 5.0.1 does not share that exception.
TEST(ViewControllerNavManager, LowSpaceWarning) {
    NavHarness h;
    // The version is set on a replacement, so the facts used by other tests keep theirs.
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
    auto fm = ns::FileManager::shared();
    const std::string cache = FileManager::appMovieCachePath();
    const struct {
        std::int64_t free;
        bool cachedFile;
        std::string version;
        bool warn;
    } cases[] = {
        {1073741823, false, "7.0", false}, {1073741823, true, "7.0", true},     {1073741824, true, "7.0", false},
        {1073741823, false, "5.0", true},  {1073741823, false, "5.0.1", false}, {-1, false, "7.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " " + std::to_string(c.cachedFile) + " " + c.version);
        fm->setFreeBytesOverride(c.free);
        ns::DeviceFacts::shared()->setSystemVersion(c.version);
        // Emptied for each row, because a film left by the row before would turn an expected
        // silence into a warning.
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(cache);
        if (c.cachedFile) {
            // One byte is enough: the test is about a file being there. The stream closes before
            // the check runs.
            std::ofstream(cache + "/a.mp4") << "x";
        }
        EXPECT_EQ(ViewControllerNavManager::shouldShowLowSpaceWarning(), c.warn);
    }
    // The file manager is shared, so the override must not outlast this test.
    fm->setFreeBytesOverride(std::nullopt);
}

TEST(ViewControllerNavManager, HideTabBarGoesToTheInstalledBarElseThePlatformOne) {
    NavHarness h;
    ViewControllerNavManager::hideTabBar(true);
    EXPECT_TRUE(h.tabs->isTabBarHidden());
    ViewControllerNavManager::hideTabBar(false);
    EXPECT_FALSE(h.tabs->isTabBarHidden());
    // Refers to the local harness, whose destructor empties the table before its members go.
    ViewControllerNavManager::targets().hideTabBar = [&h](bool hide) { h.calls.push_back(hide ? "hide" : "show"); };
    ViewControllerNavManager::hideTabBar(true);
    EXPECT_EQ(h.calls, std::vector<std::string>{"hide"});
    // An installed target replaces the platform bar's handling and is not called in addition to
    // it, so the bar stays as the earlier call left it.
    EXPECT_FALSE(h.tabs->isTabBarHidden());
}

} // namespace
