#pragma once

// sdk::WeiboClient: the Sina Weibo client as the sharing engine uses it: a session (token, expiry, user id) that
// logs in and out, and requests to the microblog API ("statuses/update.json", "statuses/upload.json",
// "statuses/upload_url_text.json") answered to a request delegate with the request's address. It speaks the
// platform's web API at the configured host (SocialHosts::sina): the login is the platform's authorisation page
// (handed to the delegate for its login slot) whose redirect carries a code, exchanged for the token at
// "oauth2/access_token"; requests are form posts to "2/<method>" with the token. A request succeeds only when the
// platform answers 200 with JSON that names no error. While a SocialStandIns fake is installed, it answers as
// that scripts instead. It takes call-back URLs of its own scheme ("wb" and the app key) only. Answers come on the
// main loop.
//
// Made with ns::make. Thread: main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace ui {
class View;
}

namespace sdk {

class SocialStandIns;
class SocialWebLogin;
class WeiboClient;

class WeiboClientDelegate {
public:
    virtual ~WeiboClientDelegate() = default;
    virtual void sinaweiboDidLogIn(WeiboClient& /*client*/) {}
    virtual void sinaweiboDidLogOut(WeiboClient& /*client*/) {}
    virtual void sinaweiboLogInDidCancel(WeiboClient& /*client*/) {}
    virtual void sinaweiboLogInDidFailWithError(WeiboClient& /*client*/, const std::string& /*error*/) {}
    virtual void sinaweiboAccessTokenInvalidOrExpired(WeiboClient& /*client*/, const std::string& /*error*/) {}
    // The authorisation page of a login, for the delegate's login slot.
    virtual void sinaweiboLoginView(WeiboClient& /*client*/, const std::shared_ptr<ui::View>& /*view*/) {}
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

    // A host is configured (or a fake installed): a login can be tried.
    static bool isAvailable();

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
    void logInAsScripted(const SocialStandIns& script);
    void loggedIn(const std::string& host, const std::string& code);
    void tellLoginFailed(const std::string& error);

    std::shared_ptr<SocialWebLogin> login_; // the authorisation in progress
    std::string appKey_;
    std::string appSecret_;
    std::string redirectURI_;
    std::weak_ptr<WeiboClientDelegate> delegate_;
    std::string accessToken_;
    double expirationDate_ = 0;
    std::string userID_;
};

} // namespace sdk
