/*
 * Cuts texts in two ways. The marker functions take ranges from a case-insensitive search and cut
 * in UTF-16 units, while the leading and trailing trims walk the UTF-8 bytes, decode one character
 * at a time and cut at byte offsets. The two kinds of offset must not be mixed, since they differ
 * as soon as a text holds a non-ASCII character.
 */
#include "Utility/ExtensionNSString/StringExtensions.h"

#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "platform/foundation/Strings.h"

bool isWhitespaceOrNewlineCharacter(char32_t c) {
    switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x2028:
    case 0x2029:
    case 0x3000:
        return true;
    default:
        // The range ends at U+200A, so the zero-width space U+200B is not trimmed.
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::string trim(std::string_view text) {
    return ns::trimWhitespaceAndNewlines(text);
}

std::optional<std::string> subStringBeginEnd(std::string_view text, std::string_view begin, std::string_view end) {
    const ns::Range b = ns::findCaseInsensitive(text, begin);
    const ns::Range e = ns::findCaseInsensitive(text, end);
    // Both searches run from the start of the text, so the first end marker decides. The last test
    // keeps the length below from going under zero; markers that touch give "".
    if (!b.found() || !e.found() || e.location < b.end()) {
        return std::nullopt;
    }
    // For "a[ b ]c" with "[" and "]", b.end() is 2 and e.location is 5, so the three units " b "
    // are cut and trimmed to "b".
    return trim(ns::utf16Substring(text, b.end(), e.location - b.end()));
}

std::optional<std::string> subStringTrimEnd(std::string_view text, std::string_view marker) {
    auto before = substringToString(text, marker);
    if (!before) {
        return std::nullopt;
    }
    return trim(*before);
}

std::optional<std::string> substringFromString(std::string_view text, std::string_view marker) {
    const ns::Range r = ns::findCaseInsensitive(text, marker);
    if (!r.found()) {
        return std::nullopt;
    }
    return ns::utf16Substring(text, r.end());
}

std::optional<std::string> substringToString(std::string_view text, std::string_view marker) {
    const ns::Range r = ns::findCaseInsensitive(text, marker);
    if (!r.found()) {
        return std::nullopt;
    }
    return ns::utf16Substring(text, 0, r.location);
}

std::string safeString(const ns::Value& value) {
    // A number is not empty, so 0 gives its description and not "".
    return isEmpty(value) ? std::string() : value.description();
}

namespace {

// Characters of a text as scalars with their byte offsets, so trims cut whole UTF-8 sequences.
char32_t decodeAt(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow, and its remaining low bits start the value: C3 A9
    // starts with 3 and becomes (3 << 6) | 0x29 = 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    // The size test stops a sequence cut off at the end of the text from being read past it.
    for (; extra > 0 && i < text.size(); --extra, ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return cp;
}

std::size_t firstKept(std::string_view text, const CharacterTest& set) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Decoding moves a copy, so `i` still marks the start of the character to keep.
        std::size_t next = i;
        if (!set(decodeAt(text, next))) {
            return i;
        }
        i = next;
    }
    return text.size();
}

// Walks forward because a character can only be decoded from its lead byte, and notes the end of
// each one kept. " ab c " gives 5; a text wholly in the set gives 0, so the trim returns "".
std::size_t endOfLastKept(std::string_view text, const CharacterTest& set) {
    std::size_t end = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        if (!set(decodeAt(text, next))) {
            end = next;
        }
        i = next;
    }
    return end;
}

} // namespace

std::string stringByTrimmingLeadingCharactersInSet(std::string_view text, const CharacterTest& set) {
    return std::string(text.substr(firstKept(text, set)));
}

std::string stringByTrimmingTrailingCharactersInSet(std::string_view text, const CharacterTest& set) {
    return std::string(text.substr(0, endOfLastKept(text, set)));
}

std::string stringByTrimmingLeadingWhitespaceAndNewlineCharacters(std::string_view text) {
    return stringByTrimmingLeadingCharactersInSet(text, isWhitespaceOrNewlineCharacter);
}

std::string stringByTrimmingTrailingWhitespaceAndNewlineCharacters(std::string_view text) {
    return stringByTrimmingTrailingCharactersInSet(text, isWhitespaceOrNewlineCharacter);
}

std::string stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(std::string_view text) {
    return stringByTrimmingTrailingWhitespaceAndNewlineCharacters(
        stringByTrimmingLeadingWhitespaceAndNewlineCharacters(text));
}
