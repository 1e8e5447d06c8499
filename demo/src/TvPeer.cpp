/*
 * Plays the television side of a multiscreen link: a TCP server for length-prefixed messages, plus
 * HTTP routes for downloads. start() opens the listener and an acceptor thread; every accepted
 * connection gets a detached thread in serve(), which reads a frame, has answer() build the reply
 * and sends it back framed. The threads own the shared Impl, so it outlives the TvPeer while one
 * still runs, whereas the HTTP routes hold it weakly. Plays and downloads both end as lines in the
 * log. start() and stop() use listenFd without a lock, so calls to them must not overlap.
 */
#include "demo/src/TvPeer.h"

#include "platform/foundation/JSONSerialization.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace demo {

namespace {

// Largest body accepted, 1048576 bytes; serve() checks the announced length against it before
// reading, so a wild header cannot make it collect gigabytes.
constexpr std::uint32_t kMaxFrame = 1024 * 1024;
constexpr int kIdleMilliseconds = 30000;

// Puts the length in front as four bytes, highest first: 300 bytes of text start with 00 01 2c
// after one more 00. serve() decodes the same layout.
std::string frameOf(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((n >> shift) & 0xff);
    }
    return out + text;
}

// Reads exactly n bytes; false when the connection ends, stays silent too long or `stopping` is set.
bool readExactly(int fd, std::string& out, std::size_t n, const std::atomic<bool>& stopping) {
    out.clear();
    char buffer[4096];
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        // Counted anew for each chunk, so the limit applies to silence, not to the whole read: a
        // slow sender that keeps sending is not cut off. Waiting in steps of 200 ms lets the
        // thread notice `stopping` soon.
        int waited = 0;
        int ready = 0;
        while ((ready = ::poll(&p, 1, 200)) == 0) {
            waited += 200;
            if (stopping || waited >= kIdleMilliseconds) {
                return false;
            }
        }
        if (ready < 0 || stopping) {
            return false;
        }
        // Never asks for more than is missing, so the start of the next frame stays in the socket.
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
        // Zero means the peer closed its side, a negative value an error; a partly read frame is
        // given up in both cases.
        if (got <= 0) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

std::string jsonText(const ns::Value& value) {
    return ns::JSONSerialization::write(value).value_or("{}");
}

std::string field(const std::map<std::string, std::string>& message, const std::string& key) {
    const auto it = message.find(key);
    return it == message.end() ? std::string() : it->second;
}

} // namespace

// Parses a flat object with single-quoted keys and values, such as {'act':'init','userId':'7'}.
// Spaces between tokens, numbers, nesting and trailing text are rejected with nullopt, and a
// repeated key keeps its last value.
std::optional<std::map<std::string, std::string>> parseQuotedObject(std::string_view text) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    // Reads one quoted string at i and leaves i just behind the closing quote; false if there is
    // no opening or closing quote.
    auto quoted = [&](std::string& into) {
        if (i >= text.size() || text[i] != '\'') {
            return false;
        }
        for (++i; i < text.size(); ++i) {
            // A backslash takes the next character as it stands: \' gives a quote, and \n gives
            // the letter n, not a line break.
            if (text[i] == '\\' && i + 1 < text.size()) {
                into += text[++i];
            } else if (text[i] == '\'') {
                ++i;
                return true;
            } else {
                into += text[i];
            }
        }
        return false;
    };
    if (text.empty() || text[i++] != '{') {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '}') {
        return i + 1 == text.size() ? std::optional(out) : std::nullopt;
    }
    while (true) {
        std::string key;
        std::string value;
        // The order carries the parse: each step moves i, and a failed one stops the rest. The
        // last test guarantees a character for text[i++] below.
        if (!quoted(key) || i >= text.size() || text[i++] != ':' || !quoted(value) || i >= text.size()) {
            return std::nullopt;
        }
        out[key] = value;
        const char next = text[i++];
        if (next == '}') {
            return i == text.size() ? std::optional(out) : std::nullopt;
        }
        if (next != ',') {
            return std::nullopt;
        }
    }
}

// Shared by the TvPeer and its threads. shared_from_this lets the acceptor give each detached
// connection thread its own reference.
struct TvPeer::Impl : std::enable_shared_from_this<TvPeer::Impl> {
    std::string fixturesDirectory;
    Log sink;
    std::atomic<bool> stopping{false};
    // The port really bound, also when start() was asked for 0; atomic because connection threads
    // read it without the mutex.
    std::atomic<int> port{0};
    std::string address = "127.0.0.1"; // set by start() before the acceptor runs
    int listenFd = -1;
    std::thread acceptor;
    std::mutex mutex;
    std::condition_variable served; // a connection ended
    std::vector<int> connectionFds; // mutex: the open connections
    std::vector<std::string> lines; // mutex
    int nextDevice = 0;             // mutex

