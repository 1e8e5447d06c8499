#pragma once
// PumoAuthorize: obtains a community access token. startAuthorize opens the login dialog and, with its e-mail
// and password, posts the password grant (client id and secret, "password", the user's entries) to the
// community's login method; a login answer whose state is "y" and whose data.single has a token and a user id
// succeeds, anything else fails (error 101, code key "203"). The dialog's cancel closes it and reports a cancel.
//
// Made with ns::make. Thread: main thread.
#include "WeiBo/PumoLoginDelegate.h"
#include "WeiBo/PumoRequest.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

class PumoAuthorize;
class PumoLoginView;

class PumoAuthorizeDelegate {
public:
    virtual ~PumoAuthorizeDelegate() = default;
    virtual void authorizeDidSucceedWithAccessTokenUserIDExpiresInNickName(PumoAuthorize& authorize,
                                                                           const std::string& accessToken,
                                                                           const std::string& userID,
                                                                           long long expiresIn,
                                                                           const std::string& nick) = 0;
    virtual void authorizeDidFailWithError(PumoAuthorize& authorize, const std::string& error) = 0;
    virtual void authorizeCancel(PumoAuthorize& /*authorize*/, bool /*cancelled*/) {}
};

class PumoAuthorize : public ns::Object,
                      public PumoRequestDelegate,
                      public PumoLoginDelegate,
                      public std::enable_shared_from_this<PumoAuthorize> {
public:
    PumoAuthorize(std::string appKey, std::string appSecret);
    ~PumoAuthorize() override;

    const std::string& appKey() const { return appKey_; }
    std::shared_ptr<PumoAuthorizeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PumoAuthorizeDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<PumoRequest>& request() const { return request_; }
    const std::shared_ptr<PumoLoginView>& loginview() const { return loginview_; }

    void startAuthorize();
    void startAuthorizeUsingUserIDPassword(const std::string& userID, const std::string& password);
    void requestAccessTokenWithUserIDPassword(const std::string& userID, const std::string& password);
    void requestAccessTokenWithAuthorizeCode(const std::string& code);

    bool answersLoginDelegateWithUserIDPassword() const override { return true; }
    void loginDelegateWithUserIDPassword(const std::string& userID, const std::string& password) override;
    void pumoLoginViewDidReceiveAuthorizeCode(PumoLoginView& view, const std::string& code) override;
    void pumoLoginViewCancel(PumoLoginView& view, bool cancelled) override;

    void requestDidFinishLoadingWithResult(PumoRequest& request, const ns::Value& result) override;
    void requestDidFailWithError(PumoRequest& request, const std::string& error) override;

private:
    void post(const std::string& url, ns::Value params);

    std::string appKey_;
    std::string appSecret_;
    std::weak_ptr<PumoAuthorizeDelegate> delegate_;
    std::shared_ptr<PumoRequest> request_;
    std::shared_ptr<PumoLoginView> loginview_;
};
