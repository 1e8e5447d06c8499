/*
 * Turns upgrade notifications into an alert and a press on that alert into opening the upgrade
 * address. Both kinds of offer meet in showUpgrade, which differs by the force flag; the alert's
 * tag carries that choice on to the press handler. The open alert is kept in one member, which the
 * press handler and the resign-active observer both clear.
 */
#include "Player/code/AppShell/NQUpgradePrompt.h"

#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"

std::shared_ptr<NQUpgradePrompt> NQUpgradePrompt::create(std::weak_ptr<NQCheckAppStatusProcess> checks) {
    // Shared ownership is needed from the start: showUpgrade passes weak_from_this() as the
    // alert's delegate, which would be empty otherwise.
    auto prompt = std::make_shared<NQUpgradePrompt>();
    prompt->checks_ = std::move(checks);
    auto center = ns::NotificationCenter::shared();
    prompt->upgradeObservation_ =
        center->addObserver(NQCheckAppStatusProcess::kShowUpgradeNotification, nullptr,
                            ns::guard(prompt.get(), [raw = prompt.get()](const ns::Notification& n) {
                                raw->showUpgrade(n.object, false);
                            }));
    prompt->forceObservation_ = center->addObserver(
        NQCheckAppStatusProcess::kShowForceUpgradeNotification, nullptr,
        ns::guard(prompt.get(), [raw = prompt.get()](const ns::Notification& n) { raw->showUpgrade(n.object, true); }));
    prompt->resignObservation_ =
        center->addObserver(ui::ApplicationWillResignActiveNotification, nullptr,
                            ns::guard(prompt.get(), [raw = prompt.get()](const ns::Notification&) {
                                // Moving the pointer out empties the member before the dismissal,
                                // so a further resign finds no alert to dismiss.
                                if (auto alert = std::move(raw->upgradeAlertView_)) {
                                    alert->dismissWithClickedButtonIndexAnimated(0, false);
                                }
                            }));
    return prompt;
}

void NQUpgradePrompt::showUpgrade(const ns::Value& offer, bool force) {
    std::string title = safeString(offer.value("title"));
    std::string message = safeString(offer.value("msg"));
    // One blank text replaces both: an offer titled "A" with an empty message shows the stock
    // title and the stock message.
    if (isBlankString(title) || isBlankString(message)) {
        title = "悦映提示您";
        message = "新版本升级";
    }
    const auto buttons =
        force ? std::vector<std::string>{"立即更新"} : std::vector<std::string>{"暂不升级", "立即体验"};
    auto alert = std::make_shared<ui::AlertView>(title, message, weak_from_this(), std::nullopt, buttons);
    alert->setTag(force ? kForceUpgradeTag : kUpgradeTag);
    upgradeAlertView_ = alert;
    alert->show();
}

void NQUpgradePrompt::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // A press on an alert that a later offer has replaced leaves the newer one in the member.
    if (upgradeAlertView_.get() == &alert) {
        upgradeAlertView_.reset();
    }
    // The forced alert has a single button, so its tag alone is enough; on the ordinary alert
    // index 0 declines and index 1 accepts.
    const bool opens = alert.tag() == kForceUpgradeTag || (alert.tag() == kUpgradeTag && index == 1);
    if (!opens) {
        return;
    }
    // The address is read at the press, not when the offer arrives; if the launch checks are gone,
    // nothing opens.
    if (auto checks = checks_.lock()) {
        ViewControllerNavManager::openUrl(checks->upgradeUrl());
    }
}
