#pragma once

// sdk::WeChatApi: the WeChat client as the sharing wrapper uses it: registration of the app id, the installed and
// API-supported tests, messages (text, or media with title, description, thumbnail file and video address) sent
// to a scene (0 chat, 1 moments), and the answers handed back through open URLs of the app's own scheme (the app
// id). The stand-in says "not installed" unless SocialStandIns says otherwise; a message it takes is recorded and
// answered (error code 0, or -2 when cancelled, -1 on failure) on the main loop.
//
// Thread: main thread.

#include <memory>
#include <string>

namespace sdk {

class WeChatApiDelegate {
public:
    virtual ~WeChatApiDelegate() = default;
    virtual void onResp(int /*errCode*/, const std::string& /*errStr*/) {}
};

class WeChatApi {
public:
    struct Message {
        bool bText = true;
        std::string text;
        std::string title;
        std::string description;
        std::string thumbnailPath; // "" none
        std::string videoUrl;
        int scene = 0;
    };

    WeChatApi() = delete;
    static bool registerApp(const std::string& appId);
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // Answers NO when WeChat is not installed; the answer then never comes.
    static bool sendReq(const Message& message, std::weak_ptr<WeChatApiDelegate> delegate);
    static bool handleOpenURL(const std::string& url, std::weak_ptr<WeChatApiDelegate> delegate);
};

} // namespace sdk
