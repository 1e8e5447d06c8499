#pragma once
// The sharing engine: logins to and shares on the social platforms. The platforms' own libraries are not linked
// on the desktop, so no platform login is held: a call-back URL from outside is handled by nobody (NO) and the
// return to the active state changes nothing.
//
// The call-back schemes registered for the platforms are configuration; the app hands the engine only URLs of
// those schemes.
//
// Share types: 0 Sina Weibo, 1 WeChat, 2 Tencent Weibo, 3 QQ zone, 4 Renren, 5 Pumo. Without the platforms'
// libraries no login is ever valid (status 0), a login attempt reports that it failed and WeChat reports that it
// is not installed; every report reaches the result delegate at once, inside the call.
//
// Thread: main thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WeiBoSharedDelegate;

namespace ui {
class View;
}

class WeiboSharedEngine {
public:
    virtual ~WeiboSharedEngine() = default;

    static std::shared_ptr<WeiboSharedEngine> sharedWeiboSharedEngine();
    static std::shared_ptr<WeiboSharedEngine> exchangeShared(std::shared_ptr<WeiboSharedEngine> replacement);

    // YES when a platform's login object took the URL.
    virtual bool SharePlatformByApphandleOpenURL(const std::string& url);
    virtual void SharePlatformByAppDidBecomeActive() {}

    static constexpr int kShareTypeCount = 6;
    static constexpr const char* kWeiXinNotInstalled = "您目前没有安装微信,请先安装后进行分享";

    // The content of the next share (each part may be absent).
    void setWeiBoContentImageURLPlayingURL(std::optional<std::string> content, std::optional<std::string> imageURL,
                                           std::optional<std::string> playingURL);
    const std::optional<std::string>& shareContent() const { return shareContent_; }
    const std::optional<std::string>& shareImageURL() const { return shareImageURL_; }
    const std::optional<std::string>& sharePlayingURL() const { return sharePlayingURL_; }

    // Login status: 1 valid, 2 expired, 0 none.
    virtual int getStatusByShareType(int shareType);
    bool getSelStatusByShareType(int shareType) const;
    // Toggles the selection of a platform whose login is valid and answers the new flag; NO otherwise.
    bool setSelStatusByShareType(int shareType);
    // Selects the platform on the shared engine when it is not selected yet.
    static void setMicroBlogMarkState(int shareType);
    // "" for an unknown type.
    static std::string getTitleByShareType(int shareType);

    // Makes `delegate` the result delegate, then logs in to the platform (types above 5: nothing more).
    virtual void enterNqContentSharePlatformByShareTypeResultDelegate(int shareType,
                                                                      std::weak_ptr<WeiBoSharedDelegate> delegate);
    void setResultDelegate(std::weak_ptr<WeiBoSharedDelegate> delegate) { resultDelegate_ = std::move(delegate); }
    std::shared_ptr<WeiBoSharedDelegate> resultDelegate() const { return resultDelegate_.lock(); }
    // Hands a platform's login view to the result delegate, which shows it in its own screen; dropped without one.
    void showLoginView(const std::shared_ptr<ui::View>& view);

    // Schemes compare without case ("wb123" takes "WB123://...").
    void setCallbackSchemes(std::vector<std::string> schemes) { callbackSchemes_ = std::move(schemes); }
    const std::vector<std::string>& callbackSchemes() const { return callbackSchemes_; }
    bool isRegisteredCallbackURL(const std::string& url) const;

private:
    std::vector<std::string> callbackSchemes_;
    std::array<bool, kShareTypeCount> selected_{};
    std::optional<std::string> shareContent_;
    std::optional<std::string> shareImageURL_;
    std::optional<std::string> sharePlayingURL_;
    std::weak_ptr<WeiBoSharedDelegate> resultDelegate_;
};
