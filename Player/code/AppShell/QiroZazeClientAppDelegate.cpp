/*
 * Drives the app from launch to termination: it builds the long-lived services, the tab bar and
 * the window in a fixed order, then reacts to activation, background, push and URL events. Parts
 * that outlive or sit below the delegate reach it, the launch checks and the tab bar through weak
 * or guarded callbacks installed during launch. Going to the background records the time and
 * raises a flag; the next activation uses both to decide on an upgrade check and another boot
 * screen. The outside services are shared by the whole process and must be set before launch,
 * which reads their keys.
 */
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"

#include "DownloadManager/NQBGAudioPlayer.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/AppShell/NQBootingView.h"
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/AppShell/NQFirstPagePopView.h"
#include "Player/code/AppShell/NQHomeShellServices.h"
#include "Player/code/AppShell/NQPushManager.h"
#include "Player/code/AppShell/NQShakeWindow.h"
#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/AppShell/NQUpgradePrompt.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "service/ImageCacheManager.h"
#include "service/MovieDetailModel.h"
#include "service/NQServerClock.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/Palette.h"

#include <cmath>

namespace {

// Boot screens shown again after a return from the background in this run.
int gBootAdCount = 0;

// Created on first use, so setOutsideServices can be called before a delegate exists. The one set
// is shared by all instances.
QiroZazeClientAppDelegate::OutsideServices& services() {
    static QiroZazeClientAppDelegate::OutsideServices s;
    return s;
}

void registerForPush(ui::Application& application) {
    application.registerForRemoteNotificationTypes(ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound |
                                                   ui::RemoteNotificationTypeAlert);
}

} // namespace

QiroZazeClientAppDelegate::QiroZazeClientAppDelegate() = default;

QiroZazeClientAppDelegate::~QiroZazeClientAppDelegate() {
    ns::NotificationCenter::shared()->removeObserver(this);
}

// Null when the application's delegate is absent or of another class, so callers have to test the
// result.
std::shared_ptr<QiroZazeClientAppDelegate> QiroZazeClientAppDelegate::shared() {
    return std::dynamic_pointer_cast<QiroZazeClientAppDelegate>(GlobalInterface::getAppDelegate());
}

void QiroZazeClientAppDelegate::setOutsideServices(OutsideServices s) {
    services() = std::move(s);
}

const QiroZazeClientAppDelegate::OutsideServices& QiroZazeClientAppDelegate::outsideServices() {
    return services();
}

int QiroZazeClientAppDelegate::bootAdCount() {
    return gBootAdCount;
}

// Reports which delegate methods count as implemented: these three answer true, any other value
// false. An override left out of this list is reported as absent.
bool QiroZazeClientAppDelegate::implements(Method method) const {
    return method == Method::HandleOpenURL || method == Method::OpenURLSourceApplicationAnnotation ||
           method == Method::DidReceiveRemoteNotificationFetch;
}

// Made on the first push event and kept. The manager gets a weak reference back, as the delegate
// owns it and a strong one would form a cycle; the delegate must itself be held by a shared_ptr
// for that reference to work.
const std::shared_ptr<NQPushManager>& QiroZazeClientAppDelegate::pushManager() {
    if (!pushManager_) {
        pushManager_ = std::make_shared<NQPushManager>(weak_from_this());
    }
    return pushManager_;
}

void QiroZazeClientAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                                            const ns::Value& token) {
    pushManager()->reportDeviceToken(token);
}

void QiroZazeClientAppDelegate::applicationDidReceiveRemoteNotification(ui::Application&, const ns::Value& userInfo) {
    pushManager()->didReceiveRemoteNotification(userInfo);
}

void QiroZazeClientAppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    ui::Application&, const ns::Value& userInfo, std::function<void(ui::BackgroundFetchResult)> completion) {
    pushManager()->doReceivePushMessage(userInfo);
    // Completion is reported at once with NoData, without waiting for anything the push message
    // may have started.
    if (completion) {
        completion(ui::BackgroundFetchResult::NoData);
    }
}

// Announces a launch step by name just before its work begins, so an observer can follow the
// order; without an observer it does nothing.
void QiroZazeClientAppDelegate::step(const char* name) {
    if (stepObserver_) {
        stepObserver_(name);
    }
}

void QiroZazeClientAppDelegate::uploadRecentPlayHistory() {
    if (uploadRecentPlayHistory_) {
        uploadRecentPlayHistory_();
    }
}