    // Must be called without the mutex held. The sink runs after the lock is released, so it may
    // call log(); with several connections it can run on several threads at once.
    void write(const std::string& line) {
        {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        }
        if (sink) {
            sink(line);
        }
    }

    // Reads the file anew at each call, so an edited list applies to the next request. A user
    // without a list of their own gets "default"; a file that does not parse counts as an empty
    // value.
    ns::Value devicesOf(const std::string& user) const {
        std::ifstream in(fixturesDirectory + "/multiscreen_devices.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto table = ns::JSONSerialization::parse(text.str()).value_or(ns::Value());
        const ns::Value own = table.dict("users").array(user);
        return own.exists() ? own : table.array("default");
    }

    // Looks up the list of the user "", normally the default one. A device that appears only in
    // some user's own list is therefore named by its id.
    std::string nameOfDevice(const std::string& id) const {
        const ns::Value table = devicesOf("");
        for (const auto& device : table) {
            if (device.text("id") == id) {
                return device.text("name");
            }
        }
        return id;
    }

    // The answer to one message, or "" to end the connection.
    std::string answer(const std::string& text, std::string& user) {
        const auto message = parseQuotedObject(text);
        // Text that does not parse gives an empty answer, on which serve() closes the connection.
        // An unknown act still gets a reply and keeps it open.
        if (!message) {
            return {};
        }
        const std::string act = field(*message, "act");
        if (act == "loadbalance") {
            // Sends the client back to this same server, as it plays the balancer and the message
            // server in one.
            return jsonText(ns::Value::dictionaryOf(
                {{"msg", "success"}, {"serverIp", address}, {"serverPort", std::to_string(port.load())}}));
        }
        if (act == "init") {
            // Remembered for the connection: a later push is checked against this user's devices.
            // A push without an init before it uses the user "".
            user = field(*message, "userId");
            // The counter is shared by the connections, so ids do not repeat within one Impl:
            // "pad-1", then "pad-2".
            std::lock_guard lock(mutex);
            return jsonText(
                ns::Value::dictionaryOf({{"msg", "success"}, {"deviceId", "pad-" + std::to_string(++nextDevice)}}));
        }
        if (act == "query_device_list") {
            return jsonText(
                ns::Value::dictionaryOf({{"msg", "success"}, {"data", devicesOf(field(*message, "userId"))}}));
        }
        if (act == "push") {
            const std::string to = field(*message, "toDeviceId");
            bool known = false;
            for (const auto& device : devicesOf(user)) {
                // Only a device in the user's list can be played on; for another id the client
                // gets "fail" and no line is logged.
                known = known || device.text("id") == to;
            }
            if (!known) {
                return jsonText(ns::Value::dictionaryOf({{"msg", "fail"}}));
            }
            write("play on " + nameOfDevice(to) + " (" + to + "): vid " + field(*message, "videoId") + " \"" +
                  field(*message, "title") + "\" from " + field(*message, "time") + " ms, album " +
                  field(*message, "albumId") + ", from " + field(*message, "fromDeviceId"));
            return jsonText(ns::Value::dictionaryOf({{"msg", "success"}}));
        }
        if (act == "heart") {
            return jsonText(ns::Value::dictionaryOf({{"act", "heart success"}}));
        }
        return jsonText(ns::Value::dictionaryOf({{"msg", "unknown act"}}));
    }

    void serve(int fd) {
        std::string user;
        std::string header;
        std::string body;
        while (!stopping && readExactly(fd, header, 4, stopping)) {
            std::uint32_t n = 0;
            for (unsigned char c : header) {
                // Highest byte first: 00 00 01 2c gives 1 after three bytes, then 1 * 256 + 44 =
                // 300. The unsigned type keeps bytes from 0x80 up from turning negative.
                n = (n << 8) | c;
            }
            if (n > kMaxFrame || !readExactly(fd, body, n, stopping)) {
                break;
            }
            const std::string reply = answer(body, user);
            if (reply.empty()) {
                break;
            }
            const std::string bytes = frameOf(reply);
            if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
                break;
            }
        }
        std::lock_guard lock(mutex);
        // Removed and closed under one lock, so stop() cannot shut down a number that the system
        // has meanwhile given to another socket.
        std::erase(connectionFds, fd);
        ::close(fd);
        served.notify_all();
    }

