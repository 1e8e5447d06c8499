/*
 * Runs an AsyncSocket against a real loopback peer whose script works in its own thread, and
 * records the socket's callbacks as strings in one ordered list. The tests turn the main run loop
 * until that list ends with the disconnect event, then compare the whole list, so a missing, extra
 * or misplaced callback fails. Socket timeouts follow the manual clock, while the peer's waits use
 * real time. Reads and writes are matched to their callbacks by the tag given when they were
 * queued.
 */
#include "platform/network/AsyncSocket.h"

#include "tests/platform/network/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using namespace net;

namespace {

// A scripted loopback peer on plain sockets: accepts one connection and runs the script on it in its own thread.
// Every blocking step has a real-time cap so a failing test cannot hang.
class Peer {
public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. Listening starts here, not in run(), so a client may connect before the
    // script thread begins to accept; the connection waits in the backlog.
    Peer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // The thread uses listen_, so it has to end before the descriptor is closed. Destroying a
    // std::thread that is still joinable would also terminate the process.
    ~Peer() {
        join();
        ::close(listen_);
    }
    // The joinable check lets a test join early and the destructor call this again, and covers a
    // peer that was never run.
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::uint16_t port() const { return port_; }

    // Serves one connection per call. Assigning to a thread that is still joinable terminates the
    // process, so a second run() needs a join() first. Whatever the script captures by reference
    // must stay alive until the thread ends.
    void run(std::function<void(int fd)> script) {
        thread_ = std::thread([this, script = std::move(script)] {
            // A bare accept would block for good if no client came. After 20 s without one the
            // thread returns, so join() can finish.
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20000) != 1) {
                return;
            }
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            script(fd);
            ::close(fd);
        });
    }

    // Reads exactly n bytes (or fewer when the connection ends or 20 s pass).
    static std::string readExactly(int fd, size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) != 1) {
                break;
            }
            // The request is capped at what is still missing, so bytes past n stay in the kernel
            // for the next call. Reading a 4-byte header therefore takes nothing of the body
            // behind it.
            ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            // Zero means the other side closed and a negative value is an error; either way the
            // caller gets the bytes gathered so far, possibly fewer than n.
            if (got <= 0) {
                break;
            }
            out.append(buf, size_t(got));
        }
        return out;
    }
    // Reads until the client closes; answers what came.
    static std::string readToEnd(int fd) { return readExactly(fd, size_t(-1) / 2); }
    // MSG_NOSIGNAL turns a send on a closed connection into an error return instead of a SIGPIPE
    // that would kill the test process.
    static void send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Puts a 4-byte length in network byte order before the text: frame("{}") gives the bytes 0, 0, 0,
// 2 and then the two characters. The length counts bytes, not characters, which matters for the
// Chinese text below.
std::string frame(const std::string& text) {
    std::uint32_t n = htonl(std::uint32_t(text.size()));
    return std::string(reinterpret_cast<const char*>(&n), 4) + text;
}

// Keeps the callbacks in the order they come. The onRead hook runs after the read is recorded, so
// whatever it queues on the socket is reported later in the list.
struct Recorder : AsyncSocketDelegate {
    std::vector<std::string> events;
    std::vector<std::string> reads;
    std::optional<Error> error;
    std::function<void(AsyncSocket&, const std::string&, long)> onRead;

    void onSocketDidConnectToHostPort(AsyncSocket&, const std::string& host, std::uint16_t) override {
        events.push_back("connect " + host);
    }
    void onSocketDidWriteDataWithTag(AsyncSocket&, long tag) override {
        events.push_back("write " + std::to_string(tag));
    }
    void onSocketDidReadDataWithTag(AsyncSocket& s, const std::string& data, long tag) override {
        events.push_back("read " + std::to_string(tag));
        reads.push_back(data);
        if (onRead) {
            onRead(s, data, tag);
        }
    }
    void onSocketWillDisconnectWithError(AsyncSocket&, const Error& e) override {
        events.push_back("will-disconnect " + std::to_string(e.code));
        error = e;
    }
    void onSocketDidDisconnect(AsyncSocket&) override { events.push_back("did-disconnect"); }
    // Looks at the last event alone, so a callback that came after the disconnect would make this
    // false again.
    bool disconnected() const { return !events.empty() && events.back() == "did-disconnect"; }
};

class AsyncSocketTest : public ::testing::Test {
protected:
    bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, nettest::kIoCap); }
    ns::ManualClockScope clock;
    // Members are destroyed in reverse order, so the fixture lets go of the socket before the peer
    // joins its thread, which may be reading until the client closes.
    Peer peer;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::shared_ptr<AsyncSocket> socket = std::make_shared<AsyncSocket>(delegate);
};

