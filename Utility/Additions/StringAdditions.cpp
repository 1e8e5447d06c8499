/*
 * Free functions over UTF-8 text that keep nothing between calls; trimming, splitting, hashing and
 * Base64 are left to the ns helpers, while query parsing, percent encoding and entity decoding are
 * byte loops here. The two query functions are not mirror images: the reader expects no leading
 * "?" and undoes escapes in keys and values, while the writer extends a whole address and escapes
 * two characters of the values only.
 */
#include "Utility/Additions/StringAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/MarkupEscaping.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <span>

std::string generateGuid() {
    return ns::newUUIDString();
}

bool isWhitespaceAndNewlines(std::string_view text) {
    return ns::trimWhitespaceAndNewlines(text).empty();
}

bool isEmptyOrWhitespace(std::string_view text) {
    return ns::trimWhitespace(text).empty();
}

ns::Value queryDictionaryUsingEncoding(std::string_view query) {
    ns::Value result = ns::Value::emptyDictionary();
    std::size_t pos = 0;
    // The bound is inclusive and pos moves one past each separator, so after the last piece (end
    // equals the size) pos becomes size + 1 and the loop ends.
    while (pos <= query.size()) {
        std::size_t end = query.find_first_of("&;", pos);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        std::string_view piece = query.substr(pos, end - pos);
        pos = end + 1;
        std::size_t skip = 0;
        // Only leading white space is dropped, so "a=1; b=2" gives the key "b"; blanks at the end
        // of a piece stay in its value.
        while (skip < piece.size() && std::string_view(" \t\n\r\f\v").find(piece[skip]) != std::string_view::npos) {
            ++skip;
        }
        piece.remove_prefix(skip);
        if (piece.empty()) {
            continue;
        }
        const std::vector<std::string> parts = ns::split(piece, "=");
        // A second "=" makes three parts, so "a=1=2" is skipped as a whole.
        if (parts.size() != 2) {
            continue;
        }
        const std::optional<std::string> key = ns::unescape(parts[0]);
        if (!key) {
            continue;
        }
        const std::optional<std::string> value = ns::unescape(parts[1]);
        if (value) {
            result.set(*key, *value);
        } else {
            result.remove(*key);
        }
    }
    return result;
}

std::string stringByAddingQueryDictionary(std::string_view text, const ns::Value& dictionary) {
    std::vector<std::string> pairs;
    for (const auto& [key, value] : dictionary.entries()) {
        // The second replacement leaves the first one's "%3F" alone, as that holds no "=": "a=b?"
        // becomes "a%3Db%3F". Keys go in as they are.
        std::string escaped = ns::replaceAll(ns::replaceAll(value.description(), "?", "%3F"), "=", "%3D");
        pairs.push_back(key + "=" + escaped);
    }
    const char* separator = text.find('?') == std::string_view::npos ? "?" : "&";
    return std::string(text) + separator + ns::join(pairs, "&");
}

int versionStringCompare(std::string_view version, std::string_view other) {
    const std::vector<std::string> a = ns::split(version, "a");
    const std::vector<std::string> b = ns::split(other, "a");
    // Parts before the first "a" decide first. When they are equal, the text with fewer parts is
    // later: "1.0" against "1.0a2" gives 1. With equal counts the numbers after the "a" decide, so
    // "1.0a2" is below "1.0a10".
    if (const int head = ns::compare(a[0], b[0]); head != 0) {
        return head;
    }
    if (a.size() < b.size()) {
        return 1;
    }
    if (a.size() > b.size()) {
        return -1;
    }
    if (a.size() == 1) {
        return 0;
    }
    const int x = ns::intValue(a[1]);
    const int y = ns::intValue(b[1]);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::string encodeAsURIComponent(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Bytes above 0x7F may be negative as char, and the shift below would then index before
        // the digit table. Unsigned, "é" (C3 A9) gives "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string base64encode(std::string_view text) {
    // Without a zero byte find gives npos, and substr then takes the whole text.
    return ns::base64Encode(text.substr(0, text.find('\0')));
}

std::string escapeHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ns::appendEscapedMarkup(text, out, true);
    return out;
}

// Works in one pass from left to right and does not read its own output again, so "&amp;lt;"
// becomes "&lt;" and not "<".
std::string unescapeHTML(std::string_view text) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += '&';
            ++i;
        }
    }
    return out;
}

std::string md5Hash(std::string_view text) {
    return ns::md5Hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ns::Value localizedString(const std::string& key) {
    return ns::Bundle::shared()->objectForInfoDictionaryKey(key);
}
