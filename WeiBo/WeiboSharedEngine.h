#pragma once
// The sharing engine: logins to and shares on the social platforms. The platforms' own libraries are not linked
// on the desktop, so no platform login is held: a call-back URL from outside is handled by nobody (NO) and the
// return to the active state changes nothing.
//
// The call-back schemes registered for the platforms are configuration; the app hands the engine only URLs of
// those schemes.
//
// Thread: main thread.
#include <memory>
#include <string>
#include <vector>

class WeiboSharedEngine {
public:
    virtual ~WeiboSharedEngine() = default;

    static std::shared_ptr<WeiboSharedEngine> sharedWeiboSharedEngine();
    static std::shared_ptr<WeiboSharedEngine> exchangeShared(std::shared_ptr<WeiboSharedEngine> replacement);

    // YES when a platform's login object took the URL.
    virtual bool SharePlatformByApphandleOpenURL(const std::string& url);
    virtual void SharePlatformByAppDidBecomeActive() {}

    // Schemes compare without case ("wb123" takes "WB123://...").
    void setCallbackSchemes(std::vector<std::string> schemes) { callbackSchemes_ = std::move(schemes); }
    const std::vector<std::string>& callbackSchemes() const { return callbackSchemes_; }
    bool isRegisteredCallbackURL(const std::string& url) const;

private:
    std::vector<std::string> callbackSchemes_;
};
