/*
 * Decides whether an HTTP answer counts as JSON and turns its body into a value. validateResponse
 * adds a content type check to the base class's own checks, and responseObject parses the body and
 * keeps a copy under jsonMutex_ for responseJSON. One process-wide set of content types, with a
 * mutex of its own, serves both that check and canProcessRequest.
 */
#include "platform/network/JSONRequestOperation.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

#include <mutex>

namespace net {

namespace {

std::mutex typesMutex;
// Built on first use. It hands out a reference to the set itself, so callers hold typesMutex for
// as long as they touch it.
std::set<std::string>& types() {
    static std::set<std::string> set{"application/json", "text/json", "text/javascript"};
    return set;
}

bool isBlank(const std::string& body) {
    return body.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::set<std::string> JSONRequestOperation::acceptableContentTypes() {
    std::lock_guard lock(typesMutex);
    // Returned as a copy, so callers can search it after the lock is gone.
    return types();
}

void JSONRequestOperation::addAcceptableContentTypes(const std::set<std::string>& added) {
    std::lock_guard lock(typesMutex);
    for (const auto& t : added) {
        // Stored in lower case because canProcessRequest lowercases the Accept header and then
        // looks for an exact match.
        types().insert(ns::lowercase(t));
    }
}

bool JSONRequestOperation::canProcessRequest(const URLRequest& request) {
    auto url = ns::URL::parse(request.url());
    if (url && ns::hasSuffix(url->path(), ".json")) {
        return true;
    }
    std::string accept = ns::lowercase(request.valueForHTTPHeaderField("Accept"));
    for (const std::string& item : ns::split(accept, ",")) {
        // Cuts off parameters: "application/json; q=0.9" becomes "application/json". Without a ';'
        // find gives npos and the whole item is kept.
        std::string type = ns::trimWhitespace(item.substr(0, item.find(';')));
        if (!type.empty() && acceptableContentTypes().count(type)) {
            return true;
        }
    }
    return false;
}

std::optional<Error> JSONRequestOperation::validateResponse(const HTTPURLResponse& response, const std::string& body) {
    if (auto error = HTTPRequestOperation::validateResponse(response, body)) {
        return error;
    }
    // An answer without a body passes whatever its content type, so an empty 204 is not an error.
    if (!body.empty() && !acceptableContentTypes().count(response.mimeType())) {
        return Error::make(ErrorCannotDecodeContentData,
                           "expected content type in the acceptable set, got \"" + response.mimeType() + "\"",
                           response.statusCode());
    }
    return std::nullopt;
}

ns::Value JSONRequestOperation::responseObject(const HTTPURLResponse&, const std::string& body,
                                               std::optional<Error>& error) {
    // A body of only spaces and line breaks is a success without an object, and json_ keeps what
    // it held.
    if (isBlank(body)) {
        return {};
    }
    auto parsed = ns::JSONSerialization::parse(body, true);
    if (!parsed) {
        error = Error{CocoaErrorDomain, ErrorJSONReading, "the body is not valid JSON", 0, {}};
        return {};
    }
    std::lock_guard lock(jsonMutex_);
    json_ = *parsed;
    return *parsed;
}

ns::Value JSONRequestOperation::responseJSON() const {
    std::lock_guard lock(jsonMutex_);
    return json_;
}

} // namespace net
