#pragma once

// URLs (RFC 3986 parsing and resolution) and the percent-escaping sets. Plain values and pure functions: any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ns {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

class URL {
public:
    // nullopt for texts a URL cannot hold: spaces, controls, non-ASCII, " < > \ ^ ` { | }, a broken %-escape, a
    // second '#', a port that is not a number. A text without a scheme parses as a relative reference.
    static std::optional<URL> parse(std::string_view text);
    // file:// URL of an absolute local path (each segment escaped).
    static URL fileURL(std::string_view path);
    // `relative` resolved against `base` (RFC 3986 §5.2); nullopt when either does not parse.
    static std::optional<URL> resolve(std::string_view relative, const URL& base);
    static std::optional<URL> resolve(std::string_view relative, std::string_view base);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; } // lower-case; "" for a relative reference
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::string& host() const { return host_; } // lower-case, IPv6 without brackets
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }   // as written (escaped)
    std::string decodedPath() const;                    // unescaped ("" when the escapes are not UTF-8)
    const std::string& query() const { return query_; } // without '?'
    bool hasQuery() const { return hasQuery_; }
    const std::string& fragment() const { return fragment_; }
    bool hasFragment() const { return hasFragment_; }
    bool hasAuthority() const { return hasAuthority_; }
    bool isFileURL() const { return scheme_ == "file"; }
    bool isHTTP() const { return scheme_ == "http" || scheme_ == "https"; }
    std::string lastPathComponent() const; // of the decoded path
    std::string pathExtension() const;
    QueryItems queryItems() const;                                      // decoded, in order
    std::optional<std::string> queryValue(std::string_view name) const; // first item with that name, decoded

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string user_;
    std::string password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::string query_;
    std::string fragment_;
    bool hasAuthority_ = false;
    bool hasQuery_ = false;
    bool hasFragment_ = false;
};

// --- Percent escaping (UTF-8, upper-case hex) ---
// Every byte that may not stand in a URL (space, controls, non-ASCII, " < > \ ^ ` { | }) becomes %XX, and so does
// every character of `extra`; characters of `ignored` are never escaped. Legal characters are the RFC 3986
// unreserved and reserved ones, '%' and '#'.
std::string percentEscape(std::string_view text, std::string_view extra = {}, std::string_view ignored = {});
// Whole URL: reserved characters stay ("/", "?", "&", "=" ...).
std::string escapeURL(std::string_view text);
// Also escapes : / = , ! $ & ' ( ) * + ; [ ] @ # ?
std::string encodedURLParameterString(std::string_view text);
// Also escapes ? = & +
std::string encodedURLString(std::string_view text);
// Also escapes ! * ' ( ) ; : @ & = + $ , / ? % # [ ]
std::string urlEncodedString(std::string_view text);
// Form values: also escapes & = +
std::string formEncodedString(std::string_view text);
// Everything but ALPHA DIGIT - . _ ~ (our own query values and path segments).
std::string escapeUnreserved(std::string_view text);
// %XX decoded; nullopt when an escape is broken or the bytes are not UTF-8. plusAsSpace for form bodies.
std::optional<std::string> unescape(std::string_view text, bool plusAsSpace = false);

// "a=1&b=x%20y" from ordered pairs (keys and values escaped unreserved-only); "" for no items.
std::string buildQuery(const QueryItems& items);
// Pairs of "a=1&b=2" in order, '+' read as a space; an item without '=' has an empty value; broken escapes stay.
QueryItems parseQuery(std::string_view query);

} // namespace ns
