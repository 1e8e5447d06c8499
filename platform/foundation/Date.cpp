/*
 * Takes the current time from clock(), so dates follow whichever clock the main loop has
 * installed, and prints a moment as UTC text with chrono's calendar arithmetic alone.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace ns {

Date Date::now() {
    return Date(clock().now());
}

double Date::timeIntervalSinceNow() const {
    return seconds_ - clock().now();
}

std::string Date::description() const {
    using namespace std::chrono;
    if (!std::isfinite(seconds_)) {
        return "(invalid date)";
    }
    // Rounding down keeps secondOfDay within 0 to 86399 before 1970 too: -0.5 becomes -1, day -1,
    // second 86399, printed as 23:59:59.
    const auto whole = static_cast<long long>(std::floor(seconds_));
    const sys_days day = floor<days>(sys_seconds(seconds(whole)));
    const year_month_day ymd(day);
    const long long secondOfDay = whole - duration_cast<seconds>(day.time_since_epoch()).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld +0000", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return buf;
}

} // namespace ns
