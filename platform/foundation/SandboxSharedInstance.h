#pragma once

#include "platform/foundation/SharedInstance.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The slot behind a shared()/exchangeShared() pair whose instance lives in the sandbox (keychain, user defaults):
// an instance the slot made itself is made again when the sandbox root changes (tests switch sandboxes); one
// installed through exchange() stays until replaced. Any thread; make() runs under the slot's lock.

namespace ns {

template <class T> class SandboxSharedInstance {
public:
    // The current instance; make() creates it when there is none or when the one made here belongs to another root.
    // A replaced instance is handed to *replaced when given, so the caller can let it go outside the lock.
    template <class Make>
    std::shared_ptr<T> get(const std::string& root, Make&& make, std::shared_ptr<T>* replaced = nullptr) {
        std::lock_guard lock(mutex_);
        std::shared_ptr<T> instance = current();
        const bool followsSandbox = instance && instance == made_.lock();
        if (instance && !(followsSandbox && madeForRoot_ != root)) {
            return instance;
        }
        instance = make();
        std::shared_ptr<T> previous = slot_.exchange(instance);
        if (replaced) {
            *replaced = std::move(previous);
        }
        made_ = instance;
        madeForRoot_ = root;
        return instance;
    }
    // The current instance, never making one.
    std::shared_ptr<T> current() {
        return slot_.get([] { return std::shared_ptr<T>(); });
    }
    // Installs replacement (may be null) and answers the previous instance.
    std::shared_ptr<T> exchange(std::shared_ptr<T> replacement) {
        std::lock_guard lock(mutex_);
        return slot_.exchange(std::move(replacement));
    }

private:
    std::mutex mutex_; // orders get()'s check-and-replace against exchange()
    SharedInstance<T> slot_;
    std::weak_ptr<T> made_;   // mutex_; the instance get() made, while installed
    std::string madeForRoot_; // mutex_
};

} // namespace ns
