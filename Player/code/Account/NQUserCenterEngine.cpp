#include "Player/code/Account/NQUserCenterEngine.h"

#include "Player/code/Account/UserInfo.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"

namespace {

NQUserCenterEngine::PlayHistorySync& playHistorySync() {
    static NQUserCenterEngine::PlayHistorySync sync;
    return sync;
}

int integerOf(const ns::Value& value) {
    return ns::intValue(safeString(value));
}

// A value the safe-text rule can read: absent, a text or a number. A list, a dictionary or a flag where the
// service sends a code is a broken answer.
bool isTextLike(const ns::Value& value) {
    return value.isAbsentOrNull() || value.isText() || value.isNumber();
}

} // namespace

void NQUserCenterEngine::setPlayHistorySync(PlayHistorySync sync) {
    playHistorySync() = std::move(sync);
}

void NQUserCenterEngine::tellDelegate(const std::function<void(NQUserCenterEngineDelegate&)>& call) {
    if (const auto delegate = delegate_.lock()) {
        call(*delegate);
    }
}

std::string NQUserCenterEngine::loginSign(const std::string& version, const std::string& name,
                                          const std::string& password, const std::string& deviceId,
                                          const std::string& salt) {
    return ns::md5Hex(version + name + password + deviceId + salt);
}

void NQUserCenterEngine::logInWithUserIDAndPassword(const std::string& name, const std::string& password) {
    userId_ = name;
    userPwd_ = password;
    const std::string deviceId = DeviceManager::getDeviceUUID();
    const std::string salt = ServiceConfiguration::shared()->salt(kLoginSignSaltName);
    const ns::Value form = ns::Value::dictionaryOf({
        {"loginname", name},
        {"password", password},
        {"registService", "mapp"},
        {"profile", "1"},
        {"plat", "mobile_tv"},
        {"devid", deviceId},
        {"sign", loginSign(ns::Bundle::shared()->version(), name, password, deviceId, salt)},
    });
    auto self = shared_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLogin, {}, "POST", form, [self](const ns::Value& answer) { self->loginDoneAction(answer); },
        [self](const std::optional<net::Error>&) { self->loginDoneAction(std::nullopt); });
}

void NQUserCenterEngine::failLogin(const std::string& message) {
    userId_.reset();
    userPwd_.reset();
    tellDelegate([&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidFailToLogInWithError(*this, message); });
}

void NQUserCenterEngine::loginDoneAction(const std::optional<ns::Value>& answer) {
    const auto keep = shared_from_this(); // the delegate may let the engine go
    if (!answer || isEmpty(*answer) || !answer->isDictionary()) {
        failLogin(kLoginFailedMessage);
        return;
    }
    const ns::Value errorCode = answer->value("errorCode");
    if (!isTextLike(errorCode)) {
        failLogin(kLoginFailedMessage);
        return;
    }
    if (integerOf(errorCode) != 0) {
        const ns::Value message = answer->value("message");
        failLogin(isBlankString(message) ? std::string(kLoginFailedMessage) : safeString(message));
        return;
    }
    // A record without a user id would leave the user logged out with a token stored: a failed login too.
    const ns::Value bean = answer->value("bean");
    if (!bean.isDictionary() || isEmpty(bean) || isBlankString(bean.value("tv_token")) ||
        isBlankString(bean.value("uid"))) {
        failLogin(kLoginFailedMessage);
        return;
    }
    SettingManager::setUserCenterUserInfo(bean);
    SettingManager::setUserCenterUserName(userId_.value_or(""));
    if (!SettingManager::setUserCenterPassword(userPwd_.value_or(""))) {
        ns::log::warning("the keychain did not take the login password; automatic login will not work");
    }
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kThirdPartyLoginKey);
    if (!SettingManager::setUserCenterTVToken(safeString(bean.value("tv_token")))) {
        ns::log::warning("the keychain did not take the login token");
    }
    ns::UserDefaults::shared()->synchronize(); // the login name too, before anything else happens
    if (const auto& upload = playHistorySync().uploadRecentThenMerge) {
        upload();
    }
    NQDataCenter::loginToUserCenter();
    tellDelegate([&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidLogIn(*this); });
}

