/*
 * Sends requests through the shared transport and hands back the answer in three ways.
 * sendAsynchronous gathers it in a Collector and passes it on whole, sendSynchronous blocks its
 * thread until the last handler has run, and a URLConnection object posts each handler call to the
 * main loop as a delegate event. For the object, live_ decides whether a posted event still
 * counts: cancel, destruction and the final event end it.
 */
#include "platform/network/URLConnection.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <condition_variable>

namespace net {

namespace {

// Collects one whole answer; shared by the handlers of one request.
struct Collector {
    std::mutex mutex;
    std::optional<HTTPURLResponse> response;
    std::string data;
};

} // namespace

void URLConnection::sendAsynchronous(const URLRequest& request, std::shared_ptr<ns::OperationQueue> queue,
                                     Completion completion, std::int64_t bodyLimit) {
    auto collector = std::make_shared<Collector>();
    auto deliver = [queue, completion, collector](std::optional<Error> error) {
        if (!completion) {
            return;
        }
        // The collector is read without its mutex: finish or fail is the task's last handler, so
        // nothing writes to it any more. After a failure, data holds what had arrived until then.
        std::function<void()> call = [completion, collector, error] {
            completion(collector->response, collector->data, error);
        };
        if (queue) {
            queue->addOperationWithBlock(std::move(call));
        } else {
            ns::dispatchAsyncMain(std::move(call));
        }
    };
    Transport::Handlers h;
    h.response = [collector](const HTTPURLResponse& r) {
        std::lock_guard lock(collector->mutex);
        collector->response = r;
    };
    h.data = [collector](std::string_view d) {
        std::lock_guard lock(collector->mutex);
        collector->data.append(d);
    };
    h.finish = [deliver] { deliver(std::nullopt); };
    h.fail = [deliver](const Error& e) { deliver(e); };
    h.bodyLimit = bodyLimit;
    Transport::shared()->start(request, std::move(h));
}

URLConnection::Result URLConnection::sendSynchronous(const URLRequest& request) {
    Result result;
    // Waiting here would stop the main loop, and a transport that runs its handlers there could
    // never end the wait.
    if (ns::RunLoop::isMainThread()) {
        result.error = Error::make(ErrorUnknown, "a synchronous request is refused on the main thread");
        return result;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Transport::Handlers h;
    h.response = [&](const HTTPURLResponse& r) {
        std::lock_guard lock(mutex);
        result.response = r;
    };
    h.data = [&](std::string_view d) {
        std::lock_guard lock(mutex);
        result.data.append(d);
    };
    auto end = [&](std::optional<Error> error) {
        std::lock_guard lock(mutex);
        result.error = std::move(error);
        done = true;
        // Notified with the mutex held: the waiter cannot return and destroy cv, which lives on
        // its stack, until this call is done.
        cv.notify_all();
    };
    h.finish = [end] { end(std::nullopt); };
    h.fail = [end](const Error& e) { end(e); };
    Transport::shared()->start(request, std::move(h));
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
    return result;
}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(const URLRequest& request,
                                                                    std::weak_ptr<URLConnectionDelegate> delegate,
                                                                    bool startImmediately) {
    auto connection = std::make_shared<URLConnection>(request, std::move(delegate));
    if (startImmediately) {
        connection->start();
    }
    return connection;
}

URLConnection::URLConnection(const URLRequest& request, std::weak_ptr<URLConnectionDelegate> delegate)
    : request_(request), delegate_(std::move(delegate)) {}

URLConnection::~URLConnection() {
    // live_ is empty after cancel or the final event, so the transport is asked only when neither
    // has happened.
    if (transport_ && live_) {
        transport_->cancel(task_);
    }
}

void URLConnection::start() {
    // started_ is never reset, so a second start does nothing, even after a cancel.
    if (started_) {
        return;
    }
    started_ = true;
    live_ = std::make_shared<bool>(true);
    transport_ = Transport::shared();
    Transport::Handlers h;
    // `call` runs inside the guard, so the connection it is told about is alive.
    using Call = std::function<void(URLConnectionDelegate&)>;
    std::function<void(const Call&, bool)> tell = ns::guard(this, [this](const Call& call, bool final) {
        if (final) {
            live_.reset();
        }
        if (auto delegate = delegate_.lock()) {
            call(*delegate);
        }
    });
    // The handlers carry a raw this, which is used only on the main loop and after live is found
    // alive; a destroyed connection has let go of live_.
    auto post = [tell, live = std::weak_ptr<bool>(live_)](Call call, bool final) {
        ns::dispatchAsyncMain([tell, live, call = std::move(call), final] {
            if (live.lock()) {
                tell(call, final);
            }
        });
    };
    h.response = [post, this](const HTTPURLResponse& r) {
        post([this, r](URLConnectionDelegate& d) { d.connectionDidReceiveResponse(*this, r); }, false);
    };
    h.data = [post, this](std::string_view data) {
        // Copied, because the event runs after this handler has returned and the viewed bytes may
        // be gone.
        post([this, bytes = std::string(data)](URLConnectionDelegate& d) { d.connectionDidReceiveData(*this, bytes); },
             false);
    };
    h.finish = [post, this] { post([this](URLConnectionDelegate& d) { d.connectionDidFinishLoading(*this); }, true); };
    h.fail = [post, this](const Error& e) {
        post([this, e](URLConnectionDelegate& d) { d.connectionDidFailWithError(*this, e); }, true);
    };
    // Handlers may run before start returns, but they only post to the main loop, which is busy
    // here, so task_ is set before the first event.
    task_ = transport_->start(request_, std::move(h));
}

void URLConnection::cancel() {
    if (!transport_) {
        return;
    }
    // Cancelled first, so that no handler can post another event after the reset.
    transport_->cancel(task_);
    live_.reset(); // events already posted to the main loop are dropped
}

} // namespace net
