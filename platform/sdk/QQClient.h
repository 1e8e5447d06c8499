#pragma once

// sdk::QQClient: the Tencent open-platform client as the sharing engine uses it: a session (token, expiry, open
// id) authorised for permissions, and the two posts, a Tencent Weibo picture post (addPicT: "content", "pic") and
// a QQ zone topic (addTopic: "con", "richtype", "richval"), each answered with a return code and a JSON answer
// whose "ret" is "0" on success. It speaks the open platform's web API at the configured host
// (SocialHosts::tencent): the authorisation page (handed to the delegate for its login slot) redirects with the
// token in its fragment, "oauth2.0/me" names the open id, and the posts are forms to "t/add_pic_t" and
// "shuoshuo/add_topic" with the token, the app id as consumer key and the open id. The return code is 0 when the
// platform answered 200, its status otherwise, and -1 when nothing came back (told through tencentDidNotNetWork
// too). While a SocialStandIns fake is installed, it answers as that scripts instead. Answers come on the main
// loop.
//
// Made with ns::make. Thread: the client may be made on any thread; everything else on the main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace sdk {

class SocialWebLogin;

class QQClientDelegate {
public:
    virtual ~QQClientDelegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    virtual void addTopicResponse(int /*retCode*/, const ns::Value& /*jsonResponse*/) {}
    virtual void addPicTResponse(int /*retCode*/, const ns::Value& /*jsonResponse*/) {}
    // The authorisation page of a login, for the delegate's login slot.
    virtual void tencentLoginView(const std::shared_ptr<ui::View>& /*view*/) {}
};

class QQClient : public ns::Object, public std::enable_shared_from_this<QQClient> {
public:
    QQClient(std::string appId, std::weak_ptr<QQClientDelegate> delegate);

    // A host is configured (or a fake installed): a login can be tried.
    static bool isAvailable();

    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    const std::string& appId() const { return appId_; }

    void authorize(const std::vector<std::string>& permissions, bool inSafari);
    const std::vector<std::string>& permissions() const { return permissions_; }
    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string token) { accessToken_ = std::move(token); }
    double expirationDate() const { return expirationDate_; }
    void setExpirationDate(double seconds) { expirationDate_ = seconds; }
    const std::string& openId() const { return openId_; }
    void setOpenId(std::string openId) { openId_ = std::move(openId); }
    // A token and an open id whose expiry lies ahead.
    bool isSessionValid() const;

    void addPicTWithParams(const ns::Value& params);
    void addTopicWithParams(const ns::Value& params);

private:
    void post(const std::string& method, const ns::Value& params, bool topic);
    void postAsScripted(const std::string& method, const ns::Value& params, bool topic);
    void authorizeAsScripted();
    void authorized(const std::string& host, const std::map<std::string, std::string>& fields);
    void tellNotLoggedIn(bool cancelled);
    void tellPosted(bool topic, int retCode, const ns::Value& json);
    // The redirect address as the platform takes it: the configured host name becomes an http address.
    std::string redirectAddress() const;

    std::shared_ptr<SocialWebLogin> login_; // the authorisation in progress
    std::string appId_;
    std::weak_ptr<QQClientDelegate> delegate_;
    std::string redirectURI_;
    std::vector<std::string> permissions_;
    std::string accessToken_;
    double expirationDate_ = 0;
    std::string openId_;
};

} // namespace sdk
