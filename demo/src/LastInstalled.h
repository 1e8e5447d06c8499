#pragma once

// The state of the routes a service installed last, for routes whose records tests read back through a static
// call (the routes are installed with the module routes, so tests never hold them).
// Threads: any.

#include <memory>
#include <mutex>

namespace demo {

template <class State> class LastInstalled {
public:
    static void set(std::shared_ptr<State> state) {
        std::lock_guard<std::mutex> lock(mutex());
        slot() = std::move(state);
    }
    static std::shared_ptr<State> get() {
        std::lock_guard<std::mutex> lock(mutex());
        return slot();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<State>& slot() {
        static std::shared_ptr<State> s;
        return s;
    }
};

} // namespace demo
