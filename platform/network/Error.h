#pragma once

#include <string>

namespace net {

// Error domains, kept as the platform named them.
inline constexpr const char* URLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* CocoaErrorDomain = "NSCocoaErrorDomain";

// Codes of URLErrorDomain (the platform's numbers, which callers compare against).
enum ErrorCode : int {
    ErrorUnknown = -1,
    ErrorCancelled = -999,
    ErrorBadURL = -1000,
    ErrorTimedOut = -1001,
    ErrorUnsupportedURL = -1002,
    ErrorCannotFindHost = -1003,
    ErrorCannotConnectToHost = -1004,
    ErrorNetworkConnectionLost = -1005,
    ErrorTooManyRedirects = -1007,
    ErrorNotConnectedToInternet = -1009,
    ErrorBadServerResponse = -1011,
    ErrorCannotDecodeContentData = -1016,
    ErrorDataLengthExceedsMaximum = -1103,
    ErrorSecureConnectionFailed = -1200,
    ErrorServerCertificateUntrusted = -1202,
    ErrorCannotWriteToFile = -3003,
};

// Code of CocoaErrorDomain for a body that is not valid JSON.
inline constexpr int ErrorJSONReading = 3840;

// A failure value: what went wrong, and the HTTP status when an answer came. Plain value, any thread.
struct Error {
    std::string domain = URLErrorDomain;
    int code = 0;
    std::string message;
    int httpStatus = 0;     // 0 when no HTTP answer came
    std::string failingURL; // as requested; may carry tokens: log only through ns::redactURL

    static Error make(int code, std::string message, int httpStatus = 0) {
        return Error{URLErrorDomain, code, std::move(message), httpStatus, {}};
    }
    bool isCancelled() const { return domain == URLErrorDomain && code == ErrorCancelled; }
    // "domain code: message (HTTP status)", without the URL.
    std::string description() const;
};

} // namespace net
