#pragma once

// sdk::RenrenClient: the Renren client, used through class operations as its SDK is: set up with the app id, API
// key, secret key and scope, it logs in and out (keeping its login itself) and shares a URL with a comment. It
// speaks the platform's web API at the configured host (SocialHosts::renren): the authorisation page (handed to
// the delegate for its login slot) redirects with the token in its fragment, and a share is a form post to
// "v2/share/url/put" with the token, succeeding only when the platform answers 200 with a "response". While a
// SocialStandIns fake is installed, it answers as that scripts instead. Answers come on the main loop.
//
// Thread: main thread.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace ui {
class View;
}

namespace sdk {

class RenrenClientDelegate {
public:
    virtual ~RenrenClientDelegate() = default;
    virtual void rennLoginSuccess() {}
    virtual void rennLoginCancelded() {}
    virtual void rennLoginDidFailWithError(const std::string& /*error*/) {}
    virtual void rennLogoutSuccess() {}
    virtual void rennLoginAccessTokenInvalidOrExpired(const std::string& /*error*/) {}
    virtual void rennServiceRequestSuccessWithResponse(const ns::Value& /*response*/) {}
    virtual void rennServiceRequestFailWithError(const std::string& /*error*/) {}
    // The authorisation page of a login, for the delegate's login slot.
    virtual void rennLoginView(const std::shared_ptr<ui::View>& /*view*/) {}
};

class RenrenClient {
public:
    // The share-URL parameters.
    struct ShareURLParam {
        std::string comment;
        std::string url;
    };

    RenrenClient() = delete;
    // A host is configured (or a fake installed): a login can be tried.
    static bool isAvailable();
    static void initWithAppIdApiKeySecretKey(const std::string& appId, const std::string& apiKey,
                                             const std::string& secretKey);
    static void setScope(const std::string& scope);
    static const std::string& scope();
    static bool isLogin();
    static void loginWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate);
    static void logoutWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate);
    static void sendAsynRequestDelegate(const ShareURLParam& param, std::weak_ptr<RenrenClientDelegate> delegate);
    // Forgets the login (tests).
    static void reset();
};

} // namespace sdk
