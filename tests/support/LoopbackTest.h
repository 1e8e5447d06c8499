#pragma once

// A test against the demo service on loopback, with the manual clock on the main loop. Waits run the main loop
// until a condition holds or a real-time cap passes; tests never sleep.

#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// Generous real-time cap for loopback I/O.
inline constexpr double kIoCap = 20.0;

// A loopback port whose connections the kernel takes and nobody ever answers (a server that hangs, in a TLS
// handshake as well), or, not listening, a port that refuses them. The port closes with the object.
class SilentPort {
public:
    explicit SilentPort(bool listening = true) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(fd_, 8) != 0)) {
            return;
        }
        port_ = ntohs(address.sin_port);
        if (!listening) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SilentPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return port_; } // 0 when the port could not be made
    int fd() const { return fd_; }     // the listening socket, for a peer of a test's own that accepts and answers

private:
    int fd_;
    int port_ = 0;
};

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    void TearDown() override { service.stop(); }

    // Runs the main loop until pred holds (or the cap passes).
    bool waitFor(const std::function<bool()>& pred, double cap = kIoCap) {
        return ns::RunLoop::main().runUntil(pred, cap);
    }

    // Runs the main loop until the service has seen `count` requests of `path` (the main loop keeps running, so
    // work it must do before the request goes out gets done).
    bool waitForServiceRequests(const std::string& path, std::size_t count) {
        std::thread watcher([this, path, count] {
            service.waitForRequests(path, count, kIoCap);
            ns::RunLoop::main().post([] {});
        });
        bool seen = waitFor([&] { return service.requestCount(path) >= count; });
        watcher.join();
        return seen;
    }

    ns::ManualClockScope clock;
    demo::DemoService service;
};

} // namespace testsupport
