/*
 * Converts between moments and Gregorian calendar fields with ICU. Each conversion builds its own
 * ICU calendar through calendarIn, so calls share no calendar state. The overloads without a zone
 * look up the default zone on each call and forward to the ones that take it. startOfDay and
 * isSameDay work on the fields from components rather than on counts of seconds.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace ns {

namespace {

// The calendar takes ownership of the zone object. ICU answers an unknown zone id with a zone that
// behaves as GMT, not with an error, so null means the calendar itself could not be built.
std::unique_ptr<icu::GregorianCalendar> calendarIn(const TimeZone& zone) {
    const std::string& id = zone.name();
    UErrorCode status = U_ZERO_ERROR;
    auto cal =
        std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
                                                     icu::StringPiece(id.data(), static_cast<int32_t>(id.size())))),
                                                 status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return cal;
}

} // namespace

DateComponents Calendar::components(Date date) {
    return components(date, TimeZone::defaultZone());
}

DateComponents Calendar::components(Date date, const TimeZone& zone) {
    DateComponents c;
    auto cal = calendarIn(zone);
    if (!cal || !std::isfinite(date.timeIntervalSince1970())) {
        return c;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Rounds down, not toward zero, so moments before 1970 land in the right second: -0.5 becomes
    // -1, which is 23:59:59 on 1969-12-31 UTC.
    cal->setTime(std::floor(date.timeIntervalSince1970()) * 1000.0, status);
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, hence + 1 here and - 1 in date().
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) {
        return DateComponents{};
    }
    return c;
}

std::optional<Date> Calendar::date(const DateComponents& c) {
    return date(c, TimeZone::defaultZone());
}

std::optional<Date> Calendar::date(const DateComponents& c, const TimeZone& zone) {
    auto cal = calendarIn(zone);
    if (!cal) {
        return std::nullopt;
    }
    // A new ICU calendar holds the current time; without clearing it, the present milliseconds
    // would leak into the result.
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, c.year);
    cal->set(UCAL_MONTH, c.month - 1);
    cal->set(UCAL_DATE, c.day);
    cal->set(UCAL_HOUR_OF_DAY, c.hour);
    cal->set(UCAL_MINUTE, c.minute);
    cal->set(UCAL_SECOND, c.second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = cal->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Date::fromSecondsSince1970(when / 1000.0);
}

Date Calendar::startOfDay(Date date) {
    return startOfDay(date, TimeZone::defaultZone());
}

Date Calendar::startOfDay(Date date, const TimeZone& zone) {
    DateComponents c = components(date, zone);
    c.hour = c.minute = c.second = 0;
    // The qualified name is needed because the parameter `date` hides the function.
    return Calendar::date(c, zone).value_or(date);
}

bool Calendar::isSameDay(Date a, Date b) {
    // Taken once, so both dates are judged in the same zone even if the default changes meanwhile.
    const TimeZone zone = TimeZone::defaultZone();
    const DateComponents ca = components(a, zone);
    const DateComponents cb = components(b, zone);
    return ca.year == cb.year && ca.month == cb.month && ca.day == cb.day;
}

} // namespace ns
