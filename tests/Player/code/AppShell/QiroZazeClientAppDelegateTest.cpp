/*
 * Drives the app delegate through launch, background, foreground, activation and termination on
 * the harness's clock and loopback service, and checks what each leaves behind. gtest builds a new
 * fixture, and so a new harness, for each test. Hooks that must see the launch itself go in
 * through a callback that gets the delegate before its first step. Results are read from
 * notifications, saved settings, the service's request log and shared objects swapped for the
 * length of a scope. Navigation targets and outside services are static, so the tests that change
 * them put them back.
 */
#include "Player/code/AppShell/NQBootingView.h"
#include "Player/code/AppShell/NQShakeWindow.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/Clock.h"
#include "platform/sdk/Analytics.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"
#include "ui/NQAlertView.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

class AppDelegateTest : public ::testing::Test {
protected:
    AppShellHarness harness;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndHandsOverAfterTheBootScreen) {
    std::vector<std::string> steps;
    std::vector<std::string> bootEnds;
    auto observation = ns::NotificationCenter::shared()->addObserver(
        kBootingShowFinishedNotification, nullptr,
        [&](const ns::Notification& n) { bootEnds.push_back(n.object.text()); });
    // The observer is set in the callback because the launch steps run inside harness.launch; set
    // on the returned delegate, it would miss them.
    auto delegate = harness.launch({}, [&](QiroZazeClientAppDelegate& d) {
        d.setLaunchStepObserver([&](const std::string& step) { steps.push_back(step); });
    });

    // The whole list is compared in order, so a step added, dropped or moved in the delegate needs
    // the same change here. For example, launchOptions comes well before launchPush, with the
    // window and the boot screen set up between them.
    const std::vector<std::string> expected = {"pcode",
                                               "shake",
                                               "audienceMeasurement",
                                               "checkAppStatusProcess",
                                               "checkAudit",
                                               "launchOptions",
                                               "pushRegistration",
                                               "observeOpenPush",
                                               "checkLoadAppUrl",
                                               "checkIPCountry",
                                               "alertMessages",
                                               "downloadProcess",
                                               "imageCache",
                                               "basicStatistics",
                                               "rootViewController",
                                               "window",
                                               "bootingView",
                                               "iconBadge",
                                               "statisticsLogin",
                                               "userCenter",
                                               "bootAdCount",
                                               "launchPush",
                                               "installPing",
                                               "alertVisible",
                                               "audioPlayer",
                                               "playHistoryUpload",
                                               "downloadBadge",
                                               "crashReporting"};
    EXPECT_EQ(steps, expected);

    // The boot screen had nothing to show and ended at once; the tab bar took over.
    EXPECT_EQ(bootEnds, std::vector<std::string>{"0"});
    EXPECT_TRUE(delegate->isBootingFinished());
    auto tabBar = delegate->rootViewController();
    ASSERT_TRUE(tabBar);
    EXPECT_EQ(delegate->window()->rootViewController(), tabBar);
    EXPECT_EQ(tabBar->tabBackground()->superview(), tabBar->view());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_FALSE(delegate->isAlertVisible());
    // The push switch was never set: it is now on and the app registered (badge, sound, alert).
    EXPECT_TRUE(SettingManager::getStatusOfPush());
    // The types are bit flags: badge 1 + sound 2 + alert 4 = 7.
    EXPECT_EQ(ui::Application::shared()->enabledRemoteNotificationTypes(), 7);
    // First launch of the version: the shake switch is on.
    EXPECT_TRUE(SettingManager::isFeatureConfiged(SettingManager::kShakeConfigedKey));
}

