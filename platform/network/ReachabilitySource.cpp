#include "platform/network/ReachabilitySource.h"

#include "platform/foundation/Dispatch.h"
#include "platform/network/SystemReachability.h"

#include <vector>

namespace net {

namespace {
std::mutex sharedMutex;
std::shared_ptr<ReachabilitySource>& sharedSlot() {
    static std::shared_ptr<ReachabilitySource> slot;
    return slot;
}
} // namespace

std::shared_ptr<ReachabilitySource> ReachabilitySource::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedSlot())
        sharedSlot() = std::make_shared<SystemReachability>();
    return sharedSlot();
}

std::shared_ptr<ReachabilitySource>
ReachabilitySource::exchangeShared(std::shared_ptr<ReachabilitySource> replacement) {
    std::lock_guard lock(sharedMutex);
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(replacement);
    return previous;
}

bool ReachabilitySource::isLoopbackTarget(const std::string& target) {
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
        for (const auto& [id, fn] : observers_)
            ids.push_back(id);
    }
    // Looked up again on main, so an observer removed meanwhile is not called.
    for (ObserverId id : ids) {
        ns::dispatchAsyncMain([this, id, token = std::weak_ptr<void>(lifetime_)] {
            if (token.expired())
                return;
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                auto it = observers_.find(id);
                if (it == observers_.end())
                    return;
                fn = it->second;
            }
            fn();
        });
    }
}

} // namespace net
