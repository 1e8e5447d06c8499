#pragma once

// More text operations: GUIDs, white-space tests, query strings, alpha-aware versions, URI components, Base64,
// HTML entities, MD5 and localized information values. Texts are UTF-8. Pure functions: any thread.

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

// A new UUID, upper-case hex in groups 8-4-4-4-12.
std::string generateGuid();
// Every character white space or a newline (YES for "").
bool isWhitespaceAndNewlines(std::string_view text);
// "" or white space only; newlines are not white space here.
bool isEmptyOrWhitespace(std::string_view text);

// The text read as a query ("a=1&b=2;c=3", no "?") in UTF-8: a dictionary of the pairs with their escapes undone.
// Pieces that are not exactly "key=value" are skipped, and so are pieces whose key cannot be unescaped; a value
// that cannot be unescaped removes an earlier entry of its key.
ns::Value queryDictionaryUsingEncoding(std::string_view query);
// The text with "key=value" pairs of the dictionary (values' "?" and "=" escaped, nothing else) appended after "?",
// or after "&" when the text already holds a "?".
std::string stringByAddingQueryDictionary(std::string_view text, const ns::Value& dictionary);

// Versions with alpha parts ("1.0a2"): -1, 0 or 1 as versionCompareWith. A release is later than its alphas.
int versionStringCompare(std::string_view version, std::string_view other);

// Every UTF-8 byte but ASCII letters, digits, "-" and "_" as "%XX".
std::string encodeAsURIComponent(std::string_view text);
// Standard Base64 of the text's UTF-8 bytes up to the first zero byte.
std::string base64encode(std::string_view text);
// " & < > as &quot; &amp; &lt; &gt;, and back (any other "&" stays).
std::string escapeHTML(std::string_view text);
std::string unescapeHTML(std::string_view text);
// MD5 of all the text's UTF-8 bytes, 32 lower-case hex digits.
std::string md5Hash(std::string_view text);

// The value of `key` in the main bundle's information dictionary; absent when there is none.
ns::Value localizedString(const std::string& key);
