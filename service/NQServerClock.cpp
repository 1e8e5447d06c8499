#include "service/NQServerClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstance.h"

#include <cmath>
#include <cstdint>

std::shared_ptr<NQServerClock> NQServerClock::shared() {
    return ns::sharedInstance<NQServerClock>().get();
}

std::shared_ptr<NQServerClock> NQServerClock::exchangeShared(std::shared_ptr<NQServerClock> replacement) {
    return ns::sharedInstance<NQServerClock>().exchange(std::move(replacement));
}

void NQServerClock::updateTmServer(double serverTime) {
    // Beyond 2^53 seconds (or not a number) a time is no whole second a stamp can carry: no time.
    constexpr double kLargestWholeSeconds = 9007199254740992.0;
    tmServer_ = serverTime > 0 && serverTime <= kLargestWholeSeconds ? serverTime : 0;
    tmClient_ = tmServer_ <= 0 ? 0 : ns::clock().now();
}

std::string NQServerClock::getRoughSeverTimeStamp() const {
    if (!holdsTime()) {
        return {};
    }
    const double estimate = std::trunc(tmServer_ + (ns::clock().now() - tmClient_));
    if (!std::isfinite(estimate)) {
        return {};
    }
    return std::to_string(static_cast<std::int64_t>(estimate));
}

void NQServerClock::getRoughSeverTimeStamp(std::function<void(const std::string&)> block) {
    if (!block) {
        return;
    }
    if (holdsTime() || !requester_) {
        block(getRoughSeverTimeStamp());
        return;
    }
    // The clock is a process-wide instance; the answer reads whichever clock is shared when it arrives.
    requester_([block = std::move(block)] { block(NQServerClock::shared()->getRoughSeverTimeStamp()); });
}
