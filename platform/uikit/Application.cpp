/*
 * Keeps the application's life cycle state and passes its changes, URLs, push messages and
 * rotations on to the delegate. Each life cycle step stores the new state, calls the delegate and
 * then posts the notification, so both listeners already see the new state. Moves between active
 * and background go through inactive, and a terminated application ignores them. The delegate is
 * copied to a local pointer before a call, which keeps it alive even if it replaces itself in the
 * callback.
 */
#include "platform/uikit/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/RemoteNotificationSource.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/URLOpener.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        // The cast matters because the character functions are undefined for negative values,
        // which bytes above 127 can be where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}
} // namespace

std::shared_ptr<Application> Application::shared() {
    return ns::sharedInstance<Application>().get();
}

std::shared_ptr<Application> Application::exchangeShared(std::shared_ptr<Application> replacement) {
    return ns::sharedInstance<Application>().exchange(std::move(replacement));
}

void Application::post(const char* name) {
    ns::NotificationCenter::shared()->post(name, this);
}

bool Application::launch(const ns::Value& options) {
    // A repeated launch reports true whatever the first answer was, and its options are dropped.
    if (launched_) {
        return true;
    }
    // Set before the delegate is called, so a launch from inside the callback returns at once.
    launched_ = true;
    launchOptions_ = options;
    bool answer = true;
    if (auto d = delegate_) {
        answer = d->applicationDidFinishLaunchingWithOptions(*this, options);
    }
    post(ApplicationDidFinishLaunchingNotification);
    // Activation follows even when the delegate answered false; the answer only goes back to the
    // caller.
    becomeActive();
    return answer;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active || terminated_) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) {
        d->applicationWillResignActive(*this);
    }
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (terminated_) {
        return;
    }
    // An active application resigns first, so the delegate hears of both steps in order. The state
    // is tested again afterwards because that callback may itself have moved the application to
    // the background.
    resignActive();
    if (state_ == ApplicationState::Background) {
        return;
    }
    state_ = ApplicationState::Background;
    if (auto d = delegate_) {
        d->applicationDidEnterBackground(*this);
    }
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background || terminated_) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) {
        d->applicationWillEnterForeground(*this);
    }
    post(ApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
    if (terminated_) {
        return;
    }
    // Coming from the background, the foreground step runs first and leaves the state inactive.
    // Its callback may already have activated the application, hence the second test below.
    if (state_ == ApplicationState::Background) {
        enterForeground();
    }
    if (state_ == ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Active;
    if (auto d = delegate_) {
        d->applicationDidBecomeActive(*this);
    }
    post(ApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    if (terminated_) {
        return;
    }
    // Open background tasks get their expiry call before the process goes.
    auto tasks = std::move(tasks_);
    // A moved-from map has unspecified contents, so it is emptied explicitly. The handlers run
    // from the local map, and one that ends its own task erases from the member without disturbing
    // the loop.
    tasks_.clear();
    for (auto& [id, handler] : tasks) {
        if (handler) {
            handler();
        }
    }
    terminated_ = true;
    if (auto d = delegate_) {
        d->applicationWillTerminate(*this);
    }
    post(ApplicationWillTerminateNotification);
}

bool Application::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    // Something must follow the colon: "http:" has 5 characters, which is not more than 4 + 1, so
    // it is refused.
    return (scheme == "http" || scheme == "https") && url.size() > scheme.size() + 1;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) {
        return false;
    }
    auto opener = URLOpener::shared();
    // Without a shared opener the result is false.
    return opener && opener->openURL(url);
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
    auto d = delegate_;
    if (!d) {
        return false;
    }
    // Only one of the two delegate methods is called. The longer one wins when the delegate says
    // it implements it, and the source application reaches the delegate only that way.
    if (d->implements(ApplicationDelegate::Method::OpenURLSourceApplicationAnnotation)) {
        return d->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, ns::Value());
    }
    return d->applicationHandleOpenURL(*this, url);
}

