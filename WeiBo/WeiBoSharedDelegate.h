#pragma once
// What the sharing engine reports to its result delegate: logins, logouts and sends. Every method is optional;
// the defaults drop the report. Thread: main thread.
#include <memory>
#include <string>

namespace ui {
class View;
}

class WeiBoSharedDelegate {
public:
    // Fail types of a login.
    static constexpr int kLoginFailed = 0;
    static constexpr int kLoginExpired = 1;
    static constexpr int kLoginCancelled = 2;

    virtual ~WeiBoSharedDelegate() = default;
    virtual void weiBoSharePlatformLoginSuccShareContent(int /*shareType*/, const std::string& /*content*/) {}
    virtual void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int /*shareType*/, int /*failType*/,
                                                                  const std::string& /*message*/) {}
    virtual void weiBoSharePlatformWeiXinCheckSuccess() {}
    virtual void weiBoSharePlatformLogOut(int /*shareType*/) {}
    virtual void weiBoSharePlatformSendSuccess(int /*shareType*/) {}
    virtual void weiBosharePlatformSendFailError(int /*shareType*/, const std::string& /*error*/) {}
    virtual void weiBoLoginView(const std::shared_ptr<ui::View>& /*view*/) {}
};