// Each step below is announced before it runs. Later steps rely on earlier ones: the launch checks
// exist before the callbacks that capture them, the tab bar before the jump targets and the
// window, and the launch options before the launch push is read.
bool QiroZazeClientAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                                         const ns::Value& options) {
    step("pcode");
    SettingManager::savePcodeByDatFile();

    step("shake");
    if (SettingManager::isFirstLogin()) {
        SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kShakeConfigedKey);
    }

    // No audience-measurement library is linked on the desktop, so nothing starts here; its key is configuration
    // all the same.
    step("audienceMeasurement");

    step("checkAppStatusProcess");
    checkAppStatusProcess_ = std::make_shared<NQCheckAppStatusProcess>();
    upgradePrompt_ = NQUpgradePrompt::create(checkAppStatusProcess_);
    // Lower floors ask for the server's time and the user's country through the launch checks.
    std::weak_ptr<NQCheckAppStatusProcess> checks = checkAppStatusProcess_;
    NQServerClock::shared()->setServerTimeRequester([checks](std::function<void()> ended) {
        if (auto c = checks.lock()) {
            c->requestServerTimeStamp(std::move(ended));
        } else if (ended) {
            // The waiter is released even when the checks are gone; otherwise a request would stay
            // open with no answer coming.
            ended();
        }
    });
    MovieDetailModel::setCountryLookup([checks] {
        if (auto c = checks.lock()) {
            c->checkIPCountry();
        }
    });
    step("checkAudit");
    if (!SettingManager::isAudit()) {
        checkAppStatusProcess_->checkAudit();
    }

    step("launchOptions");
    launchOptions_ = options;

    step("pushRegistration");
    // Three cases: a stored choice of on registers, a stored choice of off does nothing, and with
    // no stored choice push is switched on and registered.
    if (SettingManager::isPushSetted()) {
        if (SettingManager::getStatusOfPush()) {
            registerForPush(application);
        }
    } else {
        SettingManager::setStatusOfPush(true);
        registerForPush(application);
    }

    step("observeOpenPush");
    // The notification carries no state of its own: the handler reads the stored setting at that
    // moment, so the setting must be saved before the notification is posted.
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), kOpenPushNotification, nullptr,
                                                  [](const ns::Notification&) {
                                                      auto app = ui::Application::shared();
                                                      if (SettingManager::getStatusOfPush()) {
                                                          registerForPush(*app);
                                                      } else {
                                                          app->unregisterForRemoteNotifications();
                                                      }
                                                  });

    step("checkLoadAppUrl");
    checkAppStatusProcess_->checkLoadAppUrl();
    step("checkIPCountry");
    checkAppStatusProcess_->checkIPCountry();
    step("alertMessages");
    NQAlertMsgManager::shareAlertManageInstance()->requestNQAlertMessage();

    step("downloadProcess");
    downloadProcess_ = ns::make<NQDownloadProcess>();
    // Installed before processDownloadData, so a state change reported while that runs already
    // reaches the idle timer.
    downloadProcess_->setDownloadingStateHandler(
        ns::guard(this, [this](bool downloading) { setIsDownloading(downloading); }));
    downloadProcess_->processDownloadData();
    setQiroUserType(downloadProcess_->userType());

    step("imageCache");
    ImageCacheManager::initCacheDirectory();
    step("basicStatistics");
    // The key is set first so that the statistics call after it finds it in place.
    NQDataCenter::setAnalyticsKey(outsideServices().usageAnalyticsKey);
    NQDataCenter::addBasicStatics();

    step("rootViewController");
    NQHomeShellServices::installSharePlayUrlLoader();
    rootViewController_ = NQTabBarController::create();
    // The jump dispatcher reaches the tab bar's entry points through its targets.
    auto& targets = ViewControllerNavManager::targets();
    // The dispatcher's targets are reached by reference and stay behind after this method, so they
    // hold the tab bar weakly; a jump that comes after the tab bar is gone does nothing.
    // hideTabBar needs no capture, as it looks up the delegate itself.
    std::weak_ptr<NQTabBarController> tabBar = rootViewController_;
    targets.hideTabBar = [](bool hide) { QiroZazeClientAppDelegate::hideTabBar(hide); };
    targets.gotoLiveController = [tabBar](const std::string& code) {
        if (auto t = tabBar.lock()) {
            t->gotoLiveController(code);
        }
    };
    targets.closeFirstPagePopUp = [](bool animated) {
        if (auto card = NQFirstPagePopView::shardedFirstPageViewIfExisted()) {
            card->close(animated);
        }
    };
    targets.gotoNewChannelController = [tabBar](const std::string& cid, int initType, const ns::Value& filters) {
        if (auto t = tabBar.lock()) {
            t->gotoNewChannelControllerInitTypeWithFilterArray(cid, initType, filters);
        }
    };
    // The home page's boot-screen state, home-tab test and boot-picture table.
    NQHomeShellServices::install(tabBar);

    step("window");
    const auto screen = ui::Screen::mainScreen();
    // Without a main screen the window gets an empty frame instead of failing.
    window_ = std::make_shared<NQShakeWindow>(screen ? screen->bounds() : ui::Rect(0, 0, 0, 0));
    window_->makeKeyAndVisible();
    window_->setBackgroundColor(palette::paleBackground());
    window_->setRootViewController(rootViewController_);

    step("bootingView");
    // Cleared before the boot screen goes up, because the end of that screen marks the boot as
    // finished through the tab bar. In the reverse order this line could wipe out that mark.
    isBootingFinished_ = false;
    rootViewController_->showBootingView();

    step("iconBadge");
    application.setApplicationIconBadgeNumber(0);
    step("statisticsLogin");
    NQDataCenter::login();

    step("userCenter");
    // Without automatic login the stored login user is reset, so either branch settles the account
    // state for this run.
    if (SettingManager::userCenterAutoLoginFlag()) {
        NQUserCenterEngine::userCenterEngine()->autoLogin();
    } else {
        NQUserCenterEngine::userCenterEngine()->resetLoginUserID();
    }

    step("bootAdCount");
    // The counter covers returns from the background; the boot screen of the launch itself, shown
    // above, does not use up one of them.
    gBootAdCount = 0;

    step("launchPush");
    // Kept in a member because the push is not acted on here: the tab bar hands it to the
    // dispatcher when the boot screen ends. At this point it is merely counted, by its message id.
    pushDictionary_ = launchOptions_.value(kRemoteNotificationLaunchKey);
    if (pushDictionary_.exists() && !pushDictionary_.isNull() && !pushDictionary_.empty()) {
        NQDataCenter::addPushAction(pushDictionary_.value("msgid").description());
    }

    step("installPing");
    sendInstallPing();

    step("alertVisible"); // no alert view is shown yet: isAlertVisible answers NO

    step("audioPlayer");
    audioPlayer_ = std::make_shared<NQBGAudioPlayer>();
    // The download manager gets a guarded callback, so it can ask for silence without owning the
    // player or the delegate.
    NQFileDownloadManager::setBackgroundAudioStopper(ns::guard(this, [this] { stopBackgroundAudio(); }));

    step("playHistoryUpload");
    uploadRecentPlayHistory();

    step("downloadBadge");
    GlobalInterface::updateDownloadBadgeValue();

    // No crash-reporting library is linked on the desktop either: nothing starts, nothing is reported.
    step("crashReporting");
    return true;
}

