/*
 * Splits URL texts into parts, resolves references against a base, and escapes and unescapes text
 * for URLs and queries. URL::parse is the gate: it checks the characters, cuts off scheme,
 * fragment, query and authority in that order, and leaves the rest as the path. The parts stay
 * percent-encoded; decoding happens only when a caller asks for the decoded path or the query
 * items. URL::resolve and URL::fileURL build a text and send it through parse again, so their
 * results obey the same rules. Nothing here keeps state between calls.
 */
#include "platform/foundation/URL.h"

#include "platform/foundation/Strings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace ns {

namespace {

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked the digit with isHex: anything that is not 0-9 or a-f is taken as
// A-F.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

// Characters that may stand in a URL: RFC 3986 unreserved and reserved, plus '%' (escapes) and '#'.
bool isLegalURLChar(char c) {
    // Since '%' counts as legal, percentEscape leaves existing escapes alone unless its `extra`
    // list names '%'.
    return isAlnum(c) || std::string_view("-_.~!*'();:@&=+$,/?%#[]").find(c) != std::string_view::npos;
}

bool isUnreserved(char c) {
    return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The cast matters: std::tolower is undefined for a negative char other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Works on one byte, so a character of several UTF-8 bytes becomes several escapes: U+4E2D gives
// "%E4%B8%AD".
void appendEscaped(std::string& out, unsigned char b) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 15];
}

// RFC 3986 §5.2.4.
std::string removeDotSegments(std::string_view in) {
    // Moves the path from input to output one segment at a time. "/a/b/../c" puts out "/a" and
    // "/b", then "/../" takes "/b" back and leaves "/c", which gives "/a/c".
    std::string input(in);
    std::string output;
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0) {
            input.erase(0, 3);
        } else if (input.rfind("./", 0) == 0) {
            input.erase(0, 2);
        } else if (input.rfind("/./", 0) == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.rfind("/../", 0) == 0 || input == "/..") {
            // The slash after ".." stays in the input, and a final "/.." turns into "/", so
            // "/a/.." ends as "/". With no segment left to take back, the ".." just vanishes:
            // "/../a" gives "/a".
            input = input == "/.." ? "/" : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // Searching from 1 skips the segment's own leading slash. From 0 the search would find
            // that slash, move nothing and loop forever.
            const std::size_t start = input[0] == '/' ? 1 : 0;
            const std::size_t next = input.find('/', start);
            const std::size_t n = next == std::string::npos ? input.size() : next;
            output.append(input, 0, n);
            input.erase(0, n);
        }
    }
    return output;
}

struct Authority {
    std::string user;
    std::string password;
    std::string host; // lower-case, IPv6 without brackets
    std::optional<int> port;
};

// Copies curl's string and frees it. A part that is absent and a part that is empty both come back
// as "".
std::string curlPart(CURLU* handle, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || value == nullptr) {
        return {};
    }
    std::string text = value;
    curl_free(value);
    return text;
}

// userinfo@host:port split by curl's URL parser, the one the requests go through: hosts and ports it would refuse
// are refused here too. A host is required.
std::optional<Authority> splitAuthority(std::string_view authority) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    // The probe uses http whatever the real scheme is, because curl by default refuses schemes it
    // does not support. The authority can then be checked for any URL.
    const std::string probe = "http://" + std::string(authority) + "/";
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, probe.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    Authority parts;
    parts.user = curlPart(handle.get(), CURLUPART_USER);
    parts.password = curlPart(handle.get(), CURLUPART_PASSWORD);
    std::string host = curlPart(handle.get(), CURLUPART_HOST);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        // curl reports an IPv6 zone id apart from the host. It is put back behind "%25", the
        // escape of '%', so that the host can be written into a URL text again and still parse.
        if (const std::string zone = curlPart(handle.get(), CURLUPART_ZONEID); !zone.empty()) {
            host += "%25" + zone;
        }
    }
    if (host.empty()) {
        return std::nullopt;
    }
    parts.host = lowerAscii(host);
    // Without a flag asking for defaults, curl reports no port when the text has none, so the port
    // stays unset rather than 80.
    if (const std::string port = curlPart(handle.get(), CURLUPART_PORT); !port.empty()) {
        parts.port = std::stoi(port); // curl has checked it: digits, at most 65535
    }
    return parts;
}

} // namespace

