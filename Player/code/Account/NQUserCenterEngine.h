#pragma once
// The client of the account service. An engine is a short-lived request object: each page that sends account
// requests makes its own (userCenterEngine) and is its delegate. The login state is not kept here but in the
// settings store (SettingManager), where every page reads it: a login writes the user record, the login name,
// the password and the token there (the last two in the keychain), a logout clears them. Each request's
// callback holds the engine, so an engine nobody keeps still finishes what it started.
//
// The service answers with flat JSON objects ("errorCode", "message", "status", "bean"); a text value is read
// with the safe-text rule (absent reads "", a number its decimal text). Passwords, tokens and signs are never
// logged.
//
// Thread: main thread; every answer arrives there.
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQOrderInfo;

class NQUserCenterEngine : public ns::Object, public std::enable_shared_from_this<NQUserCenterEngine> {
public:
    // What a login asks of the play history, which lives above this layer (installed at launch).
    struct PlayHistorySync {
        std::function<void()> uploadRecentThenMerge; // after a login: upload the newest rows, then merge the cloud
        std::function<void()> mergeCloud;            // at a logout, with the login about to be cleared
    };
    static void setPlayHistorySync(PlayHistorySync sync);

    static constexpr const char* kLoginSignSaltName = "loginSign";
    static constexpr const char* kLoginFailedMessage = "登录失败";
    static constexpr const char* kMemberNickname = "悦映会员";
    static constexpr const char* kUserNickname = "悦映用户";
    static constexpr int kLoginExpiredCode = 1020;

    // A new engine on every call.
    static std::shared_ptr<NQUserCenterEngine> userCenterEngine() { return ns::make<NQUserCenterEngine>(); }

    std::shared_ptr<NQUserCenterEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQUserCenterEngineDelegate> delegate) { delegate_ = std::move(delegate); }
    // The login attempt under way: set when it starts, cleared when it fails.
    const std::optional<std::string>& userId() const { return userId_; }
    const std::optional<std::string>& userPwd() const { return userPwd_; }

    // Password login (an e-mail address or a mobile number): answers DidLogIn or DidFailToLogInWithError.
    void logInWithUserIDAndPassword(const std::string& name, const std::string& password);
    // The completion of a login: the answer, or nullopt when the request failed.
    void loginDoneAction(const std::optional<ns::Value>& answer);
    // At launch: with a stored name and password, checks the stored token and logs in again (or logs out when
    // the service no longer knows the token).
    void autoLogin();
    void checkTokenExpired();
    // Refreshes the stored user record: answers DidGetUserInfoWithUserInfo.
    void getUserInfo();
    // The same refresh for a caller without a delegate of its own (the push to a television): `finish` gets
    // what the delegate gets, after it.
    void getUserInfoWithFinishBlock(std::function<void(std::shared_ptr<UserInfo>)> finish);
    // Local logout: no request of its own beyond the play history's merge, no callback, no notification.
    void resetLoginUserID();

    bool isAlreadyLoginWithUserID(const std::string& name) const;
    std::string alreadyLoginUserName() const;
    std::string alreadyLoginUserID() const;
    std::string getCurrentUserInfoByKey(const std::string& key) const; // "" when absent or blank

    // The login sign: md5 (lower-case hex) of the bundle version, name, password, device id and salt.
    static std::string loginSign(const std::string& version, const std::string& name, const std::string& password,
                                 const std::string& deviceId, const std::string& salt);

    // Whether a login name is registered (module 77 for an e-mail address, else 76).
    void checkRegisterNameExists(const std::string& name);
    void sendAuthCodeSMS(const std::string& mobile);
    // [e-mail, mobile, password, nickname, SMS code]; registering does not log in.
    void registerWithParams(const std::vector<std::string>& params);
    void registerWithEmailAndPassword(const std::string& email, const std::string& password);
    void registerWithPhoneNumberAndPasswordAndAuthCode(const std::string& mobile, const std::string& password,
                                                       const std::string& code);
    // Changes of the logged-in account; error code 1020 of a mobile or password change (the login has expired)
    // logs out before the delegate hears of it. A changed password replaces a stored one.
    void changeEmail(const std::string& email);
    void changeMobile(const std::string& mobile);
    void changePasswordAndOldPassword(const std::string& newPassword, const std::string& oldPassword);
    // The delegate form of the entitlement check: the states of the block form, no voucher count.
    void checkMovieAvailable(const std::string& albumId);
    // Points orders of the logged-in user; without one, each answers at once without a request.
    void generateOrderIDWithPTypeAndPidAndVid(const std::string& ptype, const std::string& pid, const std::string& vid);
    void getLeftQiPoint();
    void getVipCancelTime();
    void payOrder(const NQOrderInfo& order);
    void payOrderResult(const std::string& orderId);

    // The price sent for an order: singlePrice × 10 × 10 in single precision, truncated (0.29 gives 28).
    static int priceInHundredths(float singlePrice);
    // The message of a payment's "result" code; empty for "0000" is never asked: "支付成功".
    static std::string payResultMessage(const std::string& result);

    // Whether the logged-in user may watch the album (one GET, not cancellable). block(availability, vouchers):
    // (3, -1) for a blank album id or a failed request; (1, -1) when no user is logged in; (0, -1) when the
    // answer's "status" is 1; otherwise (2, the answer's "values"."ticketSize", 0 when absent).
    void checkMovieAvailableWithFinishBlock(const std::string& albumId, std::function<void(int, int)> block);

private:
    void failLogin(const std::string& message);
    void tellDelegate(const std::function<void(NQUserCenterEngineDelegate&)>& call);

    std::weak_ptr<NQUserCenterEngineDelegate> delegate_;
    std::optional<std::string> userId_;
    std::optional<std::string> userPwd_;
};
