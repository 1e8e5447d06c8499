/*
 * Keeps a microblog session and sends API requests with its token. Logging in shows the platform's
 * page, takes the code from the redirect and exchanges it for a token, which is stored with its
 * expiry before the delegate is told. Requests put that token in front of the caller's fields, and
 * certain error codes in an answer clear it again. An installed SocialStandIns is consulted first
 * in both paths and replaces the web entirely. Delegates are held weakly and locked only when
 * there is something to report.
 */
#include "platform/sdk/WeiboClient.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Strings.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/sdk/SocialWeb.h"
#include "platform/uikit/Image.h"

#include <algorithm>
#include <cctype>

namespace sdk {

WeiboClient::WeiboClient(std::string appKey, std::string appSecret, std::string redirectURI,
                         std::weak_ptr<WeiboClientDelegate> delegate)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectURI_(std::move(redirectURI)),
      delegate_(std::move(delegate)) {}

bool WeiboClient::isAuthValid() const {
    // An expiry equal to the present moment counts as passed. Without a token both this test and
    // isAuthorizeExpired are false, so neither one is simply the opposite of the other.
    return !accessToken_.empty() && expirationDate_ > ns::Date::now().timeIntervalSince1970();
}

bool WeiboClient::isAuthorizeExpired() const {
    return !accessToken_.empty() && expirationDate_ <= ns::Date::now().timeIntervalSince1970();
}

bool WeiboClient::isAvailable() {
    return SocialStandIns::shared() || !SocialHosts::shared()->sina.empty();
}

void WeiboClient::logIn() {
    if (const auto script = SocialStandIns::shared()) {
        logInAsScripted(*script);
        return;
    }
    // The host is copied and handed on to the token exchange, so one login stays with one host
    // even if the configuration is replaced while the page is open.
    const std::string host = SocialHosts::shared()->sina;
    if (host.empty()) {
        // Reported from the main loop, so the delegate is not called back while logIn is still
        // running.
        ns::dispatchAsyncMain(ns::guard(this, [this] { tellLoginFailed("Sina Weibo is not available"); }));
        return;
    }
    const std::string page =
        host + "/oauth2/authorize?" +
        ns::buildQuery(
            {{"client_id", appKey_}, {"redirect_uri", redirectURI_}, {"response_type", "code"}, {"display", "mobile"}});
    login_ = ns::make<SocialWebLogin>(
        page, redirectURI_,
        ns::guard(this, [this, host](const std::map<std::string, std::string>* fields, const std::string& error) {
            // The login has ended and its slot is freed before any delegate is told. The fields
            // and the error are not stored in the login, so they remain readable below.
            login_.reset();
            auto delegate = delegate_.lock();
            if (!fields) {
                // When the delegate is gone, a cancel falls to the other branch, where
                // tellLoginFailed finds no delegate and does nothing.
                if (delegate && error.empty()) {
                    delegate->sinaweiboLogInDidCancel(*this);
                } else {
                    tellLoginFailed(error);
                }
                return;
            }
            const auto code = fields->find("code");
            if (code == fields->end() || code->second.empty()) {
                // The user declined on the platform's page ("access_denied"), or the platform refused the app.
                const auto reason = fields->find("error");
                if (delegate && reason != fields->end() && reason->second == "access_denied") {
                    delegate->sinaweiboLogInDidCancel(*this);
                } else {
                    tellLoginFailed(reason == fields->end() ? "no authorisation code" : reason->second);
                }
                return;
            }
            loggedIn(host, code->second);
        }));
    // The delegate gets the view before loading starts, so it can put the page in place first.
    if (auto delegate = delegate_.lock()) {
        delegate->sinaweiboLoginView(*this, login_->view());
    }
    login_->start();
}

void WeiboClient::loggedIn(const std::string& host, const std::string& code) {
    socialRequest("POST", host + "/oauth2/access_token",
                  {{"client_id", appKey_},
                   {"client_secret", appSecret_},
                   {"grant_type", "authorization_code"},
                   {"code", code},
                   {"redirect_uri", redirectURI_}},
                  std::nullopt, ns::guard(this, [this](const SocialAnswer& answer) {
                      const std::string token = answer.json.text("access_token");
                      // Status 200 alone is not enough: an answer without a token also fails. The
                      // session's members are written only below this test, so a failed exchange
                      // leaves an earlier session as it was.
                      if (answer.status != 200 || token.empty()) {
                          tellLoginFailed(answer.error.empty() ? "the platform gave no token" : answer.error);
                          return;
                      }
                      accessToken_ = token;
                      userID_ = answer.json.value("uid").description();
                      // The platform sends a lifetime in seconds, while the session stores a
                      // moment: at 1000000 seconds, an expires_in of 3600 gives 1003600.
                      expirationDate_ =
                          ns::Date::now().timeIntervalSince1970() + answer.json.value("expires_in").doubleValue();
                      if (auto delegate = delegate_.lock()) {
                          delegate->sinaweiboDidLogIn(*this);
                      }
                  }));
}

void WeiboClient::tellLoginFailed(const std::string& error) {
    if (auto delegate = delegate_.lock()) {
        delegate->sinaweiboLogInDidFailWithError(*this, error);
    }
}

void WeiboClient::logInAsScripted(const SocialStandIns& script) {
    // The scripted values are copied here because the answer is given later, when the fake may
    // have been changed or removed.
    const SocialOutcome outcome = script.login;
    const std::string token = script.accessToken;
    const std::string user = script.userId;
    const double expiresIn = script.expiresIn;
    ns::dispatchAsyncMain(ns::guard(this, [this, outcome, token, user, expiresIn] {
        auto delegate = delegate_.lock();
        // The session is stored before the delegate is checked, so a login succeeds even when
        // nobody is left to hear of it.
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
        // Covers Failure and NoNetwork, which differ only in their text.
        default:
            delegate->sinaweiboLogInDidFailWithError(*this, SocialStandIns::errorText(outcome));
        }
    }));
}

