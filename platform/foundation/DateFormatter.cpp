/*
 * Turns dates into text and back through an ICU formatter that is built on first use and kept in
 * impl_. Both directions first call prepared, which returns the kept formatter or builds one from
 * the pattern, locale and zone. The setters only store their value and drop the kept formatter, so
 * several changes in a row cost one rebuild. Even the const methods may replace impl_, which is
 * why one object must not be used by two threads at once.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

namespace ns {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format; // null when the pattern does not compile
    std::string zoneId;                            // the zone it was built with
};

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

DateFormatter::DateFormatter(std::string pattern) : pattern_(std::move(pattern)) {}

DateFormatter::DateFormatter(std::string pattern, TimeZone zone)
    : pattern_(std::move(pattern)), zone_(std::move(zone)) {}

DateFormatter::~DateFormatter() = default;

// The ICU formatter is not copied: the two objects never share one, and the copy builds its own
// when first used.
DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_), zone_(other.zone_), locale_(other.locale_) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        pattern_ = other.pattern_;
        zone_ = other.zone_;
        locale_ = other.locale_;
        impl_.reset();
    }
    return *this;
}

void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
    // This reset is required: prepared compares only the zone, so a new pattern or locale would
    // otherwise go unnoticed.
    impl_.reset();
}

TimeZone DateFormatter::timeZone() const {
    return zone_ ? *zone_ : TimeZone::defaultZone();
}

void DateFormatter::setTimeZone(TimeZone zone) {
    zone_ = std::move(zone);
    impl_.reset();
}

void DateFormatter::setLocale(std::string localeId) {
    locale_ = std::move(localeId);
    impl_.reset();
}

namespace {

icu::SimpleDateFormat* prepared(std::unique_ptr<DateFormatter::Impl>& impl, const std::string& pattern,
                                const std::string& localeId, const TimeZone& zone) {
    // The zone is compared on each call because the default zone can change without any setter
    // being called.
    if (impl && impl->zoneId == zone.name()) {
        return impl->format.get();
    }
    impl = std::make_unique<DateFormatter::Impl>();
    impl->zoneId = zone.name();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern),
                                                          icu::Locale::createCanonical(localeId.c_str()), status);
    // impl stays set with a null format, so a bad pattern is remembered and later calls return
    // null without compiling it again.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // The formatter takes ownership of the zone object, so it is not deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(zone.name())));
    // Strict parsing refuses impossible dates such as February 30 instead of rolling them into
    // March.
    format->setLenient(false);
    impl->format = std::move(format);
    return impl->format.get();
}

} // namespace

std::string DateFormatter::stringFromDate(Date date) const {
    icu::SimpleDateFormat* format = prepared(impl_, pattern_, locale_, timeZone());
    if (!format || !std::isfinite(date.timeIntervalSince1970())) {
        return std::string();
    }
    icu::UnicodeString out;
    // ICU counts in milliseconds, Date in seconds; dateFromString divides by the same 1000.
    format->format(date.timeIntervalSince1970() * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    icu::SimpleDateFormat* format = prepared(impl_, pattern_, locale_, timeZone());
    if (!format || text.empty()) {
        return std::nullopt;
    }
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate when = format->parse(input, position);
    // Both numbers count UTF-16 units. With "yyyy-MM-dd", the text "2024-01-01x" stops at 10 of 11
    // and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return Date::fromSecondsSince1970(when / 1000.0);
}

std::string DateFormatter::format(Date date, std::string_view pattern) {
    // Compiles the pattern anew on each call; for many dates, a kept DateFormatter does that once.
    return DateFormatter(std::string(pattern)).stringFromDate(date);
}

std::string DateFormatter::format(Date date, std::string_view pattern, const TimeZone& zone) {
    return DateFormatter(std::string(pattern), zone).stringFromDate(date);
}

std::optional<Date> DateFormatter::parse(std::string_view text, std::string_view pattern) {
    return DateFormatter(std::string(pattern)).dateFromString(text);
}

std::optional<Date> DateFormatter::parse(std::string_view text, std::string_view pattern, const TimeZone& zone) {
    return DateFormatter(std::string(pattern), zone).dateFromString(text);
}

} // namespace ns
