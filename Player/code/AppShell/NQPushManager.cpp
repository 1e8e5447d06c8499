/*
 * Turns incoming push payloads into a prompt, a toast, a notice or a directly opened page. Both
 * delivery paths validate first, and messages that may open something are stored in the delegate's
 * pushDictionary, which doActionPushMessage reads when the user accepts. Prompt and notice share
 * the single slot pushAlert_, so one is on screen at a time, and the tag tells them apart. The
 * stored time of the last prompt drives both the spacing and the repeat rule.
 */
#include "Player/code/AppShell/NQPushManager.h"

#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/Live/NQLiveViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQToastView.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr std::size_t kMaxIdentifierLength = 64;
constexpr std::size_t kMaxAlertBytes = 1024;
constexpr int kMaxJumpCode = 99;

// Absent, null and empty text pass, as does any integer whatever its size; whether a field is
// needed is decided later in doActionPushMessage. The unsigned char loop matters because isalnum
// is undefined for negative values, which bytes above 0x7F would give as plain char.
bool isIdentifierValue(const ns::Value& v) {
    if (v.isAbsentOrNull()) {
        return true;
    }
    if (v.isInteger()) {
        return true;
    }
    if (!v.isText() || v.text().size() > kMaxIdentifierLength) {
        return false;
    }
    for (unsigned char c : v.text()) {
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool isJumpCode(const ns::Value& v) {
    if (v.isAbsentOrNull()) {
        return true;
    }
    if (v.isInteger()) {
        return v.integerValue() >= 0 && v.integerValue() <= kMaxJumpCode;
    }
    // Two digits bound the text form to the same 0 to 99 as the number form: "7" and "07" pass,
    // "100", "-1" and empty text do not.
    if (!v.isText() || v.text().empty() || v.text().size() > 2) {
        return false;
    }
    for (unsigned char c : v.text()) {
        if (!std::isdigit(c)) {
            return false;
        }
    }
    return true;
}

// A value compared as text; an absent value equals nothing.
bool sameText(const ns::Value& a, const ns::Value& b) {
    // Comparing descriptions rather than values lets a number in one message match a text in
    // another.
    return a.exists() && b.exists() && a.description() == b.description();
}

std::string alertText(const ns::Value& payload) {
    return payload.value("aps").text("alert");
}

void setBadgeToZero() {
    if (auto app = ui::Application::shared()) {
        app->setApplicationIconBadgeNumber(0);
    }
}

} // namespace

NQPushManager::NQPushManager(std::weak_ptr<QiroZazeClientAppDelegate> delegate) : delegate_(std::move(delegate)) {}

NQPushManager::~NQPushManager() {
    // Delayed prompts and dismissals are keyed on this object, so those still waiting are
    // withdrawn with it.
    ns::RunLoop::main().cancelPerforms(this);
}

bool NQPushManager::isValidPayload(const ns::Value& payload) {
    if (!payload.isDictionary()) {
        return false;
    }
    for (const char* key : {"code", "type", "resid", "msgid", "msgtype"}) {
        if (!isIdentifierValue(payload.value(key))) {
            return false;
        }
    }
    if (!isJumpCode(payload.value("at"))) {
        return false;
    }
    const ns::Value aps = payload.value("aps");
    if (aps.exists()) {
        if (!aps.isDictionary()) {
            return false;
        }
        const ns::Value alert = aps.value("alert");
        // An alert given as a dictionary is refused; a payload with no alert at all is accepted.
        if (alert.exists() && (!alert.isText() || alert.text().size() > kMaxAlertBytes)) {
            return false;
        }
    }
    return true;
}

std::string NQPushManager::tokenText(const ns::Value& token) {
    std::string text = "<";
    const auto& bytes = token.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The blank goes before bytes 4, 8 and so on, never at the start or end: de ad be ef 01 02
        // gives "<deadbeef 0102>", and an empty token gives "<>".
        if (i > 0 && i % 4 == 0) {
            text += ' ';
        }
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    return text + ">";
}

void NQPushManager::reportDeviceToken(const ns::Value& token) {
    const std::string text = tokenText(token);
    const auto facts = ns::DeviceFacts::shared();
    // Texts of the device go into a query: encoded, so a blank or '&' in a device name cannot split it.
    const NQDataModelEngine::DynamicValues values = {"",
                                                     DeviceManager::getDeviceUUID(),
                                                     ns::urlEncodedString(facts->name()),
                                                     ns::urlEncodedString(facts->systemName()),
                                                     ns::urlEncodedString(facts->systemVersion()),
                                                     ns::urlEncodedString(facts->model()),
                                                     ns::urlEncodedString(facts->localizedModel()),
                                                     kAppType,
                                                     "V" + ns::urlEncodedString(ns::Bundle::shared()->version()),
                                                     ns::urlEncodedString(text)};
    auto ignore = [] {};
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kDeviceReport, values, true, "GET", ns::Value(), [](const ns::Value&, const auto&) {}, ignore,
        ignore, ignore, [](const auto&) {});
    // The token is stored in its unencoded form and without waiting for the report, whose outcome
    // is ignored by the empty callbacks above.
    SettingManager::setDeviceToken(text);
}

