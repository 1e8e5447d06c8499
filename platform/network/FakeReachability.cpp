/*
 * Looks flags up in a per-target map first, then in the shared default; both setters store before
 * they notify.
 */
#include "platform/network/FakeReachability.h"

namespace net {

std::uint32_t FakeReachability::flagsFor(const std::string& target) const {
    {
        std::lock_guard lock(mutex_);
        auto it = perTarget_.find(target);
        if (it != perTarget_.end()) {
            return it->second;
        }
    }
    return flags_.load();
}

void FakeReachability::setFlags(std::uint32_t flags) {
    flags_ = flags;
    notifyChanged();
}

void FakeReachability::setFlagsForTarget(const std::string& target, std::uint32_t flags) {
    {
        std::lock_guard lock(mutex_);
        perTarget_[target] = flags;
    }
    // Outside the lock, so an observer run from here could call flagsFor(), which takes mutex_
    // too.
    notifyChanged();
}

} // namespace net
