/*
 * Reports reachability changes of one target by comparing flags. schedule records the current
 * flags and observes the shared source; at each notification the flags are read again and the
 * callback runs only if they differ. A non-null source_ is what marks the object as scheduled.
 */
#include "platform/network/NetworkReachability.h"

#include "platform/foundation/Object.h"

namespace net {

std::shared_ptr<NetworkReachability> NetworkReachability::withAddress(std::string address) {
    return std::make_shared<NetworkReachability>(std::move(address));
}

std::shared_ptr<NetworkReachability> NetworkReachability::withName(std::string host) {
    return std::make_shared<NetworkReachability>(std::move(host));
}

NetworkReachability::~NetworkReachability() {
    unschedule();
}

bool NetworkReachability::getFlags(std::uint32_t& flags) const {
    // While scheduled, reads stay with the source being observed; otherwise they use the one
    // shared at that moment.
    auto source = source_ ? source_ : ReachabilitySource::shared();
    flags = source->flagsFor(target_);
    return true;
}

bool NetworkReachability::schedule(ns::RunLoop& loop, ns::RunLoopMode) {
    if (&loop != &ns::RunLoop::main()) {
        return false;
    }
    if (source_) {
        return true;
    }
    source_ = ReachabilitySource::shared();
    // This is the baseline for the first comparison; the state at scheduling time is not itself
    // reported.
    lastFlags_ = source_->flagsFor(target_);
    observer_ = source_->addObserver(ns::guard(this, [this] {
        if (!source_) {
            return;
        }
        std::uint32_t flags = source_->flagsFor(target_);
        if (flags == lastFlags_) {
            return;
        }
        lastFlags_ = flags;
        if (callback_) {
            callback_(*this, flags);
        }
    }));
    return true;
}

void NetworkReachability::unschedule() {
    if (!source_) {
        return;
    }
    // The observer id belongs to this source, so it is removed before the pointer is dropped.
    source_->removeObserver(observer_);
    source_.reset();
    observer_ = 0;
}

int NetworkReachability::statusForFlags(std::uint32_t flags) {
    bool reachable = flags & ReachabilityReachable;
    bool needsConnection = flags & ReachabilityConnectionRequired;
    // A connection that must first be set up still counts if it comes up by itself. Reachable with
    // ConnectionRequired gives 0; adding ConnectionOnDemand gives 2, or 1 with IsWWAN; adding
    // InterventionRequired brings it back to 0.
    bool automatic = (flags & (ReachabilityConnectionOnDemand | ReachabilityConnectionOnTraffic)) &&
                     !(flags & ReachabilityInterventionRequired);
    if (!reachable || (needsConnection && !automatic)) {
        return 0;
    }
    return (flags & ReachabilityIsWWAN) ? 1 : 2;
}

} // namespace net
