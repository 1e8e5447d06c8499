#include "WeiBo/WeiboSharedEngine.h"

#include "platform/foundation/SharedInstance.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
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
