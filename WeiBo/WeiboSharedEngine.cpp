#include "WeiBo/WeiboSharedEngine.h"

#include "WeiBo/WeiBoSharedDelegate.h"
#include "platform/foundation/SharedInstance.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isShareType(int shareType) {
    return shareType >= 0 && shareType < WeiboSharedEngine::kShareTypeCount;
}

} // namespace

std::shared_ptr<WeiboSharedEngine> WeiboSharedEngine::sharedWeiboSharedEngine() {
    return ns::sharedInstance<WeiboSharedEngine>().get();
}

std::shared_ptr<WeiboSharedEngine> WeiboSharedEngine::exchangeShared(std::shared_ptr<WeiboSharedEngine> replacement) {
    return ns::sharedInstance<WeiboSharedEngine>().exchange(std::move(replacement));
}

bool WeiboSharedEngine::SharePlatformByApphandleOpenURL(const std::string& /*url*/) {
    return false;
}

bool WeiboSharedEngine::isRegisteredCallbackURL(const std::string& url) const {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string scheme = lower(url.substr(0, colon));
    return std::any_of(callbackSchemes_.begin(), callbackSchemes_.end(),
                       [&](const std::string& s) { return !s.empty() && lower(s) == scheme; });
}

void WeiboSharedEngine::setWeiBoContentImageURLPlayingURL(std::optional<std::string> content,
                                                          std::optional<std::string> imageURL,
                                                          std::optional<std::string> playingURL) {
    shareContent_ = std::move(content);
    shareImageURL_ = std::move(imageURL);
    sharePlayingURL_ = std::move(playingURL);
}

int WeiboSharedEngine::getStatusByShareType(int /*shareType*/) {
    return 0; // no platform library: no login is held
}

bool WeiboSharedEngine::getSelStatusByShareType(int shareType) const {
    return isShareType(shareType) && selected_[static_cast<std::size_t>(shareType)];
}

bool WeiboSharedEngine::setSelStatusByShareType(int shareType) {
    if (!isShareType(shareType) || getStatusByShareType(shareType) != 1)
        return false;
    auto& flag = selected_[static_cast<std::size_t>(shareType)];
    flag = !flag;
    return flag;
}

void WeiboSharedEngine::setMicroBlogMarkState(int shareType) {
    auto engine = sharedWeiboSharedEngine();
    if (engine && isShareType(shareType))
        engine->selected_[static_cast<std::size_t>(shareType)] = true;
}

std::string WeiboSharedEngine::getTitleByShareType(int shareType) {
    static const std::array<const char*, kShareTypeCount> titles = {"新浪微博", "微信", "腾讯微博",
                                                                    "QQ空间",   "人人", "蒲墨"};
    return isShareType(shareType) ? titles[static_cast<std::size_t>(shareType)] : "";
}

void WeiboSharedEngine::enterNqContentSharePlatformByShareTypeResultDelegate(
    int shareType, std::weak_ptr<WeiBoSharedDelegate> delegate) {
    resultDelegate_ = std::move(delegate);
    if (!isShareType(shareType))
        return;
    auto receiver = resultDelegate();
    if (!receiver)
        return;
    if (shareType == 1)
        receiver->weiBosharePlatformSendFailError(1, kWeiXinNotInstalled);
    else
        receiver->weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(shareType, WeiBoSharedDelegate::kLoginFailed, "");
}

void WeiboSharedEngine::showLoginView(const std::shared_ptr<ui::View>& view) {
    if (auto delegate = resultDelegate()) {
        delegate->weiBoLoginView(view);
    }
}