std::optional<URL> URL::parse(std::string_view text) {
    bool seenHash = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Spaces, control characters and non-ASCII bytes are refused, not escaped: callers must
        // escape the text first.
        if (c <= 0x20 || c >= 0x7F ||
            std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) {
            return std::nullopt;
        }
        // The bounds test comes first so that a '%' in the last two places never reads past the
        // end: "a%4" is refused.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
            return std::nullopt;
        }
        if (c == '#') {
            if (seenHash) {
                return std::nullopt;
            }
            seenHash = true;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    // scheme
    const std::size_t colon = rest.find(':');
    const std::size_t firstDelimiter = rest.find_first_of("/?#");
    // A colon ends a scheme only before the first '/', '?' or '#', so "a/b:c" has none.
    // "localhost:8080" does read as scheme "localhost" with path "8080".
    if (colon != std::string_view::npos && colon > 0 &&
        (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        const std::string_view scheme = rest.substr(0, colon);
        const bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                           std::all_of(scheme.begin(), scheme.end(),
                                       [](char c) { return isAlnum(c) || c == '+' || c == '-' || c == '.'; });
        // An invalid scheme is no error: the text stays whole, and "1a:b" becomes a relative path.
        if (valid) {
            url.scheme_ = lowerAscii(scheme);
            rest.remove_prefix(colon + 1);
        }
    }

    // fragment and query
    const std::size_t hash = rest.find('#');
    // The fragment must go before the query is looked for, since it may hold a '?': "a#b?c" has
    // the fragment "b?c" and no query.
    if (hash != std::string_view::npos) {
        url.hasFragment_ = true;
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        // The flag keeps "a?" (an empty query) apart from "a" (none), which resolve needs.
        url.hasQuery_ = true;
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    // authority
    if (rest.substr(0, 2) == "//") {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!authority.empty()) {
            auto parts = splitAuthority(authority);
            if (!parts) {
                return std::nullopt;
            }
            url.user_ = std::move(parts->user);
            url.password_ = std::move(parts->password);
            url.host_ = std::move(parts->host);
            url.port_ = parts->port;
        }
    }
    url.path_ = std::string(rest);
    return url;
}

URL URL::fileURL(std::string_view path) {
    std::vector<std::string> segments = split(path, "/");
    for (auto& segment : segments) {
        segment = escapeUnreserved(segment);
    }
    std::string escaped = join(segments, "/");
    if (escaped.empty() || escaped[0] != '/') {
        escaped.insert(0, "/");
    }
    // Always parses: every character is unreserved, '/' or an escape.
    return *parse("file://" + escaped);
}

std::optional<URL> URL::resolve(std::string_view relative, const URL& base) {
    const auto r = parse(relative);
    if (!r) {
        // An empty reference is the base itself.
        if (relative.empty()) {
            return base;
        }
        return std::nullopt;
    }
    std::string scheme;
    std::string authority;
    bool hasAuthority = false;
    std::string path;
    std::string query;
    bool hasQuery = false;
    // Writes the authority back as text. A host with a colon is IPv6 and gets its brackets again,
    // or the port could not be told from the address: "u:p@[::1]:80".
    auto authorityOf = [](const URL& u) {
        std::string a;
        if (!u.user_.empty() || !u.password_.empty()) {
            a += u.user_;
            if (!u.password_.empty()) {
                a += ":" + u.password_;
            }
            a += "@";
        }
        a += u.host_.find(':') != std::string::npos ? "[" + u.host_ + "]" : u.host_;
        if (u.port_) {
            a += ":" + std::to_string(*u.port_);
        }
        return a;
    };
    // The reference supplies what it has and the base fills in the rest. With a scheme of its own,
    // nothing comes from the base; with only an authority, just the scheme does.
    if (!r->scheme_.empty()) {
        scheme = r->scheme_;
        hasAuthority = r->hasAuthority_;
        authority = authorityOf(*r);
        path = removeDotSegments(r->path_);
        query = r->query_;
        hasQuery = r->hasQuery_;
    } else {
        scheme = base.scheme_;
        if (r->hasAuthority_) {
            hasAuthority = true;
            authority = authorityOf(*r);
            path = removeDotSegments(r->path_);
            query = r->query_;
            hasQuery = r->hasQuery_;
        } else {
            hasAuthority = base.hasAuthority_;
            authority = authorityOf(base);
            if (r->path_.empty()) {
                path = base.path_;
                hasQuery = r->hasQuery_ || base.hasQuery_;
                query = r->hasQuery_ ? r->query_ : base.query_;
            } else {
                if (r->path_[0] == '/') {
                    path = removeDotSegments(r->path_);
                } else {
                    std::string merged;
                    if (base.hasAuthority_ && base.path_.empty()) {
                        merged = "/" + r->path_;
                    } else {
                        // The reference replaces what follows the base's last slash: "/a/b" with
                        // "../c" merges to "/a/../c", which reduces to "/c".
                        const std::size_t slash = base.path_.rfind('/');
                        merged =
                            (slash == std::string::npos ? std::string() : base.path_.substr(0, slash + 1)) + r->path_;
                    }
                    path = removeDotSegments(merged);
                }
                query = r->query_;
                hasQuery = r->hasQuery_;
            }
        }
    }
    std::string text;
    if (!scheme.empty()) {
        text += scheme + ":";
    }
    if (hasAuthority) {
        text += "//" + authority;
    }
    text += path;
    if (hasQuery) {
        text += "?" + query;
    }
    // The fragment comes from the reference alone, never from the base.
    if (r->hasFragment_) {
        text += "#" + r->fragment_;
    }
    return parse(text);
}

std::optional<URL> URL::resolve(std::string_view relative, std::string_view base) {
    const auto b = parse(base);
    // A base that does not parse fails the call even when the reference is absolute.
    if (!b) {
        return std::nullopt;
    }
    return resolve(relative, *b);
}

std::string URL::decodedPath() const {
    // Escapes were checked by parse, so this fails only when the decoded bytes are not UTF-8. The
    // path then reads as empty, and so do the name and extension taken from it.
    return unescape(path_).value_or(std::string());
}

std::string URL::lastPathComponent() const {
    return ns::lastPathComponent(decodedPath());
}

std::string URL::pathExtension() const {
    return ns::pathExtension(decodedPath());
}

QueryItems URL::queryItems() const {
    return parseQuery(query_);
}

std::optional<std::string> URL::queryValue(std::string_view name) const {
    // Names are compared after decoding and the first match wins: "a=1&a=2" gives "1" for "a". A
    // name without a value gives "", not nullopt.
    for (auto& [key, value] : parseQuery(query_)) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// --- Escaping ---

std::string percentEscape(std::string_view text, std::string_view extra, std::string_view ignored) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // `ignored` wins over `extra`, but neither can keep a byte of 0x80 or above: those are
        // escaped in all cases.
        const bool keep = b < 0x80 && ((isLegalURLChar(c) && extra.find(c) == std::string_view::npos) ||
                                       ignored.find(c) != std::string_view::npos);
        if (keep) {
            out += c;
        } else {
            appendEscaped(out, b);
        }
    }
    return out;
}

