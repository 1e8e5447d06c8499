#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/network/ReachabilitySource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

// Reachability of an address or host (SCNetworkReachability). The flags come from ReachabilitySource::shared():
// a usable default route counts as Wi-Fi (reachable, not WWAN); WWAN and connection-required come only from the
// network setting (see SystemReachability).
// Threads: main thread; the callback runs on the main run loop after each change while scheduled.
class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    using Callback = std::function<void(NetworkReachability&, std::uint32_t flags)>;

    // "0.0.0.0" (any route) or "169.254.0.0" (link-local); a host name or numeric address of a server.
    static std::shared_ptr<NetworkReachability> withAddress(std::string address);
    static std::shared_ptr<NetworkReachability> withName(std::string host);
    explicit NetworkReachability(std::string target) : target_(std::move(target)) {}
    ~NetworkReachability();

    const std::string& target() const { return target_; }
    // Current flags; false when they cannot be read (never, here: an unknown state reads as 0).
    bool getFlags(std::uint32_t& flags) const;
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Starts reporting changes on the main loop (other loops are not supported: false). The mode is recorded.
    bool schedule(ns::RunLoop& loop = ns::RunLoop::main(), ns::RunLoopMode mode = ns::RunLoopMode::Common);
    void unschedule();
    bool isScheduled() const { return source_ != nullptr; }

    // Status of the platform's client layer: 0 not reachable, 1 cellular, 2 Wi-Fi.
    static int statusForFlags(std::uint32_t flags);

private:
    std::string target_;
    Callback callback_;
    std::shared_ptr<ReachabilitySource> source_; // while scheduled
    ReachabilitySource::ObserverId observer_ = 0;
    std::uint32_t lastFlags_ = 0;
};

} // namespace net
