/*
 * Runs TCP connections with Asio on one background thread while the queues, the state and the
 * delegate calls stay on the main loop. connect() creates a fresh Io and posts the resolve and
 * connect steps to that thread; results come back through dispatchAsyncMain() to onConnected(),
 * onData() and onWritten(), which pump the queues. Those results carry the generation they started
 * under, and closing raises generation_, so late ones are dropped. Pending operations hold the Io
 * by shared pointer, so it can outlive the AsyncSocket.
 */
#include "platform/network/AsyncSocket.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"

#include <asio.hpp>

#include <thread>

namespace net {

namespace {

// The one network thread of the sockets. Never destroyed: sockets may outlive static destruction order.
asio::io_context& ioContext() {
    struct Holder {
        asio::io_context context;
        // Keeps run() waiting while no socket has work; without it run() would return as soon as
        // the handlers ran out.
        asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    };
    static Holder* holder = [] {
        auto* h = new Holder();
        std::thread([h] {
            for (;;) {
                asio::error_code ec;
                h->context.run(ec);
                // A context whose run() has returned does nothing on the next run() until it is
                // restarted.
                h->context.restart();
            }
        }).detach();
        return h;
    }();
    return holder->context;
}

// A read larger than this without the asked length arriving closes the connection.
constexpr std::size_t kMaxBuffered = 64 * 1024 * 1024;

Error socketError(const asio::error_code& ec) {
    // An orderly close by the peer (eof) counts as a lost connection too, so the delegate hears of
    // it as an error before the disconnect.
    if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe) {
        return Error::make(ErrorNetworkConnectionLost, "the connection was closed by the peer");
    }
    if (ec == asio::error::connection_refused) {
        return Error::make(ErrorCannotConnectToHost, ec.message());
    }
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again) {
        return Error::make(ErrorCannotFindHost, ec.message());
    }
    if (ec == asio::error::network_unreachable) {
        return Error::make(ErrorNotConnectedToInternet, ec.message());
    }
    return Error::make(ErrorUnknown, ec.message());
}

// Connect, write and read have a key each, so their time-outs can run side by side and be disarmed
// one by one.
ns::PerformKey timeoutKey(const AsyncSocket* socket, const char* what) {
    return {socket, "timeout", what};
}

} // namespace

struct AsyncSocket::Io : std::enable_shared_from_this<AsyncSocket::Io> {
    asio::ip::tcp::socket socket{ioContext()};
    asio::ip::tcp::resolver resolver{ioContext()};
    // One buffer is enough: the next read starts after the bytes were copied out.
    std::array<char, 64 * 1024> readBuffer{};
    // Asio reads from this string until the write completes, so it must not change meanwhile.
    // pumpWrites() ensures that by having one write under way at a time.
    std::string writing;

    // All on the network thread.
    // `received` is the owner's guarded onData, called on the main loop.
    using Received = std::function<void(const std::string&, const std::optional<Error>&)>;
    // Starts one read and, on success, starts the next from its own completion. This goes on
    // whether or not the owner asked for data; bytes nobody has read yet gather in the owner's
    // buffer_.
    void startReading(Received received) {
        socket.async_read_some(
            asio::buffer(readBuffer), [self = shared_from_this(), received](const asio::error_code& ec, size_t n) {
                std::string data(self->readBuffer.data(), n);
                std::optional<Error> error;
                if (ec) {
                    error = socketError(ec);
                }
                bool aborted = ec == asio::error::operation_aborted;
                if (!aborted) {
                    // Data and error travel in one call, so bytes that came with a failure reach
                    // the owner before it closes. An aborted read comes from closing the socket on
                    // this side and is not reported.
                    ns::dispatchAsyncMain([received, data = std::move(data), error] { received(data, error); });
                }
                if (!ec) {
                    self->startReading(received);
                }
            });
    }
};

AsyncSocket::AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate) : delegate_(std::move(delegate)) {}

// Time-outs are cancelled and the Io is closed without telling the delegate. The posted close
// keeps its own reference to the Io.
AsyncSocket::~AsyncSocket() {
    ns::RunLoop::main().cancelPerforms(this);
    closeIo();
}

