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

} // namespace ns