std::string escapeURL(std::string_view text) {
    return percentEscape(text);
}

std::string encodedURLParameterString(std::string_view text) {
    return percentEscape(text, ":/=,!$&'()*+;[]@#?%"); // "%" too: a value's own "%" must not read as an escape
}

std::string encodedURLString(std::string_view text) {
    return percentEscape(text, "?=&+%");
}

std::string urlEncodedString(std::string_view text) {
    // The same set of characters as in encodedURLParameterString, in another order, so both give
    // the same result.
    return percentEscape(text, "!*'();:@&=+$,/?%#[]");
}

std::string formEncodedString(std::string_view text) {
    // '%' is not listed, so a "%20" already in the text passes through unchanged.
    return percentEscape(text, "&=+");
}

std::string escapeUnreserved(std::string_view text) {
    std::string out;
    // The worst case, each byte growing to three characters, so the text never reallocates.
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (isUnreserved(c)) {
            out += c;
        } else {
            appendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return std::nullopt;
            }
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop steps over the '%' itself. "%41" gives 4 * 16 + 1 =
            // 65, an 'A'.
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    // Checked only at the end, because one character's bytes may be spread over several escapes.
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

std::string buildQuery(const QueryItems& items) {
    std::string out;
    for (const auto& [key, value] : items) {
        // Each item writes at least its '=', so even an empty key and value leave the text
        // non-empty and the next item gets its '&'.
        if (!out.empty()) {
            out += '&';
        }
        out += escapeUnreserved(key);
        out += '=';
        out += escapeUnreserved(value);
    }
    return out;
}

QueryItems parseQuery(std::string_view query) {
    QueryItems items;
    for (const auto& piece : split(query, "&")) {
        if (piece.empty()) {
            continue;
        }
        // Only the first '=' divides: "a=b=c" gives "a" and "b=c". Splitting comes before
        // decoding, so an escaped "%26" or "%3D" stays part of its key or value.
        const std::size_t eq = piece.find('=');
        const std::string key = piece.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : piece.substr(eq + 1);
        // A key or value that cannot be decoded is kept as written rather than dropped: "a=%FF"
        // gives the value "%FF". '+' reads as a space, while buildQuery writes a real plus as
        // "%2B", so its output reads back unchanged.
        items.emplace_back(unescape(key, true).value_or(key), unescape(value, true).value_or(value));
    }
    return items;
}

} // namespace ns
