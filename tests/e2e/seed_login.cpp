// qiro_e2e_login DIR NAME VIPTYPE [TVTOKEN]: stores a logged-in member in the data folder DIR before a scripted run,
// as a login would have left it (VIPTYPE 2 is a senior member, 1 an ordinary one), with the token that logs a
// television in when one is given.
#include "Utility/SettingManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: qiro_e2e_login DIR NAME VIPTYPE [TVTOKEN]\n");
        return 2;
    }
    ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(argv[1]));
    const std::string name = argv[2];
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", "e2e-" + name},
                                 {"username", name},
                                 {"nickname", name},
                                 {"isvip", "1"},
                                 {"vipinfo", ns::Value::dictionaryOf({{"vipType", std::stoi(argv[3])}})}}));
    if (argc == 5) {
        SettingManager::saveIntValueToUserDefaultsForKey(1, SettingManager::kIsLoginKey);
        SettingManager::setUserCenterTVToken(std::string(argv[4]));
        ns::UserDefaults::standardUserDefaults()->synchronize();
    }
    return SettingManager::isUserLogin() ? 0 : 1;
}
