/*
 * Keeps observers as shared entries in one mutex-guarded list and delivers each post synchronously
 * from a snapshot of the matching ones. The lock covers only the list work, so observers run
 * unlocked and may call back into the centre. Because a snapshot can outlive a removal, an entry
 * also carries an atomic flag that removal sets and delivery tests just before the call. Entries
 * whose owner has died are found during delivery and swept out afterwards.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace ns {

std::shared_ptr<NotificationCenter> NotificationCenter::shared() {
    return ns::sharedInstance<NotificationCenter>().get();
}

std::shared_ptr<NotificationCenter>
NotificationCenter::exchangeShared(std::shared_ptr<NotificationCenter> replacement) {
    return ns::sharedInstance<NotificationCenter>().exchange(std::move(replacement));
}

// The owner pointer serves only for comparison in removeObserver; ownerLife is what delivery
// locks. tiedToOwner is needed because an empty weak_ptr and an expired one both lock to null, so
// the flag tells an entry with no owner to watch from one whose owner is gone.
struct NotificationCenter::Entry {
    std::string name;
    const void* sender = nullptr;
    const void* owner = nullptr;
    bool tiedToOwner = false;
    std::weak_ptr<const void> ownerLife;
    Observer fn;
    std::atomic<bool> removed{false};
};

struct NotificationCenter::Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries; // mutex; registration order

    void add(std::shared_ptr<Entry> entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }

    void removeIf(const std::function<bool(const Entry&)>& match) {
        // Declared before the lock, so it is destroyed after the unlock: a capture's destructor
        // may then call the centre without deadlocking.
        std::vector<std::shared_ptr<Entry>> removed; // the observers' captures die outside the lock
        std::lock_guard lock(mutex);
        // The stable partition keeps the survivors in registration order, which is the delivery
        // order: removing B from A, B, C leaves A, C.
        auto keep = std::stable_partition(entries.begin(), entries.end(), [&](auto& e) { return !match(*e); });
        for (auto it = keep; it != entries.end(); ++it) {
            (*it)->removed = true;
            removed.push_back(std::move(*it));
        }
        entries.erase(keep, entries.end());
    }
};

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

Subscription NotificationCenter::addObserver(std::string name, const void* sender, Observer fn) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->sender = sender;
    entry->fn = std::move(fn);
    registry_->add(entry);
    // The token may outlive the centre (a test's scoped centre): then there is nothing left to remove from.
    return Subscription([weakEntry = std::weak_ptr<Entry>(entry), weakRegistry = std::weak_ptr<Registry>(registry_)] {
        // The strong reference keeps the entry's address valid for the identity comparison below;
        // null means the entry is already gone and nothing is left to undo.
        auto e = weakEntry.lock();
        if (!e) {
            return;
        }
        e->removed = true;
        if (auto registry = weakRegistry.lock()) {
            registry->removeIf([raw = e.get()](const Entry& candidate) { return &candidate == raw; });
        }
    });
}

void NotificationCenter::addObserver(const void* owner, std::string name, const void* sender, Observer fn) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->sender = sender;
    entry->owner = owner;
    entry->fn = std::move(fn);
    registry_->add(std::move(entry));
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::string name, const void* sender,
                                     Observer fn) {
    // A dead or empty owner registers nothing. The local reference also keeps the owner alive
    // until the entry is stored.
    auto strong = owner.lock();
    if (!strong) {
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->sender = sender;
    entry->owner = strong.get();
    entry->tiedToOwner = true;
    entry->ownerLife = std::move(owner);
    entry->fn = std::move(fn);
    registry_->add(std::move(entry));
}

void NotificationCenter::removeObserver(const void* owner) {
    // Null is ignored because entries added by name and sender alone carry a null owner and would
    // all match.
    if (owner != nullptr) {
        registry_->removeIf([owner](const Entry& e) { return e.owner == owner; });
    }
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    if (owner != nullptr) {
        registry_->removeIf([owner, &name](const Entry& e) { return e.owner == owner && e.name == name; });
    }
}

void NotificationCenter::post(const std::string& name, const void* sender, Value object, Value userInfo) {
    post(Notification{name, sender, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(registry_->mutex);
        for (auto& e : registry_->entries) {
            if ((e->name.empty() || e->name == notification.name) &&
                (e->sender == nullptr || e->sender == notification.sender)) {
                matching.push_back(e);
            }
        }
    }
    bool ownersDied = false;
    for (auto& e : matching) {
        if (e->removed) {
            continue;
        }
        // Declared per iteration, so the owner is held through its own call and released before
        // the next one; if this is the last reference, the owner dies here, outside the lock.
        std::shared_ptr<const void> owner;
        if (e->tiedToOwner) {
            owner = e->ownerLife.lock();
            if (!owner) {
                e->removed = true;
                ownersDied = true;
                continue;
            }
        }
        // A throwing observer is logged and the rest still get the notification.
        try {
            e->fn(notification);
        } catch (const std::exception& ex) {
            log::error("ns::NotificationCenter: observer of " + notification.name + " threw: " + ex.what());
        } catch (...) {
            log::error("ns::NotificationCenter: observer of " + notification.name + " threw");
        }
    }
    if (ownersDied) {
        registry_->removeIf([](const Entry& e) { return e.removed.load(); });
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(registry_->mutex);
    return registry_->entries.size();
}

} // namespace ns
