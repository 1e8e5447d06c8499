#pragma once

// The app's network state. An instance watches one reachability target (the default route, the link-local
// network, a host or an address) and, once its notifier is started, posts "networkReachabilityChangedNotification"
// (sender: the instance) on the main run loop when the target's state changes. The class tests are what every
// request, download and play step asks first. Statuses: 0 not reachable, 1 Wi-Fi (any route that is not
// cellular), 2 cellular.
//
// Threads: instances on the main thread (their notifier runs on the main run loop); the class tests on any
// thread (they read the shared reachability source and the settings store), except theNetOutOfSeverce (main).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {
class NetworkReachability;
}

inline constexpr const char* kNetworkReachabilityChangedNotification = "networkReachabilityChangedNotification";

class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    static constexpr int kNotReachable = 0;
    static constexpr int kReachableViaWiFi = 1;
    static constexpr int kReachableViaWWAN = 2;

    // New instances the caller owns; nil when the target cannot be made (a blank host or address).
    static std::shared_ptr<NetworkReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<NetworkReachability> reachabilityWithAddress(const std::string& ipv4Address);
    static std::shared_ptr<NetworkReachability> reachabilityForInternetConnection(); // 0.0.0.0
    static std::shared_ptr<NetworkReachability> reachabilityForLocalWiFi();          // 169.254.0.0

    NetworkReachability(std::shared_ptr<net::NetworkReachability> target, bool localWiFi);
    ~NetworkReachability(); // stops the notifier
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    // Watches the target on the main run loop; YES when the change callback is registered and scheduled.
    bool startNotifier();
    void stopNotifier();
    int currentReachabilityStatus() const;
    bool connectionRequired() const;
    bool isLocalWiFi() const { return localWiFiRef_; }

    static int networkStatusForFlags(std::uint32_t flags);
    static int localWiFiStatusForFlags(std::uint32_t flags);

    // Any usable connection; cellular counts when the user allows it.
    static bool connectedToNetwork();
    // Cellular counts only when the user allows it and the review flag is set.
    static bool connectedToNetworkWithAuditStatus();
    static bool connectedToNetworkByAuditStatus(bool withAuditStatus);
    // "3G", "wifi" or "none", by the default route.
    static std::string currentNetType();
    // The no-network alert: the server's text for it while cellular is allowed, else the note that the user
    // switched cellular off. The alert is the toolkit's (NQAlertView::showNoNetworkAlert), above this layer: the app
    // installs it as the prompt at launch; uninstalled, nothing is shown. Main thread.
    static void theNetOutOfSeverce();
    // The prompt theNetOutOfSeverce shows, given whether cellular is allowed; an empty function removes it.
    static void setOutOfServicePrompt(std::function<void(bool operatorNetAllowed)> prompt);

private:
    std::shared_ptr<net::NetworkReachability> reachabilityRef_; // owned; unscheduled with the instance
    bool localWiFiRef_ = false;
};
