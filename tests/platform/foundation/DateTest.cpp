/*
 * Checks dates, their formatting and parsing, calendar fields and time zones. The tests share one
 * moment that falls on different days in Shanghai and five hours west of GMT, so a zone mix-up
 * changes the date and not just the hour. The clock and the default zone are process-wide state,
 * so tests pin them with scope objects or pass a zone in. The last test runs in a child process,
 * because it needs a zone that nobody has read yet.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

// 2014-05-13 16:53:20 UTC: a Tuesday in UTC, Wednesday 00:53:20 in Shanghai.
const ns::Date kMoment = ns::Date::fromSecondsSince1970(1400000000);

// ASSERT cannot be used in a function that returns a value. An unknown id is therefore recorded as
// a failure, and UTC lets the caller go on without reading an empty optional.
ns::TimeZone zone(const char* id) {
    auto z = ns::TimeZone::named(id);
    EXPECT_TRUE(z) << id;
    return z.value_or(ns::TimeZone::utc());
}

TEST(DateTest, NowComesFromTheRunLoopClock) {
    ns::ManualClockScope scope(1400000000);
    EXPECT_EQ(ns::Date::now(), kMoment);
    // Moves the pinned clock by hand, so the differences are exactly 90 seconds and need no
    // tolerance for the time the test itself takes.
    scope.advance(90);
    EXPECT_DOUBLE_EQ(ns::Date::now().timeIntervalSince(kMoment), 90);
    EXPECT_DOUBLE_EQ(kMoment.timeIntervalSinceNow(), -90);
    EXPECT_DOUBLE_EQ(kMoment.addingTimeInterval(3600).timeIntervalSince1970(), 1400003600);
    EXPECT_LT(kMoment, kMoment.addingTimeInterval(1));
}

TEST(DateTest, DefaultDescriptionIsUtcWithOffset) {
    EXPECT_EQ(kMoment.description(), "2014-05-13 16:53:20 +0000");
    EXPECT_EQ(ns::Date().description(), "1970-01-01 00:00:00 +0000");
    // Times before 1970 count backwards: -1 is the last second of 1969.
    EXPECT_EQ(ns::Date::fromSecondsSince1970(-1).description(), "1969-12-31 23:59:59 +0000");
    // The fraction is cut off, not rounded; rounding 59.9 up would print 00:01:00.
    EXPECT_EQ(ns::Date::fromSecondsSince1970(59.9).description(), "1970-01-01 00:00:59 +0000");
}

TEST(DateTest, FormatsInPinnedZones) {
    struct Case {
        const char* pattern;
        const char* shanghai;
        const char* minusFive;
    };
    // 16:53:20 UTC plus 8 hours is 00:53:20 on the 14th, minus 5 hours is 11:53:20 on the 13th.
    // The weekday names come out in Chinese, though no locale is given.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2014-05-14 00:53:20", "2014-05-13 11:53:20"},
        {"yyyy-MM-dd HH:mm", "2014-05-14 00:53", "2014-05-13 11:53"},
        {"yyyy-MM-dd", "2014-05-14", "2014-05-13"},
        {"yyyy", "2014", "2014"},
        {"MM月dd日", "05月14日", "05月13日"},
        {"yyyy年M月d日 EEEE HH:mm", "2014年5月14日 星期三 00:53", "2014年5月13日 星期二 11:53"},
    };
    const ns::TimeZone shanghai = zone("Asia/Shanghai");
    const ns::TimeZone minusFive = ns::TimeZone::forSecondsFromGMT(-5 * 3600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(ns::DateFormatter::format(kMoment, c.pattern, shanghai), c.shanghai);
        EXPECT_EQ(ns::DateFormatter::format(kMoment, c.pattern, minusFive), c.minusFive);
    }
}

TEST(DateTest, ParsesStrictlyAndWhole) {
    const ns::TimeZone shanghai = zone("Asia/Shanghai");
    struct Case {
        const char* text;
        const char* pattern;
        // Seconds since 1970, or nullopt where the parse must refuse the text.
        std::optional<double> seconds;
    };
    // Fields the pattern lacks start at their lowest value. Without seconds the result is 20 less
    // than 1400000000; without a time it is midnight in Shanghai, another 53 minutes less,
    // 1399996800; a year alone is its first of January. A lenient parser would roll February 30
    // over into March, but here it is refused, as is text left over after the pattern.
    const Case cases[] = {
        {"2014-05-14 00:53:20", "yyyy-MM-dd HH:mm:ss", 1400000000},
        {"2014-05-14 00:53", "yyyy-MM-dd HH:mm", 1399999980},
        {"2014-05-14", "yyyy-MM-dd", 1399996800},
        {"2014", "yyyy", 1388505600},
        {"2014-05-14", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"2014-05-14 00:53:20 extra", "yyyy-MM-dd HH:mm:ss", std::nullopt},
        {"2014-13-01", "yyyy-MM-dd", std::nullopt},
        {"2014-02-30", "yyyy-MM-dd", std::nullopt},
        {"garbage", "yyyy-MM-dd", std::nullopt},
        {"", "yyyy-MM-dd", std::nullopt},
        {"\xff\xfe", "yyyy", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ns::DateFormatter::parse(c.text, c.pattern, shanghai);
        // Stops the test on a mismatch, so the expected seconds are read below only when they
        // exist.
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->timeIntervalSince1970(), *c.seconds);
        }
    }
    // A format and a parse with the same formatter give the moment back (to the pattern's precision).
    ns::DateFormatter f("yyyy年M月d日 EEEE HH:mm", shanghai);
    // The pattern has no seconds, so the 20 of 00:53:20 are lost on the way and the moment comes
    // back as 00:53:00.
    EXPECT_EQ(f.dateFromString(f.stringFromDate(kMoment)), ns::Date::fromSecondsSince1970(1399999980));
}

TEST(DateTest, FormatterFollowsTheDefaultZoneUnlessSet) {
    ns::TimeZone::ScopedDefault pinned(ns::TimeZone::forSecondsFromGMT(-5 * 3600));
    // No zone is given, so this formatter asks for the default at each format and not once when it
    // is built.
    ns::DateFormatter f("HH:mm");
    EXPECT_EQ(f.stringFromDate(kMoment), "11:53");
    {
        ns::TimeZone::ScopedDefault inner(zone("Asia/Shanghai"));
        EXPECT_EQ(f.stringFromDate(kMoment), "00:53"); // picks up the new default
    }
    // From here on the formatter's own zone wins over the pinned default, which would still give
    // 11:53.
    f.setTimeZone(ns::TimeZone::utc());
    EXPECT_EQ(f.stringFromDate(kMoment), "16:53");
    f.setDateFormat("yyyy");
    EXPECT_EQ(f.stringFromDate(kMoment), "2014");
    // The locale changes the language of the names: the same pattern letters that gave Chinese
    // weekdays above now give "Tuesday".
    f.setLocale("en_US_POSIX");
    f.setDateFormat("EEEE");
    EXPECT_EQ(f.stringFromDate(kMoment), "Tuesday");
    // The copy takes the pattern and the locale along; with the defaults it would not print an
    // English weekday.
    ns::DateFormatter copy = f;
    EXPECT_EQ(copy.stringFromDate(kMoment), "Tuesday");
}

TEST(DateTest, CalendarFieldsInTheDeviceZone) {
    {
        ns::TimeZone::ScopedDefault pinned(zone("Asia/Shanghai"));
        const auto c = ns::Calendar::components(kMoment);
        // The last field is the weekday, counted from Sunday as 1, so Wednesday is 4.
        EXPECT_EQ(c, (ns::DateComponents{2014, 5, 14, 0, 53, 20, 4})); // Wednesday
        EXPECT_EQ(ns::Calendar::hour(kMoment), 0);
        EXPECT_EQ(ns::Calendar::weekday(kMoment), 4);
        // 53 minutes and 20 seconds are 3200 seconds, so the day began at 1400000000 - 3200 =
        // 1399996800.
        EXPECT_EQ(ns::Calendar::startOfDay(kMoment).timeIntervalSince1970(), 1399996800);
        EXPECT_TRUE(ns::Calendar::isSameDay(kMoment, kMoment.addingTimeInterval(3600)));
        // One hour before 00:53:20 is 23:53:20 of the day before: less than a day apart, yet not
        // the same day.
        EXPECT_FALSE(ns::Calendar::isSameDay(kMoment, kMoment.addingTimeInterval(-3600)));
    }
    {
        ns::TimeZone::ScopedDefault pinned(ns::TimeZone::forSecondsFromGMT(-5 * 3600));
        EXPECT_EQ(ns::Calendar::components(kMoment), (ns::DateComponents{2014, 5, 13, 11, 53, 20, 3}));
        EXPECT_EQ(ns::Calendar::minute(kMoment), 53);
        EXPECT_EQ(ns::Calendar::second(kMoment), 20);
    }
    EXPECT_EQ(ns::Calendar::components(ns::Date::fromSecondsSince1970(0), ns::TimeZone::utc()).weekday, 5); // Thursday
    // The weekday is passed as 0, which is no real day; the date is found from the other fields.
    const auto back = ns::Calendar::date(ns::DateComponents{2014, 5, 14, 0, 53, 20, 0}, zone("Asia/Shanghai"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kMoment);
}

TEST(DateTest, TimeZones) {
    EXPECT_FALSE(ns::TimeZone::named("Nowhere/City"));
    EXPECT_FALSE(ns::TimeZone::named(""));
    EXPECT_EQ(zone("Asia/Shanghai").secondsFromGMT(kMoment), 8 * 3600);
    EXPECT_EQ(ns::TimeZone::forSecondsFromGMT(-5 * 3600).secondsFromGMT(kMoment), -5 * 3600);
    EXPECT_EQ(ns::TimeZone::forSecondsFromGMT(-5 * 3600).name(), "GMT-05:00");
    // Daylight saving time counts in the offset.
    EXPECT_EQ(zone("America/New_York").secondsFromGMT(ns::Date::fromSecondsSince1970(1404172800)), -4 * 3600);
    EXPECT_EQ(ns::TimeZone::utc().secondsFromGMT(kMoment), 0);

    const std::string before = ns::TimeZone::defaultZone().name();
    {
        ns::TimeZone::ScopedDefault pinned(ns::TimeZone::utc());
        EXPECT_EQ(ns::TimeZone::defaultZone(), ns::TimeZone::utc());
    }
    // The pin must end with its scope, or later tests would run in UTC.
    EXPECT_EQ(ns::TimeZone::defaultZone().name(), before);
    const char* tz = std::getenv("TZ");
    // The fallback to Shanghai is checked only when the host names no zone through TZ; an empty TZ
    // counts as none.
    if (tz == nullptr || *tz == '\0') {
        ns::TimeZone::resetDefault();
        EXPECT_EQ(ns::TimeZone::defaultZone().name(), "Asia/Shanghai");
    }
}

// A server thread stamps its answers (gmtime_r) while the main thread formats dates (ICU reads the host's zone through
// tzset): glibc orders the two under a lock of its own, which ThreadSanitizer does not see. In a process of its own,
// where neither has read the zone yet, the thread reads it first with no other order between the two; under the
// sanitizer the process still ends without a report (a report makes it exit with another code).
TEST(DateTest, AZoneReadFirstOnAnotherThreadLeavesTheMainThreadsFormatsAlone) {
    // The threadsafe style runs the test program anew for the child instead of going on from a
    // fork of this process, so zone data read by earlier tests is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 for the right year, 1 for a wrong one. The empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            std::atomic<bool> stamped{false};
            std::thread server([&stamped] {
                const time_t when = 0;
                struct tm parts {};
                ::gmtime_r(&when, &parts);
                stamped.store(true, std::memory_order_relaxed); // relaxed: no order the sanitizer would see
            });
            while (!stamped.load(std::memory_order_relaxed)) {
                // Waits until the other thread has made its gmtime_r call, so that it is the first
                // to read the zone. The join comes only after the format, since joining earlier
                // would put the two threads in order.
                std::this_thread::yield();
            }
            const std::string year = ns::DateFormatter::format(kMoment, "yyyy", ns::TimeZone::utc());
            server.join();
            std::exit(year == "2014" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
