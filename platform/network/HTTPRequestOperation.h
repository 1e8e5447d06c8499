#pragma once

#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/network/Error.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/Transport.h"
#include "platform/network/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

// One HTTP request as an asynchronous ns::Operation of the HTTP client layer. The body is kept in memory (at most
// bodyLimit bytes). Statuses 200-299 succeed; the success object is the body as data. A cancel fails the
// operation with ErrorCancelled.
//
// Threads: configure before queueing, on any one thread; cancel() and the readers from any thread. Success and
// failure run once, on the main run loop or on the callback queue when one is set; both callbacks are dropped
// after that call.
class HTTPRequestOperation : public ns::Operation {
public:
    using Success = std::function<void(const std::shared_ptr<HTTPRequestOperation>&, const ns::Value& object)>;
    using Failure = std::function<void(const std::shared_ptr<HTTPRequestOperation>&, const Error& error)>;

    explicit HTTPRequestOperation(URLRequest request);

    // Whether this type handles the request (the plain operation handles all).
    static bool canProcessRequest(const URLRequest&) { return true; }

    void setCompletionBlockWithSuccessFailure(Success success, Failure failure);
    // nullptr: the main run loop.
    void setCallbackQueue(std::shared_ptr<ns::OperationQueue> queue) { callbackQueue_ = std::move(queue); }

    const URLRequest& request() const { return request_; }
    std::optional<HTTPURLResponse> response() const;
    std::string responseData() const;
    std::string responseString() const { return responseData(); } // UTF-8 as received
    std::optional<Error> error() const;

    // A user and password sent as Basic authorization when the request has no Authorization of its own.
    void setCredential(std::string user, std::string password);
    bool hasCredential() const { return !credentialUser_.empty(); }
    // Certificates are always verified: the flag is recorded as false whatever is asked.
    bool allowsInvalidSSLCertificate() const { return false; }
    void setAllowsInvalidSSLCertificate(bool) {}

    std::int64_t bodyLimit() const { return bodyLimit_; }
    void setBodyLimit(std::int64_t bytes) { bodyLimit_ = bytes; }
    // A label chosen by whoever queues the operation (HttpClient cancels by it).
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // nullptr: Transport::shared() when the operation starts.
    void setTransport(std::shared_ptr<Transport> transport) { transport_ = std::move(transport); }

    bool isAsynchronous() const override { return true; }

protected:
    void main() override;
    void didCancel() override;

    // Runs once on the transport's thread after the body arrived without a transport failure: checks the
    // answer and makes the success object. The default accepts 200-299 (else ErrorBadServerResponse with the
    // status) and answers the body as data.
    virtual std::optional<Error> validateResponse(const HTTPURLResponse& response, const std::string& body);
    virtual ns::Value responseObject(const HTTPURLResponse& response, const std::string& body,
                                     std::optional<Error>& error);

private:
    void complete(std::optional<Error> error, ns::Value object);

    URLRequest request_;
    std::shared_ptr<ns::OperationQueue> callbackQueue_;
    std::shared_ptr<Transport> transport_;
    std::string credentialUser_, credentialPassword_;
    std::int64_t bodyLimit_ = 64 * 1024 * 1024;
    std::string tag_;

    mutable std::mutex mutex_;
    Success success_;                         // mutex_
    Failure failure_;                         // mutex_
    std::optional<HTTPURLResponse> response_; // mutex_
    std::string body_;                        // mutex_ (appended on the transport's thread)
    std::optional<Error> error_;              // mutex_
    Transport::TaskId task_ = 0;              // mutex_
    std::shared_ptr<Transport> running_;      // mutex_
    bool completed_ = false;                  // mutex_
};

} // namespace net