bool AsyncSocket::connect(const std::string& host, std::uint16_t port, double timeout) {
    if (host.empty() || port == 0 || state_ != State::Disconnected) {
        return false;
    }
    state_ = State::Connecting;
    host_ = host;
    port_ = port;
    buffer_.clear();
    disconnectAfterWriting_ = false;
    // The callbacks below capture this number. After a disconnect() and a new connect(), results
    // of the first attempt no longer match generation_.
    std::uint64_t generation = ++generation_;
    io_ = std::make_shared<Io>();
    armTimeout("connect", timeout);
    std::function<void(std::optional<Error>)> connected =
        ns::guard(this, [this, generation](std::optional<Error> error) { onConnected(generation, error); });
    Io::Received received =
        ns::guard(this, [this, generation](const std::string& data, const std::optional<Error>& error) {
            onData(generation, data, error);
        });
    // Host, port and callbacks are copied into the lambda, so the network thread does not read the
    // socket's members.
    asio::post(ioContext(), [io = io_, connected, received, host, port] {
        io->resolver.async_resolve(
            host, std::to_string(port),
            [io, connected, received](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                auto report = [connected](std::optional<Error> error) {
                    ns::dispatchAsyncMain([connected, error] { connected(error); });
                };
                if (ec) {
                    if (ec != asio::error::operation_aborted) {
                        report(socketError(ec));
                    }
                    return;
                }
                asio::async_connect(io->socket, results,
                                    [io, received, report](const asio::error_code& ec2, const auto&) {
                                        if (ec2) {
                                            if (ec2 != asio::error::operation_aborted) {
                                                report(socketError(ec2));
                                            }
                                            return;
                                        }
                                        asio::error_code ignored;
                                        // Small writes go out at once instead of waiting to be
                                        // joined with later ones. The connection works without the
                                        // option, so a failure to set it is ignored.
                                        io->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                                        // Reported before reading starts, so that onConnected() is
                                        // queued ahead of the first onData(), which drops its
                                        // bytes unless the state is Connected.
                                        report(std::nullopt);
                                        io->startReading(received);
                                    });
            });
    });
    return true;
}

void AsyncSocket::onConnected(std::uint64_t generation, std::optional<Error> error) {
    if (generation != generation_ || state_ != State::Connecting) {
        return;
    }
    disarmTimeout("connect");
    if (error) {
        closeWithError(*error);
        return;
    }
    state_ = State::Connected;
    const auto keep = weak_from_this().lock(); // keeps us alive through delegate calls
    if (auto d = delegate_.lock()) {
        d->onSocketDidConnectToHostPort(*this, host_, port_);
    }
    if (generation != generation_) {
        return; // the delegate disconnected
    }
    // Starts what was queued while connecting: write() and read() accept work in that state, but
    // the pumps hold it back until now.
    pumpWrites();
    pumpReads();
}

void AsyncSocket::write(std::string bytes, double timeout, long tag) {
    // Dropped without a delegate call when disconnected, or once disconnectAfterWriting() has
    // closed the queue to new writes.
    if (state_ == State::Disconnected || disconnectAfterWriting_) {
        return;
    }
    Pending p;
    p.bytes = std::move(bytes);
    p.timeout = timeout;
    p.tag = tag;
    writes_.push_back(std::move(p));
    pumpWrites();
}

void AsyncSocket::read(double timeout, long tag) {
    readToLength(0, timeout, tag);
}

void AsyncSocket::readToLength(std::size_t length, double timeout, long tag) {
    if (state_ == State::Disconnected) {
        return;
    }
    Pending p;
    p.length = length;
    p.timeout = timeout;
    p.tag = tag;
    reads_.push_back(std::move(p));
    pumpReads();
}

// Sends the head of the queue if it is not under way yet. The entry stays queued until onWritten()
// pops it, and `started` keeps repeated calls from sending it twice. With an empty queue, a
// disconnect put off by disconnectAfterWriting() happens here.
void AsyncSocket::pumpWrites() {
    if (state_ != State::Connected) {
        return;
    }
    if (writes_.empty()) {
        if (disconnectAfterWriting_) {
            disconnect();
        }
        return;
    }
    Pending& head = writes_.front();
    if (head.started) {
        return;
    }
    head.started = true;
    armTimeout("write", head.timeout);
    std::uint64_t generation = generation_;
    std::function<void(std::optional<Error>)> written =
        ns::guard(this, [this, generation](std::optional<Error> error) { onWritten(generation, error); });
    asio::post(ioContext(), [io = io_, written, bytes = head.bytes] {
        io->writing = bytes;
        asio::async_write(io->socket, asio::buffer(io->writing), [io, written](const asio::error_code& ec, size_t) {
            if (ec == asio::error::operation_aborted) {
                return;
            }
            std::optional<Error> error;
            if (ec) {
                error = socketError(ec);
            }
            ns::dispatchAsyncMain([written, error] { written(error); });
        });
    });
}

void AsyncSocket::onWritten(std::uint64_t generation, std::optional<Error> error) {
    if (generation != generation_ || writes_.empty()) {
        return;
    }
    disarmTimeout("write");
    if (error) {
        closeWithError(*error);
        return;
    }
    long tag = writes_.front().tag;
    // Popped before the delegate call: a write() made in it then starts the next entry at once,
    // and the pumpWrites() below finds that entry started and returns.
    writes_.pop_front();
    const auto keep = weak_from_this().lock(); // keeps us alive through delegate calls
    if (auto d = delegate_.lock()) {
        d->onSocketDidWriteDataWithTag(*this, tag);
    }
    if (generation != generation_) {
        return;
    }
    pumpWrites();
}