void NQUserCenterEngine::autoLogin() {
    const auto name = SettingManager::userCenterUserName();
    const auto password = SettingManager::userCenterPassword();
    if (!name || !password || isBlankString(*name) || isBlankString(*password)) {
        return;
    }
    checkTokenExpired();
}

void NQUserCenterEngine::checkTokenExpired() {
    const std::string token = SettingManager::userCenterTVToken();
    const std::string name = SettingManager::userCenterUserName().value_or("");
    const std::string password = SettingManager::userCenterPassword().value_or("");
    if (isBlankString(token)) {
        logInWithUserIDAndPassword(name, password);
        return;
    }
    auto self = shared_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCheckTicket, {token}, "GET", ns::Value(),
        [self, name, password](const ns::Value& answer) {
            if (integerOf(answer.value("status")) == 1) {
                self->logInWithUserIDAndPassword(name, password);
            } else {
                self->resetLoginUserID();
            }
        },
        [self, name, password](const std::optional<net::Error>&) { self->logInWithUserIDAndPassword(name, password); });
}

void NQUserCenterEngine::getUserInfo() {
    getUserInfoWithFinishBlock(nullptr);
}

void NQUserCenterEngine::getUserInfoWithFinishBlock(std::function<void(std::shared_ptr<UserInfo>)> finish) {
    auto self = shared_from_this();
    auto answered = [self, finish](std::shared_ptr<UserInfo> info) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidGetUserInfoWithUserInfo(*self, info); });
        if (finish) {
            finish(info);
        }
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kUserByToken, {SettingManager::userCenterTVToken()}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const ns::Value bean = answer.value("bean");
            // Only a record of a user replaces the stored one: a success without one would log the user out.
            if (isEmpty(answer) || safeString(answer.value("status")) != "1" || !bean.isDictionary() ||
                isBlankString(bean.value("uid"))) {
                answered(nullptr);
                return;
            }
            auto info = UserInfo::fromDictionary(bean);
            if (info && isBlankString(info->nickname().value_or(""))) {
                info->setNickname(std::string(info->isvip() ? kMemberNickname : kUserNickname));
            }
            SettingManager::setUserCenterUserInfo(bean);
            answered(std::move(info));
        },
        [answered](const std::optional<net::Error>&) { answered(nullptr); });
}

void NQUserCenterEngine::resetLoginUserID() {
    if (const auto& merge = playHistorySync().mergeCloud) {
        merge();
    }
    SettingManager::resetUserInfo();
}

bool NQUserCenterEngine::isAlreadyLoginWithUserID(const std::string& name) const {
    const ns::Value record = SettingManager::userCenterUserInfo();
    if (isBlankString(name) || !record.isDictionary()) {
        return false;
    }
    const ns::Value email = record.value("email");
    if (!isBlankString(email) && safeString(email) == name) {
        return true;
    }
    const ns::Value mobile = record.value("mobile");
    return !isBlankString(mobile) && safeString(mobile) == name;
}

std::string NQUserCenterEngine::alreadyLoginUserName() const {
    return getCurrentUserInfoByKey("username");
}

std::string NQUserCenterEngine::alreadyLoginUserID() const {
    return getCurrentUserInfoByKey("uid");
}

std::string NQUserCenterEngine::getCurrentUserInfoByKey(const std::string& key) const {
    const ns::Value record = SettingManager::userCenterUserInfo();
    if (!record.isDictionary() || isEmpty(record)) {
        return "";
    }
    const ns::Value value = record.value(key);
    return isBlankString(value) ? std::string() : safeString(value);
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
