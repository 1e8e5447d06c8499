#pragma once

#include <memory>
#include <utility>

// ns::guard(weakSelf, fn): a callable that calls fn only while the target is alive, holding a strong reference
// for the duration of the call. Every callback that can arrive after its receiver is gone (requests, timers,
// delayed calls, image loads) goes through it. Thread: any; the call runs wherever the callable is invoked.

namespace ns {

template <class T, class F> auto guard(std::weak_ptr<T> target, F fn) {
    return [target = std::move(target), fn = std::move(fn)](auto&&... args) mutable {
        if (auto strong = target.lock()) {
            fn(std::forward<decltype(args)>(args)...);
        }
    };
}

template <class T, class F> auto guard(const std::shared_ptr<T>& target, F fn) {
    return guard(std::weak_ptr<T>(target), std::move(fn));
}

// ns::Anchor: the weak reference for an object that is not held by a shared_ptr, or cannot reach its own while it
// is being made (a view's constructor). guard(fn) binds it as ns::guard does; lend<T>(this) gives the
// shared_ptr<T> that a weakly held delegate or data source needs, alive exactly as long as the anchor; weak()
// is the owner token of target-action and observer registrations. release() ends them all at once: the first
// thing a destructor does, so nothing reaches members that are about to go. Thread: the owner's.
class Anchor {
public:
    Anchor() = default;
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    template <class F> auto guard(F fn) const { return ns::guard(std::weak_ptr<char>(token_), std::move(fn)); }
    template <class T> std::shared_ptr<T> lend(T* object) const { return std::shared_ptr<T>(token_, object); }
    std::weak_ptr<const void> weak() const { return token_; }
    void release() { token_.reset(); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

} // namespace ns
