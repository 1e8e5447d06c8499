#pragma once
// NQWeixinShareManager: the one wrapper of the WeChat client. It registers the app id, tells whether WeChat is
// installed and can share, sends a text or a video message to the stored scene (0 chat, 1 moments) and hands
// WeChat's call-back URLs, with its answers, to its delegate (the sharing engine).
//
// Thread: main thread.
#include "platform/sdk/WeChatApi.h"

#include <memory>
#include <string>

class NQWeixinShareManager {
public:
    static std::shared_ptr<NQWeixinShareManager> getNQWXshareManager();

    std::shared_ptr<sdk::WeChatApiDelegate> delegate() const { return delegate_.lock(); }
    void setNQweixinApiDelegate(std::weak_ptr<sdk::WeChatApiDelegate> delegate);
    int sceneType() const { return sceneType_; }
    void setNQweixinSceneType(int scene) { sceneType_ = scene; }

    bool NQweixinRegisterApp();
    bool NQweixinHandleOpenURL(const std::string& url);
    bool isNQweixinAppInstalled() const;
    bool isNQweixinWXAppSupportApi() const;
    bool NQweixinShareTextContent(const std::string& text);
    // A video message: the icon path is a local picture file ("" for none: no thumbnail).
    bool NQweixinSendMediaMessageContentIConUrlDescriptionVideoUrl(const std::string& title,
                                                                   const std::string& iconPath,
                                                                   const std::string& description,
                                                                   const std::string& videoUrl);

private:
    std::weak_ptr<sdk::WeChatApiDelegate> delegate_;
    int sceneType_ = 0;
};
