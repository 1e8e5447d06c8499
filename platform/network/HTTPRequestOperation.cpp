/*
 * Runs one request over a Transport and reports its outcome once. main() starts the transfer with
 * handlers that collect the response and body under mutex_; at the end the body passes through
 * validateResponse() and responseObject(). Success, transport failure and cancellation all meet in
 * complete(), where the first to arrive wins. It finishes the operation and then queues the
 * callback.
 */
#include "platform/network/HTTPRequestOperation.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Dispatch.h"
#include "platform/network/ServerWarnings.h"

#include <utility>

namespace net {

HTTPRequestOperation::HTTPRequestOperation(URLRequest request) : request_(std::move(request)) {}

// Either callback may be empty. A pair set after completion is never called.
void HTTPRequestOperation::setCompletionBlockWithSuccessFailure(Success success, Failure failure) {
    std::lock_guard lock(mutex_);
    success_ = std::move(success);
    failure_ = std::move(failure);
}

std::optional<HTTPURLResponse> HTTPRequestOperation::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

// A copy of what has arrived so far, so it can be partial while the transfer runs.
std::string HTTPRequestOperation::responseData() const {
    std::lock_guard lock(mutex_);
    return body_;
}

std::optional<Error> HTTPRequestOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void HTTPRequestOperation::setCredential(std::string user, std::string password) {
    credentialUser_ = std::move(user);
    credentialPassword_ = std::move(password);
}

void HTTPRequestOperation::main() {
    // The authorization goes into a copy, so request() does not show it.
    URLRequest request = request_;
    if (hasCredential() && request.valueForHTTPHeaderField("Authorization").empty()) {
        request.setValueForHTTPHeaderField(
            "Basic " + ns::base64Encode(std::string_view(credentialUser_ + ":" + credentialPassword_)),
            "Authorization");
    }
    // The handlers hold this reference and keep the operation alive during the transfer; the
    // operation must therefore be owned by a shared_ptr.
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    std::shared_ptr<Transport> transport = transport_ ? transport_ : Transport::shared();

    Transport::Handlers h;
    h.bodyLimit = bodyLimit_;
    h.response = [self](const HTTPURLResponse& response) {
        std::lock_guard lock(self->mutex_);
        self->response_ = response;
    };
    h.data = [self](std::string_view data) {
        std::lock_guard lock(self->mutex_);
        self->body_.append(data);
    };
    h.finish = [self] {
        HTTPURLResponse response;
        std::string body;
        {
            // Copied out so that the two virtual hooks run unlocked and may call readers such as
            // response(), which lock mutex_ themselves.
            std::lock_guard lock(self->mutex_);
            // With no response recorded the status is 0, which the default validation rejects.
            response = self->response_.value_or(HTTPURLResponse());
            body = self->body_;
        }
        std::optional<Error> error = self->validateResponse(response, body);
        ns::Value object;
        if (!error) {
            object = self->responseObject(response, body, error);
        }
        // Tested again because responseObject() can set the error too, turning an accepted status
        // into a failure.
        if (error) {
            error->httpStatus = response.statusCode();
            error->failingURL = self->request_.url();
            warnFailedRequest(*error);
        }
        self->complete(std::move(error), std::move(object));
    };
    h.fail = [self](const Error& error) { self->complete(error, {}); };

    bool cancelledEarly = false;
    {
        // The check and the start share one lock, so didCancel() sees either no transport or the
        // transport with its task id. The handlers lock the same mutex, so start() must not run
        // them before it returns on this thread.
        std::lock_guard lock(mutex_);
        cancelledEarly = isCancelled() || completed_;
        if (!cancelledEarly) {
            running_ = transport;
            task_ = transport->start(request, std::move(h));
        }
    }
    if (cancelledEarly) {
        // Cancelled before it started: the failure path still runs.
        Error error = Error::make(ErrorCancelled, "cancelled");
        error.failingURL = request_.url();
        complete(error, {});
    }
}

void HTTPRequestOperation::didCancel() {
    std::shared_ptr<Transport> transport;
    Transport::TaskId task = 0;
    {
        std::lock_guard lock(mutex_);
        transport = running_;
        task = task_;
    }
    if (!transport) {
        return; // not started: main() takes the failure path
    }
    // Called without mutex_: a transport's cancel may wait for a running handler, as FakeTransport
    // does, and that handler may need mutex_.
    transport->cancel(task);
    Error error = Error::make(ErrorCancelled, "cancelled");
    error.failingURL = request_.url();
    complete(error, {});
}

void HTTPRequestOperation::complete(std::optional<Error> error, ns::Value object) {
    Success success;
    Failure failure;
    {
        std::lock_guard lock(mutex_);
        // A cancel can race with the end of the transfer; the later call stops here, leaving the
        // recorded error and the callbacks alone.
        if (completed_) {
            return;
        }
        completed_ = true;
        error_ = error;
        // Moved out under the lock, so the operation no longer holds what the callbacks captured.
        success = std::move(success_);
        failure = std::move(failure_);
        success_ = nullptr;
        failure_ = nullptr;
        running_.reset();
    }
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    std::function<void()> deliver = [self, error = std::move(error), object = std::move(object),
                                     success = std::move(success), failure = std::move(failure)] {
        if (error) {
            if (failure) {
                failure(self, *error);
            }
        } else if (success) {
            success(self, object);
        }
    };
    // Comes before the callback is queued, so callbacks do not hold up the end of the operation.
    finish();
    // Delivered once: the queue is let go so a delivery waiting on it does not hold the queue through this operation.
    std::shared_ptr<ns::OperationQueue> callbacks;
    {
        std::lock_guard lock(mutex_);
        callbacks = std::exchange(callbackQueue_, nullptr);
    }
    if (callbacks) {
        callbacks->addOperationWithBlock(std::move(deliver));
    } else {
        ns::dispatchAsyncMain(std::move(deliver));
    }
}

// The default looks at the status alone: 204 passes, 304 fails. The body is there for overrides.
std::optional<Error> HTTPRequestOperation::validateResponse(const HTTPURLResponse& response, const std::string&) {
    if (HTTPURLResponse::isSuccessStatus(response.statusCode())) {
        return std::nullopt;
    }
    return Error::make(ErrorBadServerResponse,
                       "expected status code in (200-299), got " + std::to_string(response.statusCode()),
                       response.statusCode());
}

// An empty body gives an empty data value, and the default never sets the error.
ns::Value HTTPRequestOperation::responseObject(const HTTPURLResponse&, const std::string& body, std::optional<Error>&) {
    return ns::Value::data(ns::Value::Bytes(body.begin(), body.end()));
}

} // namespace net
