#pragma once

#include "platform/network/HTTPRequestOperation.h"

#include <set>
#include <string>

namespace net {

// An HTTP request operation whose success object is the body parsed as JSON (absent for an empty body).
// It fails a status outside 200-299 with ErrorBadServerResponse, a non-empty body of a content type outside the
// acceptable set with ErrorCannotDecodeContentData, and malformed JSON with CocoaErrorDomain ErrorJSONReading.
// The acceptable set is type-wide: "application/json", "text/json", "text/javascript", plus what callers add.
// Threads: as HTTPRequestOperation; the type-wide set may be read and extended from any thread.
class JSONRequestOperation : public HTTPRequestOperation {
public:
    using HTTPRequestOperation::HTTPRequestOperation;

    static std::set<std::string> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    // Requests whose Accept header names an acceptable type, or whose URL path ends in ".json".
    static bool canProcessRequest(const URLRequest& request);

    // The parsed body, once finished.
    ns::Value responseJSON() const;

protected:
    std::optional<Error> validateResponse(const HTTPURLResponse& response, const std::string& body) override;
    ns::Value responseObject(const HTTPURLResponse& response, const std::string& body,
                             std::optional<Error>& error) override;

private:
    mutable std::mutex jsonMutex_;
    ns::Value json_; // jsonMutex_
};

} // namespace net
