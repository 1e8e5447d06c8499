#pragma once

#include "platform/foundation/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A typed value whose changes are observed (what key-value observation was used for). set() calls every
// observer synchronously with (old, new), in subscription order, on every set (equal values too, as the platform
// did). Re-entrant: an observer may set the value again (nested notifications run inline with their own old/new
// pair), subscribe or unsubscribe; one subscribed during a set misses it, one unsubscribed is not called again.
// A context, if one is needed, is captured by the observer. Subscriptions may outlive the Observable.
// Thread: main thread only (a background change goes through ns::dispatchAsyncMain); observers run in set().

namespace ns {

template <class T> class Observable {
public:
    using Observer = std::function<void(const T& old, const T& now)>;

    Observable() = default;
    explicit Observable(T initial) { state_->value = std::move(initial); }
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return state_->value; }

    void set(T value) {
        auto state = state_; // an observer may destroy this Observable
        T now = value;
        T old = std::exchange(state->value, std::move(value));
        auto observers = state->observers;
        for (auto& entry : observers) {
            if (!entry->removed) {
                entry->fn(old, now);
            }
        }
    }

    Subscription observe(Observer fn) {
        auto entry = std::make_shared<Entry>(Entry{std::move(fn), false});
        state_->observers.push_back(entry);
        return Subscription([weak = std::weak_ptr<State>(state_), entry] {
            entry->removed = true;
            if (auto state = weak.lock()) {
                auto& list = state->observers;
                list.erase(std::remove(list.begin(), list.end(), entry), list.end());
            }
        });
    }

    std::size_t observerCount() const { return state_->observers.size(); }

private:
    struct Entry {
        Observer fn;
        bool removed = false;
    };
    struct State {
        T value{};
        std::vector<std::shared_ptr<Entry>> observers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ns
