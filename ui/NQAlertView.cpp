/*
 * Creates alerts from message ids and attaches the ad system's sponsor view to the one on screen.
 * Construction, show and a matching load notification all lead to refreshAdvertise, which either
 * places the view, names the sponsor in the title and reports the ad, or subscribes and requests
 * one. Frame and centre changes go through keepSponsorBeside so that the view moves along. The
 * hooks into the ad system are a single static set shared by all alerts.
 */
#include "ui/NQAlertView.h"

#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr int kAlertSponsorAdType = 8;

// The hooks are empty until setSponsorAds runs, and calling an empty std::function throws, so each
// use tests its hook first.
NQAlertView::SponsorAds& sponsorAds() {
    static NQAlertView::SponsorAds ads; // main thread only
    return ads;
}

} // namespace

std::shared_ptr<NQAlertView> NQAlertView::alertWithIdentifier(int alertId,
                                                              std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                              const std::optional<std::string>& cancelButtonTitle,
                                                              const std::vector<std::string>& otherButtonTitles) {
    const std::string message = AlertTexts::message(alertId);
    // Without a message there is no alert, so callers must test the result before using it.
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
    // Also runs refreshAdvertise: with ads on and no view loaded, the request goes out at
    // construction, before show.
    setIsAdSupported(true);
}

NQAlertView::~NQAlertView() {
    // The observer's callback captures this, so the subscription must not outlive the alert.
    adObservation_.reset();
}

void NQAlertView::setSponsorAds(SponsorAds ads) {
    sponsorAds() = std::move(ads);
}

bool NQAlertView::isAnyShown() {
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        // The cast leaves out plain platform alerts, which are in the same list.
        if (dynamic_cast<const NQAlertView*>(alert.get())) {
            return true;
        }
    }
    return false;
}

void NQAlertView::show() {
    // The platform's show has to come first, because refreshAdvertise places the ad only once the
    // alert is visible and has a superview.
    ui::AlertView::show();
    refreshAdvertise();
}

void NQAlertView::setFrame(const ui::Rect& frame) {
    ui::AlertView::setFrame(frame);
    keepSponsorBeside();
}

// The platform centres the alert in its backdrop by its centre alone; that moves it too.
void NQAlertView::setCenter(const ui::Point& center) {
    ui::AlertView::setCenter(center);
    keepSponsorBeside();
}

void NQAlertView::keepSponsorBeside() {
    // Only a sponsor view already placed beside an alert follows it; an alert whose ads are off takes none.
    const auto& ads = sponsorAds();
    auto adView = ads.adView && adsOn() && isVisible() && superview() ? ads.adView() : nullptr;
    if (adView && adView->superview()) {
        placeSponsorView(*adView);
    }
}

bool NQAlertView::adsOn() const {
    return isAdSupported_ && SettingManager::isAdvertiseConfiged();
}

void NQAlertView::placeSponsorView(ui::View& adView) {
    const auto container = superview();
    if (!container) {
        return;
    }
    // Centring first sets the vertical position, then only x is replaced. With an alert spanning x
    // 18 to 302 and centred at y 240, an ad 100 high ends up at x 302, y 190.
    adView.setCenter(center());
    ui::Rect frame = adView.frame();
    frame.origin.x = this->frame().maxX();
    adView.setFrame(frame);
    // Added only when it is not in this container yet, so following a moving alert does not insert
    // it again.
    if (adView.superviewPointer() != container.get()) {
        container->addSubview(adView.shared_from_this());
    }
}

void NQAlertView::setIsAdSupported(bool supported) {
    isAdSupported_ = supported;
    refreshAdvertise();
}

void NQAlertView::refreshAdvertise() {
    const auto& ads = sponsorAds();
    if (!adsOn() || !ads.adView) {
        return;
    }
    std::string sponsor;
    if (auto adView = ads.adView()) {
        // An alert made but not shown (or already dismissed) neither shows nor reports the ad: show() comes back
        // here.
        if (!isVisible() || !superview()) {
            return;
        }
        sponsor = ads.sponsorName ? ads.sponsorName().value_or("") : "";
        placeSponsorView(*adView);
    } else {
        // No sponsor view yet: wait for its load notification; the title stays as it is meanwhile.
        if (!adObservation_) {
            // Subscribed once, and before the request, so that a load announced during the request
            // call is heard too.
            adObservation_ = ns::NotificationCenter::shared()->addObserver(
                kNQAdDidLoadNotification, nullptr, [this](const ns::Notification& n) { adDidLoadNotification(n); });
        }
        if (ads.request) {
            ads.request();
        }
    }
    // Also the way out when no view was loaded, since the name is still empty then.
    if (isBlankString(sponsor)) {
        return;
    }
    // Each refresh names the sponsor before the title as given, never before an already named one.
    if (sponsoredTitle_.empty() || title() != sponsoredTitle_) {
        // Reached at the first naming or after another title was set from outside. With title "T"
        // and sponsor "A" the alert shows "A•T"; a later refresh with "B" skips this line and
        // gives "B•T", not "B•A•T".
        titleBeforeSponsor_ = title();
    }
    // A blank title stays blank, but the ad is still reported below.
    if (!isBlankString(titleBeforeSponsor_)) {
        sponsoredTitle_ = sponsor + "•" + titleBeforeSponsor_;
        setTitle(sponsoredTitle_);
    }
    // isAdLoaded_ is set after the first pass and not cleared here, so later refreshes of the same
    // alert do not report again.
    if (!isAdLoaded_ && ads.reportShown) {
        ads.reportShown();
    }
    isAdLoaded_ = true;
}

void NQAlertView::adDidLoadNotification(const ns::Notification& notification) {
    // Loads of other ad types use the same notification and are ignored. The view is then fetched
    // through the hook, not taken from the notification.
    if (notification.userInfo.value("adView").exists() &&
        notification.userInfo.value("adType").intValue() == kAlertSponsorAdType) {
        refreshAdvertise();
    }
}
