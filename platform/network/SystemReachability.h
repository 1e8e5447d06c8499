#pragma once

#include "platform/network/ReachabilitySource.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace net {

// The network state of this machine: a usable (up, non-loopback) default route in /proc/net/route or
// /proc/net/ipv6_route counts as Wi-Fi; a desktop has no cellular. A netlink route monitor reports changes while
// someone observes. The network setting (`--network wifi|cellular|none`) overrides what the system says.
// Threads: any.
class SystemReachability final : public ReachabilitySource {
public:
    enum class Network { System, Wifi, Cellular, None };

    SystemReachability() = default;
    ~SystemReachability() override;

    std::uint32_t flagsFor(const std::string& target) const override;

    void setNetwork(Network network);
    Network network() const { return network_.load(); }
    // "wifi", "cellular", "none", "system"/"": false for other texts (nothing changes).
    bool setNetworkFromText(std::string_view text);

    // Route tables in the /proc formats; true when one holds an up default route on an interface other than lo.
    static bool hasUsableDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);

protected:
    void observersChanged(size_t count) override;

private:
    void monitor();

    std::atomic<Network> network_{Network::System};
    std::atomic<bool> monitoring_{false};
    std::mutex threadMutex_;
    std::thread monitor_; // threadMutex_; runs while monitoring_
};

} // namespace net
