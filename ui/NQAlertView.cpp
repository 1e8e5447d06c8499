#include "ui/NQAlertView.h"

#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

const char* const kAdDidLoadNotification = "NQAdDidLoadNotification";
constexpr int kAlertSponsorAdType = 8;
int gAlive = 0;

} // namespace

std::shared_ptr<NQAlertView> NQAlertView::alertWithIdentifier(int alertId,
                                                              std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                              const std::optional<std::string>& cancelButtonTitle,
                                                              const std::vector<std::string>& otherButtonTitles) {
    const std::string message = AlertTexts::message(alertId);
    if (isBlankString(message)) {
        return nullptr;
    }
    const std::string title = AlertTexts::title(alertId).value_or("");
    auto alert = std::make_shared<NQAlertView>(isBlankString(title) ? std::string() : title, message,
                                               std::move(delegate), cancelButtonTitle, std::vector<std::string>{});
    for (const auto& other : otherButtonTitles) {
        alert->addButtonWithTitle(other);
    }
    return alert;
}

void NQAlertView::showNoNetworkAlert(bool operatorNetAllowed) {
    constexpr int kNoNetworkAlertId = 28;
    if (operatorNetAllowed) {
        if (const auto alert = alertWithIdentifier(kNoNetworkAlertId, {}, std::string("确定"), {})) {
            alert->show();
        }
        return;
    }
    std::make_shared<NQAlertView>("", "您在客户端设置中禁止使用运营商网络!", std::weak_ptr<ui::AlertViewDelegate>(),
                                  std::string("我知道了"), std::vector<std::string>{})
        ->show();
}

NQAlertView::NQAlertView(const std::string& title, const std::string& message,
                         std::weak_ptr<ui::AlertViewDelegate> delegate,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : ui::AlertView(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitles) {
    ++gAlive;
    setIsAdSupported(true);
}

NQAlertView::~NQAlertView() {
    adObservation_.reset();
    --gAlive;
}

int NQAlertView::aliveCount() {
    return gAlive;
}

void NQAlertView::show() {
    ui::AlertView::show();
    refreshAdvertise();
}

void NQAlertView::setIsAdSupported(bool supported) {
    isAdSupported_ = supported;
    refreshAdvertise();
}

void NQAlertView::refreshAdvertise() {
    if (!isAdSupported_ || !SettingManager::isAdvertiseConfiged()) {
        return;
    }
    // The ad system has no alert sponsor view to give yet: wait for its load notification. The sponsor name is
    // then empty, so the title stays as it is.
    if (!adObservation_) {
        adObservation_ = ns::NotificationCenter::shared()->addObserver(
            kAdDidLoadNotification, nullptr, [this](const ns::Notification& n) { adDidLoadNotification(n); });
    }
}

void NQAlertView::adDidLoadNotification(const ns::Notification& notification) {
    if (notification.userInfo.value("adView").exists() &&
        notification.userInfo.value("adType").intValue() == kAlertSponsorAdType) {
        refreshAdvertise();
    }
}
