/*
 * Checks the application object's life cycle, URL handling, status bar, background tasks and push
 * notifications, together with screen and device facts and the program launcher for URLs. The
 * application tests replace the shared services with fresh ones through scoped overrides, then
 * read one log that both the delegate and the notification observers write to, so their relative
 * order shows. The launcher tests stand apart from that fixture: they run small shell scripts from
 * a temporary folder and wait on a condition variable for the outcome.
 */
#include "platform/uikit/Application.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/RemoteNotificationSource.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/URLOpener.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Refers to a log owned elsewhere, so that log must outlive the delegate. The fixture declares its
// log before the delegate for this reason.
class RecordingDelegate : public ApplicationDelegate {
public:
    explicit RecordingDelegate(Log& log) : log(log) {}
    // Claims just the fetch variant of the push callback, and that only while the flag is set, so
    // one delegate can play both kinds. The other callbacks arrive although this answers false for
    // them.
    bool implements(Method m) const override { return fetch && m == Method::DidReceiveRemoteNotificationFetch; }
    bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Value&) override {
        log.push_back("didFinishLaunching");
        return true;
    }
    void applicationDidBecomeActive(Application&) override { log.push_back("didBecomeActive"); }
    void applicationWillResignActive(Application&) override { log.push_back("willResignActive"); }
    void applicationDidEnterBackground(Application&) override { log.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("willEnterForeground"); }
    void applicationWillTerminate(Application&) override { log.push_back("willTerminate"); }
    bool applicationHandleOpenURL(Application&, const std::string& url) override {
        log.push_back("open " + url);
        return true;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const ns::Value& token) override {
        // Kept so that tests can check the token's size and compare it with a later one.
        this->token = token;
        log.push_back("token");
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& e) override {
        log.push_back("fail " + e);
    }
    void applicationDidReceiveRemoteNotification(Application&, const ns::Value&) override { log.push_back("push"); }
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application&, const ns::Value&, std::function<void(BackgroundFetchResult)> done) override {
        log.push_back("push+fetch");
        // Calls the completion handler before returning, so no fetch is left pending when the test
        // goes on.
        done(BackgroundFetchResult::NewData);
    }

    Log& log;
    bool fetch = false;
    ns::Value token;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Members are built from top to bottom and undone in reverse. The clock and the sandbox are
    // therefore in place before the overrides and the services they install, and stay until those
    // are gone.
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
    ns::ScopedOverride<Device> device{std::make_shared<Device>()};
    ns::ScopedOverride<Application> app{std::make_shared<Application>()};
    // Held under its recording type as well as through the override, so tests can read what was
    // opened and choose the answer it gives.
    std::shared_ptr<RecordingURLOpener> opener = std::make_shared<RecordingURLOpener>();
    ns::ScopedOverride<URLOpener> openerOverride{opener};
    Log log;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(log);

    void SetUp() override {
        app->setDelegate(delegate);
        // Every notification the application posts, in order, after the delegate's entry.
        for (const char* name : {ApplicationDidFinishLaunchingNotification, ApplicationDidBecomeActiveNotification,
                                 ApplicationWillResignActiveNotification, ApplicationDidEnterBackgroundNotification,
                                 ApplicationWillEnterForegroundNotification, ApplicationWillTerminateNotification}) {
            subscriptions.push_back(center->addObserver(name, nullptr, [this](const ns::Notification& n) {
                log.push_back("note " + n.name.substr(13)); // without the "UIApplication" prefix
            }));
        }
    }
    // Declared last, so it is destroyed first, while the log and the notification center used by
    // the observers still exist.
    std::vector<ns::Subscription> subscriptions;
};

} // namespace

TEST_F(ApplicationTest, LifeCycleCallsAndNotificationsInOrder) {
    EXPECT_TRUE(app->launch());
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);
    // From the active state this passes through willResignActive before didEnterBackground, so a
    // delegate sees both steps.
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    app->enterBackground(); // no change: nothing said
    app->becomeActive();    // from the background: through the foreground first
    // Here the application is inactive without having been in the background, so the next
    // becomeActive logs didBecomeActive alone, with no willEnterForeground before it.
    app->resignActive();
    app->becomeActive();
    // Terminating an active application goes straight to willTerminate, with no willResignActive
    // first.
    app->terminate();
    app->becomeActive(); // nothing after termination
    EXPECT_EQ(log, (Log{"didFinishLaunching", "note DidFinishLaunchingNotification", "didBecomeActive",
                        "note DidBecomeActiveNotification", "willResignActive", "note WillResignActiveNotification",
                        "didEnterBackground", "note DidEnterBackgroundNotification", "willEnterForeground",
                        "note WillEnterForegroundNotification", "didBecomeActive", "note DidBecomeActiveNotification",
                        "willResignActive", "note WillResignActiveNotification", "didBecomeActive",
                        "note DidBecomeActiveNotification", "willTerminate", "note WillTerminateNotification"}));
}

