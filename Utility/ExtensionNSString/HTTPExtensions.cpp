/*
 * Tests and rewrites request texts without changing the input: each function returns a new string
 * or a bool. The blank test comes first in the number test and in the "tm" replacement, so both
 * turn blank input away before any parsing. The escaping functions differ in the characters they
 * hand to the ns helpers, which do the work. The two address functions search by position and cut
 * or splice around what they find, leaving the rest of the address as it was.
 */
#include "Utility/ExtensionNSString/HTTPExtensions.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

bool isBlankString(std::string_view text) {
    return text.empty() || text == "(null)" || ns::trimWhitespaceAndNewlines(text).empty();
}

// The kind is checked first, so text() is read only from a value that holds a text.
bool isBlankString(const ns::Value& value) {
    return !value.isText() || isBlankString(std::string_view(value.text()));
}

bool isNumber(std::string_view text) {
    if (isBlankString(text)) {
        return false;
    }
    // The anchors make the whole text count: "12" and "3.5" pass, while "-1", ".5" and "3." fail.
    auto match = ns::RegularExpression::firstMatch(text, "^\\d+(\\.\\d+)?$");
    return match && !isBlankString(*match);
}

bool isHTTPContentType(std::string_view contentType, std::string_view type) {
    if (!ns::hasPrefixCaseInsensitive(contentType, type) || contentType.size() < type.size()) {
        return false;
    }
    if (contentType.size() == type.size()) {
        return true;
    }
    // The index is in range: a shorter header value and one of equal length have both returned
    // above.
    const auto c = static_cast<unsigned char>(contentType[type.size()]);
    // Only printable characters are looked up in the separator list. For type "text/html",
    // "text/html;" passes and "text/htmlx" fails; a space (32) or a byte above 126 skips the
    // lookup and passes.
    if (c >= 33 && c <= 126) {
        return std::string_view("()<>@,;:\\/[]?={}").find(static_cast<char>(c)) != std::string_view::npos;
    }
    return true;
}

std::string URLEncodedStringWithCFStringEncoding(std::string_view text) {
    // U+FFFC, like every other non-ASCII character, is escaped anyway.
    return ns::percentEscape(text, "=,!$&'()*+;@?\n\"<>#\t :/");
}

std::string URLEncodedString(std::string_view text) {
    return ns::urlEncodedString(text);
}

std::string encodedURLString(std::string_view text) {
    return ns::encodedURLString(text);
}

std::string encodedURLParameterString(std::string_view text) {
    return ns::encodedURLParameterString(text);
}

std::string prp_percentEscapedStringWithEncodingAdditionalCharactersIgnoredCharacters(std::string_view text,
                                                                                      std::string_view extra,
                                                                                      std::string_view ignored) {
    return ns::percentEscape(text, extra, ignored);
}

std::string prp_URLEncodedFormStringUsingEncoding(std::string_view text) {
    return ns::formEncodedString(text);
}

std::string subStringByRemoveMutableParams(std::string_view address) {
    std::string current(address);
    // For each key the path form is cut before the query form, and each form at its first
    // occurrence only.
    for (const char* key : {"markid", "pcode", "version"}) {
        const std::string forms[2][2] = {{std::string("/") + key + "/", "/"}, {std::string("&") + key + "=", "&"}};
        for (const auto& form : forms) {
            const std::string& pattern = form[0];
            const std::size_t start = current.find(pattern);
            if (start == std::string::npos) {
                continue;
            }
            // The search starts behind the pattern, and the separator found stays in the text to
            // lead what follows: "/a/markid/5/b" loses "/markid/5" and becomes "/a/b". Without a
            // later separator the cut runs to the end.
            const std::size_t separator = current.find(form[1], start + pattern.size());
            const std::size_t end = separator == std::string::npos ? current.size() : separator;
            current.erase(start, end - start);
        }
    }
    return current;
}

std::string replaceTmStringTmValue(std::string_view address, std::string_view value) {
    if (isBlankString(address)) {
        return {};
    }
    const std::string pair = "tm=" + std::string(value);
    std::size_t queryStart = address.find('?');
    const bool hasQuery = queryStart != std::string_view::npos;
    queryStart = hasQuery ? queryStart + 1 : address.find('&');
    if (queryStart != std::string_view::npos) {
        if (!hasQuery) {
            ++queryStart; // an address without "?" carries its pairs after "&"
        }
        std::size_t pos = queryStart;
        // `pos` may equal the size, which reads one last empty piece when the address ends in "?"
        // or "&". After the last pair `end` is the size, so `pos` goes one past it and the loop
        // stops before substr could throw.
        while (pos <= address.size()) {
            std::size_t end = address.find('&', pos);
            if (end == std::string_view::npos) {
                end = address.size();
            }
            const std::string_view piece = address.substr(pos, end - pos);
            // Without "=" the whole piece is the key, so a bare "tm" is replaced too, while
            // "atm=1" is not. With value "9", "a?x=1&tm=5&y=2" becomes "a?x=1&tm=9&y=2".
            const std::string_view key = piece.substr(0, piece.find('='));
            if (key == "tm") {
                return std::string(address.substr(0, pos)) + pair + std::string(address.substr(end));
            }
            pos = end + 1;
        }
    }
    // Pairs after "&" without a "?" (a live address given its format pairs) take one more "&" pair; only a
    // bare address starts its query.
    return std::string(address) + (hasQuery || queryStart != std::string_view::npos ? "&" : "?") + pair;
}