    void acceptLoop() {
        while (!stopping) {
            pollfd p{listenFd, POLLIN, 0};
            // The 200 ms limit is what lets this loop, and with it the join in stop(), end when no
            // client connects.
            if (::poll(&p, 1, 200) <= 0) {
                continue;
            }
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            std::lock_guard lock(mutex);
            // Listed before its thread starts and under the lock, so serve() cannot try to remove
            // the entry before it is there.
            connectionFds.push_back(fd);
            std::thread([self = shared_from_this(), fd] { self->serve(fd); }).detach();
        }
    }
};

TvPeer::TvPeer(std::string fixturesDirectory, Log log) : impl_(std::make_shared<Impl>()) {
    impl_->fixturesDirectory = std::move(fixturesDirectory);
    impl_->sink = std::move(log);
}

TvPeer::~TvPeer() {
    stop();
}

// Listens on a numeric IPv4 address; port 0 lets the system choose. Returns false, leaving the
// peer as it was, if it already listens, the port is outside 0 to 65535, the address does not
// parse or a socket call fails.
bool TvPeer::start(int port, const std::string& address) {
    in_addr loopback{};
    if (impl_->listenFd >= 0 || port < 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &loopback) != 1) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a restarted peer bind the same port while old connections are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr = loopback;
    bound.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof bound;
    // getsockname overwrites `bound` with the real address, which is how a port chosen by the
    // system becomes known.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    impl_->listenFd = fd;
    impl_->port = ntohs(bound.sin_port);
    impl_->address = address;
    impl_->stopping = false;
    // Started last: the fields set above are read by the new threads without a lock, so they must
    // be in place first.
    impl_->acceptor = std::thread([impl = impl_] { impl->acceptLoop(); });
    return true;
}

// Does nothing if the peer is not listening, so the destructor may follow an explicit stop().
// Afterwards start() can be called again.
void TvPeer::stop() {
    if (impl_->listenFd < 0) {
        return;
    }
    impl_->stopping = true;
    // Joined before the connections are shut down, so no new one can join the list, and before
    // listenFd is closed, which the loop still polls.
    impl_->acceptor.join();
    {
        // Each connection notices the stop within its next poll and closes itself.
        std::unique_lock lock(impl_->mutex);
        // Wakes threads waiting in poll or recv at once; closing the descriptor is left to
        // serve().
        for (int fd : impl_->connectionFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The wait releases the mutex, which serve() needs to remove its entry. After five seconds
        // stop() goes on regardless; a thread still running keeps Impl alive through its own
        // reference.
        impl_->served.wait_for(lock, std::chrono::seconds(5), [this] { return impl_->connectionFds.empty(); });
    }
    ::close(impl_->listenFd);
    impl_->listenFd = -1;
    impl_->port = 0;
}

int TvPeer::port() const {
    return impl_->port;
}

// A copy of the lines so far, which stop() does not clear.
std::vector<std::string> TvPeer::log() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lines;
}

void TvPeer::installRoutes(DemoService& service) {
    // A weak reference, so the routes do not keep a destroyed peer alive; once it is gone, their
    // requests pass on to other routes.
    std::weak_ptr<Impl> weak = impl_;
    service.addRoute("*", "/", [weak](const Request& request, Response& response) {
        const auto impl = weak.lock();
        const std::string act = request.param("act");
        if (!impl || (act != "download_query_video_list" && act != "download_push")) {
            response.passOn = true;
            return;
        }
        if (act == "download_query_video_list") {
            const ns::Value streams = ns::Value::dictionaryOf({{"play_streams", "350,1000,720p,1080p"}});
            response.setJSON(jsonText(
                ns::Value::dictionaryOf({{"status", "0000"}, {"data", ns::Value::dictionaryOf({{"data", streams}})}})));
            return;
        }
        const std::string to = request.param("toDeviceId");
        const ns::Value items = ns::JSONSerialization::parse(request.param("dt")).value_or(ns::Value());
        bool storage = false;
        for (const auto& device : impl->devicesOf(request.param("userid"))) {
            // The target must be in the user's list and have "hardDrives" equal to "1", since a
            // download needs storage.
            storage = storage || (device.text("id") == to && device.text("hardDrives") == "1");
        }
        // An unsuitable device, or a "dt" that is not a JSON array with entries, gets 0001 and
        // logs nothing.
        if (!storage || !items.isArray() || items.empty()) {
            response.setJSON(jsonText(ns::Value::dictionaryOf({{"status", "0001"}})));
            return;
        }
        // One line per item, so a request for three videos adds three lines but gets a single
        // answer.
        for (const auto& item : items) {
            impl->write("download on " + impl->nameOfDevice(to) + " (" + to + "): vid " + item.text("videoInfoId") +
                        " \"" + item.text("title") + "\" stream " + item.text("stream"));
        }
        response.setJSON(jsonText(ns::Value::dictionaryOf({{"status", "0000"}})));
    });
}

} // namespace demo