TEST_F(ApplicationTest, OpenURLAllowsOnlyWebSchemes) {
    // Each row is put to both canOpenURL and openURL, which must agree. The scheme is matched
    // without regard to case, and a web scheme alone is not enough: "http:" with nothing after it
    // is refused, as is an address with no scheme.
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://example.com/a?b=c", true},
        {"https://example.com", true},
        {"HTTPS://example.com", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"itms-apps://itunes/app", false},
        {"http:", false},
        {"example.com", false},
        {"", false},
        {"-http://x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each row, so the count below is 1 or 0 for that URL alone.
        opener->opened.clear();
        EXPECT_EQ(app->canOpenURL(c.url), c.opens);
        EXPECT_EQ(app->openURL(c.url), c.opens);
        EXPECT_EQ(opener->opened.size(), c.opens ? 1u : 0u); // refused URLs never reach the opener
    }
    // An allowed scheme is not yet success: openURL passes on the opener's own failure.
    opener->answer = false; // the opener could not start
    EXPECT_FALSE(app->openURL("http://example.com"));
}

TEST_F(ApplicationTest, URLsFromOutsideGoToTheDelegate) {
    // The web-only rule applies to outgoing URLs. An incoming one with another scheme reaches the
    // delegate unchanged, and the delegate's true comes back as the result.
    EXPECT_TRUE(app->handleOpenURL("qiro://play?id=1"));
    EXPECT_EQ(log, (Log{"open qiro://play?id=1"}));
}

TEST_F(ApplicationTest, FlagsAndStatusBar) {
    app->setIdleTimerDisabled(true);
    app->setApplicationIconBadgeNumber(3);
    app->setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app->isIdleTimerDisabled());
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());

    EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    // Frames use the screen's portrait coordinates, 768 by 1024, even in landscape. The bar is
    // then a strip 20 wide along one long side: at x = 768 - 20 = 748 for LandscapeRight. The
    // application frame is the remaining 748.
    EXPECT_EQ(app->statusBarFrame(), Rect(748, 0, 20, 1024));
    EXPECT_EQ(Screen::shared()->applicationFrame(), Rect(0, 0, 748, 1024));
    app->setStatusBarOrientation(InterfaceOrientation::Portrait); // refused
    EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    app->setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    // The opposite orientation moves the strip to x = 0, so the application frame now starts at 20
    // and keeps its width of 748.
    EXPECT_EQ(app->statusBarFrame(), Rect(0, 0, 20, 1024));
    EXPECT_EQ(Screen::shared()->applicationFrame(), Rect(20, 0, 748, 1024));
    app->setStatusBarHidden(true);
    // A hidden bar takes no room, so its frame is empty and the application frame grows back to
    // the full screen.
    EXPECT_EQ(app->statusBarFrame(), Rect());
    EXPECT_EQ(Screen::shared()->applicationFrame(), Rect(0, 0, 768, 1024));
    app->setStatusBarStyle(StatusBarStyle::LightContent);
    EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(ApplicationTest, BackgroundTasksExpireAtTermination) {
    // The handlers add 1 and 10, so the final 10 shows that the task still open expired once and
    // the ended one did not.
    int expired = 0;
    auto a = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    auto b = app->beginBackgroundTaskWithExpirationHandler([&] { expired += 10; });
    EXPECT_NE(a, BackgroundTaskInvalid);
    EXPECT_NE(a, b);
    app->endBackgroundTask(a);
    // Ending the invalid identifier is accepted and leaves the open task alone, which still
    // expires below.
    app->endBackgroundTask(BackgroundTaskInvalid);
    app->terminate();
    EXPECT_EQ(expired, 10);
}