void AsyncSocket::onData(std::uint64_t generation, std::string data, std::optional<Error> error) {
    if (generation != generation_ || state_ != State::Connected) {
        return;
    }
    // Bytes are handed to waiting reads before an error closes the connection, so data sent just
    // before the peer closed is not lost to them. The size check comes last, so it counts what the
    // reads left over.
    buffer_ += data;
    pumpReads();
    if (generation != generation_) {
        return;
    }
    if (error) {
        closeWithError(*error);
        return;
    }
    if (buffer_.size() > kMaxBuffered) {
        closeWithError(Error::make(ErrorDataLengthExceedsMaximum, "too many unread bytes"));
    }
}

// Serves queued reads from buffer_ in order until the head lacks bytes. With 10 bytes buffered and
// three reads of 4, two are delivered and the third waits with 2 bytes in the buffer.
void AsyncSocket::pumpReads() {
    const auto keep = weak_from_this().lock(); // keeps us alive through delegate calls
    while (state_ == State::Connected && !reads_.empty()) {
        Pending& head = reads_.front();
        bool ready = head.length == 0 ? !buffer_.empty() : buffer_.size() >= head.length;
        if (!ready) {
            // The time-out runs from the moment a read is at the head and short of bytes, not from
            // the call that queued it. Later pieces that still fall short do not restart it.
            if (!head.started) {
                head.started = true;
                armTimeout("read", head.timeout);
            }
            return;
        }
        disarmTimeout("read");
        std::size_t n = head.length == 0 ? buffer_.size() : head.length;
        std::string data = buffer_.substr(0, n);
        buffer_.erase(0, n);
        long tag = head.tag;
        reads_.pop_front();
        std::uint64_t generation = generation_;
        if (auto d = delegate_.lock()) {
            d->onSocketDidReadDataWithTag(*this, data, tag);
        }
        // The delegate may have disconnected, or even connected again; this loop must not go on
        // with another connection's queue.
        if (generation != generation_) {
            return;
        }
    }
}

void AsyncSocket::armTimeout(const char* what, double timeout) {
    // Zero is armed like other values; a negative time-out alone means none.
    if (timeout < 0) {
        return;
    }
    std::string name = what;
    ns::RunLoop::main().performAfter(timeout, timeoutKey(this, what), ns::guard(this, [this, name] {
                                         closeWithError(
                                             Error::make(ErrorTimedOut, "the socket " + name + " timed out"));
                                     }));
}

void AsyncSocket::disarmTimeout(const char* what) {
    ns::RunLoop::main().cancelPerform(timeoutKey(this, what));
}

void AsyncSocket::closeIo() {
    if (!io_) {
        return;
    }
    // An Asio socket must not be used from two threads at once, so the close runs on the network
    // thread. Operations cut short by it end with operation_aborted, which their handlers do not
    // report.
    asio::post(ioContext(), [io = io_] {
        asio::error_code ignored;
        io->resolver.cancel();
        io->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        io->socket.close(ignored);
    });
    io_.reset();
}

void AsyncSocket::closeWithError(const Error& error) {
    if (state_ == State::Disconnected) {
        return;
    }
    const auto keep = weak_from_this().lock(); // keeps us alive through delegate calls
    // Raised before the delegate call, so results already queued on the main loop are dropped. The
    // state stays as it was so that disconnect() still does its work; if the delegate disconnects
    // itself, the call below returns at once.
    ++generation_;
    if (auto d = delegate_.lock()) {
        d->onSocketWillDisconnectWithError(*this, error);
    }
    disconnect();
}

void AsyncSocket::disconnect() {
    if (state_ == State::Disconnected) {
        return;
    }
    // State, queues and time-outs are reset before the delegate is told, so it can call connect()
    // again from onSocketDidDisconnect().
    ++generation_;
    state_ = State::Disconnected;
    ns::RunLoop::main().cancelPerforms(this);
    writes_.clear();
    reads_.clear();
    buffer_.clear();
    disconnectAfterWriting_ = false;
    closeIo();
    const auto keep = weak_from_this().lock(); // keeps us alive through delegate calls
    if (auto d = delegate_.lock()) {
        d->onSocketDidDisconnect(*this);
    }
}

void AsyncSocket::disconnectAfterWriting() {
    if (state_ == State::Disconnected) {
        return;
    }
    // Waiting reads are dropped now and the writes already queued still go out. With none queued
    // on a connected socket, pumpWrites() disconnects at once; while connecting, the flag takes
    // effect after onConnected().
    disconnectAfterWriting_ = true;
    reads_.clear();
    pumpWrites();
}

} // namespace net
