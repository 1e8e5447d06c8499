/*
 * Puts six share targets, numbered 0 to 5, behind one interface and turns their different answers
 * into one set of delegate reports. A login or logout call stores the result delegate, sets up the
 * platform clients if that has not happened yet, and starts the platform's own operation. The
 * client answers later through callbacks on this object, which update the stored credentials and
 * then report. Sends take no delegate of their own, so their results go to the current one.
 * Selection flags are kept per type and drive the send to several platforms at once.
 */
#include "WeiBo/WeiboSharedEngine.h"

#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/ShareSecretStore.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/weixin/NQWeixinShareManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Strings.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "service/MovieDetailModel.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace {

// These three name the fields inside the single JSON record saved under kSinaRecordKey. Renaming
// one makes records already saved look incomplete, and sinaLoadAuthData then ignores them, so the
// user would have to log in again.
constexpr const char* kSinaTokenKey = "KSinaWeiBoOAuthLoginToken";
constexpr const char* kSinaExpirationKey = "KSinaWeiBoOAuthLoginExpirationdate";
constexpr const char* kSinaUserIdKey = "KSinaWeiBoOAuthLoginUserID";
// The method names serve twice: as the path of a request and as the URL ending by which the Sina
// answers are recognised as sends.
constexpr const char* kUpdateMethod = "statuses/update.json";
constexpr const char* kUploadMethod = "statuses/upload.json";
constexpr const char* kUploadUrlMethod = "statuses/upload_url_text.json";

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isShareType(int shareType) {
    return shareType >= 0 && shareType < WeiboSharedEngine::kShareTypeCount;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test has to come first: with a shorter text the unsigned subtraction would wrap and
    // compare would throw out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Joins with single spaces, so {"A", "B"} becomes "A B". An absent list and an empty one both give
// "".
std::string joined(const std::optional<std::vector<std::string>>& parts) {
    std::string text;
    if (parts) {
        for (const auto& part : *parts) {
            text += (text.empty() ? "" : " ") + part;
        }
    }
    return text;
}

bool isPad() {
    return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

// The three send operations this system adds to the Sina client: each sends only with a delegate and a text.
bool sendContentInfoToWB(sdk::WeiboClient& client, const std::string& text,
                         std::weak_ptr<sdk::WeiboRequestDelegate> delegate) {
    // The result tells whether a request was handed to the client. With the delegate gone nobody
    // could receive the answer, so nothing is sent.
    if (delegate.expired() || text.empty()) {
        return false;
    }
    client.requestWithURL(kUpdateMethod, ns::Value::dictionaryOf({{"status", text}}), "POST", std::move(delegate));
    return true;
}

bool sendContentInfoAndPicDataToWB(sdk::WeiboClient& client, const std::string& text, const std::string& picData,
                                   std::weak_ptr<sdk::WeiboRequestDelegate> delegate) {
    if (delegate.expired() || text.empty()) {
        return false;
    }
    // Empty data, or data from which no image comes, falls back to the plain text update, so a bad
    // picture does not cost the user the post.
    auto picture = picData.empty() ? nullptr : ui::Image::imageWithData(picData);
    if (!picture) {
        return sendContentInfoToWB(client, text, std::move(delegate)) || true;
    }
    client.requestWithURL(kUploadMethod,
                          ns::Value::dictionaryOf({{"status", text}, {"pic", ns::Value::object(picture)}}), "POST",
                          std::move(delegate));
    return true;
}

} // namespace

WeiboSharedEngine::~WeiboSharedEngine() {
    removeAllSharePlatform();
}

std::shared_ptr<WeiboSharedEngine> WeiboSharedEngine::sharedWeiboSharedEngine() {
    auto engine = ns::sharedInstance<WeiboSharedEngine>().get();
    assert(engine != nullptr && "sharedWeiboSharedEngine != nil");
    return engine;
}

std::shared_ptr<WeiboSharedEngine> WeiboSharedEngine::exchangeShared(std::shared_ptr<WeiboSharedEngine> replacement) {
    return ns::sharedInstance<WeiboSharedEngine>().exchange(std::move(replacement));
}

// --- Set-up ---

void WeiboSharedEngine::ensurePlatforms() {
    if (!setUp_) {
        initAllSharePlatform();
    }
}

void WeiboSharedEngine::initAllSharePlatform() {
    // Set at the start, not when the work is done: the QQ client is made in the background, and a
    // second call meanwhile must not start another one. Set-up can therefore count as done while
    // tencentOAuth_ is still null, which is why its users test it.
    setUp_ = true;
    const auto config = ShareConfiguration::shared();
    if (!sinaWBOAuth_) {
        sinaWBOAuth_ = ns::make<sdk::WeiboClient>(config->sinaAppKey, config->sinaAppSecret, config->sinaRedirectURI,
                                                  ns::weakSelf<sdk::WeiboClientDelegate>(this));
        // The saved login is restored as soon as the client exists, so the first status query can
        // already find a valid session.
        sinaLoadAuthData();
    }
    if (!pumo_) {
        pumo_ = ns::make<PumoEngine>(config->pumoAppKey, config->pumoAppSecret);
        pumo_->setDelegate(ns::weakSelf<PumoEngineDelegate>(this));
    }
    sdk::RenrenClient::initWithAppIdApiKeySecretKey(config->renrenAppId, config->renrenApiKey, config->renrenSecretKey);
    sdk::RenrenClient::setScope("publish_share");
    if (tencentOAuth_) {
        return;
    }
    const std::string appId = isPad() ? config->qqAppIdPad : config->qqAppIdPhone;
    const std::string redirect = config->tencentRedirectURI;
    auto delegate = ns::weakSelf<sdk::QQClientDelegate>(this);
    // tencentOAuth_ is assigned only here, on the main queue. The background block works on copies
    // of the id, the address and the weak delegate and touches no member. The null test keeps a
    // client that is already in place instead of replacing it with a late arrival.
    auto handOver = ns::guard(this, [this](std::shared_ptr<sdk::QQClient> client) {
        if (!tencentOAuth_) {
            tencentOAuth_ = std::move(client);
        }
    });
    ns::dispatchGlobal(ns::DispatchPriority::Default, [appId, redirect, delegate, handOver]() mutable {
        auto client = ns::make<sdk::QQClient>(appId, delegate);
        client->setRedirectURI(redirect);
        ns::dispatchAsyncMain(
            [handOver = std::move(handOver), client = std::move(client)]() mutable { handOver(std::move(client)); });
    });
}

void WeiboSharedEngine::removeAllSharePlatform() {
    if (pumo_) {
        // The delegate is cleared before the reference is dropped, so an engine that someone else
        // still holds is left with no delegate here to call.
        pumo_->setDelegate({});
        pumo_.reset();
    }
}

bool WeiboSharedEngine::SharePlatformWithWeiXinRegisterApp() {
    return NQWeixinShareManager::getNQWXshareManager()->NQweixinRegisterApp();
}

bool WeiboSharedEngine::isAvailable(int shareType) {
    switch (shareType) {
    case 0:
        return sdk::WeiboClient::isAvailable();
    // Types 2 and 3 run over the same QQ client and the same login, so they share one answer here,
    // in the status and in the logout.
    case 2:
    case 3:
        return sdk::QQClient::isAvailable();
    case 4:
        return sdk::RenrenClient::isAvailable();
    default:
        return true; // WeChat says itself whether it is there; the community is the service's own
    }
}

// --- Open URLs and activation ---

bool WeiboSharedEngine::isRegisteredCallbackURL(const std::string& url) const {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string scheme = lower(url.substr(0, colon));
    return std::any_of(callbackSchemes_.begin(), callbackSchemes_.end(),
                       [&](const std::string& s) { return !s.empty() && lower(s) == scheme; });
}

bool WeiboSharedEngine::SharePlatformByApphandleOpenURL(const std::string& url) {
    // Foreign URLs are turned away before any client is created.
    if (!isRegisteredCallbackURL(url)) {
        return false;
    }
    ensurePlatforms();
    bool handled = false;
    // Sina sees the URL only while it has no valid session, the state in which a login can be
    // waiting for its call-back.
    if (sinaWBOAuth_ && !sinaWBOAuth_->isAuthValid()) {
        handled = sinaWBOAuth_->handleOpenURL(url);
    }
    if (isPad()) {
        return handled;
    }
    // The answer is taken into a variable first, so WeChat gets the URL even when Sina has handled
    // it; putting the call directly after || would skip it. On a pad the method has already
    // returned and WeChat is not asked.
    const bool weixin = NQWeixinShareManager::getNQWXshareManager()->NQweixinHandleOpenURL(url);
    return handled || weixin;
}

void WeiboSharedEngine::SharePlatformByAppDidBecomeActive() {
    ensurePlatforms();
    if (sinaWBOAuth_ && !sinaWBOAuth_->isAuthValid()) {
        sinaWBOAuth_->applicationDidBecomeActive();
    }
}

// --- Content, tables, selection ---

void WeiboSharedEngine::setWeiBoContentImageURLPlayingURL(std::optional<std::string> content,
                                                          std::optional<std::string> imageURL,
                                                          std::optional<std::string> playingURL) {
    // All three values are replaced together, so an argument left absent clears what an earlier
    // share had set. shareContent_ is also overwritten by each send that follows.
    shareContent_ = std::move(content);
    shareImageURL_ = std::move(imageURL);
    sharePlayingURL_ = std::move(playingURL);
}

std::string WeiboSharedEngine::getTitleByShareType(int shareType) {
    // The position in the table is the share type, so the order must agree with the icon table
    // below and with the switch statements: index 0 is Sina, 5 the community. Types out of range
    // give "" instead of reading past the array.
    static const std::array<const char*, kShareTypeCount> titles = {"新浪微博", "微信", "腾讯微博",
                                                                    "QQ空间",   "人人", "蒲墨"};
    return isShareType(shareType) ? titles[static_cast<std::size_t>(shareType)] : "";
}

std::string WeiboSharedEngine::getIconNameByShareType(int shareType) {
    static const std::array<const char*, kShareTypeCount> icons = {"share_sina",    "share_weixin", "share_qqblog",
                                                                   "share_qqspace", "share_renren", "share_pumo"};
    return isShareType(shareType) ? icons[static_cast<std::size_t>(shareType)] : "";
}

std::shared_ptr<ui::Image> WeiboSharedEngine::getIconByShareType(int shareType) {
    const std::string name = getIconNameByShareType(shareType);
    return name.empty() ? nullptr : ui::Image::imageNamed(name);
}

// Answers 1 for a usable session, 2 for a login that is known but expired or not yet checkable,
// and 0 for none. Only Sina and the two Tencent types can give 2. WeChat falls to the default and
// gives 0, so setSelStatusByShareType cannot switch it on.
int WeiboSharedEngine::getStatusByShareType(int shareType) {
    ensurePlatforms();
    switch (shareType) {
    case 0:
        if (sinaWBOAuth_ && sinaWBOAuth_->isAuthValid()) {
            return 1;
        }
        return sinaWBOAuth_ && sinaWBOAuth_->isAuthorizeExpired() ? 2 : 0;
    case 2:
    case 3:
        return tencentStatus();
    case 4:
        return sdk::RenrenClient::isLogin() ? 1 : 0;
    case 5:
        return pumo_ && pumo_->isSessionValid() ? 1 : 0;
    default:
        return 0;
    }
}

int WeiboSharedEngine::tencentStatus() {
    const std::string token = ShareSecretStore::read(kTencentTokenKey);
    const std::string openId = ShareSecretStore::read(kTencentOpenIdKey);
    // Both the token and the open id are needed to identify a login; with either missing the
    // record counts as no login at all, whatever expiry is stored.
    if (token.empty() || openId.empty()) {
        return 0;
    }
    if (!tencentOAuth_) {
        return 2; // stored, but the session is not there yet to check it
    }
    // The stored record is copied into the client on each query, and the client then judges it.
    // This is how a login from an earlier run becomes active, so the query has a side effect that
    // later sends rely on. A full record whose expiry has passed gives 2.
    tencentOAuth_->setAccessToken(token);
    tencentOAuth_->setExpirationDate(ns::Value(ShareSecretStore::read(kTencentExpirationKey)).doubleValue());
    tencentOAuth_->setOpenId(openId);
    return tencentOAuth_->isSessionValid() ? 1 : 2;
}

bool WeiboSharedEngine::getSelStatusByShareType(int shareType) const {
    return isShareType(shareType) && selected_[static_cast<std::size_t>(shareType)];
}

bool WeiboSharedEngine::setSelStatusByShareType(int shareType) {
    // A platform can be toggled only while its status is 1. The return value is the new state, so
    // false means either that the request was refused or that the flag has just been switched off.
    if (!isShareType(shareType) || getStatusByShareType(shareType) != 1) {
        return false;
    }
    auto& flag = selected_[static_cast<std::size_t>(shareType)];
    flag = !flag;
    return flag;
}

void WeiboSharedEngine::setMicroBlogMarkState(int shareType) {
    auto engine = sharedWeiboSharedEngine();
    if (engine && isShareType(shareType)) {
        // Sets the flag on the shared engine, which need not be this object, and does so without
        // the login check that the toggle makes.
        engine->selected_[static_cast<std::size_t>(shareType)] = true;
    }
}

void WeiboSharedEngine::resetSelStatusByShareType(int shareType) {
    // The two Tencent types stand on one login, so losing it has to clear both flags whichever of
    // them is named.
    if (shareType == 2 || shareType == 3) {
        selected_[2] = false;
        selected_[3] = false;
    } else if (isShareType(shareType)) {
        selected_[static_cast<std::size_t>(shareType)] = false;
    }
}

unsigned WeiboSharedEngine::getSelectCount() const {
    return static_cast<unsigned>(std::count(selected_.begin(), selected_.end(), true));
}

// --- Results ---

template <class F> void WeiboSharedEngine::report(F&& fn) {
    // With no delegate the report is dropped, so the callers need no test of their own.
    if (auto delegate = resultDelegate()) {
        fn(*delegate);
    }
}

void WeiboSharedEngine::reportLoginSucc(int shareType, const std::string& content) {
    report([&](WeiBoSharedDelegate& d) { d.weiBoSharePlatformLoginSuccShareContent(shareType, content); });
}

void WeiboSharedEngine::reportLoginFail(int shareType, int failType, const std::string& message) {
    report([&](WeiBoSharedDelegate& d) {
        d.weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(shareType, failType, message);
    });
}

void WeiboSharedEngine::reportSendSuccess(int shareType) {
    report([&](WeiBoSharedDelegate& d) { d.weiBoSharePlatformSendSuccess(shareType); });
}

void WeiboSharedEngine::reportSendFail(int shareType, const std::string& error) {
    report([&](WeiBoSharedDelegate& d) { d.weiBosharePlatformSendFailError(shareType, error); });
}

void WeiboSharedEngine::showLoginView(const std::shared_ptr<ui::View>& view) {
    report([&](WeiBoSharedDelegate& d) { d.weiBoLoginView(view); });
}

void WeiboSharedEngine::completeLogout(int shareType) {
    // The order is visible from outside: the delegate hears of the logout while the selection flag
    // still has its old value, and observers of the notification find it cleared. The type travels
    // as text, for example "4" for Renren.
    report([&](WeiBoSharedDelegate& d) { d.weiBoSharePlatformLogOut(shareType); });
    resetSelStatusByShareType(shareType);
    ns::NotificationCenter::shared()->post(kLogOutNotification, nullptr, ns::Value(),
                                           ns::Value::dictionaryOf({{"shareplatform", ns::format("%d", shareType)}}));
}

// --- Login and logout ---

void WeiboSharedEngine::enterNqContentSharePlatformByShareTypeResultDelegate(
    int shareType, std::weak_ptr<WeiBoSharedDelegate> delegate) {
    // The delegate is replaced before the type is checked, so even a call with an unknown type
    // changes it. An answer still pending from an earlier operation will reach the new delegate.
    resultDelegate_ = std::move(delegate);
    if (shareType > 5 || shareType < 0) {
        return;
    }
    ensurePlatforms();
    if (!isAvailable(shareType)) {
        reportLoginFail(shareType, WeiBoSharedDelegate::kLoginExpired, getTitleByShareType(shareType) + kNotAvailable);
        return;
    }
    switch (shareType) {
    case 0:
        if (sinaWBOAuth_) {
            sinaWBOAuth_->logIn();
        }
        return;
    case 1: {
        const auto weixin = NQWeixinShareManager::getNQWXshareManager();
        // WeChat has no login step here, so the check answers at once. Success has a callback of
        // its own, while a missing or too old app is reported as a failed send, not as a failed
        // login.
        if (weixin->isNQweixinAppInstalled() && weixin->isNQweixinWXAppSupportApi()) {
            report([](WeiBoSharedDelegate& d) { d.weiBoSharePlatformWeiXinCheckSuccess(); });
        } else {
            reportSendFail(1, weixin->isNQweixinAppInstalled() ? kWeiXinTooOld : kWeiXinNotInstalled);
        }
        return;
    }
    case 2:
    case 3:
        // The QQ login callbacks do not say which of the two types was asked for, so it is
        // remembered here for tencentDidLogin and tencentDidNotLogin. When two requests overlap,
        // the later one decides.
        tentcentSelLoginPlatform_ = shareType;
        // A stored session that is still valid is reported at once, with no login page. The check
        // also loads the record into the client, ready for a send.
        if (tencentStatus() == 1) {
            reportLoginSucc(shareType, shareContent_.value_or(""));
        } else if (tencentOAuth_) {
            tencentOAuth_->authorize({"add_topic", "add_pic_t"}, false);
        }
        return;
    case 4:
        sdk::RenrenClient::loginWithDelegate(ns::weakSelf<sdk::RenrenClientDelegate>(this));
        return;
    // Only type 5 can arrive here, since the range was checked at the top and the other types have
    // their own cases.
    default:
        pumo_->setDelegate(ns::weakSelf<PumoEngineDelegate>(this));
        pumo_->logIn();
        return;
    }
}

void WeiboSharedEngine::LogOutNqContentSharePlatformByShareTypeResultDelegate(
    int shareType, std::weak_ptr<WeiBoSharedDelegate> delegate) {
    resultDelegate_ = std::move(delegate);
    if (shareType > 5 || shareType < 0) {
        return;
    }
    ensurePlatforms();
    switch (shareType) {
    case 0:
        if (sinaWBOAuth_) {
            sinaWBOAuth_->logOut();
        }
        return;
    case 2:
    case 3:
        tentcentSelLoginPlatform_ = shareType;
        // The stored records must go as well as the client's values: tencentStatus copies them
        // back into the client, so a record left behind would revive the login at the next query.
        for (const char* key : {kTencentTokenKey, kTencentExpirationKey, kTencentOpenIdKey}) {
            ShareSecretStore::remove(key);
        }
        if (tencentOAuth_) {
            tencentOAuth_->setOpenId("");
            tencentOAuth_->setExpirationDate(0);
            tencentOAuth_->setAccessToken("");
        }
        // Tencent's logout is finished on the spot, whereas Sina, Renren and the community
        // complete theirs when the client calls back. The report names type 2 for either request,
        // and the reset inside clears both flags.
        completeLogout(2);
        return;
    case 4:
        sdk::RenrenClient::logoutWithDelegate(ns::weakSelf<sdk::RenrenClientDelegate>(this));
        return;
    case 5:
        pumo_->logout(ns::weakSelf<PumoEngineDelegate>(this));
        return;
    default:
        return;
    }
}

// --- Sends ---

void WeiboSharedEngine::sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(int shareType,
                                                                                       const std::string& text,
                                                                                       const std::string& playUrl) {
    // The text is kept because the login reports of Tencent, Renren and the community hand it back
    // to the delegate, which can then go on with the share.
    shareContent_ = text;
    ensurePlatforms();
    if (!isAvailable(shareType)) {
        reportSendFail(shareType, getTitleByShareType(shareType) + kNotAvailable);
        return;
    }
    switch (shareType) {
    case 0:
        sinaSend(text);
        return;
    case 2:
        if (tencentOAuth_) {
            tencentOAuth_->addPicTWithParams(
                ns::Value::dictionaryOf({{"content", text}, {"pic", shareImageURL_.value_or("")}}));
        }
        return;
    case 3:
        if (tencentOAuth_) {
            tencentOAuth_->addTopicWithParams(
                ns::Value::dictionaryOf({{"con", text + " " + playUrl}, {"richtype", "3"}, {"richval", playUrl}}));
        }
        return;
    case 4: {
        // An empty address counts as blank too, since all_of is true for an empty range. The cast
        // to unsigned char keeps std::isspace defined for bytes above 127.
        const bool blank = std::all_of(playUrl.begin(), playUrl.end(), [](unsigned char c) { return std::isspace(c); });
        if (blank) {
            reportSendFail(4, "人人分享失败");
            return;
        }
        sdk::RenrenClient::sendAsynRequestDelegate({text, playUrl}, ns::weakSelf<sdk::RenrenClientDelegate>(this));
        return;
    }
    case 5:
        pumoSend(text);
        return;
    default:
        return; // WeChat shares go through their own operation
    }
}

void WeiboSharedEngine::sendContentInfoToSharePlatformByShareTypeContentInfo(int shareType, const std::string& text) {
    sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(shareType, text, "");
}

void WeiboSharedEngine::sendContentInfoToSelSharePlatform(const std::string& text) {
    // Runs through the types in ascending order. Each send reports for itself, so the delegate may
    // be called several times for one text, and a failure on one platform does not stop the next.
    for (int type = 0; type < kShareTypeCount; ++type) {
        if (getSelStatusByShareType(type)) {
            sendContentInfoToSharePlatformByShareTypeContentInfo(type, text);
        }
    }
}

void WeiboSharedEngine::sinaSend(const std::string& text) {
    if (!sinaWBOAuth_ || !sinaWBOAuth_->isAuthValid()) {
        return;
    }
    const std::string address = shareImageURL_.value_or("");
    if (address.empty()) {
        sendContentInfoToWB(*sinaWBOAuth_, text, ns::weakSelf<sdk::WeiboRequestDelegate>(this));
        return;
    }
    // The picture first, within a time limit; a failed fetch sends the text alone.
    const bool web = lower(address).rfind("http://", 0) == 0 || lower(address).rfind("https://", 0) == 0;
    if (!web) {
        sendContentInfoToWB(*sinaWBOAuth_, text, ns::weakSelf<sdk::WeiboRequestDelegate>(this));
        return;
    }
    net::URLRequest request(address, net::URLRequest::UseProtocolCachePolicy, kPictureFetchTimeout);
    // The fetch outlives this call, so the text is captured by value. The client is tested again
    // in the callback because time has passed since the check at the top.
    net::URLConnection::sendAsynchronous(
        request, nullptr,
        ns::guard(this, [this, text](const std::optional<net::HTTPURLResponse>& response, const std::string& data,
                                     const std::optional<net::Error>& error) {
            // Only a 200 answer without an error counts. Otherwise empty data is passed on, which
            // makes the helper choose the text-only update, so a 404 page is never posted as a
            // picture.
            const bool fetched = !error && response && response->statusCode() == 200;
            if (sinaWBOAuth_) {
                sendContentInfoAndPicDataToWB(*sinaWBOAuth_, text, fetched ? data : std::string(),
                                              ns::weakSelf<sdk::WeiboRequestDelegate>(this));
            }
        }));
}

void WeiboSharedEngine::weixinSendShareContentWithTitleUrlDescriptionVideoURLWxsence(const std::string& title,
                                                                                     const std::string& url,
                                                                                     const std::string& description,
                                                                                     const std::string& videoURL,
                                                                                     int scene) {
    const auto weixin = NQWeixinShareManager::getNQWXshareManager();
    // The delegate and the scene have to be set before the send, because the send takes neither as
    // an argument; the result then comes back through onResp.
    weixin->setNQweixinApiDelegate(ns::weakSelf<sdk::WeChatApiDelegate>(this));
    weixin->setNQweixinSceneType(scene);
    weixin->NQweixinSendMediaMessageContentIConUrlDescriptionVideoUrl(title, url, description, videoURL);
}

// --- The community's share ---

std::string WeiboSharedEngine::PumoTheMovieCid(const std::string& channelId) {
    // Translates the service's channel ids into the community's category codes. Most stay the
    // same, but "3" becomes "4", "4" becomes "12" and "5" becomes "3". The whole text is compared,
    // so "03" matches nothing and gives "", as does an unlisted id.
    static const std::array<std::pair<const char*, const char*>, 10> codes = {{{"1", "1"},
                                                                               {"2", "2"},
                                                                               {"3", "4"},
                                                                               {"4", "12"},
                                                                               {"5", "3"},
                                                                               {"11", "11"},
                                                                               {"16", "16"},
                                                                               {"17", "17"},
                                                                               {"19", "19"},
                                                                               {"20", "20"}}};
    for (const auto& [channel, code] : codes) {
        if (channelId == channel) {
            return code;
        }
    }
    return "";
}

std::string WeiboSharedEngine::PumoisAlubum() const {
    return movieDetailData_ && movieDetailData_->type() == 1 ? "1" : "0";
}

std::string WeiboSharedEngine::PumoAlbumInfo() const {
    ns::Value album = ns::Value::emptyDictionary();
    if (!movieDetailData_) {
        return ns::JSONSerialization::write(album).value_or("{}");
    }
    const auto& detail = *movieDetailData_;
    // An absent value leaves its key out of the album altogether, unlike the fields set directly,
    // which are present even when their value is "".
    const auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value) {
            album.set(key, *value);
        }
    };
    put("id", detail.id());
    album.set("isalbum", PumoisAlubum());
    album.set("cid", PumoTheMovieCid(detail.cid().value_or("")));
    if (const std::string pic = detail.icon(); !pic.empty()) {
        album.set("pic", pic);
    }
    put("name", detail.nameCn());
    put("year", detail.releaseDate());
    if (detail.directory()) {
        album.set("director", joined(detail.directory()));
    }
    if (detail.starring()) {
        album.set("stars", joined(detail.starring()));
    }
    put("duration", detail.duration());
    const std::string channel = detail.cid().value_or("");
    // These three channels give the fields another meaning, and the block must stay last because
    // it overwrites what was set above. For "16" the area goes out as "director" and the
    // subcategories as "stars", while year and duration are blanked. The test uses the service's
    // own channel id, not the translated code.
    if (channel == "16") {
        album.set("year", "");
        album.set("duration", "");
        album.set("director", joined(detail.area()));
        album.set("stars", joined(detail.subCategory()));
    } else if (channel == "20") {
        album.set("year", "");
        album.set("duration", "");
        album.set("stars", "");
        album.set("director", joined(detail.area()));
    } else if (channel == "19") {
        album.set("stars", "");
        album.set("duration", "");
        album.set("director", joined(detail.subCategory()));
    }
    return ns::JSONSerialization::write(album).value_or("{}");
}

