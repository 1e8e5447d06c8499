/*
 * Handles UTF-8 text while counting positions in UTF-16 units. Most functions read bytes through
 * decodeAt(), which sets the rule that each undecodable byte becomes one U+FFFD, so lengths,
 * offsets and conversions agree with each other. Case-insensitive searches match folded code
 * points and map the hit back to bytes of the original text, while comparisons work on UTF-16. The
 * formatter parses one conversion at a time, picks its argument, and leaves numbers to snprintf
 * and text to padText(). Nothing here keeps state between calls.
 */
#include "platform/foundation/Strings.h"

#include "platform/foundation/Value.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ns {

namespace {

// Fixed ASCII set, so the result does not depend on the C locale and bytes above 0x7F are never
// passed to isspace as negative values.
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
            // The value is settled, but the loop still walks over the remaining digits.
            continue;
        }
        const int digit = t[i] - '0';
        // Checks before multiplying that value * 10 - digit stays at or above lo. For int and
        // value -214748364, digit 8 gives the bound -214748364 and passes, landing exactly on the
        // minimum; digit 9 gives -214748363 and clamps.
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
    // The minimum has no positive counterpart, so this test comes before the negation:
    // "2147483648" is held as -2147483648, which is below -2147483647, and answers the maximum.
    return value < -hi ? hi : -value;
}

} // namespace

