#pragma once

// ui::Application: the one application object. It owns its delegate, tells it about the life cycle (the host
// drives launch, focus, minimise and close through the calls below, and posts the platform's notifications),
// opens URLs through the allow-list and ui::URLOpener, and keeps the app-wide flags (idle timer, status bar,
// badge, activity indicator). Main thread only; every delegate call and notification happens on main.

#include "platform/foundation/Value.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class ApplicationDelegate;
class Window;

enum class ApplicationState : int { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle : int { Default = 0, LightContent = 1, BlackOpaque = 2 };
// Bit mask, the platform's numbers.
enum RemoteNotificationType : int {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1 << 0,
    RemoteNotificationTypeSound = 1 << 1,
    RemoteNotificationTypeAlert = 1 << 2,
};
using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

inline constexpr const char* ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationStatusBarOrientationDidChangeNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

inline constexpr const char* LocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// A local notification shown at once; kept in a sink the tests read (no desktop notifications).
struct LocalNotification {
    std::string alertBody;
    std::string soundName;
    ns::Value userInfo;
    std::string alertAction;            // the text of the button that opens the app
    int applicationIconBadgeNumber = 0; // 0: the badge is left as it is
};

class Application : public Responder, public std::enable_shared_from_this<Application> {
public:
    static std::shared_ptr<Application> sharedApplication() { return shared(); }
    static std::shared_ptr<Application> shared();
    static std::shared_ptr<Application> exchangeShared(std::shared_ptr<Application> replacement);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Life cycle, driven by the host. launch: did-finish-launching then did-become-active. The others only act
    // when they change the state (resigning twice tells the delegate once).
    bool launch(const ns::Value& options = {});
    void resignActive();    // active -> inactive
    void enterBackground(); // (resigning first when active) -> background
    void enterForeground(); // background -> inactive
    void becomeActive();    // inactive -> active
    void terminate();
    ApplicationState applicationState() const { return state_; }
    const ns::Value& launchOptions() const { return launchOptions_; }
    bool isLaunched() const { return launched_; }

    // Windows register themselves; the key window is the one made key last.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

    // http and https only; anything else is refused without asking the opener.
    bool canOpenURL(const std::string& url) const;
    // True when the URL is allowed and the opener started.
    bool openURL(const std::string& url);
    // A URL coming from outside (the command line, the host): handed to the delegate.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {});

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // The interface orientation. Only landscape is taken (the app refuses portrait).
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    // In portrait screen coordinates: the 20-point strip on the interface's top side; zero when hidden.
    Rect statusBarFrame() const;
    static constexpr double statusBarHeight = 20;

    int applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int number) { badgeNumber_ = number; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }

    // Push: registration answers the delegate on a later turn through ui::RemoteNotificationSource.
    void registerForRemoteNotificationTypes(int types);
    void unregisterForRemoteNotifications();
    int enabledRemoteNotificationTypes() const { return remoteTypes_; }
    // A push message arriving (the source or a test): to the delegate, the fetch variant from system 7.
    void receiveRemoteNotification(const ns::Value& userInfo);

    void beginReceivingRemoteControlEvents() { remoteControl_ = true; }
    void endReceivingRemoteControlEvents() { remoteControl_ = false; }
    bool isReceivingRemoteControlEvents() const { return remoteControl_; }

    // Background tasks: the handler runs if the task is still open when the app is terminated.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier task);
    std::size_t openBackgroundTasks() const { return tasks_.size(); }

    void presentLocalNotificationNow(LocalNotification notification);
    const std::vector<LocalNotification>& presentedLocalNotifications() const { return localNotifications_; }

    // The device rotated (ui::Device calls this): the interface follows when the key window's controllers
    // allow the new landscape orientation.
    void deviceOrientationDidChange(DeviceOrientation orientation);

private:
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::Inactive;
    ns::Value launchOptions_;
    bool launched_ = false;
    bool terminated_ = false;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation orientation_ = InterfaceOrientation::LandscapeRight;
    int badgeNumber_ = 0;
    bool networkActivity_ = false;
    int remoteTypes_ = RemoteNotificationTypeNone;
    bool remoteControl_ = false;
    BackgroundTaskIdentifier nextTask_ = 1;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    std::vector<LocalNotification> localNotifications_;
};

} // namespace ui
