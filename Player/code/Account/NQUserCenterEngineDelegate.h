#pragma once
// What an account engine tells whoever asked. Every method is optional: the default does nothing, as a delegate
// that does not answer the method.
#include <memory>
#include <optional>
#include <string>

class NQUserCenterEngine;
class UserInfo;

class NQUserCenterEngineDelegate {
public:
    virtual ~NQUserCenterEngineDelegate() = default;

    // The refreshed user record, nullptr when the refresh failed or the record lacks a required key.
    virtual void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine&, std::shared_ptr<UserInfo>) {}
    // Never sent: a login always sends its request. Pages may still close their loading view in it.
    virtual void NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine&) {}
    virtual void NQUserCenterEngineDidLogIn(NQUserCenterEngine&) {}
    virtual void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& /*message*/) {}
    virtual void NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&, const std::string& /*message*/) {}
    virtual void NQUserCenterEngineDidFailToRegisterWithError(NQUserCenterEngine&,
                                                              const std::optional<std::string>& /*message*/) {}
    virtual void NQUserCenterEngineDidCheckMovieAvailableWithError(NQUserCenterEngine&, int /*state*/) {}
    virtual void
    NQUserCenterEngineDidGenerateOrderIDWithOrderIDWithError(NQUserCenterEngine&,
                                                             const std::optional<std::string>& /*orderId*/,
                                                             const std::optional<std::string>& /*message*/) {}
    virtual void NQUserCenterEngineDidGetLeftQiPointLeftQiPoint(NQUserCenterEngine&, int /*balance*/) {}
    virtual void NQUserCenterEngineDidGetVipCancelTimeCancelTime(NQUserCenterEngine&, const std::string& /*time*/) {}
    virtual void NQUserCenterEngineDidPayOrderIsSuccessWithError(NQUserCenterEngine&, bool /*success*/,
                                                                 const std::optional<std::string>& /*message*/) {}
    virtual void NQUserCenterEngineDidPayOrderResultIsSuccess(NQUserCenterEngine&, bool /*success*/) {}
    virtual void NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
        NQUserCenterEngine&, bool /*success*/, bool /*registered*/, const std::optional<std::string>& /*message*/) {}
    virtual void NQUserCenterEngineDidSendAuthCodeSMSIsSuccess(NQUserCenterEngine&, bool /*success*/) {}
    virtual void NQUserCenterEngineDidChangeEmailIsSuccessWithError(NQUserCenterEngine&, bool /*success*/,
                                                                    const std::optional<std::string>& /*message*/) {}
    virtual void
    NQUserCenterEngineDidChangeMobileIsSuccessWithErrorWithErrorCode(NQUserCenterEngine&, bool /*success*/,
                                                                     const std::optional<std::string>& /*message*/,
                                                                     const std::optional<std::string>& /*errorCode*/) {}
    virtual void NQUserCenterEngineDidChangePasswordIsSuccessWithErrorWithErrorCode(
        NQUserCenterEngine&, bool /*success*/, const std::optional<std::string>& /*message*/,
        const std::optional<std::string>& /*errorCode*/) {}
};
