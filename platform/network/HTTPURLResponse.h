#pragma once

#include "platform/network/HTTPHeaders.h"

#include <cstdint>
#include <string>

namespace net {

// The status line and headers of an HTTP answer (NSHTTPURLResponse). Plain value, any thread.
class HTTPURLResponse {
public:
    HTTPURLResponse() = default;
    HTTPURLResponse(std::string url, int statusCode, HTTPHeaders headers)
        : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

    const std::string& url() const { return url_; } // the final URL, after redirects
    int statusCode() const { return statusCode_; }
    const HTTPHeaders& allHeaderFields() const { return headers_; }
    std::string valueForHTTPHeaderField(std::string_view name) const { return headers_.value(name).value_or(""); }

    // Content-Length as a 64-bit number; -1 when absent or not a number.
    std::int64_t expectedContentLength() const;
    // The Content-Type without parameters, lower case ("application/json"); "" when absent.
    std::string mimeType() const;
    // The charset parameter of Content-Type, lower case; "" when absent.
    std::string textEncodingName() const;

    static bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

private:
    std::string url_;
    int statusCode_ = 0;
    HTTPHeaders headers_;
};

} // namespace net