TEST_F(AppDelegateTest, ALaunchPushOpensItsTargetOnceTheBootScreenEnded) {
    struct Case {
        ns::Value push;
        bool plays;
    };
    const auto push = [](const char* type, const char* resid) {
        return ns::Value::dictionaryOf({{"type", type}, {"resid", resid}, {"at", "2"}, {"msgid", "77"}});
    };
    // One push that plays, then one fault at a time: an empty type, a blank resid, the text (null)
    // as type, and no push at all. The text (null) is what Objective-C formatting prints for nil,
    // so it has to count as missing.
    const std::vector<Case> cases = {{push("2", "9001"), true},
                                     {push("", "9001"), false},
                                     {push("2", " "), false},
                                     {push("(null)", "9001"), false},
                                     {ns::Value(), false}};
    for (const auto& c : cases) {
        std::vector<std::string> played;
        ViewControllerNavManager::resetTargets();
        // The lambda refers to `played`, which lives for one round only. The reset at the top of
        // the next round, and the one after the loop, take it out of the static targets.
        ViewControllerNavManager::targets().playMovie = [&](int type, const std::string& albumId, const std::string&,
                                                            int, const std::string&, int playFrom) {
            played.push_back(std::to_string(type) + "/" + albumId + "/" + std::to_string(playFrom));
        };
        // Each round launches in an application object of its own, so no delegate or push from the
        // round before is left in it.
        ns::ScopedOverride<ui::Application> app(std::make_shared<ui::Application>());
        ns::Value options;
        if (c.push.exists()) {
            options = ns::Value::dictionaryOf({{QiroZazeClientAppDelegate::kRemoteNotificationLaunchKey, c.push}});
        }
        auto delegate = harness.launch(options);
        harness.clock.runUntilIdle();
        // The record joins type, album id and play-from. In 2/9001/8 the 9001 is the push's resid,
        // while the 8 is not in the push: the delegate supplies it as the origin of the playback.
        EXPECT_EQ(played, c.plays ? std::vector<std::string>{"2/9001/8"} : std::vector<std::string>{})
            << c.push.description();
        // The dictionary is kept as it came even when its target was refused, so holding a push
        // does not mean that something was opened.
        EXPECT_EQ(delegate->pushDictionary(), c.push);
        ui::Application::shared()->setDelegate(nullptr);
    }
    ViewControllerNavManager::resetTargets();
}

