/*
 * Builds one line of text, skipping unset parts: code -1001 without message or status gives
 * "NSURLErrorDomain -1001".
 */
#include "platform/network/Error.h"

namespace net {

std::string Error::description() const {
    std::string text = domain + " " + std::to_string(code);
    if (!message.empty()) {
        text += ": " + message;
    }
    if (httpStatus != 0) {
        text += " (HTTP " + std::to_string(httpStatus) + ")";
    }
    return text;
}

} // namespace net
