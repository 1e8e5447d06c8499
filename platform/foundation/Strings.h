#pragma once

// Text functions over UTF-8 std::string. Every length, index and range counts UTF-16 units (CJK 1, emoji 2), as the
// platform did; a cut never splits a surrogate pair (it rounds down). Invalid UTF-8 bytes count as one U+FFFD each.
// Pure functions: callable from any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ns {

class Value;

inline constexpr std::size_t NotFound = 0x7fffffff;

// A range of UTF-16 units; location NotFound (length 0) when a search finds nothing.
struct Range {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool found() const { return location != NotFound; }
    friend bool operator==(const Range&, const Range&) = default;
};

// --- Readings of a text as a number (the one implementation behind ns::Value) ---
int intValue(std::string_view text);              // white space, sign, digits; none → 0; clamps to 32 bits
std::int64_t integerValue(std::string_view text); // the same in 64 bits
long long longLongValue(std::string_view text);
double doubleValue(std::string_view text); // decimal with fraction/exponent, '.' in every locale
float floatValue(std::string_view text);
bool boolValue(std::string_view text); // YES when the first digit/letter is Y y T t or 1-9

// --- UTF-16 counting and cutting ---
std::size_t utf16Length(std::string_view text);
// Units [location, location + length), both clamped to the text; a surrogate pair cut in half is left out.
std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length = NotFound);
std::string utf16Substring(std::string_view text, Range range);
// Byte offset in `text` of the UTF-16 offset `units` (clamped; rounds down inside a surrogate pair).
std::size_t utf8OffsetOfUtf16(std::string_view text, std::size_t units);
// UTF-16 offset of a byte offset (clamped; rounds down inside a UTF-8 sequence).
std::size_t utf16OffsetOfUtf8(std::string_view text, std::size_t byteOffset);
// The UTF-16 range of the bytes [byteOffset, byteOffset + byteLength).
Range utf16Range(std::string_view text, std::size_t byteOffset, std::size_t byteLength);

// --- Encodings ---
bool isValidUtf8(std::string_view bytes);
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text); // unpaired surrogates become U+FFFD
std::vector<std::uint8_t> utf16LEBytes(std::string_view text);
std::size_t utf16LEByteCount(std::string_view text);               // 2 × utf16Length
std::string fromUtf16LEBytes(std::span<const std::uint8_t> bytes); // an odd last byte is dropped
std::string lowercase(std::string_view text);                      // Unicode, locale-independent
std::string uppercase(std::string_view text);

// --- Trims, search, replace, split ---
std::string trimWhitespace(std::string_view text);            // Unicode Zs and tab
std::string trimWhitespaceAndNewlines(std::string_view text); // also \n \r \f \v U+0085 U+2028 U+2029
bool contains(std::string_view text, std::string_view part);
Range find(std::string_view text, std::string_view part); // first occurrence, UTF-16 range
Range findCaseInsensitive(std::string_view text, std::string_view part);
// As on the platform, an empty prefix or suffix answers false.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix);
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);
std::string replaceAllCaseInsensitive(std::string_view text, std::string_view target, std::string_view replacement);
// Pieces between separators, empty pieces kept: "" → [""], "a,,b" → ["a", "", "b"]; an empty separator → [text].
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// --- Comparison: -1 ascending, 0 same, 1 descending ---
int compare(std::string_view a, std::string_view b); // by UTF-16 units
int compareCaseInsensitive(std::string_view a, std::string_view b);
int compareNumeric(std::string_view a, std::string_view b); // digit runs by value: "5.10" > "5.9"
bool equalsCaseInsensitive(std::string_view a, std::string_view b);

// --- Paths ('/' separated) ---
std::string appendPathComponent(std::string_view path, std::string_view component); // "a" + "b" → "a/b"
std::string pathExtension(std::string_view path);             // "a/b.txt" → "txt"; ".hidden" → ""
std::string lastPathComponent(std::string_view path);         // "/a/b/" → "b"; "/" → "/"
std::string deletingLastPathComponent(std::string_view path); // "/a/b" → "/a"; "/a" → "/"; "a" → ""
std::string deletingPathExtension(std::string_view path);     // "a/b.txt" → "a/b"
std::string appendPathExtension(std::string_view path, std::string_view extension);

// --- Formatting ---
// One argument of format/fillPlaceholders: numbers, texts and values (%@ takes a Value's description()).
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text, ValueRef, Pointer };
    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) FormatArg(T v)
        : kind_(Kind::Unsigned), u_(v) {}
    template <class T>
    requires std::is_enum_v<T> FormatArg(T v) : kind_(Kind::Signed), i_(static_cast<long long>(v)) {}
    FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(float v) : kind_(Kind::Double), d_(v) {}
    FormatArg(const char* s) : kind_(Kind::Text), s_(s ? std::string_view(s) : std::string_view("(null)")) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const Value& v) : kind_(Kind::ValueRef), v_(&v) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}

    Kind kind() const { return kind_; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asDouble() const;
    std::string asText() const; // texts as is, numbers in decimal, values by description()
    const void* pointer() const { return p_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    std::string_view s_;
    const Value* v_ = nullptr;
    const void* p_ = nullptr;
};

// printf conversions (d i u x X o c s f F e E g G a A p %, flags, width, precision, '*', length modifiers, n$)
// plus %@. Missing arguments format as nothing; never crashes. Format texts come from code only.
std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args);
template <class... Args> std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatArgs(fmt, list);
    }
}
// For texts from outside (server texts holding "%@" or "%d"): fills the first args.size() conversions and leaves
// every further specifier as it was written. Each argument fills one conversion at most ("%1$@" twice fills the
// first only), and the result is cut at kMaxFilledTextBytes (at a character boundary).
inline constexpr std::size_t kMaxFilledTextBytes = 64 * 1024;
std::string fillPlaceholders(std::string_view text, std::span<const FormatArg> args);
inline std::string fillPlaceholders(std::string_view text, std::initializer_list<FormatArg> args) {
    return fillPlaceholders(text, std::span<const FormatArg>(args.begin(), args.size()));
}

// A URL (or query/body text) safe for logs: blanks the values of tk, sso_tk, token, oauth_token, access_token, key,
// sign, password, oldpwd, newpwd, dev_token, devid, dev_id and uuid, as "key=value" parameters and as
// "/key/value" path segments.
std::string redactURL(std::string_view url);

} // namespace ns
