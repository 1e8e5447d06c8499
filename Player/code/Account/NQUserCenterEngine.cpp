/*
 * Each request method here sends one request through NQDataModelEngine and turns whatever comes
 * back into a delegate call or a block call, with no result returned to the caller directly. A
 * successful loginDoneAction writes the login into SettingManager, and the later requests read the
 * user name, user id and token back from there, so they depend on a login having been stored
 * first. The engine itself keeps just the name and password of the attempt under way, and the play
 * history hooks are shared by all engines. Service fields are reduced to text or integers before
 * being compared, so a code may arrive as a JSON string or a number.
 */
#include "Player/code/Account/NQUserCenterEngine.h"

#include "Player/code/Account/UserInfo.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "service/NQDataModelEngine.h"
#include "service/NQOrderInfo.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"

#include <cmath>

namespace {

// A function-local static is built on first use, so the hooks can be installed whatever the order
// of static initialization. Both functions start empty, which is why the callers test them before
// calling.
NQUserCenterEngine::PlayHistorySync& playHistorySync() {
    static NQUserCenterEngine::PlayHistorySync sync;
    return sync;
}

// Goes through the safe text, so 1 and "1" give the same integer and an absent value gives 0.
// Callers that must tell an absent code from a zero have to look at the text first.
int integerOf(const ns::Value& value) {
    return ns::intValue(safeString(value));
}

// A value the safe-text rule can read: absent, a text or a number. A list, a dictionary or a flag where the
// service sends a code is a broken answer.
bool isTextLike(const ns::Value& value) {
    return value.isAbsentOrNull() || value.isText() || value.isNumber();
}

} // namespace

// Replaces both hooks together: a member left empty in the new value switches that step off.
void NQUserCenterEngine::setPlayHistorySync(PlayHistorySync sync) {
    playHistorySync() = std::move(sync);
}

// The delegate is looked up when the answer arrives, not when the request is sent, so a page that
// has gone by then is skipped silently. The locked pointer keeps the delegate alive until the call
// returns.
void NQUserCenterEngine::tellDelegate(const std::function<void(NQUserCenterEngineDelegate&)>& call) {
    if (const auto delegate = delegate_.lock()) {
        call(*delegate);
    }
}

std::string NQUserCenterEngine::loginSign(const std::string& version, const std::string& name,
                                          const std::string& password, const std::string& deviceId,
                                          const std::string& salt) {
    // The parts are joined without separators, so their order is part of the result: version
    // "1.2", name "a", password "b", device "c" and salt "d" hash the text "1.2abcd".
    return ns::md5Hex(version + name + password + deviceId + salt);
}

// Only sends the request; nothing is written to the settings until loginDoneAction has accepted
// the answer. One engine carries one login at a time, because the answer is stored with whatever
// name and password the two fields hold when it arrives.
void NQUserCenterEngine::logInWithUserIDAndPassword(const std::string& name, const std::string& password) {
    userId_ = name;
    userPwd_ = password;
    // Read once, so that the "devid" field and the device id inside the sign are the same string.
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
    // shared_from_this throws unless a shared_ptr already owns the engine, so engines have to come
    // from userCenterEngine and not from the stack.
    auto self = shared_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLogin, {}, "POST", form, [self](const ns::Value& answer) { self->loginDoneAction(answer); },
        [self](const std::optional<net::Error>&) { self->loginDoneAction(std::nullopt); });
}

// The fields are cleared before the delegate is told, so a delegate that starts a new login from
// inside the callback does not have its new name and password wiped afterwards. The settings are
// not touched: a login stored earlier survives a failed attempt.
void NQUserCenterEngine::failLogin(const std::string& message) {
    userId_.reset();
    userPwd_.reset();
    tellDelegate([&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidFailToLogInWithError(*this, message); });
}

