#pragma once

#include <memory>
#include <mutex>
#include <utility>

// The slot behind a class's shared()/exchangeShared() pair (see ScopedOverride.h): one instance per T, made on first
// use, swappable by tests. Any thread. The slot is never destroyed, so a shared instance stays usable from atexit
// hooks and from threads still running at exit.

namespace ns {

template <class T> class SharedInstance {
public:
    // The current instance; make() creates it when there is none.
    template <class Make> std::shared_ptr<T> get(Make&& make) {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            instance_ = make();
        }
        return instance_;
    }
    std::shared_ptr<T> get() {
        return get([] { return std::make_shared<T>(); });
    }
    // Installs replacement (may be null: the next get() makes a fresh one) and answers the previous instance.
    std::shared_ptr<T> exchange(std::shared_ptr<T> replacement) {
        std::lock_guard lock(mutex_);
        return std::exchange(instance_, std::move(replacement));
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> instance_; // mutex_
};

template <class T> SharedInstance<T>& sharedInstance() {
    static auto* slot = new SharedInstance<T>();
    return *slot;
}

} // namespace ns
