#pragma once

// NQAlertView: the app's ordinary alert. Made from an alert message id, its title and message are the server's
// alert texts (falling back to the built-in ones), so the service can reword every prompt. Every alert starts
// with sponsor-ad support on: while ads are switched on in the settings, a shown alert carries the sponsor ad
// (ad type 8) beside its right edge and the sponsor's name before its title ("name•title") and reports the ad
// as shown once; without the ad it asks for one and waits for its load. The ad is placed, named and reported
// only while the alert is on screen. isAnyShown() answers whether an alert is on screen (what the application
// delegate's alert-visible flag reads).
//
// Thread: main thread only. Callbacks: the platform alert's delegate calls; the ad-load notification on main.

#include "platform/foundation/Subscription.h"
#include "platform/uikit/AlertView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
struct Notification;
}

class NQAlertView : public ui::AlertView {
public:
    // The ad system's alert sponsor ad. It lives above the view toolkit, so the app installs it at launch;
    // without it alerts carry no sponsor.
    struct SponsorAds {
        std::function<std::shared_ptr<ui::View>()> adView;       // null while none is loaded
        std::function<std::optional<std::string>()> sponsorName; // of the loaded view
        std::function<void()> request;                           // fetch one; its load is notified
        std::function<void()> reportShown;                       // the ad is now on screen
    };
    static void setSponsorAds(SponsorAds ads);

    // nullptr when the id has no message text (callers then show nothing); a blank title gives no title.
    static std::shared_ptr<NQAlertView> alertWithIdentifier(int alertId, std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                            const std::optional<std::string>& cancelButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles);
    // The no-network alert: the server's text for it (alert 28) while cellular is allowed, else the note that
    // the user switched cellular off. The app installs it as NetworkReachability's out-of-service prompt.
    static void showNoNetworkAlert(bool operatorNetAllowed);

    NQAlertView(const std::string& title, const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate,
                const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
    ~NQAlertView() override;

    // The platform's show, then the sponsor ad.
    void show();
    // Keep the sponsor view beside the alert wherever the platform moves it.
    void setFrame(const ui::Rect& frame) override;
    void setCenter(const ui::Point& center) override;

    bool isAdSupported() const { return isAdSupported_; }
    void setIsAdSupported(bool supported);
    bool isAdLoaded() const { return isAdLoaded_; }
    void refreshAdvertise();
    void adDidLoadNotification(const ns::Notification& notification);

    // Whether an alert of this kind is on screen: shown and not yet dismissed.
    static bool isAnyShown();

private:
    bool adsOn() const;
    void keepSponsorBeside();
    void placeSponsorView(ui::View& adView);

    bool isAdSupported_ = false;
    bool isAdLoaded_ = false;
    std::string titleBeforeSponsor_; // the title as given, while the shown one carries the sponsor's name
    std::string sponsoredTitle_;
    ns::Subscription adObservation_;
};