// Works in two halves: every check comes first and leaves through failLogin, then the login is
// stored and announced. Nothing is written before the last check has passed, so a bad answer
// cannot leave half a login behind.
void NQUserCenterEngine::loginDoneAction(const std::optional<ns::Value>& answer) {
    const auto keep = weak_from_this().lock(); // the delegate may let the engine go
    // The test for nullopt has to stay first, since the other two dereference the answer.
    if (!answer || isEmpty(*answer) || !answer->isDictionary()) {
        failLogin(kLoginFailedMessage);
        return;
    }
    const ns::Value errorCode = answer->value("errorCode");
    // A list, dictionary or flag is refused here because its integer reading would say nothing
    // about success. An absent code passes, reads as 0 below, and leaves the decision to the check
    // of the bean.
    if (!isTextLike(errorCode)) {
        failLogin(kLoginFailedMessage);
        return;
    }
    if (integerOf(errorCode) != 0) {
        const ns::Value message = answer->value("message");
        // The service's own message is preferred; the fixed text stands in when it is absent or
        // blank.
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
    // This is the name typed at login, not the "username" of the record, because autoLogin sends
    // it again as the login name. If no attempt was started the name is stored empty, and
    // autoLogin then does nothing.
    SettingManager::setUserCenterUserName(userId_.value_or(""));
    // A refusal by the keychain does not undo the login: the record and name stay stored and the
    // delegate still hears of a success.
    if (!SettingManager::setUserCenterPassword(userPwd_.value_or(""))) {
        ns::log::warning("the keychain did not take the login password; automatic login will not work");
    }
    // Written on every successful password login, so that a true value left from before does not
    // outlast it.
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kThirdPartyLoginKey);
    if (!SettingManager::setUserCenterTVToken(safeString(bean.value("tv_token")))) {
        ns::log::warning("the keychain did not take the login token");
    }
    ns::UserDefaults::shared()->synchronize(); // the login name too, before anything else happens
    // Runs after the record and token are stored, so a hook that reads the login from the settings
    // finds the new one.
    if (const auto& upload = playHistorySync().uploadRecentThenMerge) {
        upload();
    }
    NQDataCenter::loginToUserCenter();
    // Told last, so a page that reads the settings in this callback sees the complete login.
    tellDelegate([&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidLogIn(*this); });
}

// Without a usable name and password it returns with no request and no callback, so the caller
// cannot wait for an answer.
void NQUserCenterEngine::autoLogin() {
    const auto name = SettingManager::userCenterUserName();
    const auto password = SettingManager::userCenterPassword();
    if (!name || !password || isBlankString(*name) || isBlankString(*password)) {
        return;
    }
    checkTokenExpired();
}

// Ends in a fresh password login or in a logout. With no token there is nothing to check and the
// login is sent directly. The name and password are read before the request and copied into the
// callbacks, so the login uses that pair even if the settings change meanwhile.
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
            // A status of 1 or "1" logs in again, which also stores a new token. Any other answer,
            // including one without a status, logs out; a request that fails does not, so being
            // offline leaves the stored login in place and merely tries the password.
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
    // Single exit for every outcome, which keeps the order fixed: the delegate first, then the
    // block, both with the same pointer. A null pointer stands for each kind of failure.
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
            // The default nickname goes into the object handed to the page; the record stored
            // below is the service's own bean, where the nickname stays blank.
            if (info && isBlankString(info->nickname().value_or(""))) {
                info->setNickname(std::string(info->isvip() ? kMemberNickname : kUserNickname));
            }
            // Stored even when no UserInfo could be made from the bean, so a null result does not
            // prove that the stored record is unchanged.
            SettingManager::setUserCenterUserInfo(bean);
            answered(std::move(info));
        },
        [answered](const std::optional<net::Error>&) { answered(nullptr); });
}

void NQUserCenterEngine::resetLoginUserID() {
    // Must come before the reset: afterwards the merge would run with nobody logged in.
    if (const auto& merge = playHistorySync().mergeCloud) {
        merge();
    }
    SettingManager::resetUserInfo();
}