void WeiboSharedEngine::pumoSend(const std::string& text) {
    ns::Value params;
    // A prepared dictionary is sent exactly as it stands, and the text and the current film then
    // play no part. Otherwise the parameters are built here, with the album as a JSON string
    // inside the form field, not as a nested object.
    if (sharePumoParam_.isDictionary()) {
        params = sharePumoParam_;
    } else {
        params = ns::Value::dictionaryOf({{"uid", PumoEngine::storedUserID()},
                                          {"nick", PumoEngine::storedNick()},
                                          {"type", "6"},
                                          {"desc", text},
                                          {"album", PumoAlbumInfo()},
                                          {"version", "2.1.2"},
                                          {"agent", "ios"}});
    }
    pumo_->setDelegate(ns::weakSelf<PumoEngineDelegate>(this));
    pumo_->loadRequestWithMethodName("content/create", "POST", params, PumoRequest::kPostForm, ns::Value());
}

// --- Sina answers ---

void WeiboSharedEngine::sinaStoreAuthData() {
    // Token, expiry and user id go into one record so that they are stored and removed together.
    // If the JSON cannot be written, the value is "" and ShareSecretStore::write deletes the old
    // record instead of leaving a stale one.
    const ns::Value record = ns::Value::dictionaryOf({{kSinaTokenKey, sinaWBOAuth_->accessToken()},
                                                      {kSinaExpirationKey, sinaWBOAuth_->expirationDate()},
                                                      {kSinaUserIdKey, sinaWBOAuth_->userID()}});
    ShareSecretStore::write(kSinaRecordKey, ns::JSONSerialization::write(record).value_or(""));
}

