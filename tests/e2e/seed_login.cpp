// qiro_e2e_login DIR UID: stores the built-in demo's user UID as logged in in the data folder DIR before a scripted
// run, as a login would have left it: the user's names and membership, and a login ticket the demo issued, kept in
// the demo's ticket file of DIR, so the app's demo service answers the user's requests as that user's.
#include "Utility/SettingManager.h"
#include "demo/src/AccountRoutes.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qiro_e2e_login DIR UID\n");
        return 2;
    }
    ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(argv[1]));
    const std::string library = ns::Sandbox::shared()->library();
    std::filesystem::create_directories(library);
    // The demo's own ticket store, as the app's demo service reads it at start.
    demo::DemoService service;
    auto accounts = demo::AccountRoutes::install(service, "");
    accounts->keepTicketsIn(library + "/" + demo::AccountRoutes::kAppTicketFile);
    const auto user = accounts->userById(argv[2]);
    const std::string ticket = accounts->issueTicketFor(argv[2]);
    if (!user || ticket.empty()) {
        std::fprintf(stderr, "qiro_e2e_login: the demo has no user %s\n", argv[2]);
        return 1;
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", user->uid},
                                 {"username", user->username},
                                 {"nickname", user->nickname},
                                 {"isvip", user->vipEndSeconds > now ? "1" : "0"},
                                 {"vipinfo", ns::Value::dictionaryOf({{"vipType", user->senior ? 2 : 1}})}}));
    SettingManager::saveIntValueToUserDefaultsForKey(1, SettingManager::kIsLoginKey);
    SettingManager::setUserCenterTVToken(ticket);
    ns::UserDefaults::standardUserDefaults()->synchronize();
    return SettingManager::isUserLogin() ? 0 : 1;
}
