#include "platform/sdk/QQClient.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/sdk/SocialStandIns.h"

namespace sdk {

QQClient::QQClient(std::string appId, std::weak_ptr<QQClientDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

bool QQClient::isSessionValid() const {
    return !accessToken_.empty() && !openId_.empty() && expirationDate_ > ns::Date::now().timeIntervalSince1970();
}

void QQClient::authorize(const std::vector<std::string>& permissions, bool /*inSafari*/) {
    permissions_ = permissions;
    const auto script = SocialStandIns::shared();
    const SocialOutcome outcome = script->login;
    const std::string token = script->accessToken;
    const std::string user = script->userId;
    const double expiresIn = script->expiresIn;
    ns::dispatchAsyncMain(ns::guard(this, [this, outcome, token, user, expiresIn] {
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

void QQClient::post(const std::string& method, const ns::Value& params, bool topic) {
    const auto script = SocialStandIns::shared();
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
        const ns::Value json = ns::Value::dictionaryOf(
            {{"ret", outcome == SocialOutcome::Success ? 0 : 1}, {"msg", SocialStandIns::errorText(outcome)}});
        if (topic) {
            delegate->addTopicResponse(retCode, json);
        } else {
            delegate->addPicTResponse(retCode, json);
        }
    }));
}

} // namespace sdk