int intValue(std::string_view text) {
    // Reading stops at the first character that is not a digit, so "12abc" gives 12 and text
    // without leading digits gives 0.
    return static_cast<int>(readInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t integerValue(std::string_view text) {
    return readInteger(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

long long longLongValue(std::string_view text) {
    return integerValue(text);
}

// Finds the end of a plain decimal number itself and hands just that slice to from_chars. This
// keeps out words such as "inf" and "nan", and "0x10" reads as 0 because the scan stops at the x.
// The sign is taken off first, since from_chars does not accept a plus.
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
    // A lone sign or dot has no digits and gives zero; "5." and ".5" each have one and go on.
    if (digits == 0) {
        return 0;
    }
    // The exponent joins the slice only when a digit follows it, so "3em" and "3e+" both read as
    // 3.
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

// Skips white space, one sign and any zeros, then lets a single character decide. "0012", "-1" and
// " yes" are true; "000", "0.5" and "no" are false.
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

// --- UTF-8 decoding ---

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`; invalid or truncated sequences give U+FFFD over one byte.
char32_t decodeAt(std::string_view t, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(t[i]);
    // One byte is the length for every failure below, so callers that add it always move forward,
    // even through broken input.
    length = 1;
    if (b0 < 0x80) {
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes. Anything lower is an overlong form, such
    // as C0 80 for zero, and is rejected after decoding.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte from F8 up.
        return kReplacement;
    }
    // The last continuation byte must lie inside the text. A text ending in E2 82 fails here at
    // E2, and 82 then fails by itself, giving two replacement characters.
    if (i + static_cast<std::size_t>(extra) >= t.size()) {
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(t[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogate values are rejected because they are halves of UTF-16 pairs and not characters in
    // UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    length = static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Code points from 0x10000 up take a surrogate pair in UTF-16.
std::size_t unitsOf(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points with their byte offsets (a final entry marks the end).
struct Decoded {
    std::vector<char32_t> cps;
    // The closing entry lets a range that ends at the last code point be sliced like any other.
    std::vector<std::size_t> offsets; // size cps.size() + 1
};

Decoded decodeAll(std::string_view t, bool fold) {
    Decoded d;
    d.cps.reserve(t.size());
    d.offsets.reserve(t.size() + 1);
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t len = 1;
        char32_t cp = decodeAt(t, i, len);
        if (fold) {
            // Simple folding maps one code point to one, which keeps cps and offsets in step. The
            // price is that U+00DF does not match "ss" here, though it does in
            // compareCaseInsensitive().
            cp = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
        }
        d.cps.push_back(cp);
        d.offsets.push_back(i);
        i += len;
    }
    d.offsets.push_back(t.size());
    return d;
}

// First occurrence of `needle` in `hay` at or after code point index `from`; npos when none.
std::size_t findCodePoints(const std::vector<char32_t>& hay, const std::vector<char32_t>& needle, std::size_t from) {
    // An empty needle matches nothing, which the searches built on this rely on.
    if (needle.empty() || needle.size() > hay.size()) {
        return std::string_view::npos;
    }
    // Clamping the start keeps the iterator valid when a previous match ended at the end of the
    // text.
    auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(std::min(from, hay.size())), hay.end(),
                          needle.begin(), needle.end());
    return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

bool isWhitespaceCp(char32_t c) {
    // The space separator category also covers the no-break space and the ideographic space.
    return c == '\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isNewlineCp(char32_t c) {
    // Line feed, vertical tab, form feed, carriage return, next line, line separator and paragraph
    // separator.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimWith(std::string_view text, bool newlines) {
    // Trimming is decided on code points but cuts the original bytes, so whatever lies between the
    // ends is kept as it was, undecodable bytes included.
    const Decoded d = decodeAll(text, false);
    auto trimmed = [&](char32_t c) { return isWhitespaceCp(c) || (newlines && isNewlineCp(c)); };
    std::size_t first = 0;
    while (first < d.cps.size() && trimmed(d.cps[first])) {
        ++first;
    }
    std::size_t last = d.cps.size();
    // Stopping at first keeps the range from turning negative: a text of white space alone ends
    // with both equal and gives an empty string.
    while (last > first && trimmed(d.cps[last - 1])) {
        --last;
    }
    return std::string(text.substr(d.offsets[first], d.offsets[last] - d.offsets[first]));
}

} // namespace

// Gives the size toUtf16() would produce, without building the string.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        units += unitsOf(decodeAt(text, i, len));
        i += len;
    }
    return units;
}

std::size_t utf8OffsetOfUtf16(std::string_view text, std::size_t units) {
    std::size_t counted = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 1;
        const std::size_t u = unitsOf(decodeAt(text, i, len));
        // A position inside a surrogate pair rounds down to the start of its character: for one
        // four-byte emoji, 1 unit gives offset 0 and 2 units give 4. Positions past the end give
        // the text's size.
        if (counted + u > units) {
            break;
        }
        counted += u;
        i += len;
    }
    return i;
}

std::size_t utf16OffsetOfUtf8(std::string_view text, std::size_t byteOffset) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 1;
        const std::size_t u = unitsOf(decodeAt(text, i, len));
        // A byte offset inside a character counts only the characters that end at or before it.
        if (i + len > byteOffset) {
            break;
        }
        units += u;
        i += len;
    }
    return units;
}

Range utf16Range(std::string_view text, std::size_t byteOffset, std::size_t byteLength) {
    const std::size_t begin = utf16OffsetOfUtf8(text, byteOffset);
    // A length greater than the whole text means up to its end, and is not added to the offset,
    // where the sum could wrap.
    const std::size_t end = utf16OffsetOfUtf8(text, byteLength > text.size() ? text.size() : byteOffset + byteLength);
    return Range{begin, end >= begin ? end - begin : 0};
}

std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length) {
    const std::size_t begin = utf8OffsetOfUtf16(text, location);
    // The end is capped at NotFound, so a huge length means the rest of the text and the sum
    // cannot wrap.
    const std::size_t endUnits = length > NotFound - std::min(location, NotFound) ? NotFound : location + length;
    // Both ends round down to a character start. With a single emoji of two units, location 0 and
    // length 1 give nothing, while location 1 and length 1 give the whole emoji.
    const std::size_t end = utf8OffsetOfUtf16(text, endUnits);
    if (end <= begin) {
        return std::string();
    }
    return std::string(text.substr(begin, end - begin));
}

std::string utf16Substring(std::string_view text, Range range) {
    return utf16Substring(text, range.location, range.length);
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len = 1;
        const char32_t cp = decodeAt(bytes, i, len);
        // A genuine U+FFFD in the input is three bytes long, so the length tells it from a
        // decoding failure.
        if (cp == kReplacement && len == 1) {
            return false;
        }
        i += len;
    }
    return true;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    // No UTF-8 sequence yields more units than it has bytes, so this is enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const char32_t cp = decodeAt(text, i, len);
        if (cp >= 0x10000) {
            // The offset above 0x10000 is split into two ten-bit halves: U+1F600 leaves 0xF600,
            // which gives D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Only a high surrogate directly followed by a low one forms a character. A half without
        // its partner becomes U+FFFD, so the output is valid UTF-8 for any input.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::vector<std::uint8_t> utf16LEBytes(std::string_view text) {
    const std::u16string units = toUtf16(text);
    std::vector<std::uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        // Low byte first and no byte order mark: "A" becomes 41 00.
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

std::size_t utf16LEByteCount(std::string_view text) {
    return utf16Length(text) * 2;
}

std::string fromUtf16LEBytes(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // A last odd byte is dropped. A leading byte order mark gets no special treatment and stays in
    // the text as U+FEFF.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    return fromUtf16(units);
}

std::string lowercase(std::string_view text) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result the same whatever the user's language, such as Turkish with
    // its dotless i.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string uppercase(std::string_view text) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Full case mapping can lengthen the text: U+00DF becomes "SS".
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// --- Trims, search, replace, split ---

std::string trimWhitespace(std::string_view text) {
    return trimWith(text, false);
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
    return trimWith(text, true);
}

bool contains(std::string_view text, std::string_view part) {
    // The view's own find() would report an empty part at 0, so it is ruled out first.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

Range find(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return Range{NotFound, 0};
    }
    const std::size_t at = text.find(part);
    if (at == std::string_view::npos) {
        return Range{NotFound, 0};
    }
    return utf16Range(text, at, part.size());
}

Range findCaseInsensitive(std::string_view text, std::string_view part) {
    const Decoded hay = decodeAll(text, true);
    const Decoded needle = decodeAll(part, true);
    const std::size_t at = findCodePoints(hay.cps, needle.cps, 0);
    if (at == std::string_view::npos) {
        return Range{NotFound, 0};
    }
    // The range is measured in the original text and not by the part's byte length, because folded
    // partners can differ in size: "k" finds the three-byte Kelvin sign, which is one UTF-16 unit.
    const std::size_t begin = hay.offsets[at];
    return utf16Range(text, begin, hay.offsets[at + needle.cps.size()] - begin);
}

// The platform answers NO for an empty prefix or suffix.
bool hasPrefix(std::string_view text, std::string_view prefix) {
    // substr stops at the end of a shorter text, which then simply compares unequal.
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    // The size check has to come before the subtraction, which would wrap for a suffix longer than
    // the text.
    return !suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) {
        return false;
    }
    const Decoded hay = decodeAll(text, true);
    const Decoded needle = decodeAll(prefix, true);
    // std::equal reads as many elements from hay as needle holds, so the sizes are compared first.
    return needle.cps.size() <= hay.cps.size() && std::equal(needle.cps.begin(), needle.cps.end(), hay.cps.begin());
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement) {
    // An empty target would be found at the same position for ever, since pos would not advance.
    if (target.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(target, pos);
        if (at == std::string_view::npos) {
            break;
        }
        out.append(text.substr(pos, at - pos));
        out.append(replacement);
        // The search goes on after the match and never looks into the replacement: "aaa" with "aa"
        // replaced by "b" gives "ba".
        pos = at + target.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string replaceAllCaseInsensitive(std::string_view text, std::string_view target, std::string_view replacement) {
    const Decoded hay = decodeAll(text, true);
    const Decoded needle = decodeAll(target, true);
    if (needle.cps.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t cp = 0;
    // Two positions move together: cp counts folded code points for the search, and copied counts
    // bytes of the original, so text between matches keeps its case.
    std::size_t copied = 0;
    while (true) {
        const std::size_t at = findCodePoints(hay.cps, needle.cps, cp);
        if (at == std::string_view::npos) {
            break;
        }
        out.append(text.substr(copied, hay.offsets[at] - copied));
        out.append(replacement);
        cp = at + needle.cps.size();
        copied = hay.offsets[cp];
    }
    out.append(text.substr(copied));
    return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so n separators always give n + 1 pieces: "a,,b"
            // gives "a", "" and "b", and an empty text gives one empty piece. join() with the same
            // separator restores the text.
            out.emplace_back(text.substr(pos));
            return out;
        }
        out.emplace_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(pieces[i]);
    }
    return out;
}

// --- Comparison ---

namespace {

int sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareUnits(const std::u16string& a, const std::u16string& b) {
    const int c = a.compare(b);
    return sign(c);
}

std::u16string foldedUtf16(std::string_view text) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Full folding may change the length, which is fine here because no position is mapped back.
    // It makes U+00DF equal to "ss".
    u.foldCase(U_FOLD_CASE_DEFAULT);
    // Copied with an explicit length, since ICU's buffer need not be terminated and goes away with
    // u.
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<std::size_t>(u.length()));
}

bool isDigit16(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

int compare(std::string_view a, std::string_view b) {
    // UTF-16 order differs from byte order for characters outside the basic plane: U+10000 starts
    // with D800 and sorts before U+FF61, while its UTF-8 bytes would sort after.
    return compareUnits(toUtf16(a), toUtf16(b));
}

int compareCaseInsensitive(std::string_view a, std::string_view b) {
    return compareUnits(foldedUtf16(a), foldedUtf16(b));
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b) {
    return compareCaseInsensitive(a, b) == 0;
}

// Walks both texts together and compares digit runs by value, so "file9" comes before "file10".
// Outside such runs plain UTF-16 unit order decides, which is case-sensitive.
int compareNumeric(std::string_view aText, std::string_view bText) {
    const std::u16string a = toUtf16(aText);
    const std::u16string b = toUtf16(bText);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit16(a[i]) && isDigit16(b[j])) {
            // Compare the digit runs as numbers: skip leading zeros, then the longer run is larger, then digits.
            std::size_t ie = i;
            while (ie < a.size() && isDigit16(a[ie])) {
                ++ie;
            }
            std::size_t je = j;
            while (je < b.size() && isDigit16(b[je])) {
                ++je;
            }
            std::size_t is = i;
            // The last digit is always kept, so a run of zeros still counts as one zero.
            while (is + 1 < ie && a[is] == u'0') {
                ++is;
            }
            std::size_t js = j;
            while (js + 1 < je && b[js] == u'0') {
                ++js;
            }
            // Comparing lengths and then digits avoids parsing, so runs of any length work without
            // overflow.
            if (ie - is != je - js) {
                return ie - is < je - js ? -1 : 1;
            }
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) {
                return sign(c);
            }
            // Runs of equal value are passed over whole even when their lengths differ, so "a01"
            // and "a1" compare as equal.
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // Everything up to the shorter end was equal, so the text with something left is the larger.
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

// --- Paths ---

namespace {

std::string_view stripTrailingSlashes(std::string_view path) {
    // A single slash is kept, because it names the root.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

} // namespace

std::string appendPathComponent(std::string_view path, std::string_view component) {
    // Leading slashes would otherwise double the separator: "a/" and "/b/" give "a/b". A component
    // made only of slashes becomes empty and adds nothing.
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    path = stripTrailingSlashes(path);
    std::string out(path);
    // An empty path gives just the component, and the root already ends in its separator.
    if (!out.empty() && out != "/" && !component.empty()) {
        out += '/';
    }
    out.append(stripTrailingSlashes(component));
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

std::string lastPathComponent(std::string_view path) {
    path = stripTrailingSlashes(path);
    if (path == "/") {
        return "/";
    }
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
    path = stripTrailingSlashes(path);
    if (path == "/") {
        return "/";
    }
    const std::size_t slash = path.rfind('/');
    // A path with no slash has no parent to name and gives "", while "/a" below gives "/".
    if (slash == std::string_view::npos) {
        return std::string();
    }
    if (slash == 0) {
        return "/";
    }
    // Strips again so that "a//b" gives "a".
    return std::string(stripTrailingSlashes(path.substr(0, slash)));
}

std::string pathExtension(std::string_view path) {
    const std::string last = lastPathComponent(path);
    const std::size_t dot = last.rfind('.');
    // A name that starts with its only dot, such as ".profile", has no extension. "a.tar.gz" gives
    // "gz", and "name." gives "".
    if (dot == std::string::npos || dot == 0) {
        return std::string();
    }
    return last.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
    path = stripTrailingSlashes(path);
    const std::string ext = pathExtension(path);
    const std::size_t lastSlash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a parent folder, as in "/a.b/c", is not an extension. An empty extension is cut
    // only when the dot ends the path, so "name." becomes "name".
    if (dot == std::string_view::npos || (lastSlash != std::string_view::npos && dot < lastSlash) ||
        (ext.empty() && (dot + 1 != path.size()))) {
        return std::string(path);
    }
    // A leading dot of the last component is not an extension.
    const std::size_t componentStart = lastSlash == std::string_view::npos ? 0 : lastSlash + 1;
    if (dot == componentStart) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot));
}

std::string appendPathExtension(std::string_view path, std::string_view extension) {
    std::string out(stripTrailingSlashes(path));
    // Neither an empty path nor the root has a name to extend.
    if (out.empty() || out == "/" || extension.empty()) {
        return out;
    }
    out += '.';
    out.append(extension);
    return out;
}

// --- Formatting ---

long long FormatArg::asSigned() const {
    switch (kind_) {
    case Kind::Signed:
        return i_;
    case Kind::Unsigned:
        return static_cast<long long>(u_);
    case Kind::Double:
        // Converting a double outside the integer range is undefined, so it is clamped just inside
        // first: 1e30 gives 9200000000000000000. Infinity and NaN give 0.
        return std::isfinite(d_) ? static_cast<long long>(std::clamp(d_, -9.2e18, 9.2e18)) : 0;
    case Kind::Text:
        return longLongValue(s_);
    case Kind::ValueRef:
        return v_->longLongValue();
    case Kind::Pointer:
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p_));
    }
    return 0;
}

unsigned long long FormatArg::asUnsigned() const {
    switch (kind_) {
    case Kind::Unsigned:
        return u_;
    case Kind::Pointer:
        return reinterpret_cast<std::uintptr_t>(p_);
    default:
        // Negative values wrap, so -1 gives the largest unsigned value; callers that want fewer
        // bits narrow it afterwards.
        return static_cast<unsigned long long>(asSigned());
    }
}

double FormatArg::asDouble() const {
    switch (kind_) {
    case Kind::Signed:
        return static_cast<double>(i_);
    case Kind::Unsigned:
        return static_cast<double>(u_);
    case Kind::Double:
        return d_;
    case Kind::Text:
        return doubleValue(s_);
    case Kind::ValueRef:
        return v_->doubleValue();
    case Kind::Pointer:
        return 0;
    }
    return 0;
}

std::string FormatArg::asText() const {
    switch (kind_) {
    case Kind::Signed:
        return std::to_string(i_);
    case Kind::Unsigned:
        return std::to_string(u_);
    case Kind::Double:
        // Uses Value's own formatting, so a plain double and one held in a Value print alike.
        return Value(d_).description();
    case Kind::Text:
        return std::string(s_);
    case Kind::ValueRef:
        return v_->description();
    case Kind::Pointer: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", p_);
        return buf;
    }
    }
    return std::string();
}

namespace {

struct Spec {
    std::size_t begin = 0; // index of '%'
    std::size_t end = 0;   // one past the conversion character
    int position = 0;      // n of "n$", 0 when sequential
    std::string flags;
    bool widthStar = false;
    int width = -1;
    bool precisionStar = false;
    // -1 means not given, which has to stay distinct from an explicit precision of 0.
    int precision = -1;
    bool wide = false; // l, ll, q, j, z, t, L
    bool narrowShort = false;
    bool narrowChar = false;
    char conversion = 0;
};

bool parseNumber(std::string_view t, std::size_t& i, int& out) {
    if (i >= t.size() || !isDigit(t[i])) {
        return false;
    }
    long long v = 0;
    while (i < t.size() && isDigit(t[i])) {
        // Capped at each step, so a long run of digits cannot overflow; the loop still reads to
        // its end.
        v = std::min<long long>(v * 10 + (t[i] - '0'), 100000);
        ++i;
    }
    out = static_cast<int>(v);
    return true;
}

// Parses the specifier starting at t[start] == '%'; false when it is not a complete conversion.
bool parseSpec(std::string_view t, std::size_t start, Spec& s) {
    s = Spec{};
    s.begin = start;
    std::size_t i = start + 1;
    // n$
    {
        // Digits here can be an argument position, as in "%2$d", or a width, as in "%5d". They are
        // read ahead on j, and i moves only when a dollar sign follows; otherwise they are read
        // again as flags and width.
        std::size_t j = i;
        int n = 0;
        if (parseNumber(t, j, n) && j < t.size() && t[j] == '$' && n > 0) {
            s.position = n;
            i = j + 1;
        }
    }
    while (i < t.size() && std::string_view("-+ #0'").find(t[i]) != std::string_view::npos) {
        // The grouping flag is accepted but not passed on, so digits are printed without
        // separators.
        if (t[i] != '\'') {
            s.flags += t[i];
        }
        ++i;
    }
    if (i < t.size() && t[i] == '*') {
        s.widthStar = true;
        ++i;
    } else {
        parseNumber(t, i, s.width);
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (i < t.size() && t[i] == '*') {
            s.precisionStar = true;
            ++i;
        } else if (!parseNumber(t, i, s.precision)) {
            // A dot without digits means precision 0, as in C.
            s.precision = 0;
        }
    }
    while (i < t.size() && std::string_view("hlqLjzt").find(t[i]) != std::string_view::npos) {
        if (t[i] == 'h') {
            // The first h narrows to short and a second one to char.
            if (s.narrowShort) {
                s.narrowChar = true;
            }
            s.narrowShort = true;
        } else {
            s.wide = true;
        }
        ++i;
    }
    if (i >= t.size()) {
        return false;
    }
    const char c = t[i];
    // Only listed characters count as conversions, so "%n" is not one and never reaches snprintf.
    if (std::string_view("diouxXcCsSfFeEgGaAp@%").find(c) == std::string_view::npos) {
        return false;
    }
    s.conversion = c;
    s.end = i + 1;
    return true;
}

// The caller's cfmt must match the type of value. snprintf reports the full length even when it
// cuts, so a result of 128 characters or more, such as %f of 1e300, is printed again into a string
// of the right size.
std::string printfOne(const std::string& cfmt, auto value) {
    char small[128];
    const int n = std::snprintf(small, sizeof small, cfmt.c_str(), value);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(n));
    }
    // One extra byte takes the terminator, which the resize then drops.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), cfmt.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Pads or cuts a text per width/precision, counting UTF-16 units as the platform did.
std::string padText(std::string text, const Spec& s, int width, int precision) {
    // Cutting comes before padding, so "%-5.2s" of "abc" gives "ab" and three spaces. Padding is
    // always spaces, whatever the 0 flag says.
    if (precision >= 0) {
        text = utf16Substring(text, 0, static_cast<std::size_t>(precision));
    }
    const std::size_t len = utf16Length(text);
    if (width > 0 && len < static_cast<std::size_t>(width)) {
        const std::string pad(static_cast<std::size_t>(width) - len, ' ');
        text = s.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

std::string convert(const Spec& s, const FormatArg& arg, int width, int precision) {
    // The format is rebuilt from the parsed parts, because a width or precision given as a star
    // has been replaced by its number by now.
    std::string cfmt = "%" + s.flags;
    if (width >= 0) {
        cfmt += std::to_string(width);
    }
    if (precision >= 0) {
        cfmt += "." + std::to_string(precision);
    }
    switch (s.conversion) {
    case 'd':
    case 'i': {
        long long v = arg.asSigned();
        // Integers are all printed as long long, so the h modifiers have to narrow the value here:
        // %hhd of 300 gives 44.
        if (s.narrowChar) {
            v = static_cast<signed char>(v);
        } else if (s.narrowShort) {
            v = static_cast<short>(v);
        }
        return printfOne(cfmt + "lld", v);
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        unsigned long long v = arg.asUnsigned();
        if (s.narrowChar) {
            v = static_cast<unsigned char>(v);
        } else if (s.narrowShort) {
            v = static_cast<unsigned short>(v);
        } else if (!s.wide && arg.kind() == FormatArg::Kind::Signed) {
            v = static_cast<unsigned int>(v); // %x of a negative int shows 32 bits
        }
        // Unsigned arguments keep all 64 bits even without a length modifier.
        return printfOne(cfmt + "ll" + s.conversion, v);
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return printfOne(cfmt + s.conversion, arg.asDouble());
    case 'c':
    case 'C': {
        // Keeps the 21 bits a code point can need; values still above 0x10FFFF become U+FFFD.
        const auto cp = static_cast<char32_t>(arg.asUnsigned() & 0x1FFFFF);
        std::string text;
        appendUtf8(text, cp > 0x10FFFF ? kReplacement : cp);
        return padText(text, s, width, -1);
    }
    case 'p':
        return padText(FormatArg(arg.pointer()).asText(), s, width, -1);
    case 's':
    case 'S':
    case '@':
        // Numbers are accepted here too, since asText() turns each kind of argument into text.
        return padText(arg.asText(), s, width, precision);
    default:
        // Only "%%" is left, and formatImpl() deals with it before calling this.
        return std::string();
    }
}

// Formats `t`; with `keepUnfilled` (a text from outside), conversions past the given arguments, and those naming an
// argument already used, stay as written, and the result is cut at kMaxFilledTextBytes.
std::string formatImpl(std::string_view t, std::span<const FormatArg> args, bool keepUnfilled) {
    std::string out;
    out.reserve(t.size() + 16);
    // Stars and values draw on the same counter in C's order: width, precision, then the value.
    std::size_t next = 0;                // next sequential argument
    std::vector<bool> used(args.size()); // with keepUnfilled: each argument fills one conversion at most
    std::size_t i = 0;
    while (i < t.size()) {
        if (keepUnfilled && out.size() > kMaxFilledTextBytes) {
            break;
        }
        const std::size_t pct = t.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(t.substr(i));
            break;
        }
        out.append(t.substr(i, pct - i));
        Spec s;
        if (!parseSpec(t, pct, s)) {
            // Not a conversion: the '%' stands as written.
            out += '%';
            // Scanning resumes right after the percent sign, so the characters behind it are
            // copied as ordinary text.
            i = pct + 1;
            continue;
        }
        if (s.conversion == '%') {
            out += '%';
            i = s.end;
            continue;
        }
        auto take = [&](int position, bool& ok) -> const FormatArg* {
            // A numbered conversion does not move the counter: "%2$@ %@" with a and b gives "b a".
            const std::size_t index = position > 0 ? static_cast<std::size_t>(position - 1) : next++;
            // In the filling mode an argument is spent after one use, so "%1$@ %1$@" fills just
            // the first; plain formatting repeats it.
            if (index >= args.size() || (keepUnfilled && used[index])) {
                ok = false;
                return nullptr;
            }
            used[index] = true;
            return &args[index];
        };
        bool ok = true;
        int width = s.width;
        int precision = s.precision;
        if (s.widthStar) {
            const FormatArg* w = take(0, ok);
            if (w) {
                // The clamp bounds the padding a value can ask for. A negative width means left
                // alignment, as in C: -5 acts as the flag "-" with width 5.
                width = static_cast<int>(std::clamp<long long>(w->asSigned(), -100000, 100000));
                if (width < 0) {
                    s.flags += '-';
                    width = -width;
                }
            }
        }
        if (s.precisionStar && ok) {
            const FormatArg* p = take(0, ok);
            if (p) {
                // Any negative precision becomes -1, which counts as not given.
                precision = static_cast<int>(std::clamp<long long>(p->asSigned(), -1, 100000));
            }
        }
        const FormatArg* arg = ok ? take(s.position, ok) : nullptr;
        // With one argument x, "%@ and %@" becomes "x and " in plain formatting and "x and %@" in
        // the filling mode.
        if (!arg) {
            if (keepUnfilled) {
                out.append(t.substr(pct, s.end - pct));
            }
            i = s.end;
            continue;
        }
        out += convert(s, *arg, width, precision);
        i = s.end;
    }
    if (keepUnfilled && out.size() > kMaxFilledTextBytes) {
        std::size_t cut = kMaxFilledTextBytes;
        // A continuation byte at the cut would split a character, so the cut moves back to that
        // character's first byte.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a character
        }
        out.resize(cut);
    }
    return out;
}

} // namespace

std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args) {
    return formatImpl(fmt, args, false);
}

std::string fillPlaceholders(std::string_view text, std::span<const FormatArg> args) {
    return formatImpl(text, args, true);
}

// --- Logs ---

namespace {

// Blanks the value of every "/key/value" path segment pair of a secret key ("/devid/<id>/" -> "/devid//"). A
// segment that names the route ("/ctl/feedback/") is a value, not a key.
std::string redactPathValues(std::string_view url, std::span<const std::string_view> keys) {
    auto isValueEnd = [](char c) { return std::string_view("/?&#; \t\r\n\"',}").find(c) != std::string_view::npos; };
    static constexpr std::string_view routeKeys[] = {"mod", "ctl", "act"};
    std::string out;
    out.reserve(url.size());
    std::size_t i = 0;
    std::size_t segmentStart = 0;
    while (i < url.size()) {
        out.push_back(url[i]);
        if (url[i++] != '/') {
            continue;
        }
        // The segment that ended at this slash, which decides whether the next one is a route name
        // and so not a key.
        const std::string_view previous = url.substr(segmentStart, i - 1 - segmentStart);
        segmentStart = i;
        if (std::any_of(std::begin(routeKeys), std::end(routeKeys),
                        [&](std::string_view k) { return equalsCaseInsensitive(k, previous); })) {
            continue;
        }
        for (const std::string_view key : keys) {
            // The next character must be a slash, so only whole segments match. The size test
            // comes first to keep that index inside the text.
            if (url.size() - i > key.size() && url[i + key.size()] == '/' &&
                equalsCaseInsensitive(url.substr(i, key.size()), key)) {
                out.append(url.substr(i, key.size() + 1));
                i += key.size() + 1;
                // The value is passed over without being copied, and the slash after it is left
                // for the next round: "/uid/42/x" becomes "/uid//x".
                while (i < url.size() && !isValueEnd(url[i])) {
                    ++i;
                }
                // Starting a new segment here lets a key directly after the value be recognised:
                // "/uid/1/token/2" becomes "/uid//token/".
                segmentStart = i;
                break;
            }
        }
    }
    return out;
}

} // namespace

std::string redactURL(std::string_view input) {
    static const std::string_view secretKeys[] = {
        "tk",     "sso_tk",    "token", "oauth_token", "access_token", "key", "sign",   "password", "oldpwd",
        "newpwd", "dev_token", "devid", "dev_id",      "uuid",         "uid", "mobile", "feedback"};
    const std::string pathsRedacted = redactPathValues(input, secretKeys);
    // A view into pathsRedacted, which therefore has to live until the end of the function.
    const std::string_view url = pathsRedacted;
    auto isKeyDelimiter = [](char c) {
        return std::string_view("?&#;/ \t\r\n\"',{").find(c) != std::string_view::npos;
    };
    // Slashes and question marks do not end a query value, unlike a path value, so a value
    // containing them is dropped whole.
    auto isValueEnd = [](char c) { return std::string_view("&#; \t\r\n\"',}").find(c) != std::string_view::npos; };
    std::string out;
    out.reserve(url.size());
    std::size_t i = 0;
    while (i < url.size()) {
        const std::size_t eq = url.find('=', i);
        if (eq == std::string_view::npos) {
            out.append(url.substr(i));
            break;
        }
        // Walks back from the equals sign to the start of the name, but not past the text already
        // copied.
        std::size_t keyStart = eq;
        while (keyStart > i && !isKeyDelimiter(url[keyStart - 1])) {
            --keyStart;
        }
        const std::string_view key = url.substr(keyStart, eq - keyStart);
        out.append(url.substr(i, eq + 1 - i));
        i = eq + 1;
        // The whole name has to match, so "monkey=1" is not caught by "key".
        const bool secret = std::any_of(std::begin(secretKeys), std::end(secretKeys),
                                        [&](std::string_view k) { return equalsCaseInsensitive(k, key); });
        if (secret) {
            // Only the value is left out: "?uid=7&x=1" becomes "?uid=&x=1". After any other name
            // the value stays in place and is copied with the text up to the next equals sign.
            while (i < url.size() && !isValueEnd(url[i])) {
                ++i;
            }
        }
    }
    return out;
}

} // namespace ns
