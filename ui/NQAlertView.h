#pragma once

// NQAlertView: the app's ordinary alert. Made from an alert message id, its title and message are the server's
// alert texts (falling back to the built-in ones), so the service can reword every prompt. Every alert starts
// with sponsor-ad support on; while ads are switched on in the settings it listens for the sponsor ad (ad type
// 8) to load. While any alert object exists, aliveCount() is above zero (what the application delegate's
// alert-visible flag reads).
//
// Thread: main thread only. Callbacks: the platform alert's delegate calls; the ad-load notification on main.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Subscription.h"
#include "platform/uikit/AlertView.h"

namespace ns {
struct Notification;
}

class NQAlertView : public ui::AlertView {
public:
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

    bool isAdSupported() const { return isAdSupported_; }
    void setIsAdSupported(bool supported);
    bool isAdLoaded() const { return isAdLoaded_; }
    void refreshAdvertise();
    void adDidLoadNotification(const ns::Notification& notification);

    static int aliveCount();

private:
    bool isAdSupported_ = false;
    bool isAdLoaded_ = false;
    ns::Subscription adObservation_;
};