// Compares with the e-mail address and mobile number of the stored record, not with its user name.
// The match is exact, so a different letter case counts as another user.
bool NQUserCenterEngine::isAlreadyLoginWithUserID(const std::string& name) const {
    const ns::Value record = SettingManager::userCenterUserInfo();
    if (isBlankString(name) || !record.isDictionary()) {
        return false;
    }
    // A blank field is skipped and cannot match. A number is compared by its text, so a stored 123
    // equals the name "123".
    const ns::Value email = record.value("email");
    if (!isBlankString(email) && safeString(email) == name) {
        return true;
    }
    const ns::Value mobile = record.value("mobile");
    return !isBlankString(mobile) && safeString(mobile) == name;
}

// Comes from the service's record and can differ from the name typed at login, which
// SettingManager keeps separately.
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
    // A numeric value is returned as text, so a uid of 42 gives "42". The caller gets the same
    // empty string for a missing key as for nobody logged in.
    const ns::Value value = record.value(key);
    return isBlankString(value) ? std::string() : safeString(value);
}

void NQUserCenterEngine::checkMovieAvailableWithFinishBlock(const std::string& albumId,
                                                            std::function<void(int, int)> block) {
    if (!block) {
        return;
    }
    // Checked before the login, so a blank album id gives 3 even when nobody is logged in. This
    // outcome and the next reach the block before the method returns; the others come later, with
    // the answer.
    if (isBlankString(albumId)) {
        block(3, -1);
        return;
    }
    // Either blank is nobody logged in: the request would name no user.
    if (isBlankString(SettingManager::alreadyLoginUserName()) || !SettingManager::isUserLogin()) {
        block(1, -1);
        return;
    }
    // The callbacks hold only the block, not the engine, so a caller that needs the engine alive
    // has to capture it in the block, as checkMovieAvailable does.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kEntitlement,
        {albumId, SettingManager::alreadyLoginUserName(), SettingManager::alreadyLoginUserID()}, "GET", ns::Value(),
        [block](const ns::Value& answer) {
            if (integerOf(answer.value("status")) == 1) {
                block(0, -1);
            } else {
                // For example, a status of 0 with a ticketSize of "3" gives (2, 3).
                block(2, integerOf(answer.value("values").value("ticketSize")));
            }
        },
        [block](const std::optional<net::Error>&) { block(3, -1); });
}

// --- Registration, account changes, entitlement and points orders ---

void NQUserCenterEngine::checkRegisterNameExists(const std::string& name) {
    auto self = shared_from_this();
    // The message tells failures apart: nullopt means that the request failed, while a text,
    // possibly empty, comes from an answer.
    auto answered = [self](bool success, bool registered, std::optional<std::string> message) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(*self, success, registered,
                                                                                         message);
        });
    };
    // Anything that is not a valid e-mail address, a mistyped one included, is checked as a mobile
    // number.
    NQDataModelEngine::refreshTaskWithUrlModule(
        isValidEmail(name) ? URLModule::kCheckEmail : URLModule::kCheckMobile, {name}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const ns::Value errorCode = answer.value("errorCode");
            // A number is read as its text: 0 is a success.
            if (!isTextLike(errorCode) || isBlankString(safeString(errorCode)) || integerOf(errorCode) != 0) {
                answered(false, false, safeString(answer.value("message")));
                return;
            }
            answered(true, integerOf(answer.value("bean").value("result")) == 1, std::string());
        },
        [answered](const std::optional<net::Error>&) { answered(false, false, std::nullopt); });
}

void NQUserCenterEngine::sendAuthCodeSMS(const std::string& mobile) {
    auto self = shared_from_this();
    // A refusal by the service and a failed request both arrive as false, without a message.
    auto answered = [self](bool success) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidSendAuthCodeSMSIsSuccess(*self, success); });
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSendSMSCode, {mobile}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            // Read as text: the number 200 counts too.
            answered(safeString(answer.value("code")) == "200");
        },
        [answered](const std::optional<net::Error>&) { answered(false); });
}

