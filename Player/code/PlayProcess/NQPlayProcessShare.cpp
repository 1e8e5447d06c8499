// Sharing the playing video to a social platform through the sharing engine.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/Strings.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "ui/NQAlertView.h"

namespace {

// Carries a share of the playing video from the user's choice to its end. share() shows an alert
// without a network, opens the share view for a platform with status 1, or enters the engine,
// whose results come back through the weiBo callbacks. A successful login goes on to the share
// view, while failures show an alert. Dismissing an alert leads to shareProcessFinished(), which
// tells the delegate that the share is over. The engine and the alerts get only weak pointers to
// this object.
constexpr int kNoNetworkAlertId = 28;
constexpr int kPlatformLoggedOutAlertId = 23;
constexpr int kWeiXinShareType = 1;
constexpr const char* kOkButton = "确定";
constexpr const char* kLoginFailedText = "登录失败！";

} // namespace

// The object must be owned by a shared_ptr: otherwise weak_from_this() is empty, and neither an
// alert's dismissal nor the engine's result would find its way back.
void NQPlayProcess::share(int shareType) {
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate = weak_from_this();
    if (!NetworkReachability::connectedToNetwork()) {
        showShareAlert(NQAlertView::alertWithIdentifier(kNoNetworkAlertId, alertDelegate, std::string(kOkButton), {}));
        return;
    }
    auto engine = WeiboSharedEngine::sharedWeiboSharedEngine();
    std::weak_ptr<WeiBoSharedDelegate> results = weak_from_this();
    // This type skips the status check below and goes to the engine directly, with the album's
    // icon as picture or none while no detail is loaded.
    if (shareType == kWeiXinShareType) {
        std::optional<std::string> picture;
        if (movieDetail_) {
            picture = movieDetail_->icon();
        }
        engine->setWeiBoContentImageURLPlayingURL(std::nullopt, picture, std::nullopt);
        engine->enterNqContentSharePlatformByShareTypeResultDelegate(kWeiXinShareType, results);
        return;
    }
    // Only status 1 opens the share view at once, after the platform has been selected. Any other
    // status enters the engine, and weiBoSharePlatformLoginSuccShareContent picks the share up
    // again after a login.
    if (engine->getStatusByShareType(shareType) == 1) {
        if (!engine->getSelStatusByShareType(shareType)) {
            engine->setSelStatusByShareType(shareType);
        }
        navToShareViewControllerWithShareID(shareType);
        return;
    }
    engine->enterNqContentSharePlatformByShareTypeResultDelegate(shareType, results);
}

// Reached both from share() and after a login. The first path has not passed a delegate to the
// engine, so it is set here for both.
void NQPlayProcess::navToShareViewControllerWithShareID(int shareType) {
    WeiboSharedEngine::sharedWeiboSharedEngine()->setResultDelegate(weak_from_this());
    auto video = playingInfo_->video();
    if (movieDetail_ && video) {
        sendToDelegate(
            [shareType, video](NQPlayProcessDelegate& d) { d.NQPlayProcessShareToWithVideoModel(shareType, video); });
        return;
    }
    // Without a detail or a video there is nothing to share, and the delegate must still hear that
    // the share has ended.
    shareProcessFinished();
}

void NQPlayProcess::shareProcessFinished() {
    sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessShareProcessFinished(); });
}

void NQPlayProcess::weiBoSharePlatformLoginSuccShareContent(int shareType, const std::string& /*content*/) {
    WeiboSharedEngine::setMicroBlogMarkState(shareType);
    navToShareViewControllerWithShareID(shareType);
}

void NQPlayProcess::weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int /*shareType*/, int failType,
                                                                     const std::string& message) {
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate = weak_from_this();
    // The two alert cases do not finish the share themselves, as the dismissal does it; finishing
    // here too would report the end twice.
    switch (failType) {
    case WeiBoSharedDelegate::kLoginFailed:
        showShareAlert(std::make_shared<NQAlertView>("", kLoginFailedText, alertDelegate, std::string(kOkButton),
                                                     std::vector<std::string>{}));
        return;
    case WeiBoSharedDelegate::kLoginExpired:
        showShareAlert(std::make_shared<NQAlertView>("", message, alertDelegate, std::string(kOkButton),
                                                     std::vector<std::string>{}));
        return;
    default:
        // Cancelled, or a kind the engine does not name: the share goes nowhere.
        shareProcessFinished();
        return;
    }
}

void NQPlayProcess::weiBoSharePlatformLogOut(int shareType) {
    // The server's text names the platform with a placeholder; it is filled, never used as a format.
    const std::string platform = WeiboSharedEngine::getTitleByShareType(shareType);
    const std::string message = ns::fillPlaceholders(AlertTexts::message(kPlatformLoggedOutAlertId), {platform});
    showShareAlert(std::make_shared<NQAlertView>(AlertTexts::title(kPlatformLoggedOutAlertId).value_or(""), message,
                                                 weak_from_this(), std::string(kOkButton), std::vector<std::string>{}));
}

void NQPlayProcess::weiBosharePlatformSendFailError(int /*shareType*/, const std::string& error) {
    // WeChat missing or too old: the user reads why, and the share ends with the alert.
    showShareAlert(
        std::make_shared<NQAlertView>("", error, weak_from_this(), std::string(kOkButton), std::vector<std::string>{}));
}

// Serves every alert of this share flow. Each is built with the OK button alone, so the index
// carries no choice.
void NQPlayProcess::alertViewDidDismissWithButtonIndex(ui::AlertView& /*alert*/, int /*index*/) {
    shareProcessFinished();
}

void NQPlayProcess::showShareAlert(std::shared_ptr<ui::AlertView> alert) {
    // No alert means no dismissal will follow, so the share is ended here instead of staying open.
    if (!alert) {
        shareProcessFinished();
        return;
    }
    if (auto nqAlert = std::dynamic_pointer_cast<NQAlertView>(alert)) {
        nqAlert->show();
    } else {
        alert->show();
    }
}