TEST_F(ApplicationTest, RemoteRegistrationAnswersATokenLater) {
    // The types are bit flags, so they are combined with | and read back as the same combination.
    app->registerForRemoteNotificationTypes(RemoteNotificationTypeAlert | RemoteNotificationTypeBadge);
    EXPECT_TRUE(log.empty()); // never inside the call
    clock.runUntilIdle();
    ASSERT_EQ(log, (Log{"token"}));
    EXPECT_EQ(delegate->token.bytes().size(), 32u);
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), RemoteNotificationTypeAlert | RemoteNotificationTypeBadge);

    // The same device answers the same token.
    auto first = delegate->token.bytes();
    // Registering again overwrites the delegate's token, which is why the earlier bytes were set
    // aside for the comparison. It also replaces the enabled types.
    app->registerForRemoteNotificationTypes(RemoteNotificationTypeAlert);
    clock.runUntilIdle();
    EXPECT_EQ(delegate->token.bytes(), first);
    app->unregisterForRemoteNotifications();
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), RemoteNotificationTypeNone);
}

TEST_F(ApplicationTest, RemoteRegistrationFailureAndPushDelivery) {
    struct Failing : RemoteNotificationSource {
        // Answers inside the call with an error text, and the failure is logged without running
        // the loop. So the delay seen with the default source comes from that source, not from the
        // application.
        void registerDevice(Answer answer) override { answer({}, "no push service"); }
    };
    ns::ScopedOverride<RemoteNotificationSource> source(std::make_shared<Failing>());
    app->registerForRemoteNotificationTypes(RemoteNotificationTypeAlert);
    EXPECT_EQ(log, (Log{"fail no push service"}));

    log.clear();
    auto payload = ns::Value::dictionaryOf({{"aps", ns::Value::dictionaryOf({{"alert", "hi"}})}});
    // The delegate does not claim the fetch variant yet, so the plain callback is used although
    // the system version is 7.0.
    app->receiveRemoteNotification(payload);
    delegate->fetch = true;
    app->receiveRemoteNotification(payload); // system 7 with the fetch variant
    facts->setSystemVersion("6.1");
    app->receiveRemoteNotification(payload); // below 7: the plain call
    // The fetch variant needs both a delegate that claims it and system 7 or later, and it
    // replaces the plain call rather than adding to it.
    EXPECT_EQ(log, (Log{"push", "push+fetch", "push"}));
}

TEST_F(ApplicationTest, LocalNotificationsGoToTheSink) {
    // The first field is the alert body, which is read back from the list the application keeps.
    app->presentLocalNotificationNow({"下载完成", "default", {}});
    ASSERT_EQ(app->presentedLocalNotifications().size(), 1u);
    EXPECT_EQ(app->presentedLocalNotifications()[0].alertBody, "下载完成");
}

