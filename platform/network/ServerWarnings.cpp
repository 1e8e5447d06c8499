/*
 * Turns the error of a failed request into at most one log line per server and cause.
 * warnFailedRequest reduces the failing URL to its server, sorts the error by domain and code, and
 * hands warnOnce a key and a text. The pairs already seen stay in a static set for the whole
 * process.
 */
#include "platform/network/ServerWarnings.h"

#include "platform/foundation/Log.h"

#include <mutex>
#include <set>
#include <utility>

namespace net {

namespace {

// Once per server and cause (an error code or a status: the text of one failure differs from the next's, by the
// milliseconds it took).
void warnOnce(const std::string& server, int cause, const std::string& line) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, int>> warned;
    {
        std::lock_guard lock(mutex);
        // The insert is both test and mark, so of two threads with the same pair just one goes on
        // to log.
        if (!warned.emplace(server, cause).second) {
            return;
        }
    }
    ns::log::warning(line);
}

} // namespace

std::string serverOf(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const auto authority = shown.find("://");
    if (authority == std::string::npos) {
        return shown;
    }
    const auto hostStart = authority + 3;
    shown = shown.substr(0, shown.find('/', hostStart));
    if (const auto at = shown.rfind('@'); at != std::string::npos && at >= hostStart) {
        shown.erase(hostStart, at + 1 - hostStart);
    }
    return shown;
}

void warnFailedRequest(const Error& error) {
    if (error.failingURL.empty()) {
        return;
    }
    const std::string server = serverOf(error.failingURL);
    const std::string at = "the server at " + server;
    if (error.domain == CocoaErrorDomain) {
        if (error.code == ErrorJSONReading) {
            warnOnce(server, ErrorJSONReading, at + " answers what is not JSON (" + error.message + ")");
        }
        return;
    }
    switch (error.code) {
    case ErrorServerCertificateUntrusted:
    case ErrorSecureConnectionFailed:
        warnOnce(server, error.code, "no secure connection to " + server + ": " + error.message);
        return;
    case ErrorTimedOut:
    case ErrorCannotFindHost:
    case ErrorCannotConnectToHost:
    case ErrorNetworkConnectionLost:
        warnOnce(server, error.code, at + " does not answer (" + error.message + ")");
        return;
    case ErrorBadServerResponse:
    case ErrorTooManyRedirects:
    case ErrorCannotDecodeContentData:
        if (error.httpStatus != 0 && error.httpStatus != 404 && error.httpStatus < 500) {
            return; // an answer the app reads as one (a login refused, a page of another kind)
        }
        // Only 0, 404 and 500 or above get here. A 503 is keyed as 503, so a later 404 from that
        // server still gets its own line; with 0 the error code is the key.
        warnOnce(server, error.httpStatus >= 400 ? error.httpStatus : error.code,
                 error.httpStatus >= 400 ? at + " answers HTTP " + std::to_string(error.httpStatus)
                                         : at + " fails requests (" + error.message + ")");
        return;
    default:
        return;
    }
}

} // namespace net
