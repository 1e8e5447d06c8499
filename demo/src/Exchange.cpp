/*
 * Implements lookups on a request and the filling of a response. A response body is either text or
 * a stream, so each setter clears the other kind.
 */
#include "demo/src/Exchange.h"

#include <strings.h>

namespace demo {

namespace {

// Sizes are compared first because a string_view need not end in a null character; strncasecmp
// then stays within both.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

std::string Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return {};
}

bool Request::hasParam(std::string_view name) const {
    return params.find(std::string(name)) != params.end();
}

// A missing parameter and a blank one both read as empty; hasParam tells them apart.
std::string Request::param(std::string_view name) const {
    auto found = params.find(std::string(name));
    return found == params.end() ? std::string() : found->second;
}

// Replaces the first header of that name, ignoring case and keeping its existing spelling.
void Response::setHeader(std::string name, std::string value) {
    for (auto& header : headers) {
        if (sameName(header.first, name)) {
            header.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void Response::setJSON(std::string text, int newStatus) {
    status = newStatus;
    contentType = "application/json; charset=utf-8";
    body = std::move(text);
    streamReader = nullptr;
    streamLength = 0;
}

void Response::setStream(uint64_t length, std::function<std::string(uint64_t offset, std::size_t size)> reader) {
    body.clear();
    streamLength = length;
    streamReader = std::move(reader);
}

} // namespace demo