void NQPushManager::schedulePromptByRule(const std::string& text) {
    const ns::Value last = SettingManager::getStringValueFromUserDefaults(kLastNoticeDateKey);
    const double now = ns::clock().now();
    // With the last prompt at 1000, a message at 1012 is 12 s later and waits until 1032, counted
    // from its own arrival; one at 1020 is shown at once. With no stored time the prompt is
    // immediate. If the clock was set back the difference is negative and the message waits.
    const bool recent = last.isNumber() && now - last.doubleValue() < kPromptSpacingSeconds;
    if (!recent) {
        showPushAlert(text);
        return;
    }
    ns::RunLoop::main().performAfter(kPromptSpacingSeconds, ns::PerformKey{this, "showPushAlert"},
                                     ns::guard(this, [this, text] { showPushAlert(text); }));
}

void NQPushManager::didReceiveRemoteNotification(const ns::Value& payload) {
    if (!isValidPayload(payload)) {
        ns::log::warning("push message dropped: malformed payload");
        return;
    }
    NQDataCenter::addPushAction(payload.value("msgid").description());
    setBadgeToZero();
    // A notice only informs: it skips the spacing rule and leaves pushDictionary alone, so it does
    // not change what an open prompt would lead to.
    if (payload.value("msgtype").intValue() == kNoticeMessageType) {
        alertNotice("推送通知", alertText(payload), "确定", "");
        return;
    }
    schedulePromptByRule(alertText(payload));
    // The prompt carries text only. Its target is read from the delegate when the button is
    // pressed, so storing it after scheduling is early enough.
    if (auto d = delegate_.lock()) {
        d->setPushDictionary(payload);
    }
}

void NQPushManager::doReceivePushMessage(const ns::Value& payload) {
    if (!isValidPayload(payload)) {
        ns::log::warning("push message dropped: malformed payload");
        return;
    }
    auto d = delegate_.lock();
    if (!d) {
        return;
    }
    // The user has already come in through the push, so the target opens without a prompt. The
    // dictionary has to be stored first because doActionPushMessage takes its target from there.
    // With the setting off, the flag is still cleared below and the message goes through the
    // prompt rules.
    if (SettingManager::getStatusOfJpush() && d->isPushFromBackground()) {
        d->setPushDictionary(payload);
        doActionPushMessage();
        d->setIsPushFromBackground(false);
        return;
    }
    d->setIsPushFromBackground(false);
    setBadgeToZero();

    // Read before the new payload is stored; afterwards each message would be compared with itself
    // and count as a repeat.
    const ns::Value previous = d->pushDictionary();
    bool repeated = false;
    if (previous.isDictionary() && !previous.empty()) {
        // The same live code is enough by itself. Otherwise type, resid and at must all match and
        // all be present, so two messages that both lack "at" do not count as a repeat by this
        // second test.
        repeated = sameText(previous.value("code"), payload.value("code")) ||
                   (sameText(previous.value("type"), payload.value("type")) &&
                    sameText(previous.value("resid"), payload.value("resid")) &&
                    sameText(previous.value("at"), payload.value("at")));
    }
    d->setPushDictionary(payload);

    if (!repeated) {
        schedulePromptByRule(alertText(payload));
        NQDataCenter::addPushAction(payload.value("msgid").description());
        return;
    }
    const ns::Value last = SettingManager::getStringValueFromUserDefaults(kLastNoticeDateKey);
    // A repeat 600 s after the last prompt stays silent, and one at exactly 3,600 s shows. With no
    // stored time a repeat stays silent too. Only repeats that are shown are reported to the data
    // center.
    if (last.isNumber() && ns::clock().now() - last.doubleValue() >= kRepeatAfterSeconds) {
        showPushAlert(alertText(payload));
        NQDataCenter::addPushAction(payload.value("msgid").description());
    }
}