void WeiboSharedEngine::sinaLoadAuthData() {
    const auto record = ns::JSONSerialization::parse(ShareSecretStore::read(kSinaRecordKey));
    if (!record || !record->isDictionary()) {
        return;
    }
    const ns::Value token = record->value(kSinaTokenKey);
    const ns::Value expiry = record->value(kSinaExpirationKey);
    const ns::Value user = record->value(kSinaUserIdKey);
    if (token.isAbsentOrNull() || expiry.isAbsentOrNull() || user.isAbsentOrNull()) {
        return; // only a whole record is put into the client
    }
    sinaWBOAuth_->setAccessToken(token.description());
    sinaWBOAuth_->setExpirationDate(expiry.doubleValue());
    sinaWBOAuth_->setUserID(user.description());
}

void WeiboSharedEngine::sinaweiboDidLogIn(sdk::WeiboClient& /*client*/) {
    // Saved before the report, so the login is already stored when the delegate acts on it.
    sinaStoreAuthData();
    reportLoginSucc(0, "");
}

void WeiboSharedEngine::sinaweiboDidLogOut(sdk::WeiboClient& /*client*/) {
    // Without this removal the next set-up would load the record again and bring the old login
    // back.
    ShareSecretStore::remove(kSinaRecordKey);
    completeLogout(0);
}