void NQUserCenterEngine::registerWithParams(const std::vector<std::string>& params) {
    // Missing trailing entries read as empty, so a short list still sends all five fields: with
    // three entries, "nickname" and "vcode" go out as "". The reference to params is used only
    // while the form is built, before the method returns.
    auto at = [&params](std::size_t i) { return i < params.size() ? params[i] : std::string(); };
    const ns::Value form = ns::Value::dictionaryOf(
        {{"email", at(0)}, {"mobile", at(1)}, {"password", at(2)}, {"nickname", at(3)}, {"vcode", at(4)}});
    auto self = shared_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kRegister, {}, "POST", form,
        [self](const ns::Value& answer) {
            const ns::Value errorCode = answer.value("errorCode");
            const std::string message = safeString(answer.value("message"));
            // An absent code reads as 0 and counts as registered, unlike in
            // checkRegisterNameExists.
            if (isTextLike(errorCode) && integerOf(errorCode) == 0) {
                self->tellDelegate(
                    [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidRegisterWithMessage(*self, message); });
            } else {
                self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
                    d.NQUserCenterEngineDidFailToRegisterWithError(*self, message);
                });
            }
        },
        [self](const std::optional<net::Error>&) {
            // nullopt marks a request that failed; a refusal by the service carries a text, even
            // if it is empty.
            self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
                d.NQUserCenterEngineDidFailToRegisterWithError(*self, std::nullopt);
            });
        });
}

void NQUserCenterEngine::registerWithEmailAndPassword(const std::string& email, const std::string& password) {
    // The empty strings hold the places of the mobile number, nickname and SMS code, since
    // registerWithParams goes by position.
    registerWithParams({email, "", password, "", ""});
}

void NQUserCenterEngine::registerWithPhoneNumberAndPasswordAndAuthCode(const std::string& mobile,
                                                                       const std::string& password,
                                                                       const std::string& code) {
    registerWithParams({"", mobile, password, "", code});
}

namespace {

// The common result of the three account changes. Left at its defaults it stands for a failed
// request: no success and neither text. After an answer, readChange has set both texts, though
// they may be empty.
struct ChangeAnswer {
    bool success = false;
    std::optional<std::string> message;
    std::optional<std::string> errorCode;
};

ChangeAnswer readChange(const ns::Value& answer) {
    ChangeAnswer read;
    const std::string status = safeString(answer.value("status"));
    read.errorCode = safeString(answer.value("errorCode"));
    read.message = safeString(answer.value("message"));
    // Both codes must agree, compared as text: status 1 with errorCode 0 is a success, while
    // status 1 with no errorCode, or with 1020, is not.
    read.success = !isBlankString(status) && status == "1" && read.errorCode == "0";
    return read;
}

} // namespace

// The error code is not passed on, and an expired login is reported like any other failure without
// a logout. The stored record is not changed either, so it shows the former address until
// getUserInfo fetches a new one.
void NQUserCenterEngine::changeEmail(const std::string& email) {
    auto self = shared_from_this();
    auto answered = [self](const ChangeAnswer& change) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidChangeEmailIsSuccessWithError(*self, change.success, change.message);
        });
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kBindEmail, {SettingManager::alreadyLoginUserID(), SettingManager::userCenterTVToken(), email},
        "GET", ns::Value(), [answered](const ns::Value& answer) { answered(readChange(answer)); },
        [answered](const std::optional<net::Error>&) { answered({}); });
}

void NQUserCenterEngine::changeMobile(const std::string& mobile) {
    auto self = shared_from_this();
    auto answered = [self](const ChangeAnswer& change) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidChangeMobileIsSuccessWithErrorWithErrorCode(*self, change.success, change.message,
                                                                               change.errorCode);
        });
    };
    const ns::Value form = ns::Value::dictionaryOf({{"uid", SettingManager::alreadyLoginUserID()},
                                                    {"mobile", mobile},
                                                    {"tk", SettingManager::userCenterTVToken()}});
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kChangeMobile, {}, "POST", form,
        [answered](const ns::Value& answer) {
            const ChangeAnswer change = readChange(answer);
            // readChange has filled errorCode for every answer, so the dereference has a value.
            // The reset goes straight to SettingManager and not through resetLoginUserID, so the
            // play history merge does not run; it comes before the callback, where the page then
            // finds nobody logged in.
            if (ns::intValue(*change.errorCode) == kLoginExpiredCode) {
                SettingManager::resetUserInfo();
            }
            answered(change);
        },
        [answered](const std::optional<net::Error>&) { answered({}); });
}

