/*
 * Reads typed values out of one JSON object for the models. Each reader looks up its key, checks
 * the type and writes the result only when it fits; on failure, or when an optional key is absent
 * or null, the caller's variable keeps its earlier value. A false result is what makes a model's
 * build fail.
 */
#include "service/NQJSONModel.h"

#include "platform/foundation/Strings.h"

#include <cmath>
#include <cstdio>

namespace {

// The decimal text of a JSON number as the platform's description writes it.
std::string textOfNumber(const ns::Value& v) {
    if (v.isDouble()) {
        double d = v.doubleValue();
        // Whole numbers lose their fraction, so 5.0 gives "5"; the 1e15 limit also keeps the cast
        // in range. Others get up to 15 significant digits: 2.5 gives "2.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return std::to_string(static_cast<long long>(d));
        }
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", d);
        return buffer;
    }
    if (v.isBool()) {
        return v.boolValue() ? "1" : "0";
    }
    return std::to_string(v.integerValue());
}

} // namespace

std::int64_t NQJSONModel::integerOfText(const OptionalText& text) {
    return text ? ns::integerValue(*text) : 0;
}

// " 1" and "01" count as one; "10" and nil do not.
bool NQJSONModel::isOne(const OptionalText& text) {
    return integerOfText(text) == 1;
}

bool NQJSONModel::Reader::text(std::string_view key, OptionalText& out, bool optional) {
    ns::Value v = json_.value(key);
    // Optional excuses only an absent or null value; an object or array here still fails.
    if (v.isAbsentOrNull()) {
        return optional;
    }
    if (v.isText()) {
        out = v.text();
        return true;
    }
    if (v.isNumber()) {
        out = textOfNumber(v);
        return true;
    }
    return false;
}

bool NQJSONModel::Reader::number(std::string_view key, std::int64_t& out,
                                 const std::function<std::int64_t(const std::string&)>& converter) {
    ns::Value v = json_.value(key);
    if (v.isText()) {
        if (!converter) {
            return false;
        }
        out = converter(v.text());
        return true;
    }
    if (v.isNumber()) {
        if (!v.isDouble()) {
            out = v.integerValue();
            return true;
        }
        // Beyond a 64-bit integer (or not finite): no value the property can hold, a malformed answer.
        const double d = v.doubleValue();
        // The upper bound is excluded because 2^63 itself does not fit, while -2^63 does. The
        // negated form also rejects NaN, for which both comparisons are false.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
            return false;
        }
        // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false; // absent, null or another type: numbers are required
}

bool NQJSONModel::Reader::flag(std::string_view key, bool& out,
                               const std::function<bool(const std::string&)>& converter) {
    ns::Value v = json_.value(key);
    if (v.isText()) {
        if (!converter) {
            return false;
        }
        out = converter(v.text());
        return true;
    }
    if (v.isNumber()) {
        // Doubles are compared as doubles, so 0.5 is true; casting to an integer first would make
        // it false.
        out = v.isDouble() ? v.doubleValue() != 0 : v.integerValue() != 0;
        return true;
    }
    return false;
}

bool NQJSONModel::Reader::map(std::string_view key, ns::Value& out, bool optional) {
    ns::Value v = json_.value(key);
    if (v.isAbsentOrNull()) {
        return optional;
    }
    if (!v.isDictionary()) {
        return false;
    }
    out = v;
    return true;
}

bool NQJSONModel::Reader::array(std::string_view key, ns::Value& out, bool optional,
                                const std::function<ns::Value(const std::string&)>& converter) {
    ns::Value v = json_.value(key);
    // The converter's answer is taken without checking that it is an array. Without a converter, a
    // string fails below even when the key is optional.
    if (v.isText() && converter) {
        out = converter(v.text());
        return true;
    }
    if (v.isAbsentOrNull()) {
        return optional;
    }
    if (!v.isArray()) {
        return false;
    }
    out = v;
    return true;
}
