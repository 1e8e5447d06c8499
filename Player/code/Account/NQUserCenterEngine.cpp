#include "Player/code/Account/NQUserCenterEngine.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"

#include <cstdlib>

namespace {

int integerOf(const ns::Value& value) {
    if (value.isInteger()) {
        return static_cast<int>(value.integerValue());
    }
    if (value.isDouble()) {
        return static_cast<int>(value.doubleValue());
    }
    return value.isText() ? std::atoi(value.text().c_str()) : 0;
}

} // namespace

void NQUserCenterEngine::resetLoginUserID() {
    SettingManager::resetUserInfo();
}

void NQUserCenterEngine::checkMovieAvailableWithFinishBlock(const std::string& albumId,
                                                            std::function<void(int, int)> block) {
    if (!block) {
        return;
    }
    if (isBlankString(albumId)) {
        block(3, -1);
        return;
    }
    if (!SettingManager::isUserLogin()) {
        block(1, -1);
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kEntitlement,
        {albumId, SettingManager::alreadyLoginUserName(), SettingManager::alreadyLoginUserID()}, "GET", ns::Value(),
        [block](const ns::Value& answer) {
            if (integerOf(answer.value("status")) == 1) {
                block(0, -1);
            } else {
                block(2, integerOf(answer.value("values").value("ticketSize")));
            }
        },
        [block](const std::optional<net::Error>&) { block(3, -1); });
}
