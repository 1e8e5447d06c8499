#pragma once

#include "platform/network/ReachabilitySource.h"

#include <atomic>
#include <map>
#include <mutex>

namespace net {

// Reachability for tests: every target reads the flags set here (Wi-Fi by default) unless a target has its own.
// Setting flags notifies observers on the main run loop. Threads: any.
class FakeReachability final : public ReachabilitySource {
public:
    static constexpr std::uint32_t kWifi = ReachabilityReachable;
    static constexpr std::uint32_t kCellular = ReachabilityReachable | ReachabilityIsWWAN;
    static constexpr std::uint32_t kNone = 0;

    explicit FakeReachability(std::uint32_t flags = kWifi) : flags_(flags) {}

    std::uint32_t flagsFor(const std::string& target) const override;
    void setFlags(std::uint32_t flags);
    void setFlagsForTarget(const std::string& target, std::uint32_t flags);

private:
    std::atomic<std::uint32_t> flags_;
    mutable std::mutex mutex_;
    std::map<std::string, std::uint32_t> perTarget_; // mutex_
};

} // namespace net
