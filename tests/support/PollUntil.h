#pragma once

// Waiting for a condition that another thread changes without waking the main loop (a transfer or service thread,
// the statistics sender, a player's threads): the loop runs in short slices, so the change is seen when it happens,
// and the loop's own work goes on meanwhile.

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the main loop in slices of `slice` seconds until pred holds; false once `cap` seconds of real time passed.
inline bool pollUntil(const std::function<bool()>& pred, double cap, double slice = 0.01) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(cap);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        ns::RunLoop::main().runUntil(pred, slice);
    }
    return true;
}

} // namespace testsupport
