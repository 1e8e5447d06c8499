#pragma once

// sdk::QQClient: the Tencent open-platform client as the sharing engine uses it: a session (token, expiry, open
// id) authorised for permissions, and the two posts, a Tencent Weibo picture post (addPicT: "content", "pic") and
// a QQ zone topic (addTopic: "con", "richtype", "richval"), each answered with a return code and a JSON answer
// whose "ret" is "0" on success. The stand-in answers as SocialStandIns scripts, on the main loop; a lost network
// is told through tencentDidNotNetWork and, for a login, as a login not done.
//
// Made with ns::make. Thread: the client may be made on any thread; everything else on the main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace sdk {

class QQClientDelegate {
public:
    virtual ~QQClientDelegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    virtual void addTopicResponse(int /*retCode*/, const ns::Value& /*jsonResponse*/) {}
    virtual void addPicTResponse(int /*retCode*/, const ns::Value& /*jsonResponse*/) {}
};

class QQClient : public ns::Object, public std::enable_shared_from_this<QQClient> {
public:
    QQClient(std::string appId, std::weak_ptr<QQClientDelegate> delegate);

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

    std::string appId_;
    std::weak_ptr<QQClientDelegate> delegate_;
    std::string redirectURI_;
    std::vector<std::string> permissions_;
    std::string accessToken_;
    double expirationDate_ = 0;
    std::string openId_;
};

} // namespace sdk
