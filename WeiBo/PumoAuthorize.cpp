/*
 * Turns a user's entries or an authorization code into a token request, and its answer into a call
 * on the delegate. The dialog hands its entries to loginDelegateWithUserIDPassword, or a caller
 * supplies them directly; both ways end in post, which keeps one current request. The answer
 * returns through the two request callbacks. Delegates are held weakly, so with none set an
 * outcome is dropped.
 */
#include "WeiBo/PumoAuthorize.h"

#include "WeiBo/PumoLoginView.h"
#include "WeiBo/ShareConfiguration.h"

PumoAuthorize::PumoAuthorize(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {}

PumoAuthorize::~PumoAuthorize() {
    if (request_) {
        // The delegate is cleared first, so nothing that happens during the disconnect can call
        // into an object being destroyed.
        request_->setDelegate({});
        request_->disconnect();
    }
}

void PumoAuthorize::startAuthorize() {
    loginview_ = ns::make<PumoLoginView>();
    // Set before the dialog appears, so that its first event already has a receiver.
    loginview_->setDelegate(ns::weakSelf<PumoLoginDelegate>(this));
    loginview_->show(true);
}

void PumoAuthorize::startAuthorizeUsingUserIDPassword(const std::string& userID, const std::string& password) {
    requestAccessTokenWithUserIDPassword(userID, password);
}

// A new request replaces the one before it, which is disconnected first. The new one is stored
// before it connects, so request() already returns it if an answer comes during connect.
void PumoAuthorize::post(const std::string& url, ns::Value params) {
    if (request_) {
        request_->disconnect();
    }
    request_ = PumoRequest::requestWithURL(url, "POST", params, PumoRequest::kPostForm, ns::Value(),
                                           ns::weakSelf<PumoRequestDelegate>(this));
    request_->connect();
}

void PumoAuthorize::requestAccessTokenWithUserIDPassword(const std::string& userID, const std::string& password) {
    post(ShareConfiguration::shared()->pumoApiBase + "user/login", ns::Value::dictionaryOf({
                                                                       {"client_id", appKey_},
                                                                       {"client_secret", appSecret_},
                                                                       {"grant_type", "password"},
                                                                       {"username", userID},
                                                                       {"password", password},
                                                                   }));
}

void PumoAuthorize::requestAccessTokenWithAuthorizeCode(const std::string& code) {
    // Nothing hands this client a code; the grant carries it under "code" should one come.
    post(ShareConfiguration::shared()->pumoTokenURL, ns::Value::dictionaryOf({
                                                         {"client_id", appKey_},
                                                         {"client_secret", appSecret_},
                                                         {"grant_type", "authorization_code"},
                                                         {"code", code},
                                                     }));
}

void PumoAuthorize::loginDelegateWithUserIDPassword(const std::string& userID, const std::string& password) {
    requestAccessTokenWithUserIDPassword(userID, password);
}

void PumoAuthorize::pumoLoginViewDidReceiveAuthorizeCode(PumoLoginView& view, const std::string& code) {
    // Closing the dialog or telling the delegate may release the last reference to this object,
    // which is still used afterwards.
    const auto keep = weak_from_this().lock();
    view.close(false);
    // The dialog reports a cancel as a special code, which must not be sent as a grant.
    if (code == PumoLoginView::kCancelCode) {
        if (auto receiver = delegate()) {
            receiver->authorizeCancel(*this, true);
        }
        return;
    }
    requestAccessTokenWithAuthorizeCode(code);
}

void PumoAuthorize::pumoLoginViewCancel(PumoLoginView& /*view*/, bool /*cancelled*/) {
    if (auto receiver = delegate()) {
        receiver->authorizeCancel(*this, true);
    }
}

void PumoAuthorize::requestDidFinishLoadingWithResult(PumoRequest& /*request*/, const ns::Value& result) {
    const auto keep = weak_from_this().lock();
    auto receiver = delegate();
    if (!receiver) {
        return;
    }
    const ns::Value single = result.value("data").value("single");
    const bool accepted = result.isDictionary() && result.value("state").description() == "y";
    // A null counts as missing, so it cannot pass the test below as text. An answer with state "y"
    // and a token but a null uid therefore fails.
    const std::string token = single.value("token").isAbsentOrNull() ? "" : single.value("token").description();
    const std::string uid = single.value("uid").isAbsentOrNull() ? "" : single.value("uid").description();
    if (accepted && !token.empty() && !uid.empty()) {
        // The nick is optional: without one the login still succeeds, with an empty name.
        const std::string nick = single.value("nick").isText() ? single.text("nick") : "";
        receiver->authorizeDidSucceedWithAccessTokenUserIDExpiresInNickName(
            *this, token, uid, single.value("expires").integerValue(), nick);
        return;
    }
    receiver->authorizeDidFailWithError(
        *this, PumoRequest::errorWithCodeUserInfo(101, ns::Value::dictionaryOf({{PumoRequest::kErrorCodeKey, "203"}})));
}

// A request that fails by itself passes its own error on unchanged, unlike a refused answer, which
// gets the fixed one.
void PumoAuthorize::requestDidFailWithError(PumoRequest& /*request*/, const std::string& error) {
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->authorizeDidFailWithError(*this, error);
    }
}