void NQUserCenterEngine::changePasswordAndOldPassword(const std::string& newPassword, const std::string& oldPassword) {
    auto self = shared_from_this();
    auto answered = [self](const ChangeAnswer& change) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidChangePasswordIsSuccessWithErrorWithErrorCode(*self, change.success, change.message,
                                                                                 change.errorCode);
        });
    };
    const ns::Value form = ns::Value::dictionaryOf({{"uid", SettingManager::alreadyLoginUserID()},
                                                    {"oldpwd", oldPassword},
                                                    {"newpwd", newPassword},
                                                    {"tk", SettingManager::userCenterTVToken()}});
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kChangePassword, {}, "POST", form,
        [answered, newPassword](const ns::Value& answer) {
            const ChangeAnswer change = readChange(answer);
            if (ns::intValue(*change.errorCode) == kLoginExpiredCode) {
                SettingManager::resetUserInfo();
            } else if (change.success && SettingManager::userCenterPassword()) {
                // The automatic login would otherwise fail with the old one.
                SettingManager::setUserCenterPassword(newPassword);
            }
            answered(change);
        },
        [answered](const std::optional<net::Error>&) { answered({}); });
}

void NQUserCenterEngine::checkMovieAvailable(const std::string& albumId) {
    auto self = shared_from_this();
    // The voucher count is dropped. For a blank album id or a missing login the delegate is called
    // before this method returns.
    checkMovieAvailableWithFinishBlock(albumId, [self](int state, int) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidCheckMovieAvailableWithError(*self, state); });
    });
}

void NQUserCenterEngine::generateOrderIDWithPTypeAndPidAndVid(const std::string& ptype, const std::string& pid,
                                                              const std::string& vid) {
    auto self = shared_from_this();
    // The pair tells the outcomes apart: an id with an empty message is an order, an empty id
    // carries the reason if there is one, and two nullopts mean that the request failed.
    auto answered = [self](std::optional<std::string> orderId, std::optional<std::string> message) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidGenerateOrderIDWithOrderIDWithError(*self, orderId, message);
        });
    };
    const std::string userName = SettingManager::alreadyLoginUserName();
    if (isBlankString(userName)) {
        answered(std::string(), std::string(AlertTexts::kLoginFirstTip));
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        SettingManager::isAudit() ? URLModule::kOrderIdAudit : URLModule::kOrderId,
        {ptype, pid, vid, "", "41", userName}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const std::string orderId = safeString(answer.value("orderId"));
            const ns::Value error = answer.value("error");
            // The error text is read only when there is no order id, so an answer holding both
            // counts as an order with an empty message.
            answered(orderId,
                     isBlankString(orderId) && error.isDictionary() ? safeString(error.value("msg")) : std::string());
        },
        [answered](const std::optional<net::Error>&) { answered(std::nullopt, std::nullopt); });
}

void NQUserCenterEngine::getLeftQiPoint() {
    auto self = shared_from_this();
    // A balance of 0 also stands for nobody logged in, a refused status and a failed request; the
    // delegate cannot tell them from an empty account.
    auto answered = [self](int balance) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidGetLeftQiPointLeftQiPoint(*self, balance); });
    };
    const std::string userName = SettingManager::alreadyLoginUserName();
    if (isBlankString(userName)) {
        answered(0);
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kPointBalance, {userName}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const std::string status = safeString(answer.value("status"));
            // The status is compared as text because "00" would be lost in an integer. Status "00"
            // with balance "250" gives 250; a numeric status 0 reads as "0" and gives 0.
            answered(!isBlankString(status) && status == "00" ? integerOf(answer.value("balance")) : 0);
        },
        [answered](const std::optional<net::Error>&) { answered(0); });
}