void WeiboSharedEngine::sinaweiboLogInDidCancel(sdk::WeiboClient& /*client*/) {
    reportLoginFail(0, WeiBoSharedDelegate::kLoginCancelled, "user cancel");
}

void WeiboSharedEngine::sinaweiboLogInDidFailWithError(sdk::WeiboClient& /*client*/, const std::string& /*error*/) {
    reportLoginFail(0, WeiBoSharedDelegate::kLoginFailed, "登录失败！");
}

void WeiboSharedEngine::sinaweiboAccessTokenInvalidOrExpired(sdk::WeiboClient& /*client*/,
                                                             const std::string& /*error*/) {
    // A token the platform has refused is dropped from the store, so the next launch does not
    // start with it.
    ShareSecretStore::remove(kSinaRecordKey);
    reportLoginFail(0, WeiBoSharedDelegate::kLoginExpired, "登录验证过期，请重新登录！");
}

void WeiboSharedEngine::requestDidFinishLoadingWithResult(const std::string& url, const ns::Value& /*result*/) {
    // The client may answer for other requests too, so only URLs ending in one of the send methods
    // count as a share. Matching the end keeps the test independent of the configured host.
    if (endsWith(url, kUpdateMethod) || endsWith(url, kUploadMethod) || endsWith(url, kUploadUrlMethod)) {
        reportSendSuccess(0);
    }
}

