#pragma once

// What the statistics tests share: waiting for the sender, which works on other threads and hears its answers on
// the main loop.

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>

namespace statisticstest {

constexpr double kIoCap = 20.0;

// Runs the main loop in short slices until `pred` holds; false after kIoCap seconds of real time.
inline bool pollUntil(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kIoCap);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        ns::RunLoop::main().runUntil(pred, 0.01);
    }
    return true;
}

} // namespace statisticstest
