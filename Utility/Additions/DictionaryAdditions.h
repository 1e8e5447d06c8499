#pragma once

// Typed readings of a dictionary's entries with defaults, and safe readings of nested values. A value is absent
// when the dictionary (or a value that is no dictionary) has no entry for the key. Pure functions: any thread.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The default when the entry is absent or the null object; otherwise the entry's reading.
bool getBoolValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key, bool defaultValue);
int getIntValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key, int defaultValue);
std::int64_t getLongLongValueValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key,
                                                     std::int64_t defaultValue);
// The entry itself (not converted to text).
ns::Value getStringValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key,
                                           const ns::Value& defaultValue);
// The entry read as a date text, "Tue Mar 05 14:03:09 +0800 2013" or "Tue, 05 Mar 2013 14:03:09 +0800"; the
// default when it is absent, the null object or a text neither form reads.
std::time_t getTimeValueForKeyDefaultValue(const ns::Value& dictionary, std::string_view key, std::time_t defaultValue);
// "" when the dictionary or the entry is empty; otherwise the entry's "%@" description.
std::string safeValueForKey(const ns::Value& dictionary, std::string_view key);
// A value deep inside nested dictionaries and arrays. Each step is {"type": "dictionary" | "array" | other,
// "value": key}; after an "array" step the next step looks into that array's first element. Absent when a step
// misses, meets the wrong kind, or the result is empty; a last step of another type gives a text.
ns::Value safeValueForKeyChain(const ns::Value& dictionary, const ns::Value& steps);
