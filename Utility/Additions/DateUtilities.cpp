/*
 * Builds a date label from a formatter pattern and a weekday table.
 */
#include "Utility/Additions/DateUtilities.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"

std::string getFormatWithDate(ns::Date date) {
    static const char* const weekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    const int weekday = ns::Calendar::weekday(date);
    // Weekday 3 picks 周二; outside 1 to 7 the brackets stay empty.
    const char* name = weekday >= 1 && weekday <= 7 ? weekdays[weekday - 1] : "";
    return ns::DateFormatter::format(date, "MM月dd日") + "(" + name + ")";
}
