/*
 * Keeps one Renren login for the whole process and runs login, logout and sharing on it. Login and
 * sharing first look for a SocialStandIns script, then for a configured host, and fail with an
 * error text when there is neither. A web login is owned by the shared state until its callback
 * takes it out and stores the token that later shares send. Delegates are held weakly throughout,
 * so one that has gone away simply hears nothing.
 */
#include "platform/sdk/RenrenClient.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/sdk/SocialWeb.h"

namespace sdk {

namespace {

// A web login fills loggedIn, token and expires together; a scripted one sets only loggedIn.
struct State {
    std::string appId;
    std::string apiKey;
    std::string scope;
    bool loggedIn = false;
    std::string token;
    double expires = 0;                    // seconds since 1970
    std::shared_ptr<SocialWebLogin> login; // the authorisation in progress
};

State& state() {
    static State s;
    return s;
}

// Queues a call to the delegate on the main loop. The delegate is locked only when the call runs,
// so one destroyed meanwhile is skipped, and the lock keeps it alive until fn returns.
void later(std::weak_ptr<RenrenClientDelegate> delegate, std::function<void(RenrenClientDelegate&)> fn) {
    ns::dispatchAsyncMain([delegate = std::move(delegate), fn = std::move(fn)] {
        if (auto receiver = delegate.lock()) {
            fn(*receiver);
        }
    });
}

} // namespace

// Set-up must come before a web login, which sends the API key as its client_id. The secret key is
// not kept.
void RenrenClient::initWithAppIdApiKeySecretKey(const std::string& appId, const std::string& apiKey,
                                                const std::string& /*secretKey*/) {
    state().appId = appId;
    state().apiKey = apiKey;
}

bool RenrenClient::isAvailable() {
    return SocialStandIns::shared() || !SocialHosts::shared()->renren.empty();
}

void RenrenClient::setScope(const std::string& scope) {
    state().scope = scope;
}

const std::string& RenrenClient::scope() {
    return state().scope;
}

bool RenrenClient::isLogin() {
    const State& s = state();
    // The expiry is ignored while a script is installed, because a scripted login sets none and
    // expires may still be 0.
    return s.loggedIn && (SocialStandIns::shared() || s.expires > ns::Date::now().timeIntervalSince1970());
}

void RenrenClient::loginWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate) {
    if (const auto script = SocialStandIns::shared()) {
        const SocialOutcome outcome = script->login;
        if (outcome == SocialOutcome::Success) {
            // Set before the queued answer, so isLogin() is already true when this call returns. A
            // scripted failure leaves an earlier login untouched.
            state().loggedIn = true;
        }
        later(std::move(delegate), [outcome](RenrenClientDelegate& receiver) {
            switch (outcome) {
            case SocialOutcome::Success:
                receiver.rennLoginSuccess();
                break;
            case SocialOutcome::Cancel:
                receiver.rennLoginCancelded();
                break;
            default:
                receiver.rennLoginDidFailWithError(SocialStandIns::errorText(outcome));
            }
        });
        return;
    }
    const std::string host = SocialHosts::shared()->renren;
    if (host.empty()) {
        later(std::move(delegate),
              [](RenrenClientDelegate& receiver) { receiver.rennLoginDidFailWithError("Renren is not available"); });
        return;
    }
    // The platform's own success page is the redirect: the token arrives in its fragment.
    const std::string redirect = host + "/oauth/login_success.html";
    const std::string page = host + "/oauth/authorize?" +
                             ns::buildQuery({{"client_id", state().apiKey},
                                             {"redirect_uri", redirect},
                                             {"response_type", "token"},
                                             {"scope", state().scope},
                                             {"display", "touch"}});
    auto login = ns::make<SocialWebLogin>(
        page, redirect, [delegate](const std::map<std::string, std::string>* fields, const std::string& error) {
            // The login's own answer: keep it alive until this call ends.
            const auto keep = std::move(state().login);
            // The token is stored only if the delegate still exists; otherwise the login's result
            // is dropped.
            auto receiver = delegate.lock();
            if (!receiver) {
                return;
            }
            // Gives an empty string both for a missing key and for no fields at all, so the checks
            // below need no null test of their own.
            const auto find = [fields](const char* key) -> std::string {
                if (!fields) {
                    return {};
                }
                const auto it = fields->find(key);
                return it == fields->end() ? std::string() : it->second;
            };
            const std::string token = find("access_token");
            if (!token.empty()) {
                State& s = state();
                s.loggedIn = true;
                s.token = token;
                s.expires = ns::Date::now().timeIntervalSince1970() + ns::Value(find("expires_in")).doubleValue();
                receiver->rennLoginSuccess();
            } else if ((!fields && error.empty()) || find("error") == "access_denied") {
                // Cancelled covers two cases: the login ended with neither fields nor error text,
                // or the platform answered "access_denied".
                receiver->rennLoginCancelded();
            } else {
                // The login's own error text wins; without one, the redirect's "error" field is
                // passed on.
                receiver->rennLoginDidFailWithError(!error.empty() ? error : find("error"));
            }
        });
    // Must be stored before start(), since the callback takes the login out of the shared state.
    // Storing it also replaces a login still in progress.
    state().login = login;
    if (auto receiver = delegate.lock()) {
        receiver->rennLoginView(login->view());
    }
    login->start();
}

