#include "Utility/NetworkReachability.h"

#include "Utility/SettingManager.h"
#include "platform/network/ReachabilitySource.h"

namespace {

std::uint32_t defaultRouteFlags() {
    const auto source = net::ReachabilitySource::shared();
    return source ? source->flagsFor("0.0.0.0") : 0;
}

int internetStatus() {
    return NetworkReachability::networkStatusForFlags(defaultRouteFlags());
}

} // namespace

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
    const bool automatic = (flags & (net::ReachabilityConnectionOnDemand | net::ReachabilityConnectionOnTraffic)) != 0;
    if (automatic && (flags & net::ReachabilityInterventionRequired) == 0) {
        return kReachableViaWiFi;
    }
    return kNotReachable;
}

bool NetworkReachability::connectedToNetworkByAuditStatus(bool withAuditStatus) {
    const std::uint32_t flags = defaultRouteFlags();
    if ((!withAuditStatus || SettingManager::isAudit()) && SettingManager::operatorNetIsAllowed()) {
        switch (internetStatus()) {
        case kNotReachable:
            return false;
        case kReachableViaWWAN:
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
