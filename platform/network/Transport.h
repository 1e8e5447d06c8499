#pragma once

#include "platform/network/Error.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace net {

// The engine under every HTTP class of this layer: one request -> response (status, headers) -> body chunks ->
// finish, or fail at any point. The real one (CurlTransport) runs every transfer on one network thread; tests
// install FakeTransport through ns::ScopedOverride<net::Transport>.
//
// Threads: start and cancel may be called from any thread. Handlers run on the transport's own thread (the
// network thread for CurlTransport, the main run loop for FakeTransport), one at a time for a task, in order.
// A handler may cancel its own task. Handlers must never wait for the main thread (cancel may be waiting on them).
class Transport {
public:
    using TaskId = std::uint64_t;

    struct Handlers {
        std::function<void(const HTTPURLResponse&)> response; // once, before any data
        std::function<void(std::string_view)> data;
        std::function<void()> finish;
        std::function<void(const Error&)> fail; // the last call; carries the HTTP status when an answer came
        // Bytes of body allowed before the task fails with ErrorDataLengthExceedsMaximum; 0: no limit.
        std::int64_t bodyLimit = 0;
        // The most body bytes one `data` call may carry (0: the transport's own size). A body streamed to a file
        // takes larger pieces: fewer calls and fewer writes.
        std::int64_t pieceBytes = 0;
    };

    virtual ~Transport() = default;

    // Starts the request. Never fails synchronously: a refused request (bad URL, other scheme) fails through
    // `fail`. Time-outs: the request's timeoutInterval of no progress, on the loop clock, with a real-time
    // backstop.
    virtual TaskId start(const URLRequest& request, Handlers handlers) = 0;
    // Synchronous: when it returns, no handler of the task runs or will run. Unknown or finished ids are ignored.
    virtual void cancel(TaskId task) = 0;
    // Ends the transport for good, at the end of the process: every task is cancelled (no handler is called),
    // its thread is joined, and later starts are dropped without a handler call. Not from a handler. The tasks
    // and their handlers are kept, unused, until the transport goes.
    virtual void stop() {}

    static std::shared_ptr<Transport> shared();
    static std::shared_ptr<Transport> exchangeShared(std::shared_ptr<Transport> replacement);
};

// libcurl's global cleanup (with OpenSSL's), once the shared transport stopped and before `main` returns.
void cleanUpCurl();

} // namespace net
