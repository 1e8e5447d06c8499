#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/network/Error.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace net {

class AsyncSocket;

// Receives an AsyncSocket's events on the main run loop. Held weakly.
class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate() = default;
    virtual void onSocketDidConnectToHostPort(AsyncSocket&, const std::string& /*host*/, std::uint16_t /*port*/) {}
    virtual void onSocketDidWriteDataWithTag(AsyncSocket&, long /*tag*/) {}
    virtual void onSocketDidReadDataWithTag(AsyncSocket&, const std::string& /*data*/, long /*tag*/) {}
    // The connection is about to close because of `error` (a failed connect, a time-out, the peer closing).
    virtual void onSocketWillDisconnectWithError(AsyncSocket&, const Error&) {}
    virtual void onSocketDidDisconnect(AsyncSocket&) {}
};

// A TCP client socket whose I/O runs on a shared network thread (standalone Asio). Reads and writes queue and run
// one at a time in order; a time-out (seconds on the main loop's clock, negative for none) closes the connection
// with ErrorTimedOut. Bytes that arrive beyond a read wait for the next read.
//
// Make it with std::make_shared (events find it through a weak reference).
// Threads: every member on the main thread; delegate calls on the main run loop. After disconnect(),
// setDelegate(nullptr) or destruction, no event of the earlier connection reaches a delegate, except the
// did-disconnect of a disconnect() itself.
class AsyncSocket : public std::enable_shared_from_this<AsyncSocket> {
public:
    explicit AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate = {});
    ~AsyncSocket();

    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) { delegate_ = std::move(delegate); }
    bool hasDelegate() const { return !delegate_.expired(); }

    // False at once for an empty host, port 0 or a socket that is connecting or connected.
    bool connect(const std::string& host, std::uint16_t port, double timeout = -1);
    bool isConnected() const { return state_ == State::Connected; }
    bool isDisconnected() const { return state_ == State::Disconnected; }

    void write(std::string bytes, double timeout, long tag);
    void read(double timeout, long tag);                             // whatever is there or arrives next
    void readToLength(std::size_t length, double timeout, long tag); // exactly `length` bytes
    void disconnect();
    void disconnectAfterWriting();

    struct Io; // the network-thread side

private:
    enum class State { Disconnected, Connecting, Connected };
    struct Pending {
        std::string bytes;      // writes
        std::size_t length = 0; // reads: 0 = whatever arrives
        double timeout = -1;
        long tag = 0;
        bool started = false;
    };

    void onConnected(std::uint64_t generation, std::optional<Error> error);
    void onData(std::uint64_t generation, std::string data, std::optional<Error> error);
    void onWritten(std::uint64_t generation, std::optional<Error> error);
    void pumpWrites();
    void pumpReads();
    void closeWithError(const Error& error);
    void closeIo();
    void armTimeout(const char* what, double timeout);
    void disarmTimeout(const char* what);

    std::weak_ptr<AsyncSocketDelegate> delegate_;
    State state_ = State::Disconnected;
    std::uint64_t generation_ = 0; // events of older connections are dropped
    std::string host_;
    std::uint16_t port_ = 0;
    std::deque<Pending> writes_;
    std::deque<Pending> reads_;
    std::string buffer_; // received, not yet read
    bool disconnectAfterWriting_ = false;
    std::shared_ptr<Io> io_;
};

} // namespace net
