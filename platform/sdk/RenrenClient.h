#pragma once

// sdk::RenrenClient: the Renren client, used through class operations as its SDK is: set up with the app id, API
// key, secret key and scope, it logs in and out (keeping its login itself) and shares a URL with a comment. The
// stand-in answers as SocialStandIns scripts, on the main loop.
//
// Thread: main thread.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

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
};

class RenrenClient {
public:
    // The share-URL parameters.
    struct ShareURLParam {
        std::string comment;
        std::string url;
    };

    RenrenClient() = delete;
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