void NQUserCenterEngine::getVipCancelTime() {
    auto self = shared_from_this();
    auto answered = [self](const std::string& time) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidGetVipCancelTimeCancelTime(*self, time); });
    };
    const std::string userName = SettingManager::alreadyLoginUserName();
    if (isBlankString(userName)) {
        answered("");
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVipCancelTime, {userName}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const ns::Value data = answer.value("data");
            // With no entry in the list, as with a failed request, the delegate is not called, so
            // a page should not hold a loading view open for this answer.
            if (!data.isArray() || data.count() == 0) {
                return;
            }
            // The service counts in milliseconds and the date in seconds: 1500000000000 becomes
            // 1500000000. An absent time reads as 0 and ends as an empty string, and the finite
            // check is needed because infinity is also greater than 0.
            const double seconds = ns::doubleValue(safeString(data.at(0).value("canceltime"))) / 1000;
            answered(seconds > 0 && std::isfinite(seconds)
                         ? ns::DateFormatter::format(ns::Date::fromSecondsSince1970(seconds), "yyyy-MM-dd HH:mm")
                         : std::string());
        },
        [](const std::optional<net::Error>&) {});
}

// Each product is rounded to single precision before the next step, so folding the two into one
// multiplication by 100 could change the price sent. For example, 12.5 gives 125 and then 1250.
int NQUserCenterEngine::priceInHundredths(float singlePrice) {
    const float tenths = singlePrice * 10.0F;
    const float hundredths = tenths * 10.0F;
    // Written as a negated comparison so that NaN, which compares false, also returns 0. The limit
    // rounds to 2147483648 as a float, so every value let through fits an int; converting a larger
    // one would be undefined behaviour.
    if (!(std::fabs(hundredths) < 2147483647.0F)) {
        return 0;
    }
    return static_cast<int>(hundredths);
}

// Matches the exact four characters; any other text, the empty one included, gets the general
// failure message.
std::string NQUserCenterEngine::payResultMessage(const std::string& result) {
    if (result == "0000") {
        return "支付成功";
    }
    if (result == "0002") {
        return "MD5校验失败";
    }
    if (result == "1001") {
        return "交易超时";
    }
    if (result == "1003") {
        return "账户悦点不足";
    }
    return "支付失败";
}

void NQUserCenterEngine::payOrder(const NQOrderInfo& order) {
    auto self = shared_from_this();
    auto answered = [self](bool success, std::optional<std::string> message) {
        self->tellDelegate([&](NQUserCenterEngineDelegate& d) {
            d.NQUserCenterEngineDidPayOrderIsSuccessWithError(*self, success, message);
        });
    };
    const std::string userName = SettingManager::alreadyLoginUserName();
    if (isBlankString(userName)) {
        // An empty message, not nullopt, separates a missing login from a request that failed.
        answered(false, std::string());
        return;
    }
    // The order is read in full while the parameters are built and is not captured, so the caller
    // may drop it once this returns. An unset product name or order id is sent as an empty string.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kPayOrder,
        {userName, URLEncodedString(order.productName().value_or("")),
         std::to_string(priceInHundredths(order.singlePrice())), order.orderId().value_or("")},
        "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            // A missing result reads as "" and is a failure. Success and message come from the
            // same text, so they cannot disagree.
            const std::string result = safeString(answer.value("result"));
            answered(result == "0000", payResultMessage(result));
        },
        [answered](const std::optional<net::Error>&) { answered(false, std::nullopt); });
}

// Sends the order id alone and does not look at the login first, unlike payOrder.
void NQUserCenterEngine::payOrderResult(const std::string& orderId) {
    auto self = shared_from_this();
    auto answered = [self](bool success) {
        self->tellDelegate(
            [&](NQUserCenterEngineDelegate& d) { d.NQUserCenterEngineDidPayOrderResultIsSuccess(*self, success); });
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kPayResult, {orderId}, "GET", ns::Value(),
        [answered](const ns::Value& answer) {
            const std::string stat = safeString(answer.value("stat"));
            // Only the text "00" is a success; a numeric 0 reads as "0" and gives false, as do a
            // missing stat and a failed request.
            answered(!isBlankString(stat) && stat == "00");
        },
        [answered](const std::optional<net::Error>&) { answered(false); });
}
