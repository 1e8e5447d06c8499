#pragma once

// ns::Date: a moment as seconds since 1970-01-01 UTC. A plain value: any thread.

#include <compare>
#include <string>

namespace ns {

class Date {
public:
    Date() = default;  // 1970-01-01 00:00:00 UTC
    static Date now(); // the main run loop's clock (manual in tests)
    static Date fromSecondsSince1970(double seconds) { return Date(seconds); }
    static Date distantPast() { return Date(-62135769600.0); }
    static Date distantFuture() { return Date(64092211200.0); }

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const; // negative for a past date
    Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // "yyyy-MM-dd HH:mm:ss +0000" (UTC), as the platform logged dates.
    std::string description() const;

    friend auto operator<=>(const Date&, const Date&) = default;

private:
    explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

} // namespace ns
