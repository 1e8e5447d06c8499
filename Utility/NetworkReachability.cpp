/*
 * Turns the platform's reachability flag bits into three statuses and answers the app's questions
 * about being online. A factory wraps one platform target in an instance; the instance fetches the
 * target's flags on request and sends them through one of two mappings, picked by the local Wi-Fi
 * flag fixed at construction. The static tests build a short-lived default-route instance for each
 * question and weigh its status against the settings store. The no-network prompt is a single
 * function shared by the whole process, so it has to be installed before theNetOutOfSeverce can
 * show anything.
 */
#include "Utility/NetworkReachability.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/ReachabilitySource.h"

namespace {

constexpr const char* kDefaultRoute = "0.0.0.0";
constexpr const char* kLinkLocal = "169.254.0.0";

// Without a shared source the result is 0, which callers see as no flag being set.
std::uint32_t defaultRouteFlags() {
    const auto source = net::ReachabilitySource::shared();
    return source ? source->flagsFor(kDefaultRoute) : 0;
}

// Getter and setter share this one slot through the reference; being a local static, it exists
// from the first use, whatever the start-up order.
std::function<void(bool)>& outOfServicePrompt() { // main thread
    static std::function<void(bool)> prompt;
    return prompt;
}

// Nothing is cached: each call makes a new instance, reads its status and drops it, so two calls
// in a row can differ if the network changes between them.
int internetStatus() {
    const auto reachability = NetworkReachability::reachabilityForInternetConnection();
    return reachability ? reachability->currentReachabilityStatus() : NetworkReachability::kNotReachable;
}

} // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityWithHostName(const std::string& hostName) {
    if (isBlankString(hostName)) {
        return nullptr;
    }
    return std::make_shared<NetworkReachability>(net::NetworkReachability::withName(hostName), false);
}

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityWithAddress(const std::string& ipv4Address) {
    if (isBlankString(ipv4Address)) {
        return nullptr;
    }
    return std::make_shared<NetworkReachability>(net::NetworkReachability::withAddress(ipv4Address), false);
}

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityForInternetConnection() {
    return reachabilityWithAddress(kDefaultRoute);
}

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityForLocalWiFi() {
    return std::make_shared<NetworkReachability>(net::NetworkReachability::withAddress(kLinkLocal), true);
}

NetworkReachability::NetworkReachability(std::shared_ptr<net::NetworkReachability> target, bool localWiFi)
    : reachabilityRef_(std::move(target)), localWiFiRef_(localWiFi) {}

// The callback captures a bare this, so it must be detached before the members go. This also runs
// for instances whose notifier was never started.
NetworkReachability::~NetworkReachability() {
    stopNotifier();
}

bool NetworkReachability::startNotifier() {
    if (!reachabilityRef_) {
        return false;
    }
    // The callback is set before scheduling, so that a change delivered right away finds it. The
    // flags it receives are ignored: observers ask the sender for its current status.
    reachabilityRef_->setCallback(ns::guard(this, [this](net::NetworkReachability&, std::uint32_t) {
        ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification, this);
    }));
    return reachabilityRef_->schedule(ns::RunLoop::main(), ns::RunLoopMode::Default);
}

void NetworkReachability::stopNotifier() {
    if (reachabilityRef_) {
        // Unscheduling comes first, so the target is no longer being watched when its callback is
        // cleared.
        reachabilityRef_->unschedule();
        reachabilityRef_->setCallback(nullptr);
    }
}

int NetworkReachability::currentReachabilityStatus() const {
    std::uint32_t flags = 0;
    // A failed flags query gives the same answer as an unreachable target; callers cannot tell the
    // two apart.
    if (!reachabilityRef_ || !reachabilityRef_->getFlags(flags)) {
        return kNotReachable;
    }
    return localWiFiRef_ ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool NetworkReachability::connectionRequired() const {
    std::uint32_t flags = 0;
    if (!reachabilityRef_ || !reachabilityRef_->getFlags(flags)) {
        return false;
    }
    return (flags & net::ReachabilityConnectionRequired) != 0;
}

// The order of the tests matters. Cellular is decided before the connection-required bit, so a
// cellular route that still needs connecting reports 2, and connectedToNetworkByAuditStatus checks
// that bit itself.
int NetworkReachability::networkStatusForFlags(std::uint32_t flags) {
    if ((flags & net::ReachabilityReachable) == 0) {
        return kNotReachable;
    }
    if ((flags & net::ReachabilityIsWWAN) != 0) {
        return kReachableViaWWAN;
    }
    if ((flags & net::ReachabilityConnectionRequired) == 0) {
        return kReachableViaWiFi;
    }
    // A connection the system can bring up by itself counts as usable. Reachable +
    // ConnectionRequired + OnDemand gives 1; adding InterventionRequired gives 0, because the user
    // would have to act first.
    const bool automatic = (flags & (net::ReachabilityConnectionOnDemand | net::ReachabilityConnectionOnTraffic)) != 0;
    if (automatic && (flags & net::ReachabilityInterventionRequired) == 0) {
        return kReachableViaWiFi;
    }
    return kNotReachable;
}

int NetworkReachability::localWiFiStatusForFlags(std::uint32_t flags) {
    // Comparing with the whole mask demands both bits; a plain non-zero test would accept either
    // one alone.
    const std::uint32_t both = net::ReachabilityReachable | net::ReachabilityIsDirect;
    return (flags & both) == both ? kReachableViaWiFi : kNotReachable;
}

bool NetworkReachability::connectedToNetworkByAuditStatus(bool withAuditStatus) {
    const std::uint32_t flags = defaultRouteFlags();
    // With withAuditStatus false only the user's cellular setting counts; with true the review
    // flag must be set as well. When the condition fails, the last line accepts Wi-Fi alone, so
    // cellular gives false.
    if ((!withAuditStatus || SettingManager::isAudit()) && SettingManager::operatorNetIsAllowed()) {
        switch (internetStatus()) {
        case kNotReachable:
            return false;
        case kReachableViaWWAN:
            // Status 2 says nothing about whether the link is up, so a cellular route that must be
            // connected first is rejected here.
            return (flags & net::ReachabilityConnectionRequired) == 0;
        default:
            return internetStatus() == kReachableViaWiFi;
        }
    }
    return internetStatus() == kReachableViaWiFi;
}

bool NetworkReachability::connectedToNetwork() {
    return connectedToNetworkByAuditStatus(false);
}

bool NetworkReachability::connectedToNetworkWithAuditStatus() {
    return connectedToNetworkByAuditStatus(true);
}

std::string NetworkReachability::currentNetType() {
    switch (internetStatus()) {
    case kReachableViaWWAN:
        return "3G";
    case kReachableViaWiFi:
        return "wifi";
    default:
        return "none";
    }
}

void NetworkReachability::theNetOutOfSeverce() {
    if (const auto& prompt = outOfServicePrompt()) {
        prompt(SettingManager::operatorNetIsAllowed());
    }
}

void NetworkReachability::setOutOfServicePrompt(std::function<void(bool operatorNetAllowed)> prompt) {
    outOfServicePrompt() = std::move(prompt);
}
