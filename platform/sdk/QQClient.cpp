/*
 * Runs logins and posts either from an installed SocialStandIns script or against the configured
 * web host, and tells the outcome to a weakly held delegate. A web login passes from authorize
 * through the page to authorized, which stores the session only after a second request has named
 * the open id. Posts then send that token and open id beside the caller's own fields. Where
 * neither a script nor a host exists, the refusal is queued on the main loop, so it does not reach
 * the delegate from inside the call that caused it.
 */
#include "platform/sdk/QQClient.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/sdk/SocialWeb.h"

namespace sdk {

QQClient::QQClient(std::string appId, std::weak_ptr<QQClientDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

// The expiry is in seconds since 1970 and must be strictly later than now; a session expiring at
// this very moment is already invalid.
bool QQClient::isSessionValid() const {
    return !accessToken_.empty() && !openId_.empty() && expirationDate_ > ns::Date::now().timeIntervalSince1970();
}

bool QQClient::isAvailable() {
    return SocialStandIns::shared() || !SocialHosts::shared()->tencent.empty();
}

std::string QQClient::redirectAddress() const {
    return redirectURI_.find("://") == std::string::npos ? "http://" + redirectURI_ : redirectURI_;
}

void QQClient::authorize(const std::vector<std::string>& permissions, bool /*inSafari*/) {
    permissions_ = permissions;
    if (SocialStandIns::shared()) {
        authorizeAsScripted();
        return;
    }
    const std::string host = SocialHosts::shared()->tencent;
    if (host.empty()) {
        ns::dispatchAsyncMain(ns::guard(this, [this] { tellNotLoggedIn(false); }));
        return;
    }
    // Permissions are joined by commas without a leading one: "a" and "b" give "a,b".
    std::string scope;
    for (const auto& permission : permissions) {
        scope += (scope.empty() ? "" : ",") + permission;
    }
    const std::string page = host + "/oauth2.0/authorize?" +
                             ns::buildQuery({{"response_type", "token"},
                                             {"client_id", appId_},
                                             {"redirect_uri", redirectAddress()},
                                             {"scope", scope},
                                             {"display", "mobile"}});
    login_ = ns::make<SocialWebLogin>(
        page, redirectAddress(),
        ns::guard(this, [this, host](const std::map<std::string, std::string>* fields, const std::string& error) {
            login_.reset();
            if (!fields) {
                // No fields and no error text means the user gave up, which is told as cancelled;
                // with an error text it is a failure.
                tellNotLoggedIn(error.empty());
                return;
            }
            authorized(host, *fields);
        }));
    // The delegate receives the view before the login starts, so it can put the page in place
    // first.
    if (auto delegate = delegate_.lock()) {
        delegate->tencentLoginView(login_->view());
    }
    login_->start();
}

void QQClient::authorized(const std::string& host, const std::map<std::string, std::string>& fields) {
    const auto token = fields.find("access_token");
    // A redirect without a usable token ends the login here. Only the error "access_denied" counts
    // as the user's own refusal; others are told as failures.
    if (token == fields.end() || token->second.empty()) {
        const auto reason = fields.find("error");
        tellNotLoggedIn(reason != fields.end() && reason->second == "access_denied");
        return;
    }
    const auto expiresIn = fields.find("expires_in");
    // A missing lifetime counts as 0 seconds, which makes the expiry the moment the open id
    // arrives.
    const double seconds = expiresIn == fields.end() ? 0 : ns::Value(expiresIn->second).doubleValue();
    // The token's open id, answered as "callback( {...} );".
    socialRequest("GET", host + "/oauth2.0/me", {{"access_token", token->second}}, std::nullopt,
                  ns::guard(this, [this, token = token->second, seconds](const SocialAnswer& answer) {
                      // Cuts from the first "{" to the last "}", both included. In callback(
                      // {"openid":"X"} ); they stand at 10 and 23, so 14 characters are parsed.
                      // The close < open test keeps the length from wrapping around when the
                      // braces come in the wrong order.
                      const auto open = answer.body.find('{');
                      const auto close = answer.body.rfind('}');
                      const auto me = open == std::string::npos || close == std::string::npos || close < open
                                          ? std::nullopt
                                          : ns::JSONSerialization::parse(answer.body.substr(open, close - open + 1));
                      const std::string openId = me ? me->text("openid") : std::string();
                      if (answer.status != 200 || openId.empty()) {
                          // A transport error brings two calls, first tencentDidNotNetWork and
                          // then tencentDidNotLogin; a bad status or a missing open id brings only
                          // the second.
                          if (!answer.error.empty()) {
                              if (auto delegate = delegate_.lock()) {
                                  delegate->tencentDidNotNetWork();
                              }
                          }
                          tellNotLoggedIn(false);
                          return;
                      }
                      // Token, open id and expiry are set together and only on success, so a
                      // failed login leaves an earlier session as it was. The lifetime counts from
                      // this answer, not from the redirect.
                      accessToken_ = token;
                      openId_ = openId;
                      expirationDate_ = ns::Date::now().timeIntervalSince1970() + seconds;
                      if (auto delegate = delegate_.lock()) {
                          delegate->tencentDidLogin();
                      }
                  }));
}

void QQClient::tellNotLoggedIn(bool cancelled) {
    if (auto delegate = delegate_.lock()) {
        delegate->tencentDidNotLogin(cancelled);
    }
}

void QQClient::authorizeAsScripted() {
    const auto script = SocialStandIns::shared();
    // The script's values are copied now, so changing or removing the script before the queued
    // answer runs does not alter that answer.
    const SocialOutcome outcome = script->login;
    const std::string token = script->accessToken;
    const std::string user = script->userId;
    const double expiresIn = script->expiresIn;
    ns::dispatchAsyncMain(ns::guard(this, [this, outcome, token, user, expiresIn] {
        // The session is stored before the delegate is looked up, so it is kept even when nobody
        // is left to be told.
        if (outcome == SocialOutcome::Success) {
            accessToken_ = token;
            openId_ = user;
            expirationDate_ = ns::Date::now().timeIntervalSince1970() + expiresIn;
        }
        auto delegate = delegate_.lock();
        if (!delegate) {
            return;
        }
        if (outcome == SocialOutcome::Success) {
            delegate->tencentDidLogin();
            return;
        }
        if (outcome == SocialOutcome::NoNetwork) {
            delegate->tencentDidNotNetWork();
        }
        delegate->tencentDidNotLogin(outcome == SocialOutcome::Cancel);
    }));
}

void QQClient::addPicTWithParams(const ns::Value& params) {
    post("t/add_pic_t", params, false);
}

void QQClient::addTopicWithParams(const ns::Value& params) {
    post("shuoshuo/add_topic", params, true);
}

void QQClient::tellPosted(bool topic, int retCode, const ns::Value& json) {
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    if (topic) {
        delegate->addTopicResponse(retCode, json);
    } else {
        delegate->addPicTResponse(retCode, json);
    }
}

// Both kinds of post share this path; topic only selects which delegate method gets the answer.
void QQClient::post(const std::string& method, const ns::Value& params, bool topic) {
    if (SocialStandIns::shared()) {
        postAsScripted(method, params, topic);
        return;
    }
    const std::string host = SocialHosts::shared()->tencent;
    if (host.empty()) {
        ns::dispatchAsyncMain(ns::guard(this, [this, topic] { tellPosted(topic, -1, ns::Value()); }));
        return;
    }
    ns::QueryItems fields{
        {"access_token", accessToken_}, {"oauth_consumer_key", appId_}, {"openid", openId_}, {"format", "json"}};
    // The caller's entries follow the session fields, each value sent as its text form.
    for (const auto& [key, value] : params.entries()) {
        fields.emplace_back(key, value.description());
    }
    socialRequest("POST", host + "/" + method, fields, std::nullopt,
                  ns::guard(this, [this, topic](const SocialAnswer& answer) {
                      if (!answer.error.empty()) {
                          if (auto delegate = delegate_.lock()) {
                              delegate->tencentDidNotNetWork();
                          }
                          tellPosted(topic, -1, ns::Value());
                          return;
                      }
                      // Status 200 becomes return code 0, while 403, for example, is passed on as
                      // 403 with whatever JSON came with it.
                      tellPosted(topic, answer.status == 200 ? 0 : answer.status, answer.json);
                  }));
}

void QQClient::postAsScripted(const std::string& method, const ns::Value& params, bool topic) {
    const auto script = SocialStandIns::shared();
    // The call is recorded at once, whatever the scripted outcome; only the answer waits for the
    // main loop.
    script->record("tencent", method, params);
    const SocialOutcome outcome = script->post;
    ns::dispatchAsyncMain(ns::guard(this, [this, outcome, topic] {
        auto delegate = delegate_.lock();
        if (!delegate) {
            return;
        }
        if (outcome == SocialOutcome::NoNetwork) {
            delegate->tencentDidNotNetWork();
        }
        // The platform answers 0 with "ret" 0 on success; a refused post still answers 0, with a non-zero "ret".
        const int retCode = outcome == SocialOutcome::NoNetwork ? -1 : 0;
        // Success gives code 0 with "ret" 0, Cancel gives code 0 with "ret" 1, and NoNetwork gives
        // code -1 with "ret" 1.
        const ns::Value json = ns::Value::dictionaryOf(
            {{"ret", outcome == SocialOutcome::Success ? 0 : 1}, {"msg", SocialStandIns::errorText(outcome)}});
        tellPosted(topic, retCode, json);
    }));
}

} // namespace sdk