// Also runs at first launch and after short interruptions, so the work meant for a real return is
// tied to backFromBackground_, which applicationDidEnterBackground sets.
void QiroZazeClientAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    application.setApplicationIconBadgeNumber(0);
    WeiboSharedEngine::sharedWeiboSharedEngine()->SharePlatformByAppDidBecomeActive();
    // Has to stand before the block below, which clears the flag it tests.
    if (isBootingFinished_ && backFromBackground_ && checkAppStatusProcess_) {
        checkAppStatusProcess_->checkUpgrade();
    }
    // The stored time counts in whole seconds, the current time does not.
    const auto away =
        static_cast<long long>(SettingManager::getDoubleValueFromUserDefaults(SettingManager::kCurrentBgTimeKey));
    // A stored time of 0 means no departure was recorded, and then no absence can be measured.
    if (isBootingFinished_ && away != 0 && backFromBackground_) {
        // Dropping the fraction can bring the screen back slightly early: a departure at 1000.9 is
        // counted from 1000, so the limit is reached 0.9 seconds sooner. Exactly reaching the
        // limit is enough.
        if (ns::clock().now() - static_cast<double>(away) - kBootAgainAfterSeconds >= 0) {
            showAdvertiseBootingView();
        }
        // Cleared whether or not a screen was shown, so an activation without a new trip to the
        // background does not measure the same absence again.
        backFromBackground_ = false;
    }
    // Ends the playback that applicationDidEnterBackground started, whatever the flags above say.
    if (audioPlayer_) {
        audioPlayer_->stopPlay();
    }
}

void QiroZazeClientAppDelegate::showAdvertiseBootingView() {
    // The same as count >= limit: with a limit of 3, counts 0, 1 and 2 show a screen and 3 is
    // refused.
    if (gBootAdCount > kMaxBootScreensAgain - 1) {
        return;
    }
    auto booting = ns::make<NQBootingView>();
    booting->show(false);
    ++gBootAdCount;
}

