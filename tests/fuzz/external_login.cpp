// The external-login callback page's text from outside: checked as the login page checks it and, when it names a
// user, stored as the login state (in a sandbox of its own, the secrets in memory) and read back as the app reads
// the user, with the request that tells the account service of the login. Nothing may crash; a stored login
// always holds the callback's user id.
#include "Player/code/Account/NQThirdPartyLoginViewController.h"
#include "Player/code/Account/UserInfo.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Log.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ns::testing::TempSandbox sandbox;
    static const bool quiet = [] {
        ns::log::setThreshold(ns::log::Level::Error); // a refused page logs a warning each time
        return true;
    }();
    (void)quiet;
    const auto answer =
        NQThirdPartyLoginViewController::callbackAnswer(std::string(reinterpret_cast<const char*>(data), size));
    if (!answer) {
        return 0;
    }
    NQThirdPartyLoginViewController::storeLogin(*answer);
    const ns::Value stored = SettingManager::userCenterUserInfo();
    if (stored.value("uid") != answer->value("bean").value("uid")) {
        std::abort();
    }
    if (auto user = UserInfo::fromDictionary(stored)) {
        (void)user->isvip();
        (void)user->picture();
        if (const auto& vip = user->vipinfo()) {
            (void)vip->canceltime(); // a date from a number of milliseconds
        }
    }
    (void)SettingManager::userCenterUserName();
    (void)NQRequestURLManager::getRequestPathByModuleAndDynamicValues(URLModule::kThirdPartyLogin,
                                                                      {SettingManager::userCenterTVToken(), "device"});
    return 0;
}
