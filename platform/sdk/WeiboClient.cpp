#include "platform/sdk/WeiboClient.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/sdk/SocialStandIns.h"

#include <algorithm>
#include <cctype>

namespace sdk {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

WeiboClient::WeiboClient(std::string appKey, std::string appSecret, std::string redirectURI,
                         std::weak_ptr<WeiboClientDelegate> delegate)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectURI_(std::move(redirectURI)),
      delegate_(std::move(delegate)) {}

bool WeiboClient::isAuthValid() const {
    return !accessToken_.empty() && expirationDate_ > ns::Date::now().timeIntervalSince1970();
}

bool WeiboClient::isAuthorizeExpired() const {
    return !accessToken_.empty() && expirationDate_ <= ns::Date::now().timeIntervalSince1970();
}

void WeiboClient::logIn() {
    const auto script = SocialStandIns::shared();
    const SocialOutcome outcome = script->login;
    const std::string token = script->accessToken;
    const std::string user = script->userId;
    const double expiresIn = script->expiresIn;
    ns::dispatchAsyncMain(ns::guard(this, [this, outcome, token, user, expiresIn] {
        auto delegate = delegate_.lock();
        if (outcome == SocialOutcome::Success) {
            accessToken_ = token;
            userID_ = user;
            expirationDate_ = ns::Date::now().timeIntervalSince1970() + expiresIn;
        }
        if (!delegate) {
            return;
        }
        switch (outcome) {
        case SocialOutcome::Success:
            delegate->sinaweiboDidLogIn(*this);
            break;
        case SocialOutcome::Cancel:
            delegate->sinaweiboLogInDidCancel(*this);
            break;
        default:
            delegate->sinaweiboLogInDidFailWithError(*this, SocialStandIns::errorText(outcome));
        }
    }));
}

void WeiboClient::logOut() {
    accessToken_.clear();
    userID_.clear();
    expirationDate_ = 0;
    ns::dispatchAsyncMain(ns::guard(this, [this] {
        if (auto delegate = delegate_.lock()) {
            delegate->sinaweiboDidLogOut(*this);
        }
    }));
}

void WeiboClient::requestWithURL(const std::string& method, const ns::Value& params, const std::string& httpMethod,
                                 std::weak_ptr<WeiboRequestDelegate> delegate) {
    const std::string url = kApiBase + method;
    const auto script = SocialStandIns::shared();
    script->record("sina", httpMethod + " " + method, params);
    const SocialOutcome outcome = script->post;
    ns::dispatchAsyncMain(ns::guard(this, [url, outcome, delegate = std::move(delegate)] {
        auto receiver = delegate.lock();
        if (!receiver) {
            return;
        }
        if (outcome == SocialOutcome::Success) {
            receiver->requestDidFinishLoadingWithResult(url, ns::Value::dictionaryOf({{"id", "1"}}));
        } else {
            receiver->requestDidFailWithError(url, SocialStandIns::errorText(outcome));
        }
    }));
}

bool WeiboClient::handleOpenURL(const std::string& url) {
    const std::string scheme = "wb" + lower(appKey_) + ":";
    return lower(url).rfind(scheme, 0) == 0;
}

} // namespace sdk
