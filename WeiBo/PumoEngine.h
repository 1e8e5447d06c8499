#pragma once
// PumoEngine: the session with the service's own community. A valid session is a stored token with an expiry
// ahead; every validity check reloads the stored session first and deletes one that has expired. logIn opens the
// login dialog through PumoAuthorize (or answers at once when the session is valid); the token, refresh token
// live in the secure store ("pumo_access_Token", "pumo_refresh_Token"), the expiry ("%lf" seconds since 1970),
// user id and nick in the user defaults ("pumo_expiration_time", "pumo_uid", "pumo_nick"). Authenticated calls
// go to the community's API base with the token as "oauth_token"; one request is in flight at a time, a new one
// disconnects the previous (which then reports nothing). A call without a valid session sends nothing and
// reports nothing. Logout deletes the stored session before it tells the delegate.
//
// Made with ns::make. Thread: main thread.
#include "WeiBo/PumoAuthorize.h"
#include "WeiBo/PumoRequest.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

class PumoEngine;

class PumoEngineDelegate {
public:
    virtual ~PumoEngineDelegate() = default;
    virtual void PumoDidLogin() {}
    virtual void PumoDidNotLogin(bool /*cancelled*/) {}
    virtual void PumoDidLogout() {}
    virtual void PumoAlreadyLoggedIn() {}
    virtual void pumoRequestDidFailWithError(PumoEngine& /*engine*/, const std::string& /*error*/) {}
    virtual void pumoRequestDidSucceedWithResult(PumoEngine& /*engine*/, const ns::Value& /*result*/) {}
};

class PumoEngine : public ns::Object,
                   public PumoRequestDelegate,
                   public PumoAuthorizeDelegate,
                   public std::enable_shared_from_this<PumoEngine> {
public:
    static constexpr const char* kAccessTokenKey = "pumo_access_Token";
    static constexpr const char* kRefreshTokenKey = "pumo_refresh_Token";
    static constexpr const char* kExpirationTimeKey = "pumo_expiration_time";
    static constexpr const char* kUidKey = "pumo_uid";
    static constexpr const char* kNickKey = "pumo_nick";

    PumoEngine(std::string appKey, std::string appSecret);
    ~PumoEngine() override;

    const std::string& appKey() const { return appKey_; }
    const std::string& userID() const { return userID_; }
    const std::string& nick() const { return nick_; }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& refreshToken() const { return refreshToken_; }
    double expireTime() const { return expireTime_; }
    const std::shared_ptr<PumoRequest>& request() const { return request_; }
    const std::shared_ptr<PumoAuthorize>& authorize() const { return authorize_; }
    std::shared_ptr<PumoEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PumoEngineDelegate> delegate) { delegate_ = std::move(delegate); }

    void logIn();
    void logInUsingUserIDPassword(const std::string& userID, const std::string& password);
    void logout(std::weak_ptr<PumoEngineDelegate> delegate);
    bool isSessionValid();
    bool isAuthorizeExpired();
    void loadRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                   const ns::Value& params, int postDataType, const ns::Value& httpHeaderFields);
    void requestAccessTokenWithUserIDPassword(const std::string& userID, const std::string& password);
    void createUserSessionInfo();
    void delUserSessionInfo();
    // The stored user id and nick (the share's "uid" and "nick").
    static std::string storedUserID();
    static std::string storedNick();

    void authorizeDidSucceedWithAccessTokenUserIDExpiresInNickName(PumoAuthorize& authorize,
                                                                   const std::string& accessToken,
                                                                   const std::string& userID, long long expiresIn,
                                                                   const std::string& nick) override;
    void authorizeDidFailWithError(PumoAuthorize& authorize, const std::string& error) override;
    void authorizeCancel(PumoAuthorize& authorize, bool cancelled) override;
    void requestDidFinishLoadingWithResult(PumoRequest& request, const ns::Value& result) override;
    void requestDidFailWithError(PumoRequest& request, const std::string& error) override;

private:
    void loadUserSessionInfo();
    std::shared_ptr<PumoAuthorize> newAuthorize();

    std::string appKey_;
    std::string appSecret_;
    std::string userID_;
    std::string nick_;
    std::string accessToken_;
    std::string refreshToken_;
    double expireTime_ = 0;
    std::shared_ptr<PumoRequest> request_;
    std::shared_ptr<PumoAuthorize> authorize_;
    std::weak_ptr<PumoEngineDelegate> delegate_;
};