void WeiboClient::logOut() {
    // The session is gone as soon as logOut returns; only the notice waits for the main loop. The
    // platform itself is not contacted.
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
    if (const auto script = SocialStandIns::shared()) {
        // The fake reports the address under kApiBase, not under a configured host, and records
        // the caller's parameters without the token.
        const std::string url = kApiBase + method;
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
        return;
    }
    const std::string host = SocialHosts::shared()->sina;
    const std::string url = host + "/2/" + method;
    if (host.empty()) {
        ns::dispatchAsyncMain([url, delegate = std::move(delegate)] {
            if (auto receiver = delegate.lock()) {
                receiver->requestDidFailWithError(url, "Sina Weibo is not available");
            }
        });
        return;
    }
    ns::QueryItems fields{{"access_token", accessToken_}};
    std::optional<SocialFile> file;
    for (const auto& [key, value] : params.entries()) {
        // A picture among the parameters becomes the request's file, which makes a POST multipart;
        // every other value is sent as text. There is room for one file, so a further picture
        // would replace the one before.
        if (const auto picture = value.as<ui::Image>()) {
            const auto png = picture->pngData();
            file = SocialFile{key, "pic.png", "image/png", std::string(png.begin(), png.end())};
        } else {
            fields.emplace_back(key, value.description());
        }
    }
    socialRequest(httpMethod, url, fields, file,
                  ns::guard(this, [this, url, delegate = std::move(delegate)](const SocialAnswer& answer) {
                      auto receiver = delegate.lock();
                      const ns::Value code = answer.json.value("error_code");
                      // An error can also arrive with status 200, so an answer that carries
                      // error_code is refused even then.
                      if (answer.status == 200 && answer.json.isDictionary() && !code.exists()) {
                          if (receiver) {
                              receiver->requestDidFinishLoadingWithResult(url, answer.json);
                          }
                          return;
                      }
                      // The most specific text wins: the transfer's own failure, then the
                      // platform's message, then the bare status, such as "HTTP 500".
                      const std::string error = !answer.error.empty() ? answer.error
                                                : answer.json.text("error") != ""
                                                    ? answer.json.text("error")
                                                    : "HTTP " + std::to_string(answer.status);
                      // The platform's codes of a token that no longer holds: the login is over.
                      const long long number = code.integerValue();
                      if (number == 21314 || number == 21315 || number == 21316 || number == 21317 || number == 21327 ||
                          number == 21332) {
                          // The token is cleared before the client's delegate is told, so
                          // isAuthValid is already false inside that call; the user id is kept.
                          // The request's own delegate still hears the failure afterwards.
                          accessToken_.clear();
                          expirationDate_ = 0;
                          if (auto client = delegate_.lock()) {
                              client->sinaweiboAccessTokenInvalidOrExpired(*this, error);
                          }
                      }
                      if (receiver) {
                          receiver->requestDidFailWithError(url, error);
                      }
                  }));
}

bool WeiboClient::handleOpenURL(const std::string& url) {
    const std::string scheme = "wb" + ns::lowercase(appKey_) + ":";
    return ns::lowercase(url).rfind(scheme, 0) == 0;
}

} // namespace sdk
