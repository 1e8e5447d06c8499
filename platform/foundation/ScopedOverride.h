#pragma once

#include <memory>
#include <utility>

// Replaces a shared instance for the lifetime of the scope and puts the previous one back. T follows the shared
// instance protocol:
//     static std::shared_ptr<T> shared();
//     static std::shared_ptr<T> exchangeShared(std::shared_ptr<T> replacement); // answers the previous one
// Thread: the thread that runs the test; scopes nest and must end in reverse order.

namespace ns {

template <class T> class ScopedOverride {
public:
    explicit ScopedOverride(std::shared_ptr<T> replacement)
        : current_(replacement), previous_(T::exchangeShared(std::move(replacement))) {}
    ~ScopedOverride() { T::exchangeShared(std::move(previous_)); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

    T* get() const { return current_.get(); }
    T* operator->() const { return current_.get(); }
    T& operator*() const { return *current_; }
    const std::shared_ptr<T>& shared() const { return current_; }

private:
    std::shared_ptr<T> current_;
    std::shared_ptr<T> previous_;
};

} // namespace ns
