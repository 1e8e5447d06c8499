#pragma once

// An https server on loopback that answers byte by byte as the test says, for answers no HTTP library sends: a
// head that comes a line at a time, a handshake that takes its time. Its certificate is a TlsServer's (signed by
// that server's authority). Each connection runs on a thread of its own; the handler gets the request's head and
// writes what it wants; the connection closes when the handler returns. stop() (or the destructor) ends the
// listener, wakes handlers that wait (waitUnlessStopped) and joins every thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class RawTlsServer {
public:
    class Connection {
    public:
        const std::string& head() const { return head_; }
        // The request's path ("/a" of "GET /a HTTP/1.1").
        std::string path() const {
            const auto start = head_.find(' ') + 1;
            return head_.substr(start, head_.find(' ', start) - start);
        }
        bool write(const std::string& bytes) { return SSL_write(ssl_, bytes.data(), int(bytes.size())) > 0; }
        // Waits `seconds`; false when the server stops first.
        bool waitUnlessStopped(double seconds) {
            std::unique_lock lock(server_->mutex_);
            return !server_->cv_.wait_for(lock, std::chrono::duration<double>(seconds),
                                          [this] { return server_->stopping_; });
        }

    private:
        friend class RawTlsServer;
        RawTlsServer* server_ = nullptr;
        SSL* ssl_ = nullptr;
        std::string head_;
    };
    using Handler = std::function<void(Connection&)>;

    // `handshakeDelay`: seconds each connection waits after it was accepted before its handshake (a server far
    // away, or a slow one to set up).
    RawTlsServer(const std::string& certificateFile, const std::string& keyFile, Handler handler,
                 double handshakeDelay = 0)
        : handler_(std::move(handler)), handshakeDelay_(handshakeDelay) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            return;
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~RawTlsServer() { stop(); }
    RawTlsServer(const RawTlsServer&) = delete;
    RawTlsServer& operator=(const RawTlsServer&) = delete;

    bool listening() const { return port_ > 0; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int connections() const { return accepted_.load(); }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            stopping_ = true;
        }
        cv_.notify_all();
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        for (auto& t : threads_) {
            t.join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
        if (ctx_) {
            SSL_CTX_free(ctx_);
        }
    }

private:
    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }
    void acceptLoop() {
        while (!stopping()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            ++accepted_;
            threads_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        Connection c;
        c.server_ = this;
        const timeval receiveCap{2, 0}; // a handshake or head that never comes does not hold the thread
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receiveCap, sizeof receiveCap);
        if (handshakeDelay_ <= 0 || c.waitUnlessStopped(handshakeDelay_)) {
            c.ssl_ = SSL_new(ctx_);
            SSL_set_fd(c.ssl_, fd);
            if (SSL_accept(c.ssl_) == 1) {
                char buffer[4096];
                while (c.head_.find("\r\n\r\n") == std::string::npos) {
                    const int n = SSL_read(c.ssl_, buffer, sizeof buffer);
                    if (n <= 0) {
                        break;
                    }
                    c.head_.append(buffer, std::size_t(n));
                }
                if (c.head_.find("\r\n\r\n") != std::string::npos) {
                    handler_(c);
                }
                SSL_shutdown(c.ssl_);
            }
            SSL_free(c.ssl_);
        }
        ::close(fd);
    }

    Handler handler_;
    double handshakeDelay_ = 0;
    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::list<std::thread> threads_; // the acceptor's own
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
};

} // namespace testsupport
