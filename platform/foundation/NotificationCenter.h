#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/Subscription.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Synchronous notifications. post() calls the matching observers on the posting thread, in registration order,
// over a snapshot taken when the post starts: observers may post, add or remove during delivery; one added during
// a post misses it; one removed (from any thread) is not called again once removal returned, unless it is running
// right now on another thread.
// An observer matches a name ("" = any) and a sender (nullptr = any). Three ways to observe:
// - addObserver(name, sender, fn) -> Subscription: ends when the token dies;
// - addObserver(owner, name, sender, fn): ends at removeObserver(owner[, name]);
// - addObserver(weakOwner, name, sender, fn): the same, and also ends when the owner dies (a call in progress keeps
//   it alive).
// The shared centre follows the shared-instance protocol (tests install their own with ns::ScopedOverride).
// Thread: any; thread-safe.

namespace ns {

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static std::shared_ptr<NotificationCenter> shared();
    static std::shared_ptr<NotificationCenter> exchangeShared(std::shared_ptr<NotificationCenter> replacement);

    Subscription addObserver(std::string name, const void* sender, Observer fn);
    void addObserver(const void* owner, std::string name, const void* sender, Observer fn);
    void addObserver(std::weak_ptr<const void> owner, std::string name, const void* sender, Observer fn);

    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const std::string& name, const void* sender = nullptr, Value object = {}, Value userInfo = {});
    void post(const Notification& notification);

    std::size_t observerCount() const;

private:
    struct Entry;
    struct Registry; // entries in registration order behind one mutex; tokens hold it weakly
    std::shared_ptr<Registry> registry_;
};

} // namespace ns
