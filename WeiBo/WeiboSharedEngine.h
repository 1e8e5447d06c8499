#pragma once
// The sharing engine: logins to and shares on the social platforms, by share type: 0 Sina Weibo, 1 WeChat,
// 2 Tencent Weibo, 3 QQ zone, 4 Renren, 5 the service's community (Pumo). Types 2 and 3 share one Tencent login.
// The platforms are reached through their clients (platform/sdk: each platform's web API at the host the
// configuration names) and the community through PumoEngine. A platform without a host is not available: picking
// it fails its login with "<title>暂不可用" (fail type 1, whose text the pages show), and nothing is sent to it. Login
// records live in the secure store: the Sina record under "KSinaWeiBoOAuthData" (token, expiry, user id), the Tencent
// one under three keys, the community's in PumoEngine's keys; Renren keeps its own.
//
// Every result goes to the result delegate (held weakly, replaced by each login and logout call) and is dropped
// when there is none. Results come on the main loop after the platform answered; a send to Sina without a valid
// login, of type 1 or above 5, and a community send without a valid session report nothing. After every logout
// "NQNotifiShareContentPlatformLogOut" is posted with "shareplatform" = the type (2 for Tencent).
//
// Call-back URLs from other apps are taken only when their scheme is one the configuration registers; the
// platforms' own clients then decide. The picture of a Sina upload is fetched (http or https, 15 s at most)
// before the upload is sent; without one the text goes as a plain status.
//
// The engine sets its platforms up on first use (the shared engine at once). The Tencent session is made on a
// background queue and handed to the main thread; until it is there a Tencent status reads 2 when a login is
// stored and 0 when none is, and a Tencent login or send does nothing.
//
// Thread: main thread.
#include "WeiBo/PumoEngine.h"
#include "platform/sdk/QQClient.h"
#include "platform/sdk/RenrenClient.h"
#include "platform/sdk/WeChatApi.h"
#include "platform/sdk/WeiboClient.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MovieDetailModel;
class WeiBoSharedDelegate;

namespace ui {
class Image;
class View;
} // namespace ui

