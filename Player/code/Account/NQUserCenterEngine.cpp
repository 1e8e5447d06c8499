#include "Player/code/Account/NQUserCenterEngine.h"

#include "Utility/SettingManager.h"

void NQUserCenterEngine::resetLoginUserID() {
    SettingManager::resetUserInfo();
}
