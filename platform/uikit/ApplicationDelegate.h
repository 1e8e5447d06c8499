#pragma once

// ui::ApplicationDelegate: the app's answers to the life cycle, URLs from outside and push messages.
// Every method is called on the main thread by ui::Application; the defaults do what "not implemented" means.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Application;
class Window;

// Results of a background fetch, as the platform numbers them.
enum class BackgroundFetchResult : int { NewData = 0, NoData = 1, Failed = 2 };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Methods whose presence changes what the application does.
    enum class Method { HandleOpenURL, OpenURLSourceApplicationAnnotation, DidReceiveRemoteNotificationFetch };
    virtual bool implements(Method) const { return false; }

    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Value& /*options*/) { return true; }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}

    virtual bool applicationHandleOpenURL(Application&, const std::string& /*url*/) { return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& /*url*/,
                                                               const std::string& /*sourceApplication*/,
                                                               const ns::Value& /*annotation*/) {
        return false;
    }

    // token: a data value of the device token's bytes.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const ns::Value& /*token*/) {
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                             const std::string& /*error*/) {}
    virtual void applicationDidReceiveRemoteNotification(Application&, const ns::Value& /*userInfo*/) {}
    // From system 7, used instead of the plain variant when implemented.
    virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application&, const ns::Value& /*userInfo*/, std::function<void(BackgroundFetchResult)> completion) {
        if (completion) {
            completion(BackgroundFetchResult::NoData);
        }
    }

    // The delegate's window property (the app's one window), read by pop-ups.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

} // namespace ui
