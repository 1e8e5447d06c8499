/*
 * Reads typed values out of the Content-Length and Content-Type headers on each call, storing
 * nothing; a missing or malformed length gives -1 and a missing type gives empty strings.
 */
#include "platform/network/HTTPURLResponse.h"

#include <cctype>
#include <charconv>

namespace net {

namespace {

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    // The cast matters because std::isspace is undefined for negative char values.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

std::string lowered(std::string s) {
    for (char& c : s) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

} // namespace

std::int64_t HTTPURLResponse::expectedContentLength() const {
    auto v = headers_.value("Content-Length");
    if (!v) {
        return -1;
    }
    std::string t = trimmed(*v);
    std::int64_t n = -1;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a non-negative number that fits: " 42 " gives 42, while "12abc", "-5"
    // and an overflowing number give -1.
    if (ec != std::errc() || p != t.data() + t.size() || n < 0) {
        return -1;
    }
    return n;
}

std::string HTTPURLResponse::mimeType() const {
    std::string type = headers_.value("Content-Type").value_or("");
    // "Text/HTML; charset=UTF-8" gives "text/html"; without a semicolon the whole value is used.
    return lowered(trimmed(std::string_view(type).substr(0, type.find(';'))));
}

std::string HTTPURLResponse::textEncodingName() const {
    std::string type = lowered(headers_.value("Content-Type").value_or(""));
    size_t pos = 0;
    while ((pos = type.find(';', pos)) != std::string::npos) {
        // Steps past the semicolon, or the next search would find the same one forever.
        ++pos;
        size_t end = type.find(';', pos);
        std::string param = trimmed(std::string_view(type).substr(pos, end == std::string::npos ? end : end - pos));
        if (param.rfind("charset=", 0) == 0) {
            std::string v = trimmed(std::string_view(param).substr(8));
            // Quotes are removed only as a pair, so charset="UTF-8" gives utf-8.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                v = v.substr(1, v.size() - 2);
            }
            return v;
        }
    }
    return "";
}

} // namespace net
