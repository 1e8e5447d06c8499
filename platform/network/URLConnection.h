#pragma once

#include "platform/foundation/OperationQueue.h"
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

class URLConnection;

// Receives a delegate connection's events on the main run loop. Held weakly: a gone delegate gets nothing.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponse&) {}
    virtual void connectionDidReceiveData(URLConnection&, const std::string&) {}
    virtual void connectionDidFailWithError(URLConnection&, const Error&) {}
    virtual void connectionDidFinishLoading(URLConnection&) {}
};

// A request with its answer delivered whole (sendAsynchronous/sendSynchronous) or as delegate events.
// Threads: create, start and cancel a delegate connection on the main thread; its events arrive on the main run
// loop and none arrives after cancel() returned. sendAsynchronous from any thread; sendSynchronous only off the
// main thread.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // response absent (status 0) when no HTTP answer came; error absent on success (any status).
    using Completion = std::function<void(const std::optional<HTTPURLResponse>& response, const std::string& data,
                                          const std::optional<Error>& error)>;
    struct Result {
        std::optional<HTTPURLResponse> response;
        std::string data;
        std::optional<Error> error;
    };

    // Completion on `queue`, or the main run loop when queue is nullptr. An empty completion: fire and forget.
    // A body longer than bodyLimit bytes (0: no limit) ends the request with ErrorDataLengthExceedsMaximum.
    static void sendAsynchronous(const URLRequest& request, std::shared_ptr<ns::OperationQueue> queue,
                                 Completion completion, std::int64_t bodyLimit = 0);
    // Blocks the calling thread until the answer; refused on the main thread (ErrorUnknown, nothing sent).
    static Result sendSynchronous(const URLRequest& request);

    static std::shared_ptr<URLConnection> connectionWithRequest(const URLRequest& request,
                                                                std::weak_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately = true);
    URLConnection(const URLRequest& request, std::weak_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();

    void start();
    void cancel();
    const URLRequest& originalRequest() const { return request_; }

private:
    URLRequest request_;
    std::weak_ptr<URLConnectionDelegate> delegate_;
    std::shared_ptr<Transport> transport_; // main thread
    Transport::TaskId task_ = 0;           // main thread
    bool started_ = false;                 // main thread
    std::shared_ptr<bool> live_;           // main thread: reset by cancel, checked by posted events
};

} // namespace net
