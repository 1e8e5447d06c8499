#pragma once

// ns::TimeZone: an IANA zone or a fixed offset, by its ICU id. The default zone is the device's: the TZ environment
// variable when it names a known zone, else Asia/Shanghai. Tests set another with setDefault (or ScopedDefault).
// Any thread; the default is guarded by a lock.

#include "platform/foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace ns {

class TimeZone {
public:
    // nullopt for an id ICU does not know. Accepts "Asia/Shanghai", "UTC", "GMT+8", "GMT-05:00".
    static std::optional<TimeZone> named(std::string_view id);
    static TimeZone utc();
    static TimeZone forSecondsFromGMT(int seconds);
    static TimeZone defaultZone();
    static void setDefault(const TimeZone& zone);
    static void resetDefault(); // back to TZ / Asia/Shanghai

    const std::string& name() const { return id_; }
    int secondsFromGMT(Date at = Date::now()) const;

    // Restores the previous default on destruction (tests).
    class ScopedDefault {
    public:
        explicit ScopedDefault(const TimeZone& zone);
        ~ScopedDefault();
        ScopedDefault(const ScopedDefault&) = delete;
        ScopedDefault& operator=(const ScopedDefault&) = delete;

    private:
        std::string previous_;
    };

    friend bool operator==(const TimeZone& a, const TimeZone& b) { return a.id_ == b.id_; }

private:
    explicit TimeZone(std::string id) : id_(std::move(id)) {}
    std::string id_;
};

} // namespace ns
