#pragma once

// sdk::WeiboClient: the Sina Weibo client as the sharing engine uses it: a session (token, expiry, user id) that
// logs in and out, and requests to the microblog API ("statuses/update.json", "statuses/upload.json",
// "statuses/upload_url_text.json") answered to a request delegate with the request's address. The stand-in
// answers as SocialStandIns scripts, on the main loop; it takes call-back URLs of its own scheme ("wb" and the
// app key) only.
//
// Made with ns::make. Thread: main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace sdk {

class WeiboClient;

class WeiboClientDelegate {
public:
    virtual ~WeiboClientDelegate() = default;
    virtual void sinaweiboDidLogIn(WeiboClient& /*client*/) {}
    virtual void sinaweiboDidLogOut(WeiboClient& /*client*/) {}
    virtual void sinaweiboLogInDidCancel(WeiboClient& /*client*/) {}
    virtual void sinaweiboLogInDidFailWithError(WeiboClient& /*client*/, const std::string& /*error*/) {}
    virtual void sinaweiboAccessTokenInvalidOrExpired(WeiboClient& /*client*/, const std::string& /*error*/) {}
};

class WeiboRequestDelegate {
public:
    virtual ~WeiboRequestDelegate() = default;
    virtual void requestDidFinishLoadingWithResult(const std::string& /*url*/, const ns::Value& /*result*/) {}
    virtual void requestDidFailWithError(const std::string& /*url*/, const std::string& /*error*/) {}
};

class WeiboClient : public ns::Object, public std::enable_shared_from_this<WeiboClient> {
public:
    static constexpr const char* kApiBase = "https://api.weibo.com/2/";

    WeiboClient(std::string appKey, std::string appSecret, std::string redirectURI,
                std::weak_ptr<WeiboClientDelegate> delegate);

    void logIn();
    void logOut();
    // A token whose expiry lies ahead.
    bool isAuthValid() const;
    // A token whose expiry has passed.
    bool isAuthorizeExpired() const;

    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string token) { accessToken_ = std::move(token); }
    double expirationDate() const { return expirationDate_; } // seconds since 1970; 0 none
    void setExpirationDate(double seconds) { expirationDate_ = seconds; }
    const std::string& userID() const { return userID_; }
    void setUserID(std::string userID) { userID_ = std::move(userID); }

    // `method` is the API method ("statuses/update.json"); the delegate hears the full address.
    void requestWithURL(const std::string& method, const ns::Value& params, const std::string& httpMethod,
                        std::weak_ptr<WeiboRequestDelegate> delegate);
    bool handleOpenURL(const std::string& url);
    void applicationDidBecomeActive() {}

private:
    std::string appKey_;
    std::string appSecret_;
    std::string redirectURI_;
    std::weak_ptr<WeiboClientDelegate> delegate_;
    std::string accessToken_;
    double expirationDate_ = 0;
    std::string userID_;
};

} // namespace sdk
