#pragma once

#include <cassert>
#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

// The one way an object reaches itself later.
//
// - ns::make<T>(args...): makes T with std::make_shared and, when T is an ns::Object, calls its didMake() once it
//   is owned. A view or controller that sets up callbacks as it is made derives from ns::Object too.
// - didMake(): the step after the constructor where weak_from_this(), ns::weakSelf and ns::guard already work:
//   delegates, data sources, target-actions, observers and requests that call back are set up here, never in a
//   constructor. An override of an override calls its base's didMake() first.
// - ns::weakSelf(this) / ns::weakSelf<Delegate>(this): the object's weak reference, typed as itself or as one of
//   its interfaces (what a weakly held delegate or data source is given).
// - ns::guard(this, fn): a callable that calls fn only while the object is alive, holding a strong reference for
//   the duration of the call; once the object is gone the call is dropped. Every callback that can arrive after
//   its receiver is gone (requests, timers, delayed and posted calls, notifications, target-actions) is one.
//
// An ns::Object is made by ns::make only: `new T`, std::make_shared<T> and a T on the stack or as a member do not
// compile (T stays abstract until ns::make's own leaf class completes it), since such an object would skip didMake()
// and observe nothing. Other objects must be owned by a shared_ptr (with enable_shared_from_this among their bases)
// before weakSelf or guard are used: in a constructor they fail an assertion. In a destructor they give a reference
// that is already expired, so nothing is called.
// Thread: make and didMake on the thread that makes the object; a guard may be called on any thread and runs fn
// there (post it with dispatchAsyncMain or the run loop to run it on the main loop).

namespace ns {

template <class T, class... Args> std::shared_ptr<T> make(Args&&... args);

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

protected:
    virtual void didMake() {}

private:
    // Implemented by ns::make's leaf class alone.
    virtual void madeByMake() = 0;

    template <class T, class... Args> friend std::shared_ptr<T> make(Args&&... args);
};

namespace detail {

template <class T> class Made final : public T {
public:
    using T::T;

private:
    void madeByMake() override {}
};

} // namespace detail

template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    if constexpr (std::is_base_of_v<Object, T>) {
        std::shared_ptr<T> object = std::make_shared<detail::Made<T>>(std::forward<Args>(args)...);
        static_cast<Object&>(*object).didMake();
        return object;
    } else {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
}

namespace detail {

// True when `weak` never had an owner (as opposed to one that has expired).
template <class T> bool neverOwned(const std::weak_ptr<T>& weak) {
    const std::weak_ptr<T> none;
    return !weak.owner_before(none) && !none.owner_before(weak);
}

} // namespace detail

template <class As = void, class T> auto weakSelf(T* self) {
    using Target = std::conditional_t<std::is_void_v<As>, T, std::conditional_t<std::is_const_v<T>, const As, As>>;
    const auto weak = self->weak_from_this();
    assert(!detail::neverOwned(weak) && "weakSelf/guard before the object is owned: use ns::make and didMake()");
    auto owner = weak.lock();
    if (!owner) {
        return std::weak_ptr<Target>();
    }
    return std::weak_ptr<Target>(std::shared_ptr<Target>(std::move(owner), static_cast<Target*>(self)));
}

// Callable with exactly the arguments fn takes, so an overload set of std::function parameters picks the right one.
template <class T, class F> auto guard(T* self, F fn) {
    return [ target = weakSelf(self),
             fn = std::move(fn) ]<class... Args>(Args && ... args) mutable requires std::invocable<F&, Args...> {
        if (const auto alive = target.lock()) {
            fn(std::forward<Args>(args)...);
        }
    };
}

} // namespace ns
