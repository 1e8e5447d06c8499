/*
 * Answers for the WeChat client from the installed SocialStandIns, which is looked up anew on each
 * call. A sent message is recorded at once and its result reaches the delegate later on the main
 * loop. The registered app id is shared by the whole process, and handleOpenURL refuses every
 * address until registerApp has set it.
 */
#include "platform/sdk/WeChatApi.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SocialStandIns.h"

#include <algorithm>
#include <cctype>

namespace sdk {

namespace {

std::string& registeredAppId() {
    static std::string id;
    return id;
}

} // namespace

bool WeChatApi::registerApp(const std::string& appId) {
    registeredAppId() = appId;
    return !appId.empty();
}

bool WeChatApi::isWXAppInstalled() {
    const auto script = SocialStandIns::shared();
    return script && script->weixinInstalled;
}

bool WeChatApi::isWXAppSupportApi() {
    // The installed test comes first because it also proves that the fake is not null.
    return isWXAppInstalled() && SocialStandIns::shared()->weixinSupportsApi;
}

bool WeChatApi::sendReq(const Message& message, std::weak_ptr<WeChatApiDelegate> delegate) {
    if (!isWXAppInstalled()) {
        return false;
    }
    const auto script = SocialStandIns::shared();
    ns::Value fields = ns::Value::dictionaryOf({{"bText", message.bText},
                                                {"text", message.text},
                                                {"title", message.title},
                                                {"description", message.description},
                                                {"thumbnail", message.thumbnailPath},
                                                {"videoUrl", message.videoUrl},
                                                {"scene", message.scene}});
    script->record("weixin", "sendReq", fields);
    // The outcome is copied now, so changing the script before the main loop runs does not alter
    // this answer.
    const SocialOutcome outcome = script->post;
    ns::dispatchAsyncMain([outcome, delegate = std::move(delegate)] {
        if (auto receiver = delegate.lock()) {
            // Failure and NoNetwork both give -1; only the error text tells them apart.
            const int code = outcome == SocialOutcome::Success ? 0 : outcome == SocialOutcome::Cancel ? -2 : -1;
            receiver->onResp(code, code == 0 ? "" : SocialStandIns::errorText(outcome));
        }
    });
    return true;
}

bool WeChatApi::handleOpenURL(const std::string& url, std::weak_ptr<WeChatApiDelegate> delegate) {
    const std::string& id = registeredAppId();
    if (id.empty() || ns::lowercase(url).rfind(ns::lowercase(id) + ":", 0) != 0) {
        return false;
    }
    return !delegate.expired();
}

} // namespace sdk
