#pragma once

// Blank tests, URL escaping, the cache key of an API address and the time parameter of a stream address.
// Texts are UTF-8. Pure functions: any thread.

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

// Blank: nil, not a text at all (a number is blank), a text of length 0, of white space and newlines only, or
// exactly "(null)".
bool isBlankString(const ns::Value& value);
bool isBlankString(std::string_view text);
inline bool isBlankString(const std::string& text) {
    return isBlankString(std::string_view(text));
}
inline bool isBlankString(const char* text) {
    return text == nullptr || isBlankString(std::string_view(text));
}

// A non-blank text of digits with an optional fraction ("12", "3.5").
bool isNumber(std::string_view text);
// Whether `contentType` (a header value) is of `type`: it starts with it (any case) and goes on, if at all, with
// a separator, a space or a non-printable character ("text/html; charset=utf-8" is "text/html").
bool isHTTPContentType(std::string_view contentType, std::string_view type);

// Percent escapes in UTF-8, upper-case hex, of every character that may not stand in a URL and of the extra
// characters named by each.
std::string URLEncodedStringWithCFStringEncoding(std::string_view text); // = , ! $ & ' ( ) * + ; @ ? \n " < > # \t : /
std::string URLEncodedString(std::string_view text);                     // ! * ' ( ) ; : @ & = + $ , / ? % # [ ]
std::string encodedURLString(std::string_view text);                     // ? = & +
std::string encodedURLParameterString(std::string_view text);            // : / = , ! $ & ' ( ) * + ; [ ] @ # ?
std::string prp_percentEscapedStringWithEncodingAdditionalCharactersIgnoredCharacters(std::string_view text,
                                                                                      std::string_view extra,
                                                                                      std::string_view ignored);
std::string prp_URLEncodedFormStringUsingEncoding(std::string_view text); // & = +

// The address without its "markid", "pcode" and "version" parameters (path form "/key/value" and query form
// "&key=value"): the key of the response cache, equal for every request of the same data.
std::string subStringByRemoveMutableParams(std::string_view address);

// The address with its query parameter "tm" set to `value`: the first pair whose key is exactly "tm" is replaced in
// place; without one, "&tm=value" is appended ("?tm=value" when the address has no query). A blank address gives "".
std::string replaceTmStringTmValue(std::string_view address, std::string_view value);
