#pragma once

// What the statistics tests share: waiting for the sender, which works on other threads and hears its answers on
// the main loop.

#include "tests/support/PollUntil.h"

#include <functional>

namespace statisticstest {

constexpr double kIoCap = 20.0;

// Runs the main loop in short slices until `pred` holds; false after kIoCap seconds of real time.
inline bool pollUntil(const std::function<bool()>& pred) {
    return testsupport::pollUntil(pred, kIoCap);
}

} // namespace statisticstest