TEST_F(AppDelegateTest, InstallPingAndServerTimeReachTheService) {
    // Set before the launch, as the ping is one of its steps. The two keys differ so that a mix-up
    // between the ping and the usage session would show, and the ping's host is the loopback
    // service.
    QiroZazeClientAppDelegate::setOutsideServices({.analyticsKey = "0123456789abcdef0123456789abcdef",
                                                   .installPingHost = harness.service.baseURL(),
                                                   .usageAnalyticsKey = "TESTKEY0000000000020"});
    // Clears the recorded session state, so the key read below can only come from this launch.
    sdk::Analytics::reset();
    auto delegate = harness.launch();
    // The usage-analytics session started with its own configured key, not the install ping's.
    EXPECT_EQ(sdk::Analytics::state().applicationKey, "TESTKEY0000000000020");
    EXPECT_TRUE(harness.service.waitForRequests("/ping/0123456789abcdef0123456789abcdef/", 1, appshelltest::kIoCap));
    const auto log = harness.service.requestLog();
    // The log also holds the launch's other requests, and the checks in the loop run for pings
    // only. Without this flag a log with no ping would pass unnoticed.
    bool pinged = false;
    for (const auto& r : log) {
        if (r.path.starts_with("/ping/")) {
            pinged = true;
            EXPECT_EQ(r.params.count("devicename"), 1u);
            EXPECT_EQ(r.params.count("udid"), 1u);
        }
    }
    EXPECT_TRUE(pinged);
    QiroZazeClientAppDelegate::setOutsideServices({});

    // No server time held (the configuration's time is dropped): the block waits for the service's time (module
    // 112), then gets the estimate.
    delegate->updateTmServer(0);
    // The form without a block does not wait: with no server time held it returns the empty text.
    // The form with a block, used next, asks the service first.
    EXPECT_EQ(delegate->getRoughSeverTimeStamp(), "");
    std::string stamp = "unset";
    delegate->getRoughSeverTimeStamp([&](const std::string& s) { stamp = s; });
    ASSERT_TRUE(harness.waitFor([&] { return stamp != "unset"; }));
    EXPECT_FALSE(stamp.empty());
    // A floor in seconds since 1970, which a stamp counted from zero or from the launch would miss
    // by far.
    EXPECT_GT(std::stoll(stamp), 1'600'000'000LL);
}

TEST_F(AppDelegateTest, ServerClockEstimatesAndClears) {
    auto clock = NQServerClock::shared();
    clock->updateTmServer(1000.9);
    harness.clock.advance(10.5);
    // 1000.9 + 10.5 = 1011.4, which gives 1011. The fraction of the server time has to survive
    // until the sum: cut off first, it would leave 1010.5 and so 1010.
    EXPECT_EQ(clock->getRoughSeverTimeStamp(), "1011"); // truncated, not rounded
    // Times no stamp can carry (an answer's 1e300, beyond 2^53, not a number) are no time either.
    for (double cleared : {0.0, -5.0, 1e300, 9007199254740994.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        // A valid time goes in first, so the checks show that a bad value wipes the held time
        // instead of being ignored.
        clock->updateTmServer(1000);
        clock->updateTmServer(cleared);
        EXPECT_EQ(clock->getRoughSeverTimeStamp(), "") << cleared;
        EXPECT_EQ(clock->tmServer(), 0) << cleared;
        EXPECT_EQ(clock->tmClient(), 0) << cleared;
    }
    // 2^53 itself is still accepted; the 9007199254740994 refused above is the next double after
    // it.
    clock->updateTmServer(9007199254740992.0);
    EXPECT_EQ(clock->getRoughSeverTimeStamp(), "9007199254740992");
    clock->updateTmServer(0);
    // Without a way to ask the server, a caller that needs the time gets the empty text at once.
    std::string stamp = "unset";
    // Nothing was launched in this test, so the clock has no means to ask. The block still has to
    // run, and before the call returns: a caller left waiting would never go on, and `stamp` would
    // still read unset.
    clock->getRoughSeverTimeStamp([&](const std::string& s) { stamp = s; });
    EXPECT_EQ(stamp, "");
}

TEST_F(AppDelegateTest, BootScreenAgainOnlyAfterAnHourAwayAndAtMostEightTimes) {
    auto delegate = harness.launch();
    auto app = ui::Application::shared();
    int bootEnds = 0;
    // Registered after the launch, so the end of the launch's own boot screen is not in the count.
    auto observation = ns::NotificationCenter::shared()->addObserver(kBootingShowFinishedNotification, nullptr,
                                                                     [&](const ns::Notification&) { ++bootEnds; });

    // Enter the background at a whole second: 3,599 s away shows nothing, 3,600 s away shows the boot screen.
    harness.clock.clock().setWallTime(1'500'000'000.0);
    app->enterBackground();
    harness.clock.advance(3599);
    app->enterForeground();
    app->becomeActive();
    EXPECT_EQ(bootEnds, 0);
    EXPECT_FALSE(delegate->isBackFromBackground());

    int expected = 0;
    for (int round = 1; round <= 10; ++round) {
        app->enterBackground();
        harness.clock.advance(3600);
        app->enterForeground();
        app->becomeActive();
        // A boot picture the home answer cached meanwhile counts down before the end: let it run out.
        harness.clock.advance(5);
        // Rounds 1 to 8 each add one end. Rounds 9 and 10 are just as long away but add none, so
        // the expected count stays at 8.
        expected = std::min(round, QiroZazeClientAppDelegate::kMaxBootScreensAgain);
        EXPECT_EQ(bootEnds, expected) << "round " << round;
    }
    EXPECT_EQ(QiroZazeClientAppDelegate::bootAdCount(), 8);
}

TEST_F(AppDelegateTest, ReturnBeforeTheBootScreenEndedKeepsTheFlag) {
    auto delegate = harness.launch();
    // Puts the delegate back in the state of a boot screen still showing. The 7200 s away are
    // twice the hour needed, so the unfinished boot screen alone is what holds back a new one.
    delegate->setIsBootingFinished(false);
    auto app = ui::Application::shared();
    int bootEnds = 0;
    auto observation = ns::NotificationCenter::shared()->addObserver(kBootingShowFinishedNotification, nullptr,
                                                                     [&](const ns::Notification&) { ++bootEnds; });
    app->enterBackground();
    harness.clock.advance(7200);
    app->enterForeground();
    app->becomeActive();
    EXPECT_EQ(bootEnds, 0);
    EXPECT_TRUE(delegate->isBackFromBackground());
}

TEST_F(AppDelegateTest, PlayHistoryIsUploadedAtLaunchBackgroundForegroundAndTermination) {
    int uploads = 0;
    // The uploader goes in through the callback because the launch already uploads once. Becoming
    // active adds no upload, which is why the count goes from 3 to 4 only at termination.
    auto delegate =
        harness.launch({}, [&](QiroZazeClientAppDelegate& d) { d.setRecentPlayHistoryUploader([&] { ++uploads; }); });
    EXPECT_EQ(uploads, 1);
    auto app = ui::Application::shared();
    app->enterBackground();
    EXPECT_EQ(uploads, 2);
    EXPECT_GT(SettingManager::getDoubleValueFromUserDefaults(SettingManager::kCurrentBgTimeKey), 0);
    app->enterForeground();
    EXPECT_EQ(uploads, 3);
    EXPECT_TRUE(delegate->isPushFromBackground());
    app->becomeActive();
    app->terminate();
    EXPECT_EQ(uploads, 4);
}

TEST_F(AppDelegateTest, TerminationEndsTheFirstLaunchOfTheVersion) {
    // Offline from the start: online, answers of the first launch land whenever the loopback delivers them, and
    // either ends the first launch early (the home page's first answer does) or turns the shake switch back on
    // during the next launch (the configuration's does).
    harness.reachability->setFlags(net::FakeReachability::kNone);
    harness.launch();
    // Both preconditions are asserted, since the checks after termination would prove nothing if
    // the first launch had not set these values.
    ASSERT_TRUE(SettingManager::isFirstLogin());
    ASSERT_TRUE(SettingManager::isFeatureConfiged(SettingManager::kShakeConfigedKey)) << "the first launch's own";
    ui::Application::shared()->terminate();
    EXPECT_FALSE(SettingManager::isFirstLogin());

    // The next launch no longer turns the shake switch on.
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kShakeConfigedKey);
    // A new application object stands for the next start of the app, while the saved settings
    // carry over from the first.
    ns::ScopedOverride<ui::Application> again(std::make_shared<ui::Application>());
    harness.launch();
    EXPECT_FALSE(SettingManager::isFeatureConfiged(SettingManager::kShakeConfigedKey));
    EXPECT_EQ(harness.service.requestCount(), 0u) << "nothing asked that could answer late";
}

TEST_F(AppDelegateTest, IdleTimerFollowsTheDownloads) {
    auto delegate = harness.launch();
    EXPECT_FALSE(ui::Application::shared()->isIdleTimerDisabled());
    // A disabled idle timer keeps the device from locking its screen, so it must be enabled again
    // once the downloads stop.
    delegate->setIsDownloading(true);
    EXPECT_TRUE(ui::Application::shared()->isIdleTimerDisabled());
    delegate->setIsDownloading(false);
    EXPECT_FALSE(ui::Application::shared()->isIdleTimerDisabled());
}

TEST_F(AppDelegateTest, AlertVisibleExactlyWhileAnAlertViewIsOnScreen) {
    auto delegate = harness.launch();
    EXPECT_FALSE(delegate->isAlertVisible());
    auto make = [] {
        return std::make_shared<NQAlertView>("", "网络连接异常", std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::string("确定"), std::vector<std::string>{});
    };
    auto first = make();
    auto second = make();
    EXPECT_FALSE(delegate->isAlertVisible()) << "made, not shown";
    first->show();
    second->show();
    EXPECT_TRUE(delegate->isAlertVisible());
    // Two alerts overlap here, so the flag cannot simply drop at the first dismissal: it has to
    // hold until the last alert has gone.
    first->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_TRUE(delegate->isAlertVisible());
    second->dismissWithClickedButtonIndexAnimated(0, false);
    // Lets pending work on the clock finish before the flag is read.
    harness.clock.runUntilIdle();
    EXPECT_FALSE(delegate->isAlertVisible()) << "dismissed while the objects still live";
}

// Accepts each address it is given and records it. As it never refuses, a false from the delegate
// means the address was stopped before the engine.
class RecordingSharingEngine : public WeiboSharedEngine {
public:
    bool SharePlatformByApphandleOpenURL(const std::string& url) override {
        handled.push_back(url);
        return true;
    }
    std::vector<std::string> handled;
};

TEST_F(AppDelegateTest, OnlyRegisteredCallBackSchemesReachTheSharingEngine) {
    auto engine = std::make_shared<RecordingSharingEngine>();
    ns::ScopedOverride<WeiboSharedEngine> scope(engine);
    engine->setCallbackSchemes({"wb2045436852", "tencent100371282"});
    auto delegate = harness.launch();
    auto& app = *ui::Application::shared();

    EXPECT_TRUE(delegate->applicationHandleOpenURL(app, "wb2045436852://response?id=1"));
    // URL schemes ignore case, so the upper-case form has to match the registered lower-case one.
    // This also covers the second entry point for opening addresses.
    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(app, "TENCENT100371282://qzapp/x", "a", {}));
    // Among these are near misses: a registered scheme without its colon, and one whose last digit
    // differs. A prefix or partial match would let them through.
    for (const char* refused :
         {"http://evil.test/", "file:///etc/passwd", "wb2045436852", "javascript:alert(1)", "wb2045436853://x", ""}) {
        EXPECT_FALSE(delegate->applicationHandleOpenURL(app, refused)) << refused;
    }
    // Just the two accepted addresses arrived, so the refused ones were not passed on and then
    // reported as false.
    EXPECT_EQ(engine->handled.size(), 2u);
}

TEST_F(AppDelegateTest, ShakePostsOnlyWhileTheSwitchIsOn) {
    auto delegate = harness.launch();
    int shakes = 0;
    auto observation = ns::NotificationCenter::shared()->addObserver(NQShakeWindow::kMotionShakeNotification, nullptr,
                                                                     [&](const ns::Notification&) { ++shakes; });
    // The switch is changed after the launch, so the window has to read it at each shake and not
    // keep the launch's value. The final count of 1 also shows that the shake made while it was
    // off is not delivered later.
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kShakeConfigedKey);
    ui::dispatchMotion(delegate->window(), ui::EventSubtype::MotionShake);
    EXPECT_EQ(shakes, 0);
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kShakeConfigedKey);
    ui::dispatchMotion(delegate->window(), ui::EventSubtype::MotionShake);
    EXPECT_EQ(shakes, 1);
}

} // namespace