TEST_F(ApplicationTest, ScreenFacts) {
    auto screen = Screen::shared();
    EXPECT_EQ(screen->bounds(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(screen->scale(), 2);
    // The mode is in pixels, the bounds in points: 768 x 2 = 1536 and 1024 x 2 = 2048.
    EXPECT_EQ(screen->currentMode().size, (Size{1536, 2048}));
    // The screen object was fetched before this change and still reports the new size, so it reads
    // the facts on each call instead of keeping a copy. At scale 1, pixels equal points.
    facts->setScreen(768, 1024, 1);
    EXPECT_EQ(screen->currentMode().size, (Size{768, 1024}));
}

TEST_F(ApplicationTest, DeviceFactsAndOrientationNotifications) {
    EXPECT_EQ(device->systemVersion(), "7.0");
    EXPECT_EQ(device->model(), "zAze");
    EXPECT_EQ(device->name(), "zAze");
    EXPECT_EQ(device->systemName(), "iOS");
    EXPECT_EQ(device->hardwareName(), "zAze4,1");
    EXPECT_EQ(device->userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    // The device was built before this change too, and its version follows the facts.
    facts->setSystemVersion("5.0.1");
    EXPECT_EQ(device->systemVersion(), "5.0.1");

    int posted = 0;
    auto sub = center->addObserver(DeviceOrientationDidChangeNotification, nullptr,
                                   [&](const ns::Notification&) { ++posted; });
    EXPECT_EQ(device->orientation(), DeviceOrientation::LandscapeLeft);
    // Setting the current orientation again posts nothing, so the count of 1 below comes from
    // FaceUp alone.
    device->setOrientation(DeviceOrientation::LandscapeLeft); // unchanged
    device->setOrientation(DeviceOrientation::FaceUp);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeRight); // face up keeps the interface
    // The names are mirrored between device and interface: turning the device to LandscapeRight
    // gives the interface LandscapeLeft, as the contents rotate against the device.
    device->setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    // After this, orientation changes are no longer posted, so the count stays at 2.
    device->endGeneratingDeviceOrientationNotifications();
    device->setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(posted, 2);

    device->setProximityState(true); // not monitoring: no change
    EXPECT_FALSE(device->proximityState());
    device->setProximityMonitoringEnabled(true);
    device->setProximityState(true);
    EXPECT_TRUE(device->proximityState());
}

TEST_F(ApplicationTest, IdentifierForVendorIsKeptInTheSandbox) {
    std::string id = device->identifierForVendor();
    EXPECT_EQ(id.size(), 36u);
    // In the usual text form of a UUID, eight digits, a dash, four digits and a dash fill the
    // first 14 places. Index 14 is thus the version digit, and 4 marks a random UUID.
    EXPECT_EQ(id[14], '4');
    // A separate object shares no members with the first, so an equal identifier must come from
    // storage.
    Device another;
    EXPECT_EQ(another.identifierForVendor(), id); // read back from Library
    {
        // While this inner sandbox is in force, nothing is stored yet, so a new device makes a
        // different identifier.
        ns::testing::TempSandbox elsewhere;
        Device fresh;
        EXPECT_NE(fresh.identifierForVendor(), id);
    }
}

TEST(URLOpenerTest, StartsTheProgramWithTheURLAsOneArgument) {
    ns::testing::TempFolder folder;
    std::string script = folder / "opener.sh";
    std::string out = folder / "args.txt";
    {
        std::ofstream s(script);
        // The script writes its argument count, a bar and its first argument to the output file,
        // which shows how the URL was passed.
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
    }
    ::chmod(script.c_str(), 0700);

    URLOpener opener;
    opener.setProgram(script);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int status = -2;
    // The handler fills in locals captured by reference, under the same mutex the test waits with.
    // Setting the status before the flag means that a waiter who sees done also sees the status.
    opener.setExitHandler([&](int s) {
        std::lock_guard lock(m);
        status = s;
        done = true;
        cv.notify_all();
    });
    // Holds a space, a semicolon, a quote and a command substitution. A shell reading this text
    // would split or expand it, so the exact match below, with a count of 1, shows it arrived as
    // one untouched argument.
    std::string url = "http://example.com/a b;rm -rf x'$(y)";
    ASSERT_TRUE(opener.openURL(url));
    {
        std::unique_lock lock(m);
        // The predicate covers an exit that came before the wait began as well as spurious
        // wakeups. The 20 s merely bound a hang; a normal run ends as soon as the script does.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
    }
    EXPECT_EQ(status, 0);
    std::ifstream in(out);
    std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(args, "1|" + url);

    // A program that cannot be started is reported by the return value, whereas a started one
    // reports its status through the exit handler.
    opener.setProgram(folder / "no-such-opener");
    EXPECT_FALSE(opener.openURL("http://example.com"));
}

// The opener's own lines, on either stream, reach the log after its name rather than the terminal.
TEST(URLOpenerTest, TheOpenersOutputGoesToTheLog) {
    ns::testing::TempFolder folder;
    std::string script = folder / "opener.sh";
    {
        std::ofstream s(script);
        // Writes one line to standard output, one to standard error and a last piece without a
        // newline, which must still be logged once the output ends. The exit status of 3 does not
        // hold the lines back.
        s << "#!/bin/sh\necho 'found no browser'\necho 'gio: not supported' >&2\nprintf 'no newline'\nexit 3\n";
    }
    ::chmod(script.c_str(), 0700);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
    // The threshold is global to the log, so the old value is saved and put back at the end of the
    // test.
    const ns::log::Level threshold = ns::log::threshold();
    ns::log::setThreshold(ns::log::Level::Info);
    ns::log::setSink([&](ns::log::Level level, const std::string& line) {
        std::lock_guard lock(m);
        // Lines at other levels are left out, so they cannot upset the exact comparison below.
        if (level == ns::log::Level::Info) {
            lines.push_back(line);
        }
        cv.notify_all();
    });
    URLOpener opener;
    opener.setProgram(script);
    ASSERT_TRUE(opener.openURL("http://example.com/"));
    {
        std::unique_lock lock(m);
        // An EXPECT rather than an ASSERT, so a timeout still goes on to the lines that restore
        // the sink and the threshold.
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return lines.size() >= 3; }));
        EXPECT_EQ(lines, (std::vector<std::string>{script + ": found no browser", script + ": gio: not supported",
                                                   script + ": no newline"}));
    }
    // The sink refers to locals of this test, so it must be removed before they go out of scope.
    ns::log::setSink({});
    ns::log::setThreshold(threshold);
}
