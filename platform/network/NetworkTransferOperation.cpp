/*
 * Keeps a transfer's response, body and error in memory, and reads the headers that ranged
 * downloads depend on. The default hooks write under mutex_ and the readers return copies, so the
 * two may run on different threads. The free functions hold no state: they check that an answer
 * matches the range asked for, find the full file length, and make or compare the validator that
 * ties a later request to the same file version.
 */
#include "platform/network/NetworkTransferOperation.h"

#include <charconv>

namespace net {

void NetworkTransferOperation::connectionDidReceiveResponse(const HTTPURLResponse& response) {
    std::lock_guard lock(mutex_);
    response_ = response;
}

void NetworkTransferOperation::connectionDidReceiveData(std::string_view data) {
    std::lock_guard lock(mutex_);
    // A body of exactly the maximum size is kept; one byte more sets the error. An error already
    // recorded is not replaced here.
    if (std::int64_t(body_.size() + data.size()) > maximumResponseSize_) {
        if (!error_) {
            error_ = Error::make(ErrorDataLengthExceedsMaximum, "the body is larger than the operation keeps");
        }
        return;
    }
    body_.append(data);
}

void NetworkTransferOperation::connectionDidFailWithError(const Error& error) {
    std::lock_guard lock(mutex_);
    error_ = error;
}

// Nothing to do, since the other hooks have already stored everything.
void NetworkTransferOperation::connectionDidFinishLoading() {}

std::optional<HTTPURLResponse> NetworkTransferOperation::lastResponse() const {
    std::lock_guard lock(mutex_);
    return response_;
}

std::string NetworkTransferOperation::responseBody() const {
    std::lock_guard lock(mutex_);
    return body_;
}

std::optional<Error> NetworkTransferOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

namespace {

// Succeeds only if the whole text is one number that fits: "", "12x", " 5" and "+5" all fail. "-5"
// succeeds, so callers check the sign. Use `out` only on success, because "12x" leaves 12 in it.
bool parseInt64(std::string_view text, std::int64_t& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string trimmedValue(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

} // namespace

// A shorter range than asked is accepted: for 100 to 199, "bytes 100-149/500" passes, while "bytes
// 100-299/500" and "bytes 90-199/500" do not. The caller must therefore be ready for fewer bytes
// than it requested.
bool checkRangeResponse(int status, const HTTPHeaders& headers, std::int64_t first, std::int64_t last) {
    if (status == 200) {
        return first == 0;
    }
    if (status != 206) {
        return false;
    }
    // "bytes A-B/T" or "bytes A-B/*"
    std::string range = headers.value("Content-Range").value_or("");
    std::string_view v(range);
    while (!v.empty() && v.front() == ' ') {
        v.remove_prefix(1);
    }
    if (v.substr(0, 6) != "bytes ") {
        return false;
    }
    v.remove_prefix(6);
    auto dash = v.find('-');
    auto slash = v.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return false;
    }
    std::int64_t a = 0, b = 0;
    if (!parseInt64(v.substr(0, dash), a) || !parseInt64(v.substr(dash + 1, slash - dash - 1), b) || a < 0 || b < a) {
        return false;
    }
    // The total is "*" (unknown) or a length the range lies within.
    const std::string_view total = v.substr(slash + 1);
    std::int64_t length = 0;
    // Positions count from zero, so a range ending at byte 499 needs a total of at least 500; a
    // total of 499 is refused.
    if (total != "*" && (!parseInt64(total, length) || length <= b)) {
        return false;
    }
    if (a != first) {
        return false;
    }
    return last < 0 || b <= last;
}

std::optional<std::int64_t> rangeResponseFileLength(int status, const HTTPHeaders& headers) {
    std::int64_t length = 0;
    if (status == 200) {
        const std::string text = headers.value("Content-Length").value_or("");
        return parseInt64(text, length) && length >= 0 ? std::optional(length) : std::nullopt;
    }
    const std::string range = headers.value("Content-Range").value_or("");
    const auto slash = range.rfind('/');
    if ((status != 206 && status != 416) || slash == std::string::npos) {
        return std::nullopt;
    }
    return parseInt64(std::string_view(range).substr(slash + 1), length) && length >= 0 ? std::optional(length)
                                                                                        : std::nullopt;
}

std::string strongETag(const HTTPHeaders& headers) {
    const std::string etag = trimmedValue(headers.value("ETag").value_or(""));
    // A weak tag such as W/"abc" fails on its first character. The size check stops a single quote
    // mark from counting as both the opening and the closing one.
    return etag.size() >= 2 && etag.front() == '"' && etag.back() == '"' ? etag : std::string();
}

std::string rangeValidator(const HTTPHeaders& headers) {
    if (std::string etag = strongETag(headers); !etag.empty()) {
        return etag;
    }
    return trimmedValue(headers.value("Last-Modified").value_or(""));
}

bool hasRangeValidator(const HTTPHeaders& headers, const std::string& validator) {
    if (validator.empty()) {
        return false;
    }
    // The first character tells the kind, since strongETag returns only quoted text. The values
    // are then compared as text, so the same date written differently does not match.
    const char* name = validator.front() == '"' ? "ETag" : "Last-Modified";
    return trimmedValue(headers.value(name).value_or("")) == validator;
}

} // namespace net