void WeiboSharedEngine::requestDidFailWithError(const std::string& url, const std::string& /*error*/) {
    if (endsWith(url, kUpdateMethod) || endsWith(url, kUploadMethod) || endsWith(url, kUploadUrlMethod)) {
        reportSendFail(0, "新浪微博分享失败");
    }
}

// --- Tencent answers ---

void WeiboSharedEngine::tencentDidLogin() {
    if (tencentOAuth_) {
        ShareSecretStore::write(kTencentTokenKey, tencentOAuth_->accessToken());
        // The expiry is stored as decimal text because the store holds strings; tencentStatus
        // turns it back into a number.
        ShareSecretStore::write(kTencentExpirationKey, ns::format("%f", tencentOAuth_->expirationDate()));
        ShareSecretStore::write(kTencentOpenIdKey, tencentOAuth_->openId());
    }
    reportLoginSucc(tentcentSelLoginPlatform_, shareContent_.value_or(""));
}

void WeiboSharedEngine::tencentDidNotLogin(bool cancelled) {
    reportLoginFail(tentcentSelLoginPlatform_,
                    cancelled ? WeiBoSharedDelegate::kLoginCancelled : WeiBoSharedDelegate::kLoginFailed, "登录失败");
}

void WeiboSharedEngine::tencentPostResult(int shareType, int retCode, const ns::Value& json) {
    bool success = false;
    // Success needs two things: a return code of 0 and a "ret" entry whose text is "0". A code of
    // 0 with a "ret" of 100, or with no "ret" at all, is a failed send.
    if (retCode == 0) {
        for (const auto& [key, value] : json.entries()) {
            if (key == "ret" && value.description() == "0") {
                success = true;
                break;
            }
        }
    }
    if (success) {
        reportSendSuccess(shareType);
    } else {
        reportSendFail(shareType, shareType == 2 ? "腾讯微博分享失败" : "QQ空间分享失败");
    }
}