bool NQPushManager::isLivePageShown() const {
    auto d = delegate_.lock();
    auto root = d ? d->rootViewController() : nullptr;
    if (!root) {
        return false;
    }
    auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(root->selectedViewController());
    if (!navigator) {
        return std::dynamic_pointer_cast<NQLiveViewController>(root->selectedViewController()) != nullptr;
    }
    // The whole stack is searched, so a live page covered by another page of the selected tab
    // still counts as shown.
    for (const auto& page : navigator->viewControllers()) {
        if (std::dynamic_pointer_cast<NQLiveViewController>(page)) {
            return true;
        }
    }
    return false;
}

// Chooses a toast over the live page, a prompt if the slot is free, and nothing new if an alert is
// already up. The time is stored in all three cases, so a message that showed nothing still delays
// the next prompt.
void NQPushManager::showPushAlert(const std::string& text) {
    if (isLivePageShown()) {
        NQToastView::sharedView()->showWithText(true, text);
    } else if (!pushAlert_) {
        pushAlert_ = std::make_shared<NQAlertView>(
            "推送通知", text, weak_from_this(), std::optional<std::string>("取消"), std::vector<std::string>{"去观看"});
        pushAlert_->setTag(kPushAlertTag);
        pushAlert_->show();
        // The timer is not cancelled when the user closes the prompt earlier; dimissAlert has to
        // cope with finding another alert or none.
        ns::RunLoop::main().performAfter(kPromptLifetimeSeconds, ns::PerformKey{this, "dimissAlert"},
                                         ns::guard(this, [this] { dimissAlert(); }));
    }
    SettingManager::saveDoubleValueToUserDefaultsForKey(ns::clock().now(), kLastNoticeDateKey);
}

void NQPushManager::dimissAlert() {
    // alertNotice sets no tag, so a late timer passes a notice by: a prompt shown at 0 s and
    // closed at 4 s, then a notice at 6 s, leaves the notice standing at 10 s.
    if (!pushAlert_ || pushAlert_->tag() != kPushAlertTag) {
        return;
    }
    // The slot is emptied before the dismissal so that anything it triggers sees no open prompt,
    // while the local keeps the alert alive until it is done. Clearing the delegate keeps the
    // button handler from running.
    auto alert = std::move(pushAlert_);
    pushAlert_.reset();
    alert->setDelegate({});
    alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), true);
}

void NQPushManager::alertNotice(const std::string& title, const std::string& message, const std::string& cancelTitle,
                                const std::string& otherTitle) {
    // A notice is dropped, not queued, while any alert is up. It has no timer and stays until a
    // button is pressed.
    if (pushAlert_) {
        return;
    }
    std::vector<std::string> others;
    if (!otherTitle.empty()) {
        others.push_back(otherTitle);
    }
    pushAlert_ = std::make_shared<NQAlertView>(title, message, weak_from_this(),
                                               std::optional<std::string>(cancelTitle), others);
    pushAlert_->show();
}

void NQPushManager::doActionPushMessage() {
    auto d = delegate_.lock();
    if (!d) {
        return;
    }
    const ns::Value push = d->pushDictionary();
    // Checks again because this takes whatever the delegate holds at this moment. An empty
    // dictionary passes the check but matches neither branch below, so nothing opens.
    if (!isValidPayload(push)) {
        return;
    }
    // A live code wins over an item, and an item needs both its type and its resid.
    if (!isBlankString(push.value("code"))) {
        ViewControllerNavManager::enterLiveChannel(push.value("code").description());
    } else if (!isBlankString(push.value("type")) && !isBlankString(push.value("resid"))) {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            push.value("at").intValue(), false, push.value("resid").description(), push.value("type").description(), "",
            "", "", kPushPlayFrom);
    }
}

void NQPushManager::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // The tag keeps the button of a notice from opening the target of an earlier message.
    if (alert.tag() == kPushAlertTag && index != alert.cancelButtonIndex()) {
        doActionPushMessage();
    }
    // Frees the slot for the next alert. The alert passed in may be the one released here, so it
    // must not be used after this.
    if (pushAlert_) {
        pushAlert_->setDelegate({});
        pushAlert_.reset();
    }
}
