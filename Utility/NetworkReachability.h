#pragma once

// The app's network tests over the platform's reachability of the default route. Statuses: 0 not reachable,
// 1 Wi-Fi (any route that is not cellular), 2 cellular.
//
// Threads: the class tests read the shared reachability source and the settings store, any thread.

#include <cstdint>

class NetworkReachability {
public:
    static constexpr int kNotReachable = 0;
    static constexpr int kReachableViaWiFi = 1;
    static constexpr int kReachableViaWWAN = 2;

    // Any usable connection; cellular counts when the user allows it.
    static bool connectedToNetwork();
    // Cellular counts only when the user allows it and the review flag is set.
    static bool connectedToNetworkWithAuditStatus();
    static bool connectedToNetworkByAuditStatus(bool withAuditStatus);
    static int networkStatusForFlags(std::uint32_t flags);
};
