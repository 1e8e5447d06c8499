#pragma once

// ns::DateFormatter: dates to texts and back with a pattern (ICU / Unicode pattern letters, as the platform used:
// "yyyy-MM-dd HH:mm:ss", "MM月dd日", "yyyy年M月d日 EEEE HH:mm"), a zone (the default zone unless set) and a locale
// ("zh_CN" unless set: weekday names are Chinese). Parsing is strict and must consume the whole text.
// One formatter is used by one thread at a time; distinct formatters are independent.

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class DateFormatter {
public:
    explicit DateFormatter(std::string pattern = "yyyy-MM-dd HH:mm:ss");
    DateFormatter(std::string pattern, TimeZone zone);
    ~DateFormatter();
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);

    const std::string& dateFormat() const { return pattern_; }
    void setDateFormat(std::string pattern);
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string localeId);

    std::string stringFromDate(Date date) const; // "" when the pattern is invalid
    std::optional<Date> dateFromString(std::string_view text) const;

    // One-shot helpers (default zone unless given).
    static std::string format(Date date, std::string_view pattern);
    static std::string format(Date date, std::string_view pattern, const TimeZone& zone);
    static std::optional<Date> parse(std::string_view text, std::string_view pattern);
    static std::optional<Date> parse(std::string_view text, std::string_view pattern, const TimeZone& zone);

    struct Impl;

private:
    std::string pattern_;
    std::optional<TimeZone> zone_; // nullopt: the default zone at the time of each call
    std::string locale_ = "zh_CN";
    mutable std::unique_ptr<Impl> impl_; // built lazily, rebuilt when a setting changes
};

} // namespace ns
