#pragma once
// The application delegate: the single owner of the app-wide objects (the window and its root tab bar, the launch
// checks, the download process, the keep-alive audio player). It runs the launch sequence in its fixed order,
// answers the life cycle (active, background, foreground, termination), forwards the estimated server clock
// (NQServerClock, which lower floors read directly), keeps the screen on while downloads run, shows the boot
// screen again after an hour away (at most 8 times a run) and hands call-back URLs of the registered sharing
// schemes (and no others) to the sharing engine.
//
// Thread: main thread; every platform call, notification and request answer arrives there.
#include "platform/foundation/Value.h"
#include "platform/uikit/ApplicationDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Window;
}
class NQBGAudioPlayer;
class NQCheckAppStatusProcess;
class NQPushManager;
class NQDownloadProcess;
class NQTabBarController;
class NQUpgradePrompt;

class QiroZazeClientAppDelegate : public ui::ApplicationDelegate,
                                  public std::enable_shared_from_this<QiroZazeClientAppDelegate> {
public:
    static constexpr const char* kRemoteNotificationLaunchKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr double kBootAgainAfterSeconds = 3600;
    static constexpr int kMaxBootScreensAgain = 8;
    static constexpr int kPushPlayFrom = 8;

    // Values of the outside services, from the configuration. The install ping is a GET of
    // <installPingHost>/ping/<analyticsKey>/?devicename=..&udid=..; without a host or key nothing is sent.
    struct OutsideServices {
        std::string analyticsKey;           // 32 lower-case hex digits
        std::string installPingHost;        // "scheme://host[:port]"
        std::string audienceMeasurementKey; // 16 lower-case hex digits
        std::string crashReportingKey;      // 40 lower-case hex digits
        std::string usageAnalyticsKey;      // 20 upper-case letters and digits: the analytics session's key
    };

    QiroZazeClientAppDelegate();
    ~QiroZazeClientAppDelegate() override;

    // The app's delegate when it is this class, else null.
    static std::shared_ptr<QiroZazeClientAppDelegate> shared();

    // --- Platform calls ---
    bool implements(Method method) const override;
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    bool applicationHandleOpenURL(ui::Application& application, const std::string& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application& application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const ns::Value& annotation) override;
    std::shared_ptr<ui::Window> window() const override { return window_; }
    // Push: the token report and both delivery paths (see NQPushManager).
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                                     const ns::Value& token) override;
    void applicationDidReceiveRemoteNotification(ui::Application& application, const ns::Value& userInfo) override;
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        ui::Application& application, const ns::Value& userInfo,
        std::function<void(ui::BackgroundFetchResult)> completion) override;
    // The push messages' handler, made on first use.
    const std::shared_ptr<NQPushManager>& pushManager();

    // --- Server clock (forwarded to NQServerClock::shared()) ---
    void updateTmServer(double serverTime);
    std::string getRoughSeverTimeStamp() const;
    void getRoughSeverTimeStamp(std::function<void(const std::string&)> block);

    // --- Idle timer and keep-alive sound ---
    bool isDownloading() const { return isDownloading_; }
    void setIsDownloading(bool downloading);
    void refreshIdleTimerStatus();
    void stopBackgroundAudio();

    // A new boot screen, unless 8 were already shown again in this run.
    static void showAdvertiseBootingView();
    static void hideTabBar(bool hide);
    void sendInstallPing();

    // --- Properties ---
    const std::shared_ptr<NQTabBarController>& rootViewController() const { return rootViewController_; }
    bool isBootingFinished() const { return isBootingFinished_; }
    void setIsBootingFinished(bool finished) { isBootingFinished_ = finished; }
    const std::shared_ptr<NQCheckAppStatusProcess>& checkAppStatusProcess() const { return checkAppStatusProcess_; }
    // The prompt of the launch checks' upgrade offers.
    const std::shared_ptr<NQUpgradePrompt>& upgradePrompt() const { return upgradePrompt_; }
    const ns::Value& launchOptions() const { return launchOptions_; }
    const std::shared_ptr<NQDownloadProcess>& downloadProcess() const { return downloadProcess_; }
    const std::shared_ptr<NQBGAudioPlayer>& audioPlayer() const { return audioPlayer_; }
    const ns::Value& pushDictionary() const { return pushDictionary_; }
    void setPushDictionary(ns::Value push) { pushDictionary_ = std::move(push); }
    bool isPushFromBackground() const { return isPushFromBackground_; }
    void setIsPushFromBackground(bool value) { isPushFromBackground_ = value; }
    // YES exactly while an app alert view is on screen (shown and not yet dismissed).
    bool isAlertVisible() const;
    int qiroUserType() const { return qiroUserType_; }
    void setQiroUserType(int type) { qiroUserType_ = type; }
    bool isBackFromBackground() const { return backFromBackground_; }
    static int bootAdCount();

    // --- Set before launch ---
    static void setOutsideServices(OutsideServices services);
    static const OutsideServices& outsideServices();
    // Uploads the recent play history to the cloud record and then merges the cloud back (at launch, on entering
    // the background and the foreground, at termination). Until the cloud record is installed nothing is sent.
    void setRecentPlayHistoryUploader(std::function<void()> uploader) {
        uploadRecentPlayHistory_ = std::move(uploader);
    }
    // Told the name of each launch step as it starts (tests read the order).
    void setLaunchStepObserver(std::function<void(const std::string&)> observer) {
        stepObserver_ = std::move(observer);
    }

private:
    void step(const char* name);
    void uploadRecentPlayHistory();

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<NQTabBarController> rootViewController_;
    bool isBootingFinished_ = false;
    std::shared_ptr<NQCheckAppStatusProcess> checkAppStatusProcess_;
    std::shared_ptr<NQUpgradePrompt> upgradePrompt_;
    ns::Value launchOptions_;
    std::shared_ptr<NQDownloadProcess> downloadProcess_;
    std::shared_ptr<NQBGAudioPlayer> audioPlayer_;
    std::shared_ptr<NQPushManager> pushManager_;
    ns::Value pushDictionary_;
    bool isPushFromBackground_ = false;
    bool isDownloading_ = false;
    int qiroUserType_ = 2;
    bool backFromBackground_ = false;
    std::function<void()> uploadRecentPlayHistory_;
    std::function<void(const std::string&)> stepObserver_;
};
