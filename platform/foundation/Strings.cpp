#include "platform/foundation/Strings.h"

#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ns {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && isSpace(t[i])) {
        ++i;
    }
    return i;
}

// White space, sign, digits; clamps to [lo, hi].
long long readInteger(std::string_view t, long long lo, long long hi) {
    std::size_t i = skipSpace(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so the minimum fits.
    long long value = 0;
    bool clamped = false;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        if (clamped) {
            continue;
        }
        const int digit = t[i] - '0';
        if (value < (lo + digit) / 10) {
            clamped = true;
            value = lo;
            continue;
        }
        value = value * 10 - digit;
    }
    if (clamped) {
        return negative ? lo : hi;
    }
    if (negative) {
        return value;
    }
    return value < -hi ? hi : -value;
}

} // namespace

int intValue(std::string_view text) {
    return static_cast<int>(readInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t integerValue(std::string_view text) {
    return readInteger(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

long long longLongValue(std::string_view text) {
    return integerValue(text);
}

double doubleValue(std::string_view t) {
    std::size_t i = skipSpace(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    std::size_t end = i;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
            ++j;
        }
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j])) {
                ++j;
            }
            end = j;
        }
    }
    double value = 0;
    const char* first = t.data() + start;
    const char* last = t.data() + end;
    auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large is infinite; too small is zero.
        const std::string_view mantissaAndExp(first, static_cast<std::size_t>(last - first));
        const auto e = mantissaAndExp.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < mantissaAndExp.size() && mantissaAndExp[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

float floatValue(std::string_view text) {
    return static_cast<float>(doubleValue(text));
}

bool boolValue(std::string_view t) {
    std::size_t i = skipSpace(t, 0);
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    while (i < t.size() && t[i] == '0') {
        ++i;
    }
    if (i >= t.size()) {
        return false;
    }
    const char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace ns
