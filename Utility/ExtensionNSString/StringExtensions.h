#pragma once

// Trimming and marker-based cutting of texts, and the safe text of any value. Texts are UTF-8; markers are found
// case-insensitively; cuts count UTF-16 units. Pure functions: any thread.

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A character set as a test of one Unicode scalar.
using CharacterTest = std::function<bool(char32_t)>;

// White space (Unicode Zs and tab) and newlines (\n \r \f \v U+0085 U+2028 U+2029).
bool isWhitespaceOrNewlineCharacter(char32_t c);

std::string trim(std::string_view text);
// The text between the end of `begin` and the start of `end`, trimmed; nullopt when either marker is missing or the
// end marker starts before the begin marker ends.
std::optional<std::string> subStringBeginEnd(std::string_view text, std::string_view begin, std::string_view end);
// The text before the first `marker`, trimmed; nullopt without the marker.
std::optional<std::string> subStringTrimEnd(std::string_view text, std::string_view marker);
// The text after / before the first `marker`, untrimmed; nullopt without the marker.
std::optional<std::string> substringFromString(std::string_view text, std::string_view marker);
std::optional<std::string> substringToString(std::string_view text, std::string_view marker);

// "" when the value is empty (see isEmpty), else its "%@" description.
std::string safeString(const ns::Value& value);

std::string stringByTrimmingLeadingCharactersInSet(std::string_view text, const CharacterTest& set);
std::string stringByTrimmingTrailingCharactersInSet(std::string_view text, const CharacterTest& set);
std::string stringByTrimmingLeadingWhitespaceAndNewlineCharacters(std::string_view text);
std::string stringByTrimmingTrailingWhitespaceAndNewlineCharacters(std::string_view text);
std::string stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(std::string_view text);
