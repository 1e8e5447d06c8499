#include "platform/sdk/RenrenClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/sdk/SocialStandIns.h"

namespace sdk {

namespace {

struct State {
    std::string appId;
    std::string scope;
    bool loggedIn = false;
};

State& state() {
    static State s;
    return s;
}

void later(std::weak_ptr<RenrenClientDelegate> delegate, std::function<void(RenrenClientDelegate&)> fn) {
    ns::dispatchAsyncMain([delegate = std::move(delegate), fn = std::move(fn)] {
        if (auto receiver = delegate.lock()) {
            fn(*receiver);
        }
    });
}

} // namespace

void RenrenClient::initWithAppIdApiKeySecretKey(const std::string& appId, const std::string& /*apiKey*/,
                                                const std::string& /*secretKey*/) {
    state().appId = appId;
}

void RenrenClient::setScope(const std::string& scope) {
    state().scope = scope;
}

const std::string& RenrenClient::scope() {
    return state().scope;
}

bool RenrenClient::isLogin() {
    return state().loggedIn;
}

void RenrenClient::loginWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate) {
    const SocialOutcome outcome = SocialStandIns::shared()->login;
    if (outcome == SocialOutcome::Success) {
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
}

void RenrenClient::logoutWithDelegate(std::weak_ptr<RenrenClientDelegate> delegate) {
    state().loggedIn = false;
    later(std::move(delegate), [](RenrenClientDelegate& receiver) { receiver.rennLogoutSuccess(); });
}

void RenrenClient::sendAsynRequestDelegate(const ShareURLParam& param, std::weak_ptr<RenrenClientDelegate> delegate) {
    const auto script = SocialStandIns::shared();
    script->record("renren", "share/url/put",
                   ns::Value::dictionaryOf({{"comment", param.comment}, {"url", param.url}}));
    const SocialOutcome outcome = script->post;
    later(std::move(delegate), [outcome](RenrenClientDelegate& receiver) {
        if (outcome == SocialOutcome::Success) {
            receiver.rennServiceRequestSuccessWithResponse(ns::Value::dictionaryOf({{"id", "1"}}));
        } else {
            receiver.rennServiceRequestFailWithError(SocialStandIns::errorText(outcome));
        }
    });
}

void RenrenClient::reset() {
    state() = State{};
}

} // namespace sdk
