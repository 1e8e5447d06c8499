/*
 * Keeps the change observers of a reachability source under one mutex and calls them on the main
 * run loop. Adding or removing one reports the new count to observersChanged, where a subclass can
 * start its watching; notifyChanged then posts one notice for each registered id. The process-wide
 * source comes from the shared-instance holder, whose factory makes a SystemReachability.
 */
#include "platform/network/ReachabilitySource.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/network/SystemReachability.h"

#include <vector>

namespace net {

std::shared_ptr<ReachabilitySource> ReachabilitySource::shared() {
    return ns::sharedInstance<ReachabilitySource>().get([] { return std::make_shared<SystemReachability>(); });
}

std::shared_ptr<ReachabilitySource>
ReachabilitySource::exchangeShared(std::shared_ptr<ReachabilitySource> replacement) {
    return ns::sharedInstance<ReachabilitySource>().exchange(std::move(replacement));
}

bool ReachabilitySource::isLoopbackTarget(const std::string& target) {
    // rfind from position 0 can match only at the very start, so "x127.1" is not taken for
    // loopback.
    return target == "localhost" || target == "::1" || target.rfind("127.", 0) == 0;
}

ReachabilitySource::ObserverId ReachabilitySource::addObserver(std::function<void()> changed) {
    size_t count;
    ObserverId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        observers_[id] = std::move(changed);
        count = observers_.size();
    }
    // Called after the mutex is released, so an override may call notifyChanged, which takes it.
    observersChanged(count);
    return id;
}

void ReachabilitySource::removeObserver(ObserverId id) {
    size_t count;
    {
        std::lock_guard lock(mutex_);
        observers_.erase(id);
        count = observers_.size();
    }
    observersChanged(count);
}

void ReachabilitySource::notifyChanged() {
    std::vector<ObserverId> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, fn] : observers_) {
            ids.push_back(id);
        }
    }
    // Looked up again on main, so an observer removed meanwhile is not called.
    for (ObserverId id : ids) {
        ns::dispatchAsyncMain([this, id, token = std::weak_ptr<void>(lifetime_)] {
            if (token.expired()) {
                return;
            }
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                auto it = observers_.find(id);
                if (it == observers_.end()) {
                    return;
                }
                fn = it->second;
            }
            // Runs on a copy and without the mutex, so the observer may add or remove observers,
            // itself included.
            fn();
        });
    }
}

} // namespace net