void WeiboSharedEngine::addTopicResponse(int retCode, const ns::Value& jsonResponse) {
    // The callback itself identifies the platform: topics are sent for type 3 and pictures for
    // type 2, so the remembered login type is not needed here.
    tencentPostResult(3, retCode, jsonResponse);
}

void WeiboSharedEngine::addPicTResponse(int retCode, const ns::Value& jsonResponse) {
    tencentPostResult(2, retCode, jsonResponse);
}

// --- Renren answers ---

void WeiboSharedEngine::rennLoginSuccess() {
    reportLoginSucc(4, shareContent_.value_or(""));
}

void WeiboSharedEngine::rennLoginCancelded() {
    reportLoginFail(4, WeiBoSharedDelegate::kLoginCancelled, "user cancel");
}

void WeiboSharedEngine::rennLoginDidFailWithError(const std::string& error) {
    reportLoginFail(4, WeiBoSharedDelegate::kLoginFailed, error);
}

void WeiboSharedEngine::rennLogoutSuccess() {
    // The flag is cleared and the notification posted only once the client confirms, so a Renren
    // logout that is still running leaves the selection as it was.
    completeLogout(4);
}

void WeiboSharedEngine::rennServiceRequestSuccessWithResponse(const ns::Value& /*response*/) {
    reportSendSuccess(4);
}

