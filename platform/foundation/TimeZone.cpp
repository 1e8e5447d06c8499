/*
 * Looks zones up through ICU and keeps one default zone for the whole process. A zone is held as
 * its id text alone, so each offset query builds the ICU zone again from that id. The default id
 * starts empty, is filled on first read from TZ or the fallback, and is touched only under one
 * lock.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace ns {

namespace {

std::mutex& defaultLock() {
    static std::mutex lock;
    return lock;
}

std::string& defaultId() { // guarded by defaultLock()
    static std::string id;
    return id;
}

std::string systemDefaultId() {
    const char* tz = std::getenv("TZ");
    if (tz && *tz) {
        std::string_view id(tz);
        // POSIX allows a colon before the name, which is not part of the id: ":Europe/Paris" is
        // looked up as "Europe/Paris".
        if (id.front() == ':') {
            id.remove_prefix(1);
        }
        if (auto zone = TimeZone::named(id)) {
            return zone->name();
        }
    }
    return "Asia/Shanghai";
}

} // namespace

std::optional<TimeZone> TimeZone::named(std::string_view id) {
    if (id.empty()) {
        return std::nullopt;
    }
    const icu::UnicodeString uid =
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(uid));
    icu::UnicodeString resolved;
    // ICU answers an unknown id with a placeholder zone rather than null, so only the resolved id
    // shows the failure. It also normalizes: "GMT+8" becomes "GMT+08:00".
    zone->getID(resolved);
    if (resolved == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
        return std::nullopt;
    }
    std::string out;
    resolved.toUTF8String(out);
    return TimeZone(out);
}

TimeZone TimeZone::utc() {
    return TimeZone("UTC");
}

TimeZone TimeZone::forSecondsFromGMT(int seconds) {
    if (seconds == 0) {
        return TimeZone("GMT");
    }
    // -19800 gives 330 minutes and so "GMT-05:30"; seconds beyond a whole minute are dropped.
    const int minutes = (seconds < 0 ? -seconds : seconds) / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60 % 24, minutes % 60);
    return TimeZone(buf);
}

TimeZone TimeZone::defaultZone() {
    std::lock_guard<std::mutex> hold(defaultLock());
    if (defaultId().empty()) {
        defaultId() = systemDefaultId();
    }
    return TimeZone(defaultId());
}

void TimeZone::setDefault(const TimeZone& zone) {
    std::lock_guard<std::mutex> hold(defaultLock());
    defaultId() = zone.id_;
}

void TimeZone::resetDefault() {
    const std::string id = systemDefaultId();
    std::lock_guard<std::mutex> hold(defaultLock());
    defaultId() = id;
}

int TimeZone::secondsFromGMT(Date at) const {
    const icu::UnicodeString uid =
        icu::UnicodeString::fromUTF8(icu::StringPiece(id_.data(), static_cast<int32_t>(id_.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(uid));
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The date goes in as UTC milliseconds (false: not local time). New York in summer gives
    // -18000000 + 3600000, so -14400 seconds.
    zone->getOffset(at.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) {
        return 0;
    }
    return (raw + dst) / 1000;
}

// The old default is saved before the body replaces it, so nested scopes must end in reverse
// order.
TimeZone::ScopedDefault::ScopedDefault(const TimeZone& zone) : previous_(defaultZone().name()) {
    setDefault(zone);
}

TimeZone::ScopedDefault::~ScopedDefault() {
    setDefault(TimeZone(previous_));
}

} // namespace ns