TEST_F(AsyncSocketTest, FramesBothWaysThenThePeerDropsTheConnection) {
    std::string received;
    peer.run([&](int fd) {
        std::string header = Peer::readExactly(fd, 4);
        std::uint32_t n = 0;
        std::memcpy(&n, header.data(), 4);
        received = Peer::readExactly(fd, ntohl(n));
        // The reply arrives split in two sends, then a second one coalesced with nothing in between.
        std::string reply = frame(R"({"msg":"success","服务":"电视"})");
        // Three bytes are less than the length prefix, so the client's 4-byte read has to hold
        // them until the rest comes. The next send carries the rest of this frame and the whole
        // second one, so bytes beyond the first body must be kept for reads 3 and 4.
        Peer::send(fd, reply.substr(0, 3));
        Peer::send(fd, reply.substr(3) + frame("{}"));
        Peer::readExactly(fd, 1); // wait for the client's "ack" before dropping
    });
    // Like the multi-screen link: write once connected, read the length, then the body.
    delegate->onRead = [&](AsyncSocket& s, const std::string& data, long tag) {
        // Tags 1 and 3 deliver a length and ask for that many bytes under the next tag; tag 2 is a
        // body and asks for the next length. Tag 4 ends the chain by sending the one byte the peer
        // waits for before it closes.
        if (tag == 1 || tag == 3) {
            std::uint32_t n = 0;
            std::memcpy(&n, data.data(), 4);
            s.readToLength(ntohl(n), -1, tag + 1);
        } else if (tag == 2) {
            s.readToLength(4, -1, 3);
        } else if (tag == 4) {
            s.write("!", -1, 9);
        }
    };
    // A true result means the attempt has begun, not that it succeeded. The write and the first
    // read are queued while still unconnected and are carried out once the connection stands.
    ASSERT_TRUE(socket->connect("127.0.0.1", peer.port(), 10));
    EXPECT_FALSE(socket->isConnected());
    socket->write(frame("{'act':'init','title':'标题'}"), -1, 7);
    socket->readToLength(4, -1, 1);
    ASSERT_TRUE(waitFor([&] { return delegate->disconnected(); }));
    EXPECT_EQ(received, "{'act':'init','title':'标题'}");
    EXPECT_EQ(
        delegate->events,
        (std::vector<std::string>{"connect 127.0.0.1", "write 7", "read 1", "read 2", "read 3", "read 4", "write 9",
                                  "will-disconnect " + std::to_string(ErrorNetworkConnectionLost), "did-disconnect"}));
    // Lengths and bodies alternate, so the bodies are at 1 and 3.
    ASSERT_EQ(delegate->reads.size(), 4u);
    EXPECT_EQ(delegate->reads[1], R"({"msg":"success","服务":"电视"})");
    EXPECT_EQ(delegate->reads[3], "{}");
    EXPECT_FALSE(socket->isConnected());
}

TEST_F(AsyncSocketTest, BadArgumentsAreRefusedAtOnceAndARefusedConnectReports) {
    EXPECT_FALSE(socket->connect("", 8080));
    EXPECT_FALSE(socket->connect("127.0.0.1", 0));
    // A port that was just free: nothing listens there.
    std::uint16_t closedPort;
    {
        Peer gone;
        closedPort = gone.port();
    }
    // The refusal comes later through the delegate: an error event, then the disconnect, with no
    // connect event before them.
    ASSERT_TRUE(socket->connect("127.0.0.1", closedPort, 10));
    EXPECT_FALSE(socket->connect("127.0.0.1", closedPort)); // already connecting
    ASSERT_TRUE(waitFor([&] { return delegate->disconnected(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will-disconnect " + std::to_string(ErrorCannotConnectToHost),
                                                          "did-disconnect"}));
}

TEST_F(AsyncSocketTest, ReadTimesOutOnTheLoopClock) {
    peer.run([](int fd) { Peer::readToEnd(fd); }); // silent until the client closes
    ASSERT_TRUE(socket->connect("127.0.0.1", peer.port(), 10));
    ASSERT_TRUE(waitFor([&] { return socket->isConnected(); }));
    // The timeout counts from this call, so the connection is awaited first. After 14 s the read
    // is still pending, and one more second reaches the limit of 15. The advance itself delivers
    // the callbacks, so no wait is needed.
    socket->read(15, 1);
    clock.advance(14);
    EXPECT_FALSE(delegate->disconnected());
    clock.advance(1);
    ASSERT_TRUE(delegate->disconnected());
    EXPECT_EQ(delegate->error->code, ErrorTimedOut);
}

TEST_F(AsyncSocketTest, ClearingTheDelegateStopsCallbacksAndDisconnectAfterWritingFlushes) {
    std::string received;
    peer.run([&](int fd) { received = Peer::readToEnd(fd); });
    ASSERT_TRUE(socket->connect("127.0.0.1", peer.port(), 10));
    ASSERT_TRUE(waitFor([&] { return socket->isConnected(); }));
    socket->write("first-", -1, 1);
    socket->write("second", -1, 2);
    // The two queued writes still go out before the close, while a write queued after this call is
    // dropped without an event. A close asked for by this side reports no error, just the
    // disconnect.
    socket->disconnectAfterWriting();
    socket->write("ignored", -1, 3);
    ASSERT_TRUE(waitFor([&] { return delegate->disconnected(); }));
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"connect 127.0.0.1", "write 1", "write 2", "did-disconnect"}));

    // A second connection whose delegate is cleared before the close: nothing more is reported.
    Peer second;
    second.run([](int fd) { Peer::send(fd, "hello"); });
    delegate->events.clear();
    ASSERT_TRUE(socket->connect("127.0.0.1", second.port(), 10));
    socket->read(-1, 5);
    ASSERT_TRUE(waitFor([&] { return socket->isConnected(); }));
    socket->setDelegate({});
    socket->disconnect();
    // Gives any callback still queued its chance to run, so that an unchanged list means nothing
    // was reported rather than not yet.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"connect 127.0.0.1"}));
    // The script thread fills received, so it has to be finished before the string is read here.
    peer.join();
    EXPECT_EQ(received, "first-second");
}

} // namespace
