/*
 * Moves manual time, through the main run loop when the clock is installed there, and installs
 * such a clock for a scope.
 */
#include "platform/foundation/ManualClock.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ns {

void ManualClock::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    if (loop.currentClock().get() == this) {
        loop.advance(seconds);
    } else {
        // Not installed, so nothing fires; a negative step counts as 0.
        monotonic_.store(monotonic_.load() + std::max(0.0, seconds));
    }
}

void ManualClock::runUntilIdle() {
    RunLoop::main().runUntilIdle();
}

ManualClockScope::ManualClockScope(double wallStart) : clock_(std::make_shared<ManualClock>(wallStart)) {
    RunLoop::declareMainThread();
    RunLoop& loop = RunLoop::main();
    loop.reset();
    previous_ = loop.setClock(clock_);
}

ManualClockScope::~ManualClockScope() {
    RunLoop& loop = RunLoop::main();
    // Reset comes first, so items scheduled in manual time do not meet the restored clock.
    loop.reset();
    loop.setClock(previous_);
}

} // namespace ns