void WeiboSharedEngine::rennServiceRequestFailWithError(const std::string& /*error*/) {
    reportSendFail(4, "人人分享失败");
}

// --- WeChat answers ---

void WeiboSharedEngine::onResp(int errCode, const std::string& errStr) {
    // Negative codes are failures and carry their own text; zero and above count as sent.
    if (errCode < 0) {
        reportSendFail(1, errStr);
    } else {
        reportSendSuccess(1);
    }
}

// --- The platforms' login pages ---

void WeiboSharedEngine::sinaweiboLoginView(sdk::WeiboClient& /*client*/, const std::shared_ptr<ui::View>& view) {
    // The engine puts no view on screen itself. The login pages of Sina, Tencent and Renren all go
    // to the result delegate, which decides where they appear; without a delegate the page is not
    // shown.
    showLoginView(view);
}

void WeiboSharedEngine::tencentLoginView(const std::shared_ptr<ui::View>& view) {
    showLoginView(view);
}

void WeiboSharedEngine::rennLoginView(const std::shared_ptr<ui::View>& view) {
    showLoginView(view);
}

// --- Community answers ---

void WeiboSharedEngine::PumoDidLogin() {
    reportLoginSucc(5, shareContent_.value_or(""));
}

void WeiboSharedEngine::PumoAlreadyLoggedIn() {
    // A login that finds an existing session reports the same success as a fresh one, so the
    // delegate needs no separate case.
    reportLoginSucc(5, shareContent_.value_or(""));
}

void WeiboSharedEngine::PumoDidNotLogin(bool cancelled) {
    if (cancelled) {
        reportLoginFail(5, WeiBoSharedDelegate::kLoginCancelled, "user cancel");
    } else {
        reportLoginFail(5, WeiBoSharedDelegate::kLoginFailed, "登录失败，请检查用户名或者密码是否正确");
    }
}

void WeiboSharedEngine::PumoDidLogout() {
    completeLogout(5);
}

void WeiboSharedEngine::pumoRequestDidFailWithError(PumoEngine& /*engine*/, const std::string& error) {
    // The community's error text is passed on unchanged, whereas failed Sina, Tencent and Renren
    // sends are reported with fixed texts.
    reportSendFail(5, error);
}

void WeiboSharedEngine::pumoRequestDidSucceedWithResult(PumoEngine& /*engine*/, const ns::Value& /*result*/) {
    reportSendSuccess(5);
}