void Application::setStatusBarHidden(bool hidden, bool /*animated*/) {
    statusBarHidden_ = hidden;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool /*animated*/) {
    statusBarStyle_ = style;
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool /*animated*/) {
    // Portrait values and the current orientation are dropped here, so observers are told only of
    // real changes.
    if (!isLandscape(orientation) || orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    post(ApplicationStatusBarOrientationDidChangeNotification);
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) {
        return Rect::zero();
    }
    Rect screen = Screen::shared()->bounds();
    switch (orientation_) {
    case InterfaceOrientation::LandscapeRight: // the user's top is the portrait screen's right edge
        // With portrait bounds of 320 by 480 at the origin, this gives x 300, y 0, width 20 and
        // height 480.
        return {screen.maxX() - statusBarHeight, 0, statusBarHeight, screen.height()};
    case InterfaceOrientation::LandscapeLeft:
        return {0, 0, statusBarHeight, screen.height()};
    case InterfaceOrientation::PortraitUpsideDown:
        return {0, screen.maxY() - statusBarHeight, screen.width(), statusBarHeight};
    case InterfaceOrientation::Portrait:
        break;
    }
    return {0, 0, screen.width(), statusBarHeight};
}

void Application::registerForRemoteNotificationTypes(int types) {
    // Stored before the source is looked up, so the types are remembered even when there is no
    // source to register with.
    remoteTypes_ = types;
    auto source = RemoteNotificationSource::shared();
    if (!source) {
        return;
    }
    source->registerDevice(ns::guard(this, [this](std::vector<std::uint8_t> token, std::string error) {
        // The delegate is read when the answer arrives, so one set after the registration call
        // still gets it.
        auto d = delegate_;
        if (!d) {
            return;
        }
        // An empty token counts as failure even without an error text; the delegate then gets "no
        // token".
        if (token.empty()) {
            d->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error.empty() ? "no token" : error);
        } else {
            d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, ns::Value::data(std::move(token)));
        }
    }));
}

void Application::unregisterForRemoteNotifications() {
    remoteTypes_ = RemoteNotificationTypeNone;
    if (auto source = RemoteNotificationSource::shared()) {
        source->unregisterDevice();
    }
}

void Application::receiveRemoteNotification(const ns::Value& userInfo) {
    auto d = delegate_;
    if (!d) {
        return;
    }
    // strtod reads the leading number and stops at a second dot, so "7.1.2" counts as 7.1 and
    // takes the fetch variant, while "6.1" takes the plain one.
    bool fetchVariant = d->implements(ApplicationDelegate::Method::DidReceiveRemoteNotificationFetch) &&
                        std::strtod(Device::shared()->systemVersion().c_str(), nullptr) >= 7.0;
    if (fetchVariant) {
        // The completion handler ignores the result it is given.
        d->applicationDidReceiveRemoteNotificationFetchCompletionHandler(*this, userInfo, [](BackgroundFetchResult) {});
    } else {
        d->applicationDidReceiveRemoteNotification(*this, userInfo);
    }
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // Numbering starts at 1 because 0 is BackgroundTaskInvalid.
    BackgroundTaskIdentifier id = nextTask_++;
    tasks_.emplace(id, std::move(handler));
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task) {
    // Drops the handler without running it; an unknown or already ended task changes nothing.
    tasks_.erase(task);
}

void Application::presentLocalNotificationNow(LocalNotification notification) {
    localNotifications_.push_back(std::move(notification));
}

void Application::deviceOrientationDidChange(DeviceOrientation orientation) {
    if (orientation != DeviceOrientation::LandscapeLeft && orientation != DeviceOrientation::LandscapeRight) {
        return;
    }
    // The cast carries the number over unchanged, so the resulting side depends on how the two
    // enums number their landscape values.
    auto interface = static_cast<InterfaceOrientation>(static_cast<int>(orientation));
    if (interface == orientation_) {
        return;
    }
    auto window = keyWindow();
    // Only an existing key window can refuse; without one the orientation still changes.
    if (window && !window->canRotateToInterfaceOrientation(interface)) {
        return;
    }
    // The stored orientation changes before the window turns, so code run by the rotation reads
    // the new value.
    setStatusBarOrientation(interface);
    if (window) {
        window->applyInterfaceOrientation(interface, 0.4);
    }
}

} // namespace ui
