#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace net {

// The platform's reachability flags (their numbers are compared by callers).
enum ReachabilityFlags : std::uint32_t {
    ReachabilityTransientConnection = 1u << 0,
    ReachabilityReachable = 1u << 1,
    ReachabilityConnectionRequired = 1u << 2,
    ReachabilityConnectionOnTraffic = 1u << 3,
    ReachabilityInterventionRequired = 1u << 4,
    ReachabilityConnectionOnDemand = 1u << 5,
    ReachabilityIsLocalAddress = 1u << 16,
    ReachabilityIsDirect = 1u << 17,
    ReachabilityIsWWAN = 1u << 18,
};

// Where NetworkReachability gets the network state: the system (SystemReachability) or a test's
// FakeReachability, installed through ns::ScopedOverride<net::ReachabilitySource>.
// Threads: any. Change observers are called on the main run loop.
class ReachabilitySource {
public:
    virtual ~ReachabilitySource() = default;

    // Flags for reaching `target`: an IPv4/IPv6 address text or a host name.
    virtual std::uint32_t flagsFor(const std::string& target) const = 0;

    using ObserverId = std::uint64_t;
    ObserverId addObserver(std::function<void()> changed);
    void removeObserver(ObserverId id);

    static std::shared_ptr<ReachabilitySource> shared();
    static std::shared_ptr<ReachabilitySource> exchangeShared(std::shared_ptr<ReachabilitySource> replacement);

    // Loopback targets ("127.x", "::1", "localhost") are always reachable, directly.
    static bool isLoopbackTarget(const std::string& target);

protected:
    // Posts one change notice to every observer, on the main run loop.
    void notifyChanged();
    virtual void observersChanged(size_t /*count*/) {}

private:
    mutable std::mutex mutex_;
    std::map<ObserverId, std::function<void()>> observers_;    // mutex_
    ObserverId nextId_ = 1;                                    // mutex_
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0); // expires with the source: late notices drop
};

} // namespace net
