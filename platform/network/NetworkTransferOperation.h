#pragma once

#include "platform/network/Error.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace net {

class NetworkTransferQueue;
struct NetworkTransferQueueCore;

// One HTTP transfer run by a NetworkTransferQueue on the transport's network thread. Subclasses override the
// connection hooks to stream the body elsewhere (a file at an offset); the default hooks keep the body in memory
// up to maximumResponseSize.
//
// Threads: set the request and hints on the main thread before queueing. The connection hooks run on the network
// thread, one at a time for one operation, response first; a hook may cancel its own operation through the queue.
// After NetworkTransferQueue::cancelOperation returns, no hook of the operation runs again. The state readers
// (isExecuting, isFinished, isCancelled, bytesReceived) may be called from any thread.
class NetworkTransferOperation : public std::enable_shared_from_this<NetworkTransferOperation> {
public:
    NetworkTransferOperation() = default;
    virtual ~NetworkTransferOperation() = default;

    const URLRequest& request() const { return request_; }
    void setRequest(URLRequest request) { request_ = std::move(request); }

    // Size hints of the in-memory body (kept for subclasses that handle the body themselves).
    std::int64_t defaultResponseSize() const { return defaultResponseSize_; }
    void setDefaultResponseSize(std::int64_t bytes) { defaultResponseSize_ = bytes; }
    std::int64_t maximumResponseSize() const { return maximumResponseSize_; }
    void setMaximumResponseSize(std::int64_t bytes) { maximumResponseSize_ = bytes; }
    bool firstDataFlag() const { return firstDataFlag_; } // kept, unused by the transfer
    void setFirstDataFlag(bool flag) { firstDataFlag_ = flag; }
    // The most bytes one connectionDidReceiveData may carry (0: the transport's own size).
    std::int64_t receivePieceSize() const { return receivePieceSize_; }
    void setReceivePieceSize(std::int64_t bytes) { receivePieceSize_ = bytes; }

    // Network thread, after each chunk (bytes so far, Content-Length or -1).
    std::function<void(std::int64_t received, std::int64_t expected)> progress;

    // --- Connection hooks (network thread) ---
    virtual void connectionDidReceiveResponse(const HTTPURLResponse& response);
    virtual void connectionDidReceiveData(std::string_view data);
    virtual void connectionDidFailWithError(const Error& error);
    virtual void connectionDidFinishLoading();

    // What the default hooks kept. Read after the operation finished (or on the network thread).
    std::optional<HTTPURLResponse> lastResponse() const;
    std::string responseBody() const;
    std::optional<Error> error() const;

    bool isExecuting() const { return state_.load() == State::Executing; }
    bool isFinished() const { return state_.load() == State::Finished; }
    bool isCancelled() const { return cancelled_.load(); }
    std::int64_t bytesReceived() const { return received_.load(); }

private:
    friend class NetworkTransferQueue;
    friend struct NetworkTransferQueueCore;
    enum class State { Ready, Waiting, Executing, Finished };

    URLRequest request_;
    std::int64_t defaultResponseSize_ = 256 * 1024;
    std::int64_t maximumResponseSize_ = 1024 * 1024;
    bool firstDataFlag_ = false;
    std::int64_t receivePieceSize_ = 0;

    std::atomic<State> state_{State::Ready};
    std::atomic<bool> cancelled_{false};
    std::atomic<std::int64_t> received_{0};
    std::int64_t expected_ = -1; // network thread

    mutable std::mutex mutex_;
    std::optional<HTTPURLResponse> response_; // mutex_
    std::string body_;                        // mutex_
    std::optional<Error> error_;              // mutex_
};

// Whether an answer to a request for bytes first..last (last -1: to the end) is the asked range: a 206 whose
// Content-Range starts at `first` (and ends no later than `last`), or a 200 when the request starts at byte 0
// (whoever writes it clips at the range end). A 200 to a range that starts later is refused.
bool checkRangeResponse(int status, const HTTPHeaders& headers, std::int64_t first, std::int64_t last);
// The length of the whole file an answer to a range request names: the total of a 206's Content-Range, the
// Content-Length of a 200, the total of a 416's "bytes */T"; none when it names no number ("*", no length). A
// resumed download compares it with the size it started with to tell that the server's file was replaced.
std::optional<std::int64_t> rangeResponseFileLength(int status, const HTTPHeaders& headers);
// What names this version of the file for an If-Range: a strong ETag, else Last-Modified; "" when the answer has
// neither (a weak ETag never matches an If-Range).
std::string rangeValidator(const HTTPHeaders& headers);
// The answer's ETag when it is a strong one, else "".
std::string strongETag(const HTTPHeaders& headers);
// Whether an answer carries the validator `validator` (as rangeValidator made it).
bool hasRangeValidator(const HTTPHeaders& headers, const std::string& validator);

} // namespace net
