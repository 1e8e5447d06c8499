/*
 * Forwards WeChat calls to the static sdk::WeChatApi functions and returns their bool results
 * unchanged. The state held here is the delegate and the scene, and both are read at the moment of
 * a call, so a caller sets them before it sends. The same delegate goes along with sends and with
 * call-back URLs.
 */
#include "WeiBo/weixin/NQWeixinShareManager.h"

#include "WeiBo/ShareConfiguration.h"
#include "platform/foundation/SharedInstance.h"

#include <cassert>

std::shared_ptr<NQWeixinShareManager> NQWeixinShareManager::getNQWXshareManager() {
    // The shared instance is expected to exist on each call; the assert checks this only in builds
    // without NDEBUG.
    auto manager = ns::sharedInstance<NQWeixinShareManager>().get();
    assert(manager != nullptr && "staticWXshareManager != nil");
    return manager;
}

void NQWeixinShareManager::setNQweixinApiDelegate(std::weak_ptr<sdk::WeChatApiDelegate> delegate) {
    delegate_.reset();
    delegate_ = std::move(delegate);
}

bool NQWeixinShareManager::NQweixinRegisterApp() {
    return sdk::WeChatApi::registerApp(ShareConfiguration::shared()->weixinAppId);
}

bool NQWeixinShareManager::NQweixinHandleOpenURL(const std::string& url) {
    // With no live delegate the URL is refused before the client sees it, as nobody could receive
    // the answer.
    if (delegate_.expired()) {
        return false;
    }
    return sdk::WeChatApi::handleOpenURL(url, delegate_);
}

bool NQWeixinShareManager::isNQweixinAppInstalled() const {
    return sdk::WeChatApi::isWXAppInstalled();
}

bool NQWeixinShareManager::isNQweixinWXAppSupportApi() const {
    return sdk::WeChatApi::isWXAppSupportApi();
}

bool NQWeixinShareManager::NQweixinShareTextContent(const std::string& text) {
    sdk::WeChatApi::Message message;
    message.bText = true;
    message.text = text;
    // The scene of the last setNQweixinSceneType call, or 0 when there was none; it stays in force
    // for later sends.
    message.scene = sceneType_;
    return sdk::WeChatApi::sendReq(message, delegate_);
}

bool NQWeixinShareManager::NQweixinSendMediaMessageContentIConUrlDescriptionVideoUrl(const std::string& title,
                                                                                     const std::string& iconPath,
                                                                                     const std::string& description,
                                                                                     const std::string& videoUrl) {
    sdk::WeChatApi::Message message;
    message.bText = false;
    message.title = title;
    message.description = description;
    message.thumbnailPath = iconPath;
    message.videoUrl = videoUrl;
    message.scene = sceneType_;
    return sdk::WeChatApi::sendReq(message, delegate_);
}