class WeiboSharedEngine : public sdk::WeiboClientDelegate,
                          public sdk::WeiboRequestDelegate,
                          public sdk::QQClientDelegate,
                          public sdk::RenrenClientDelegate,
                          public sdk::WeChatApiDelegate,
                          public PumoEngineDelegate,
                          public std::enable_shared_from_this<WeiboSharedEngine> {
public:
    static constexpr int kShareTypeCount = 6;
    static constexpr const char* kWeiXinNotInstalled = "您目前没有安装微信,请先安装后进行分享";
    static constexpr const char* kWeiXinTooOld = "您目前安装的微信版本不支持分享功能，请先升级微信后进行分享";
    static constexpr const char* kNotAvailable = "暂不可用"; // after the platform's title
    static constexpr const char* kLogOutNotification = "NQNotifiShareContentPlatformLogOut";
    static constexpr const char* kSinaRecordKey = "KSinaWeiBoOAuthData";
    static constexpr const char* kTencentTokenKey = "KTencentWeiBoOAuthLoginToken";
    static constexpr const char* kTencentExpirationKey = "KTencentWeiBoOAuthLoginExpirationdate";
    static constexpr const char* kTencentOpenIdKey = "KTencentWeiBoOAuthLoginOpenID";
    static constexpr double kPictureFetchTimeout = 15;

    WeiboSharedEngine() = default;
    virtual ~WeiboSharedEngine();

    static std::shared_ptr<WeiboSharedEngine> sharedWeiboSharedEngine();
    static std::shared_ptr<WeiboSharedEngine> exchangeShared(std::shared_ptr<WeiboSharedEngine> replacement);

    void initAllSharePlatform();
    void removeAllSharePlatform();

    // YES when a platform's login object took the URL.
    virtual bool SharePlatformByApphandleOpenURL(const std::string& url);
    virtual void SharePlatformByAppDidBecomeActive();
    bool SharePlatformWithWeiXinRegisterApp();

    // The content of the next share (each part may be absent).
    void setWeiBoContentImageURLPlayingURL(std::optional<std::string> content, std::optional<std::string> imageURL,
                                           std::optional<std::string> playingURL);
    const std::optional<std::string>& shareContent() const { return shareContent_; }
    const std::optional<std::string>& shareImageURL() const { return shareImageURL_; }
    const std::optional<std::string>& sharePlayingURL() const { return sharePlayingURL_; }
    void setPumoParam(const ns::Value& params) { sharePumoParam_ = params; }
    const ns::Value& pumoParam() const { return sharePumoParam_; }
    const std::shared_ptr<MovieDetailModel>& movieDetailData() const { return movieDetailData_; }
    void setMovieDetailData(std::shared_ptr<MovieDetailModel> detail) { movieDetailData_ = std::move(detail); }

    static int getNqSharePlatformCount() { return kShareTypeCount; }
    static int getNqNoWeiXinSharePlatformCount() { return kShareTypeCount - 1; }
    static int getNotHaveWeiXinLogicIndexByBaseIndex(int index) { return index > 0 ? index + 1 : index; }
    // "" for an unknown type.
    static std::string getTitleByShareType(int shareType);
    static std::string getIconNameByShareType(int shareType);
    static std::shared_ptr<ui::Image> getIconByShareType(int shareType);

    // Login status: 1 valid, 2 expired (or not yet checkable), 0 none.
    virtual int getStatusByShareType(int shareType);
    bool getSelStatusByShareType(int shareType) const;
    // Toggles the selection of a platform whose login is valid and answers the new flag; NO otherwise.
    bool setSelStatusByShareType(int shareType);
    // Selects the platform on the shared engine when it is not selected yet.
    static void setMicroBlogMarkState(int shareType);
    void resetSelStatusByShareType(int shareType);
    unsigned getSelectCount() const;

    // Makes `delegate` the result delegate, then logs in to the platform (types above 5: nothing more).
    virtual void enterNqContentSharePlatformByShareTypeResultDelegate(int shareType,
                                                                      std::weak_ptr<WeiBoSharedDelegate> delegate);
    void LogOutNqContentSharePlatformByShareTypeResultDelegate(int shareType,
                                                               std::weak_ptr<WeiBoSharedDelegate> delegate);
    void sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(int shareType, const std::string& text,
                                                                        const std::string& playUrl);
    void sendContentInfoToSharePlatformByShareTypeContentInfo(int shareType, const std::string& text);
    void sendContentInfoToSelSharePlatform(const std::string& text);
    // The play session's WeChat share: a video message to chat (0) or moments (1); `url` is a local picture file.
    void weixinSendShareContentWithTitleUrlDescriptionVideoURLWxsence(const std::string& title, const std::string& url,
                                                                      const std::string& description,
                                                                      const std::string& videoURL, int scene);

    void setResultDelegate(std::weak_ptr<WeiBoSharedDelegate> delegate) { resultDelegate_ = std::move(delegate); }
    std::shared_ptr<WeiBoSharedDelegate> resultDelegate() const { return resultDelegate_.lock(); }
    // Hands a platform's login view to the result delegate, which shows it in its own screen; dropped without one.
    void showLoginView(const std::shared_ptr<ui::View>& view);

    // Schemes compare without case ("wb123" takes "WB123://...").
    void setCallbackSchemes(std::vector<std::string> schemes) { callbackSchemes_ = std::move(schemes); }
    const std::vector<std::string>& callbackSchemes() const { return callbackSchemes_; }
    bool isRegisteredCallbackURL(const std::string& url) const;

    // The community's category code for a channel id ("" when not listed), and the album description.
    static std::string PumoTheMovieCid(const std::string& channelId);
    std::string PumoisAlubum() const;
    std::string PumoAlbumInfo() const;

    const std::shared_ptr<sdk::WeiboClient>& sinaWBOAuth() const { return sinaWBOAuth_; }
    const std::shared_ptr<sdk::QQClient>& tencentOAuth() const { return tencentOAuth_; }
    const std::shared_ptr<PumoEngine>& pumo() const { return pumo_; }

    // Platform answers.
    void sinaweiboDidLogIn(sdk::WeiboClient& client) override;
    void sinaweiboDidLogOut(sdk::WeiboClient& client) override;
    void sinaweiboLogInDidCancel(sdk::WeiboClient& client) override;
    void sinaweiboLogInDidFailWithError(sdk::WeiboClient& client, const std::string& error) override;
    void sinaweiboAccessTokenInvalidOrExpired(sdk::WeiboClient& client, const std::string& error) override;
    void requestDidFinishLoadingWithResult(const std::string& url, const ns::Value& result) override;
    void requestDidFailWithError(const std::string& url, const std::string& error) override;
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void addTopicResponse(int retCode, const ns::Value& jsonResponse) override;
    void addPicTResponse(int retCode, const ns::Value& jsonResponse) override;
    void rennLoginSuccess() override;
    void rennLoginCancelded() override;
    void rennLoginDidFailWithError(const std::string& error) override;
    void rennLogoutSuccess() override;
    void rennServiceRequestSuccessWithResponse(const ns::Value& response) override;
    void rennServiceRequestFailWithError(const std::string& error) override;
    void onResp(int errCode, const std::string& errStr) override;
    void sinaweiboLoginView(sdk::WeiboClient& client, const std::shared_ptr<ui::View>& view) override;
    void tencentLoginView(const std::shared_ptr<ui::View>& view) override;
    void rennLoginView(const std::shared_ptr<ui::View>& view) override;
    void PumoDidLogin() override;
    void PumoDidNotLogin(bool cancelled) override;
    void PumoDidLogout() override;
    void PumoAlreadyLoggedIn() override;
    void pumoRequestDidFailWithError(PumoEngine& engine, const std::string& error) override;
    void pumoRequestDidSucceedWithResult(PumoEngine& engine, const ns::Value& result) override;

private:
    void ensurePlatforms();
    // Whether the platform of a share type can be reached; when not, tells the result delegate so at a login.
    static bool isAvailable(int shareType);
    template <class F> void report(F&& fn);
    void reportLoginSucc(int shareType, const std::string& content);
    void reportLoginFail(int shareType, int failType, const std::string& message);
    void reportSendSuccess(int shareType);
    void reportSendFail(int shareType, const std::string& error);
    void completeLogout(int shareType);
    void sinaStoreAuthData();
    void sinaLoadAuthData();
    void sinaSend(const std::string& text);
    int tencentStatus();
    void tencentPostResult(int shareType, int retCode, const ns::Value& json);
    void pumoSend(const std::string& text);

    std::vector<std::string> callbackSchemes_;
    std::array<bool, kShareTypeCount> selected_{};
    std::optional<std::string> shareContent_;
    std::optional<std::string> shareImageURL_;
    std::optional<std::string> sharePlayingURL_;
    ns::Value sharePumoParam_;
    std::shared_ptr<MovieDetailModel> movieDetailData_;
    std::weak_ptr<WeiBoSharedDelegate> resultDelegate_;
    std::shared_ptr<sdk::WeiboClient> sinaWBOAuth_;
    std::shared_ptr<sdk::QQClient> tencentOAuth_; // main thread, once handed over
    std::shared_ptr<PumoEngine> pumo_;
    int tentcentSelLoginPlatform_ = 2;
    bool setUp_ = false;
};