// Clears the local login without a request to the platform. The app id, API key and scope stay, so
// a new login needs no fresh set-up.
void RenrenClient::logoutWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate) {
    State& s = state();
    s.loggedIn = false;
    s.token.clear();
    s.expires = 0;
    later(std::move(delegate), [](RenrenClientDelegate& receiver) { receiver.rennLogoutSuccess(); });
}

void RenrenClient::sendAsynRequestDelegate(const ShareURLParam& param, std::weak_ptr<RenrenClientDelegate> delegate) {
    if (const auto script = SocialStandIns::shared()) {
        script->record("renren", "share/url/put",
                       ns::Value::dictionaryOf({{"comment", param.comment}, {"url", param.url}}));
        // The outcome is read now, so later changes to the script do not affect this answer.
        const SocialOutcome outcome = script->post;
        later(std::move(delegate), [outcome](RenrenClientDelegate& receiver) {
            if (outcome == SocialOutcome::Success) {
                receiver.rennServiceRequestSuccessWithResponse(ns::Value::dictionaryOf({{"id", "1"}}));
            } else {
                receiver.rennServiceRequestFailWithError(SocialStandIns::errorText(outcome));
            }
        });
        return;
    }
    const std::string host = SocialHosts::shared()->renren;
    if (host.empty()) {
        later(std::move(delegate), [](RenrenClientDelegate& receiver) {
            receiver.rennServiceRequestFailWithError("Renren is not available");
        });
        return;
    }
    socialRequest("POST", host + "/v2/share/url/put",
                  {{"access_token", state().token}, {"url", param.url}, {"comment", param.comment}}, std::nullopt,
                  [delegate = std::move(delegate)](const SocialAnswer& answer) {
                      auto receiver = delegate.lock();
                      if (!receiver) {
                          return;
                      }
                      const ns::Value response = answer.json.value("response");
                      // Three conditions must hold: status 200, a "response" and no "error". An
                      // answer with status 200 that carries both fields is a failure.
                      if (answer.status == 200 && response.exists() && !answer.json.value("error").exists()) {
                          receiver->rennServiceRequestSuccessWithResponse(response);
                          return;
                      }
                      // The text is the first one available: the transport error, then the
                      // platform's message, then the bare status, such as "HTTP 500".
                      const std::string message = answer.json.value("error").text("message");
                      receiver->rennServiceRequestFailWithError(!answer.error.empty() ? answer.error
                                                                : !message.empty()
                                                                    ? message
                                                                    : "HTTP " + std::to_string(answer.status));
                  });
}

// This also drops the app id, API key, scope and any login in progress, so the client must be set
// up again before its next web login.
void RenrenClient::reset() {
    state() = State{};
}

} // namespace sdk
