#pragma once

// Holds the answers a test's routes catch until the test releases them (at the latest when the holder goes, so a
// failed assertion cannot leave the service's workers waiting), and keeps what was caught. The routes hold on the
// service's worker threads.

#include "demo/src/DemoService.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class HeldAnswers {
public:
    HeldAnswers() = default;
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;
    ~HeldAnswers() { release(); }

    // A route that holds every request of the pattern and never answers it.
    void catchRoute(demo::DemoService& service, const std::string& method, const std::string& pattern) {
        service.addRoute(method, pattern,
                         [hold = holder()](const demo::Request& request, demo::Response&) { hold(request); });
    }
    // For a route of the test's own: keeps the request's target and waits for the release (capped at 30 s).
    std::function<void(const demo::Request&)> holder() const {
        return [state = state_](const demo::Request& request) {
            {
                std::lock_guard lock(state->mutex);
                state->targets.push_back(request.target);
            }
            state->opened.wait_for(std::chrono::seconds(30));
        };
    }
    void release() {
        std::call_once(state_->released, [this] { state_->gate.set_value(); });
    }
    // The targets (path and query as sent) held so far, in arrival order.
    std::vector<std::string> targets() const {
        std::lock_guard lock(state_->mutex);
        return state_->targets;
    }

private:
    struct State {
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::once_flag released;
        std::mutex mutex;
        std::vector<std::string> targets; // mutex
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace testsupport