// Prepares the next activation: the time goes to the user defaults and the flag to a member, and
// applicationDidBecomeActive needs both. The play history is uploaded before the statistics
// session is closed.
void QiroZazeClientAppDelegate::applicationDidEnterBackground(ui::Application&) {
    if (audioPlayer_) {
        audioPlayer_->startPlay();
    }
    SettingManager::saveDoubleValueToUserDefaultsForKey(ns::clock().now(), SettingManager::kCurrentBgTimeKey);
    backFromBackground_ = true;
    uploadRecentPlayHistory();
    NQDataCenter::logout();
}

void QiroZazeClientAppDelegate::applicationWillEnterForeground(ui::Application&) {
    // Opens the session again that applicationDidEnterBackground closed. The system calls this
    // method before applicationDidBecomeActive, so the session is open by the time of the upgrade
    // check there.
    NQDataCenter::login();
    isPushFromBackground_ = true;
    uploadRecentPlayHistory();
}

void QiroZazeClientAppDelegate::applicationWillTerminate(ui::Application&) {
    // Launch reads this flag but does not clear it, so its first-run step sees it still set; a run
    // that ends without this call does not reach the clearing here.
    if (SettingManager::isFirstLogin()) {
        SettingManager::setFirstLogin(false);
    }
    uploadRecentPlayHistory();
    NQDataCenter::logout();
    // Repeated from the destructor, since the process may end without destroying the delegate.
    ns::NotificationCenter::shared()->removeObserver(this);
}

bool QiroZazeClientAppDelegate::applicationHandleOpenURL(ui::Application&, const std::string& url) {
    // Only the social platforms' registered call-backs; any other URL from outside is refused.
    auto engine = WeiboSharedEngine::sharedWeiboSharedEngine();
    if (!engine->isRegisteredCallbackURL(url)) {
        return false;
    }
    return engine->SharePlatformByApphandleOpenURL(url);
}

bool QiroZazeClientAppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application& application,
                                                                              const std::string& url,
                                                                              const std::string&, const ns::Value&) {
    // The source application and the annotation are ignored; both URL entry points pass the same
    // call-back test.
    return applicationHandleOpenURL(application, url);
}

void QiroZazeClientAppDelegate::updateTmServer(double serverTime) {
    NQServerClock::shared()->updateTmServer(serverTime);
}

std::string QiroZazeClientAppDelegate::getRoughSeverTimeStamp() const {
    return NQServerClock::shared()->getRoughSeverTimeStamp();
}

void QiroZazeClientAppDelegate::getRoughSeverTimeStamp(std::function<void(const std::string&)> block) {
    NQServerClock::shared()->getRoughSeverTimeStamp(std::move(block));
}

bool QiroZazeClientAppDelegate::isAlertVisible() const {
    return NQAlertView::isAnyShown();
}

// Called by the download process through the guarded handler set at launch. Storing the state and
// applying it are separate, so refreshIdleTimerStatus can reapply it without a change.
void QiroZazeClientAppDelegate::setIsDownloading(bool downloading) {
    isDownloading_ = downloading;
    refreshIdleTimerStatus();
}

void QiroZazeClientAppDelegate::refreshIdleTimerStatus() {
    // The device is kept awake while a download runs, and the normal screen lock returns when it
    // ends.
    ui::Application::shared()->setIdleTimerDisabled(isDownloading_);
}

void QiroZazeClientAppDelegate::stopBackgroundAudio() {
    if (audioPlayer_) {
        audioPlayer_->stopPlay();
    }
}

// Static, so callers need no delegate at hand; before the tab bar is created, or with another
// delegate class, the call has no effect.
void QiroZazeClientAppDelegate::hideTabBar(bool hide) {
    if (auto delegate = shared(); delegate && delegate->rootViewController_) {
        delegate->rootViewController_->hideTabBar(hide);
    }
}

void QiroZazeClientAppDelegate::sendInstallPing() {
    const auto& s = services();
    // Both the host and the key are part of the address, so with either one empty no request is
    // sent.
    if (s.installPingHost.empty() || s.analyticsKey.empty()) {
        return;
    }
    // The device name is free text: an "&" or a space in it would break the query, so both
    // parameter values are escaped.
    const std::string url = s.installPingHost + "/ping/" + s.analyticsKey +
                            "/?devicename=" + ns::escapeUnreserved(ui::Device::currentDevice()->name()) +
                            "&udid=" + ns::escapeUnreserved(DeviceManager::getDeviceUUID());
    net::URLRequest request(url);
    net::URLConnection::sendAsynchronous(request, nullptr, nullptr); // the answer is ignored
}
