/*
 * Reads values out of dictionaries, with a default or an empty result where nothing usable is
 * found. The typed getters share one lookup and differ in the conversion applied to its result;
 * the time getter parses text in a fixed locale. The chain lookup descends through nested
 * dictionaries and arrays, one typed step at a time.
 */
#include "Utility/Additions/DictionaryAdditions.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"

#include <locale.h>
#include <time.h>

#include <clocale>
#include <cstring>

namespace {

ns::Value entry(const ns::Value& dictionary, std::string_view key) {
    return dictionary.value(key);
}

// Reads `text` in the POSIX C locale (English day and month names whatever the process locale is).
bool parseTime(const std::string& text, const char* format, std::time_t& out) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    struct tm tm;
    // strptime fills only the fields its format names, so the rest must start at zero.
    std::memset(&tm, 0, sizeof tm);
    const char* end = strptime_l(text.c_str(), format, &tm, cLocale);
    if (end == nullptr) {
        return false;
    }
    // Read before timegm, which normalises the struct and may overwrite the offset. With an offset
    // of 28800, a parsed 09:00 becomes 01:00 UTC.
    const long offset = tm.tm_gmtoff;
    out = timegm(&tm) - offset;
    return true;
}

} // namespace

bool getBoolValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key, bool defaultValue) {
    const ns::Value v = entry(dictionary, key);
    // Only an absent or null entry takes the default; a stored false is returned as false.
    return v.isAbsentOrNull() ? defaultValue : v.boolValue();
}

int getIntValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key, int defaultValue) {
    const ns::Value v = entry(dictionary, key);
    return v.isAbsentOrNull() ? defaultValue : v.intValue();
}

std::int64_t getLongLongValueValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key,
                                                     std::int64_t defaultValue) {
    const ns::Value v = entry(dictionary, key);
    return v.isAbsentOrNull() ? defaultValue : v.longLongValue();
}

ns::Value getStringValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key,
                                           const ns::Value& defaultValue) {
    const ns::Value v = entry(dictionary, key);
    // The entry comes back unconverted, so a number stays a number; safeValueForKey gives text
    // instead.
    return v.isAbsentOrNull() ? defaultValue : v;
}

std::time_t getTimeValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key,
                                           std::time_t defaultValue) {
    const ns::Value v = entry(dictionary, key);
    if (v.isAbsentOrNull()) {
        return defaultValue;
    }
    const std::string text = v.description();
    std::time_t t = 0;
    // Accepts "Tue Mar 05 09:00:00 +0800 2024" or "Tue, 05 Mar 2024 09:00:00 +0800". A failed
    // first attempt leaves t untouched.
    if (parseTime(text, "%a %b %d %H:%M:%S %z %Y", t) || parseTime(text, "%a, %d %b %Y %H:%M:%S %z", t)) {
        return t;
    }
    return defaultValue;
}

std::string safeValueForKey(const ns::Value& dictionary, std::string_view key) {
    if (isEmpty(dictionary)) {
        return {};
    }
    const ns::Value v = entry(dictionary, key);
    return isEmpty(v) ? std::string() : v.description();
}

// Each step names a key and the type expected there. For {"list": [{"name": "A"}]}, an "array"
// step on "list" and then a "string" step on "name" give "A".
ns::Value safeValueForKeyChain(const ns::Value& dictionary, const ns::Value& steps) {
    if (isEmpty(dictionary) || !steps.isArray() || steps.count() == 0) {
        return {};
    }
    ns::Value current = dictionary;
    bool previousWasArray = false;
    for (const ns::Value& step : steps) {
        // An array is entered through its first element only when another step follows; as the
        // last step it is returned whole.
        if (previousWasArray) {
            if (current.count() == 0) {
                return {};
            }
            current = current.at(0);
        }
        const ns::Value type = step.value("type");
        const ns::Value key = step.value("value");
        // A text value cannot be descended into, so a further step after one ends here with an
        // empty result.
        if (isBlankString(type) || isBlankString(key) || !current.isDictionary()) {
            return {};
        }
        ns::Value v = current.value(key.text());
        if (v.isAbsent()) {
            return {};
        }
        previousWasArray = false;
        if (type.text() == "dictionary") {
            if (!v.isDictionary()) {
                return {};
            }
        } else if (type.text() == "array") {
            if (!v.isArray()) {
                return {};
            }
            previousWasArray = true;
        } else if (!v.isText()) {
            // Any type other than "dictionary" or "array" counts as text, so a number here becomes
            // its description.
            v = ns::Value(v.description());
        }
        current = v;
    }
    if (isEmpty(current) || !(current.isText() || current.isArray() || current.isDictionary())) {
        return {};
    }
    return current;
}
