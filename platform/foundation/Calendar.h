#pragma once

// ns::Calendar: the Gregorian calendar fields of a date in a zone (the default zone unless given). Any thread.

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

#include <optional>

namespace ns {

struct DateComponents {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
    int weekday = 0; // Sunday = 1 ... Saturday = 7
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

class Calendar {
public:
    static DateComponents components(Date date);
    static DateComponents components(Date date, const TimeZone& zone);
    static int hour(Date date) { return components(date).hour; }
    static int minute(Date date) { return components(date).minute; }
    static int second(Date date) { return components(date).second; }
    static int weekday(Date date) { return components(date).weekday; }
    // The date of year/month/day hour:minute:second in the zone (weekday ignored); nullopt when out of range.
    static std::optional<Date> date(const DateComponents& c);
    static std::optional<Date> date(const DateComponents& c, const TimeZone& zone);
    static Date startOfDay(Date date);
    static Date startOfDay(Date date, const TimeZone& zone);
    static bool isSameDay(Date a, Date b);
};

} // namespace ns
