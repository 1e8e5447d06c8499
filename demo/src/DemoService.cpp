// GCC 12 reports false "may be used uninitialized" warnings inside std::regex's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "demo/src/DemoService.h"

#include "demo/src/KeptFile.h"
#include "platform/foundation/Bundle.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#ifndef QIRO_DEMO_MEDIA
// The build may define the folder; without that, this path is relative to the working directory.
#define QIRO_DEMO_MEDIA "demo/media"
#endif
#ifndef QIRO_DEMO_FIXTURES
#define QIRO_DEMO_FIXTURES "demo/fixtures"
#endif

namespace demo {

namespace {

// Each keep-alive connection holds a worker while it idles, and several clients (the app's transports, the
// player) keep some open each: enough workers that idle ones never leave a new connection waiting, and a short
// idle time.
constexpr std::size_t kWorkers = 64;
// After this many requests process_and_close_socket() ends the connection, and the client has to
// open another.
constexpr int kKeepAliveRequests = 100;
constexpr double kKeepAliveSeconds = 2;
// Bounds one wait for more bytes, not the whole request: a client that keeps sending slowly is not
// cut off.
constexpr double kReadSeconds = 5;
constexpr double kWriteSeconds = 10;
// The largest piece of a body held in memory at a time while it is sent.
constexpr std::size_t kChunk = 64 * 1024;

// Lengths are compared first: a string_view need not end in NUL, so strncasecmp may look at no
// more than that many characters.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Depends on x alone, with no stored state, which lets generatedBytes() compute a word at any
// position directly.
uint64_t mix(uint64_t x) { // splitmix64
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A relative path of plain names: no empty, ".", ".." segments, no backslash or NUL.
bool isSafeRelativePath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash is seen: for "a/" the last round
    // starts at 2 and finds an empty segment, which is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view segment = path.substr(start, end - start);
        // The length 2 is given because the set holds a NUL; built from the bare literal, the view
        // would end before it and NULs would pass.
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Goes by the end of the name, ignoring case, so "A.MP4" is video/mp4. Names without a listed
// extension are sent as plain bytes.
std::string contentTypeFor(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".json", "application/json; charset=utf-8"},
        {".mp4", "video/mp4"},
        {".m3u8", "application/vnd.apple.mpegurl"},
        {".ts", "video/mp2t"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".txt", "text/plain; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".xml", "application/xml"},
    };
    for (const auto& [extension, type] : types) {
        if (path.size() >= extension.size() && sameName(path.substr(path.size() - extension.size()), extension)) {
            return std::string(type);
        }
    }
    return "application/octet-stream";
}

// Closes the descriptor when it goes. A copy would close the same number twice, perhaps after
// another thread had been given it, so serveFile() shares one through a shared_ptr.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The form HTTP dates take, in GMT: 0 gives "Thu, 01 Jan 1970 00:00:00 GMT". ifRangeFails()
// compares this text exactly, so a change of format changes which If-Range dates match.
std::string httpDate(time_t when) {
    struct tm parts {};
    ::gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Answers the file as a rangeable stream read on demand; false when it is no readable regular file.
bool serveFile(const std::string& path, Response& response) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Takes ownership before the checks below, so their early returns close the descriptor.
    auto file = std::make_shared<FileDescriptor>(fd);
    struct stat info {};
    // Asks about the open descriptor and not the path, so size and time belong to the file that
    // will be read. A directory also opens with O_RDONLY, hence the test for a regular file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    response.status = 200;
    response.contentType = contentTypeFor(path);
    response.acceptsRanges = true;
    // Validators as common web servers make them: the modification time and the size.
    char etag[64];
    // Both numbers in hex: a file of 4096 bytes modified at second 16 gets "10-1000", quotes
    // included. The leading quote makes it a strong tag, which ifRangeFails() needs for a match.
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(info.st_mtime),
                  static_cast<unsigned long long>(info.st_size));
    response.setHeader("ETag", etag);
    response.setHeader("Last-Modified", httpDate(info.st_mtime));
    // The reader's copies share the file, which stays open until the last of them is gone, after
    // this function has returned. pread takes its position as an argument, so reads do not depend
    // on a shared file offset.
    response.setStream(static_cast<uint64_t>(info.st_size), [file](uint64_t offset, std::size_t size) {
        std::string data(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pread(file->get(), data.data() + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // An error, or a file that shrank after fstat, gives an empty string. The sender in
            // handle() sees fewer bytes than it asked for and ends the connection.
            if (n <= 0) {
                return std::string();
            }
            done += static_cast<std::size_t>(n);
        }
        return data;
    });
    return true;
}

void answerError(Response& response, int status, std::string_view message) {
    nlohmann::json body = {{"status", status}, {"error", message}};
    response.setJSON(body.dump(), status);
}

// For paths meant literally, since addRoute() takes a regular expression: "/a.json" becomes
// "/a\.json" and no longer matches "/axjson".
std::string escapeRegex(std::string_view text) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// What applyRange() does with the answer: Whole leaves it as it is, Slice makes it a 206,
// Unsatisfiable an empty 416.
enum class RangeKind { Whole, Slice, Unsatisfiable };

// One "bytes=" range against a body of `total` bytes. Other units and lists of ranges answer Whole, which
// HTTP allows (the whole body with 200).
RangeKind parseRange(std::string_view header, uint64_t total, uint64_t& first, uint64_t& last) {
    // first and last are both inclusive and have a meaning only with Slice: "bytes=0-99" gives 0
    // and 99, which is 100 bytes.
    constexpr std::string_view unit = "bytes=";
    if (header.size() < unit.size() || !sameName(header.substr(0, unit.size()), unit)) {
        return RangeKind::Whole;
    }
    std::string_view spec = header.substr(unit.size());
    while (!spec.empty() && spec.front() == ' ') {
        spec.remove_prefix(1);
    }
    while (!spec.empty() && spec.back() == ' ') {
        spec.remove_suffix(1);
    }
    if (spec.find(',') != std::string_view::npos) {
        return RangeKind::Whole;
    }
    std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
        return RangeKind::Unsatisfiable;
    }
    auto number = [](std::string_view digits, uint64_t& value) {
        // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits. A longer number
        // counts as none and makes the range unsatisfiable.
        if (digits.empty() || digits.size() > 18) {
            return false;
        }
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        return true;
    };
    std::string_view from = spec.substr(0, dash);
    std::string_view to = spec.substr(dash + 1);
    if (from.empty()) { // the last n bytes
        uint64_t count = 0;
        if (!number(to, count) || count == 0 || total == 0) {
            return RangeKind::Unsatisfiable;
        }
        // A suffix longer than the body means the whole body: "bytes=-500" of 200 bytes gives 0 to
        // 199. Without the min the subtraction would wrap.
        first = total - std::min(count, total);
        last = total - 1;
        return RangeKind::Slice;
    }
    if (!number(from, first)) {
        return RangeKind::Unsatisfiable;
    }
    // An open end runs to the last byte: "bytes=100-" of 1000 gives 100 to 999. With an empty body
    // last is set to 0 to avoid wrapping, and the test of first below refuses it.
    if (to.empty()) {
        last = total == 0 ? 0 : total - 1;
    } else if (!number(to, last) || last < first) {
        return RangeKind::Unsatisfiable;
    }
    // With a total of 0 this holds for any first, so total - 1 below cannot wrap.
    if (first >= total) {
        return RangeKind::Unsatisfiable;
    }
    // An end past the body is cut back, not refused: "bytes=900-5000" of 1000 gives 900 to 999.
    last = std::min(last, total - 1);
    return RangeKind::Slice;
}

// Empty when the header is absent, so ifRangeFails() treats a missing validator as one that does
// not match.
std::string headerOf(const Response& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key.size() == name.size() && ::strncasecmp(key.c_str(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

// An If-Range that names another version than the answer's (a strong ETag, or the Last-Modified date exactly):
// the whole file is answered, as common web servers do. A weak ETag never matches.
bool ifRangeFails(const Request& request, const Response& response) {
    const std::string ifRange = request.header("If-Range");
    if (ifRange.empty()) {
        return false;
    }
    // A quote or W/ marks an entity tag; other text is taken for a date and compared as text,
    // without parsing.
    if (ifRange.front() == '"' || ifRange.rfind("W/", 0) == 0) {
        const std::string etag = headerOf(response, "ETag");
        return ifRange.front() != '"' || etag.empty() || etag.front() != '"' || etag != ifRange;
    }
    return headerOf(response, "Last-Modified") != ifRange;
}

// handle() calls this only for a 200 whose handler accepts ranges, and before it reads the body
// length, which changes here.
void applyRange(std::string_view rangeHeader, Response& response) {
    uint64_t total = response.bodyLength();
    uint64_t first = 0;
    uint64_t last = 0;
    switch (parseRange(rangeHeader, total, first, last)) {
    case RangeKind::Whole:
        return;
    case RangeKind::Unsatisfiable:
        response.status = 416;
        response.setHeader("Content-Range", "bytes */" + std::to_string(total));
        // Both forms of body are emptied, since either may hold the answer; what is left has
        // length 0.
        response.body.clear();
        response.streamReader = nullptr;
        response.streamLength = 0;
        return;
    case RangeKind::Slice:
        break;
    }
    response.status = 206;
    response.setHeader("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total));
    // One is added because both ends are inclusive: 100 to 199 is 100 bytes.
    uint64_t length = last - first + 1;
    if (response.streamReader) {
        // The old reader is taken out before setStream puts the new one in its place. The slice
        // counts its offsets from 0, so first is added back: with first at 100, offset 0 reads
        // byte 100 of the whole.
        auto reader = std::move(response.streamReader);
        response.setStream(length,
                           [reader, first](uint64_t offset, std::size_t size) { return reader(first + offset, size); });
    } else {
        response.body = response.body.substr(first, length);
    }
}

// Returns the request as the service understood it, for the /echo route. A repeated parameter
// becomes an array, so a=1&a=2 gives ["1", "2"], while of a repeated header with the same spelling
// the last value stays.
nlohmann::json echoOf(const Request& request) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [name, value] : request.params) {
        auto& slot = params[name];
        if (slot.is_null()) {
            slot = value;
        } else {
            if (!slot.is_array()) {
                slot = nlohmann::json::array({slot});
            }
            slot.push_back(value);
        }
    }
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        headers[name] = value;
    }
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& part : request.parts) {
        parts.push_back({{"name", part.name},
                         {"filename", part.filename},
                         {"contentType", part.contentType},
                         {"content", part.content},
                         {"size", part.content.size()}});
    }
    return {{"method", request.method},
            {"path", request.path},
            {"params", params},
            {"headers", headers},
            {"body", request.body},
            {"bodySize", request.body.size()},
            {"parts", parts}};
}

// Not changed once it is in the table: requests share it through pointers to const and match
// against it without holding the mutex.
struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
};

// The id finds the entry again when its status is known. A position would not do, since
// clearRequestLog() may empty the log in between.
struct LogEntry {
    uint64_t id = 0;
    LoggedRequest request;
};

class Connection;
// The library's handlers are not given the stream they answer on. process_and_close_socket() sets
// this on the worker thread before it processes requests, and handle(), running on the same
// thread, uses it to drop the connection or cap its rate.
thread_local Connection* currentConnection = nullptr;

} // namespace

// State shared by the public methods, the listener thread and the workers. runMutex is the outer
// lock: start() and stop() take the others while holding it, and nothing here takes it while
// holding one of them. mutex and pauseMutex are not held together, and handlers run with neither
// held.
struct DemoService::Impl {
    Impl(std::string media, std::string fixtures)
        : mediaDirectory(std::move(media)), fixturesDirectory(std::move(fixtures)) {}

    const std::string mediaDirectory;
    const std::string fixturesDirectory;

    mutable std::mutex mutex; // guards the fields up to `log`
    mutable std::condition_variable logChanged;
    std::vector<std::shared_ptr<const Route>> routes; // newest last, searched newest first
    // Keyed by the exact request path, without the query; not a pattern, unlike the routes.
    std::map<std::string, Fault> faults;
    uint64_t rateLimit = 0;
    std::string mediaHost;             // under mutex
    std::string address = "127.0.0.1"; // under mutex
    std::deque<LogEntry> log;
    // Goes on counting when the log is cleared, so a late status cannot land on a newer entry.
    uint64_t nextLogId = 1;

    // Run state: start() and stop() change it under runMutex; workers read `stopping` and `wakeFd`.
    std::mutex runMutex;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    // 0 while not running. Atomic, so isRunning() and the URL methods read it without waiting for
    // a start() or stop() in progress.
    std::atomic<int> port{0};
    std::atomic<bool> stopping{false};
    int wakeFd = -1; // an eventfd made readable when stop() begins: wakes every wait on a socket
    // Orders the change of stopping against the waits in pause(), so that none misses the wake-up.
    std::mutex pauseMutex;
    std::condition_variable pauseWake;

    // The pattern has to match the whole path. It is compiled before the lock is taken, and one
    // that does not compile throws there, which leaves the table untouched and returns false.
    bool addRoute(std::string method, const std::string& pattern, Handler handler) {
        try {
            auto route = std::make_shared<Route>(Route{std::move(method), std::regex(pattern), std::move(handler)});
            std::lock_guard lock(mutex);
            routes.push_back(std::move(route));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Waits real time; false when stop() cut it short.
    bool pause(double seconds) {
        // The condition is tested before sleeping, so once stop() has begun this returns false at
        // once. wait_for gives the condition's value, true for stopping, hence the negation.
        std::unique_lock lock(pauseMutex);
        return !pauseWake.wait_for(lock, toDuration(seconds), [this] { return stopping.load(); });
    }

    // Waits for `events` on fd; false on timeout, error or stop.
    bool waitFor(int fd, short events, double seconds) const {
        // Fixed once, so that interrupted or repeated polls do not lengthen the wait.
        auto deadline = Clock::now() + toDuration(seconds);
        for (;;) {
            if (stopping) {
                return false;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) {
                return false;
            }
            // wakeFd is never read, only written by stop(), so it stays readable and wakes all
            // waiting threads, not just the first.
            pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
            // The cap keeps the value within an int, and the loop polls again if time is left. The
            // extra millisecond makes up for rounding down: with 0.4 ms left, a time-out of 0
            // would spin until the deadline.
            int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60'000)) + 1);
            if (n < 0 && errno != EINTR) {
                return false;
            }
            if (n > 0) {
                // Errors and hang-ups count as ready too; the recv or send that follows then
                // reports them.
                return !stopping && (fds[0].revents != 0);
            }
        }
    }

    // Searches from the newest entry, since the request being answered is usually near the end. If
    // the log was cleared meanwhile, nothing is found and nothing changes.
    void setLoggedStatus(uint64_t id, int status) {
        {
            std::lock_guard lock(mutex);
            for (auto it = log.rbegin(); it != log.rend(); ++it) {
                if (it->id == id) {
                    it->request.status = status;
                    break;
                }
            }
        }
        logChanged.notify_all();
    }

    // Offers the request to the routes whose method and path match, newest first, until one
    // answers without setting passOn. A route added later thus overrides an earlier one for the
    // same path, and can hand back what it does not want.
    void route(Request& request, Response& response) {
        std::vector<std::shared_ptr<const Route>> candidates;
        {
            std::lock_guard lock(mutex);
            // Copies the pointers and releases the lock, so that a slow handler blocks nobody and
            // may itself call methods that take the mutex, such as baseURL().
            candidates = routes;
        }
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const Route& route = **it;
            // A HEAD request may use a GET route, so handlers need not be registered for both.
            bool methodMatches = route.method == "*" || route.method == request.method ||
                                 (request.method == "HEAD" && route.method == "GET");
            std::smatch match;
            if (!methodMatches || !std::regex_match(request.path, match, route.pattern)) {
                continue;
            }
            request.captures.clear();
            // Starts at 1 because match 0 is the whole path. An optional group that took no part
            // gives an empty string, so captures keep their positions: "/echo" has one empty
            // capture.
            for (std::size_t i = 1; i < match.size(); ++i) {
                request.captures.push_back(match[i].str());
            }
            try {
                route.handler(request, response);
            } catch (const std::exception& error) {
                // Throws away what the handler had set before it failed, so no half-made headers
                // or stream go out with the 500.
                response = Response();
                answerError(response, 500, error.what());
            }
            // What this route wrote is discarded, so the next older one starts from a fresh
            // response.
            if (response.passOn) {
                response = Response();
                continue;
            }
            return;
        }
        answerError(response, 404, "not found");
    }

    void handle(const httplib::Request& in, httplib::Response& out);
    void installBuiltInRoutes();
};

namespace {

// One accepted connection as the HTTP library's stream: reads are buffered (the library reads request lines
// a byte at a time), writes honour the connection's rate cap, every wait ends when the service stops.
class Connection final : public httplib::Stream {
public:
    // Borrows the socket: process_and_close_socket() closes it once this object is gone.
    Connection(int fd, DemoService::Impl& service) : fd_(fd), service_(service) {}

    // Buffered bytes count first: they have already left the socket, so poll would not report them
    // and a complete request could seem to be missing.
    bool is_readable() const override { return begin_ < end_ || service_.waitFor(fd_, POLLIN, kReadSeconds); }
    bool is_writable() const override { return !dropped_ && service_.waitFor(fd_, POLLOUT, kWriteSeconds); }

    // Used between requests, with the shorter keep-alive time, so an idle connection gives its
    // worker back sooner than one in the middle of a request.
    bool waitForRequest() const { return begin_ < end_ || service_.waitFor(fd_, POLLIN, kKeepAliveSeconds); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (dropped_) {
            return -1;
        }
        if (begin_ == end_) {
            if (!is_readable()) {
                return -1;
            }
            // A large read, such as a body, skips the extra copy. This happens only with the
            // buffer empty, so no bytes overtake earlier ones.
            if (size >= sizeof(buffer_)) {
                return receive(ptr, size);
            }
            ssize_t n = receive(buffer_, sizeof(buffer_));
            if (n <= 0) {
                return n;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    // May send less than asked and returns how much went out, as send does; the caller continues
    // from there.
    ssize_t write(const char* ptr, std::size_t size) override {
        if (dropped_ || service_.stopping) {
            return -1;
        }
        std::size_t n = size;
        if (rate_ > 0) {
            // Sends at most a twentieth of a second's worth at a time, each once the budget allows it.
            n = std::min<std::size_t>(size, std::max<uint64_t>(1, rate_ / 20));
            // The time since capRate() by which these bytes may have gone. At 100000 bytes a
            // second a piece is at most 5000 bytes: the first is due after 0.05 s, the second
            // after 0.1 s. Measuring from the start keeps small delays from adding up.
            double due = static_cast<double>(sent_ + n) / static_cast<double>(rate_);
            double elapsed = std::chrono::duration<double>(Clock::now() - since_).count();
            if (due > elapsed && !service_.pause(due - elapsed)) {
                return -1;
            }
        }
        if (!is_writable()) {
            return -1;
        }
        for (;;) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; the default would
            // raise SIGPIPE, which ends the process.
            ssize_t written = ::send(fd_, ptr, n, MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written > 0) {
                sent_ += static_cast<uint64_t>(written);
            }
            return written < 0 ? -1 : written;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return fd_; }

    // Only marks the connection: reads and writes fail from then on, so no answer reaches the
    // client, and the loop in process_and_close_socket() closes the socket.
    void drop() { dropped_ = true; }
    bool dropped() const { return dropped_; }
    // Called for each request, also with 0, which lifts the cap of the one before. The count and
    // clock restart, so time spent idle earlier does not add up to a burst now.
    void capRate(uint64_t bytesPerSecond) {
        rate_ = bytesPerSecond;
        sent_ = 0;
        since_ = Clock::now();
    }

private:
    ssize_t receive(char* ptr, std::size_t size) {
        for (;;) {
            ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return n;
        }
    }

    void address(bool remote, std::string& ip, int& port) const {
        // Large enough for either address family; ss_family tells which one was filled in.
        sockaddr_storage storage{};
        socklen_t length = sizeof(storage);
        auto* raw = reinterpret_cast<sockaddr*>(&storage);
        // On failure ip and port keep what the caller put in them.
        if ((remote ? ::getpeername(fd_, raw, &length) : ::getsockname(fd_, raw, &length)) != 0) {
            return;
        }
        char text[INET6_ADDRSTRLEN] = {};
        if (storage.ss_family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
            port = ntohs(v4->sin_port);
        } else if (storage.ss_family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    const int fd_;
    DemoService::Impl& service_;
    char buffer_[4096];
    // The unread bytes are buffer_[begin_, end_). They outlive a request: what a client sent ahead
    // of its next one is still here when waitForRequest() looks.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool dropped_ = false;
    uint64_t rate_ = 0; // bytes per second of the current answer; 0 = no cap
    uint64_t sent_ = 0;
    Clock::time_point since_ = Clock::now();
};

// The library's server with our own connection loop, so faults and rate caps reach the socket.
class Server final : public httplib::Server {
public:
    // Sends the methods registered here to the service's handle(), so that routing, faults and
    // logging are decided there and not by the library's own route table.
    explicit Server(DemoService::Impl& service) : service_(service) {
        // The library takes ownership of the pool.
        new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
        set_keep_alive_max_count(kKeepAliveRequests); // what the Keep-Alive header announces
        set_keep_alive_timeout(static_cast<time_t>(kKeepAliveSeconds));
        // The library's default adds SO_REUSEPORT, which would let a second service share (and steal from) a
        // port in use.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        Handler handler = [&service](const httplib::Request& in, httplib::Response& out) { service.handle(in, out); };
        // A dot does not match line breaks, and a decoded path may contain them.
        const std::string everything = R"([\s\S]*)";
        // The library serves HEAD through the GET handlers, so it needs no line of its own.
        Get(everything, handler);
        Post(everything, handler);
        Put(everything, handler);
        Patch(everything, handler);
        Delete(everything, handler);
        Options(everything, handler);
    }

private:
    // Runs on a worker thread for the whole life of one connection, up to the keep-alive limit,
    // and closes the socket on the way out.
    bool process_and_close_socket(socket_t sock) override {
        // Headers and body go out in separate writes: without this the body waits for a delayed ACK.
        int yes = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        bool ok = false;
        {
            Connection connection(sock, service_);
            currentConnection = &connection;
            // On the last permitted request left is 1, which tells the library to announce that
            // the connection closes.
            for (int left = kKeepAliveRequests; left > 0 && connection.waitForRequest(); --left) {
                bool closed = false;
                // Ranges are applied by the service, after faults: the library must not apply them again.
                ok = process_request(connection, left == 1, closed,
                                     [](httplib::Request& request) { request.ranges.clear(); });
                if (!ok || closed || connection.dropped()) {
                    break;
                }
            }
            // The worker goes on to serve other sockets, so the pointer must not outlive the
            // connection it points to.
            currentConnection = nullptr;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    DemoService::Impl& service_;
};

} // namespace

// Takes one request through all its steps: copy it, log it, pick up a fault for its path, route it
// or answer with the fault, apply a range, and hand the body to the library as a provider. The
// library calls the provider after this returns, so whatever it uses must be owned by it or by the
// service.
void DemoService::Impl::handle(const httplib::Request& in, httplib::Response& out) {
    Request request;
    request.method = in.method;
    request.path = in.path;
    request.target = in.target;
    request.params = in.params;
    request.body = in.body;
    request.remotePort = in.remote_port;
    for (const auto& [name, value] : in.headers) {
        // The library adds these four itself; leaving them out keeps the log and /echo to what the
        // client sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
            request.headers.emplace_back(name, value);
        }
    }
    for (const auto& [name, file] : in.files) {
        request.parts.push_back({file.name, file.filename, file.content_type, file.content});
    }

    Fault fault;
    uint64_t logId = 0;
    uint64_t rate = 0;
    {
        std::lock_guard lock(mutex);
        // Logged before any fault acts, so a dropped request is counted too; its status stays 0.
        logId = nextLogId++;
        LoggedRequest logged{
            request.method, request.path, request.params, request.headers, request.body, request.remotePort, 0};
        log.push_back({logId, std::move(logged)});
        auto found = faults.find(request.path);
        if (found != faults.end()) {
            fault = found->second;
            // Counts down under the same lock as the lookup, so two requests at once cannot use up
            // one turn twice. A count of 2 hits two requests and is then removed; one that starts
            // at 0 stays until it is cleared.
            if (found->second.count > 0 && --found->second.count == 0) {
                faults.erase(found);
            }
        }
        // A fault's own rate takes the place of the general limit, even a stricter one.
        rate = fault.bytesPerSecond > 0 ? fault.bytesPerSecond : rateLimit;
    }
    logChanged.notify_all();

    Connection* connection = currentConnection;
    // The delay comes first, so a fault with both waits and then drops. A delay cut short by
    // stop() also ends in a drop.
    if ((fault.delay > 0 && !pause(fault.delay)) || fault.dropConnection) {
        if (connection != nullptr) {
            connection->drop();
        }
        return;
    }
    if (connection != nullptr) {
        connection->capRate(rate);
    }

    Response response;
    // Only the first fault that applies makes the answer, in this order, and the routes are then
    // not asked. The faults on the body further down can still be combined with any of them.
    if (fault.status != 0) {
        answerError(response, fault.status, "fault");
    } else if (fault.refuseRange && !request.header("Range").empty()) {
        answerError(response, 416, "range refused");
    } else if (fault.malformedJSON) {
        // The text breaks off inside a string on purpose, so that it arrives whole but does not
        // parse.
        response.setJSON(R"({"status": "ok", "items": [{"id": 1, "title": "broken)");
    } else {
        route(request, response);
    }
    // Only a 200 whose handler opted in is sliced; error answers go out whole, whatever Range
    // says. With ignoreRange the client gets the full body although ranges are announced.
    if (response.acceptsRanges && response.status == 200) {
        response.setHeader("Accept-Ranges", "bytes");
        std::string range = request.header("Range");
        if (!range.empty() && !fault.ignoreRange && !ifRangeFails(request, response)) {
            applyRange(range, response);
        }
    }

    out.status = response.status;
    for (const auto& [name, value] : response.headers) {
        out.set_header(name, value);
    }
    // Taken after applyRange(), so it is the length of the slice where there is one.
    uint64_t length = response.bodyLength();
    std::function<std::string(uint64_t, std::size_t)> reader = response.streamReader;
    if (!reader) {
        // The body moves into a shared string because the provider runs after response is gone,
        // and the copies of the reader must all see the same text.
        reader = [body = std::make_shared<std::string>(std::move(response.body))](uint64_t offset, std::size_t size) {
            return body->substr(offset, size);
        };
    }
    // Sends [offset, limit) of the body in chunks; fails (closing the connection) at `limit` when it is short
    // of the declared length.
    auto provide = [reader](uint64_t limit) {
        return [reader, limit](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset >= limit) {
                return false;
            }
            // The size the library suggests is ignored; chunks are at most kChunk, and the last
            // one is whatever remains before the limit.
            std::size_t size = static_cast<std::size_t>(std::min<uint64_t>(kChunk, limit - offset));
            std::string data = reader(offset, size);
            // A short read fails here: padding it or going on would send wrong bytes under the
            // declared length.
            return data.size() == size && sink.write(data.data(), data.size());
        };
    };
    // An empty body needs its own path: provide(0) would fail at offset 0 and close the connection
    // as though the answer were broken.
    if (length == 0) {
        out.set_content("", response.contentType);
    } else if (fault.truncateBody) {
        // The header declares the full length but the provider fails at the half: of 1000 bytes
        // the client gets 500 and then a closed connection.
        out.set_content_provider(static_cast<std::size_t>(length), response.contentType, provide(length / 2));
    } else if (fault.stall) {
        // Half the body, then silence: the connection stays open until the client's time-out ends it.
        auto half = provide(length / 2);
        out.set_content_provider(static_cast<std::size_t>(length), response.contentType,
                                 [this, half, length](std::size_t offset, std::size_t size, httplib::DataSink& sink) {
                                     if (offset < length / 2) {
                                         return half(offset, size, sink);
                                     }
                                     while (sink.is_writable() && pause(0.05)) {
                                     }
                                     return false;
                                 });
    } else {
        out.set_content_provider(static_cast<std::size_t>(length), response.contentType, provide(length));
    }
    // Recorded before the body is sent, so a logged status does not mean that the client has
    // received everything. A truncated answer is logged with its ordinary status.
    setLoggedStatus(logId, response.status);
}

// Runs in the constructor, ahead of routes added from outside, so these are searched last and can
// be overridden. The fixture handler holds a plain this: the route belongs to this object, and a
// shared pointer in it would keep the object alive for good.
void DemoService::Impl::installBuiltInRoutes() {
    addRoute("GET", "/fixtures/(.+)", [this](const Request& request, Response& response) {
        const std::string& name = request.captures.at(0);
        if (!isSafeRelativePath(name)) {
            answerError(response, 404, "not found");
            return;
        }
        // The exact name is tried first, then with ".json", so "/fixtures/home" finds home.json.
        for (const std::string& candidate : {name, name + ".json"}) {
            if (auto text = readWholeFile(fixturesDirectory + "/" + candidate)) {
                response.status = 200;
                response.contentType = contentTypeFor(candidate);
                response.body = std::move(*text);
                return;
            }
        }
        answerError(response, 404, "no such fixture");
    });
    // Fifteen digits at most keep stoull from overflowing. The body is generated piece by piece as
    // it is sent, so a huge length costs no memory.
    addRoute("GET", "/bytes/([0-9]{1,15})", [](const Request& request, Response& response) {
        uint64_t length = std::stoull(request.captures.at(0));
        response.status = 200;
        response.contentType = "application/octet-stream";
        response.acceptsRanges = true;
        response.setStream(length, [](uint64_t offset, std::size_t size) { return generatedBytes(offset, size); });
    });
    addRoute("*", "/echo(/.*)?", [](const Request& request, Response& response) {
        // A request body may hold bytes that are not UTF-8, on which dump would throw by default;
        // here they become replacement characters.
        response.setJSON(echoOf(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
    addRoute("*", "/status/([0-9]{3})", [](const Request& request, Response& response) {
        int status = std::stoi(request.captures.at(0));
        answerError(response, status, status < 400 ? "" : "status asked for");
    });
}

// DemoService

DemoService::DemoService() : DemoService(defaultMediaDirectory(), defaultFixturesDirectory()) {}

DemoService::DemoService(std::string mediaDirectory, std::string fixturesDirectory)
    : impl_(std::make_shared<Impl>(std::move(mediaDirectory), std::move(fixturesDirectory))) {
    impl_->installBuiltInRoutes();
    addStaticDirectory("/media/", impl_->mediaDirectory);
}

// Ends the listener and the workers first, since they use impl_ through plain references.
DemoService::~DemoService() {
    stop();
}

// False when already running, when the eventfd cannot be made or when the address cannot be bound.
// A failed start leaves the service stopped, so it can be tried again, perhaps with another port.
bool DemoService::start(int port) {
    std::lock_guard run(impl_->runMutex);
    if (impl_->server) {
        return false;
    }
    // Still true after an earlier stop(). This and wakeFd must be set before the server accepts,
    // because workers read both without taking runMutex.
    impl_->stopping = false;
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl_->wakeFd < 0) {
        return false;
    }
    auto server = std::make_unique<Server>(*impl_);
    const std::string address = this->address();
    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port(address);
    } else if (server->bind_to_port(address, port)) {
        bound = port;
    }
    // Only wakeFd needs undoing by hand; the server is still local and goes with the return.
    if (bound <= 0) {
        ::close(impl_->wakeFd);
        impl_->wakeFd = -1;
        return false;
    }
    // The thread uses a plain pointer, which stays valid because stop() joins the thread before it
    // destroys the server.
    httplib::Server* raw = server.get();
    impl_->server = std::move(server);
    impl_->listener = std::thread([raw] { raw->listen_after_bind(); });
    // The socket already listens; stop() needs the accept loop to have begun, or it would not end it.
    while (!raw->is_running()) {
        std::this_thread::yield();
    }
    // Set last, so isRunning() turns true only when connections are being accepted.
    impl_->port = bound;
    return true;
}

// Does nothing when not running, so it may be called repeatedly. The order matters: raise the
// flag, wake the waits, end the accept loop, join, and only then free what the workers were using.
void DemoService::stop() {
    std::lock_guard run(impl_->runMutex);
    if (!impl_->server) {
        return;
    }
    {
        // Without the lock the flag could change between a thread's test in pause() and its sleep;
        // that thread would miss the notification and sleep out its full time.
        std::lock_guard lock(impl_->pauseMutex);
        impl_->stopping = true;
    }
    impl_->pauseWake.notify_all();
    uint64_t one = 1;
    // Wakes the threads blocked in poll, which the condition variable does not reach.
    [[maybe_unused]] ssize_t written = ::write(impl_->wakeFd, &one, sizeof(one));
    impl_->server->stop();
    // The library shuts its pool down and waits for the workers before listen_after_bind returns,
    // so after this join nothing uses the server or wakeFd.
    impl_->listener.join();
    impl_->server.reset();
    ::close(impl_->wakeFd);
    impl_->wakeFd = -1;
    impl_->port = 0;
    impl_->logChanged.notify_all();
}

bool DemoService::isRunning() const {
    return impl_->port != 0;
}

int DemoService::port() const {
    return impl_->port;
}

// The port part is 0 until start() has succeeded, so ask for URLs after starting, above all with a
// port the system picks.
std::string DemoService::baseURL() const {
    return "http://" + address() + ":" + std::to_string(impl_->port.load());
}

std::string DemoService::address() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->address;
}

// start() reads the address once, when it binds, so set it before starting.
void DemoService::setAddress(std::string address) {
    std::lock_guard lock(impl_->mutex);
    impl_->address = std::move(address);
}

std::string DemoService::url(std::string_view path) const {
    return baseURL() + std::string(path);
}

std::string DemoService::mediaBaseURL() const {
    // Copied in a scope of its own: baseURL() takes the same mutex through address(), and locking
    // it twice on one thread would hang.
    std::string host;
    {
        std::lock_guard lock(impl_->mutex);
        host = impl_->mediaHost;
    }
    return host.empty() ? baseURL() : "http://" + host + ":" + std::to_string(impl_->port.load());
}

void DemoService::setMediaHost(std::string host) {
    std::lock_guard lock(impl_->mutex);
    impl_->mediaHost = std::move(host);
}

bool DemoService::addRoute(std::string method, std::string pattern, Handler handler) {
    return impl_->addRoute(std::move(method), pattern, std::move(handler));
}

// The path is taken literally, not as a pattern. The file is read anew for each request, so an
// edited fixture shows without a restart, and a missing one is noticed only then, as a 404.
void DemoService::addFixtureRoute(std::string method, std::string path, std::string fixtureName) {
    std::string directory = impl_->fixturesDirectory;
    impl_->addRoute(std::move(method), escapeRegex(path), [directory, fixtureName](const Request&, Response& response) {
        for (const std::string& candidate : {fixtureName, fixtureName + ".json"}) {
            if (!isSafeRelativePath(candidate)) {
                continue;
            }
            if (auto text = readWholeFile(directory + "/" + candidate)) {
                response.status = 200;
                response.contentType = contentTypeFor(candidate);
                response.body = std::move(*text);
                return;
            }
        }
        answerError(response, 404, "no such fixture");
    });
}

// Give the prefix with its final slash: with "/media", a request for "/media/a.mp4" would capture
// "/a.mp4", whose empty first segment is refused.
void DemoService::addStaticDirectory(std::string urlPrefix, std::string directory) {
    impl_->addRoute("GET", escapeRegex(urlPrefix) + "(.+)", [directory](const Request& request, Response& response) {
        const std::string& relative = request.captures.at(0);
        // The name is checked before the file system is touched, and both failures give the same
        // 404.
        if (!isSafeRelativePath(relative) || !serveFile(directory + "/" + relative, response)) {
            answerError(response, 404, "not found");
        }
    });
}

// Replaces the fault already set for the path, with whatever was left of its count.
void DemoService::setFault(std::string path, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[std::move(path)] = fault;
}

void DemoService::clearFault(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.erase(path);
}

void DemoService::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

// Read once per request, so a change applies to later requests and not to answers already being
// sent.
void DemoService::setRateLimit(uint64_t bytesPerSecond) {
    std::lock_guard lock(impl_->mutex);
    impl_->rateLimit = bytesPerSecond;
}

// A copy in order of arrival, which the caller may read while requests go on. A status of 0 marks
// one that is not answered yet or was dropped.
std::vector<LoggedRequest> DemoService::requestLog() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<LoggedRequest> copy;
    copy.reserve(impl_->log.size());
    for (const auto& entry : impl_->log) {
        copy.push_back(entry.request);
    }
    return copy;
}

void DemoService::clearRequestLog() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

// An empty path counts all requests.
std::size_t DemoService::requestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<std::size_t>(std::count_if(impl_->log.begin(), impl_->log.end(), [&](const LogEntry& entry) {
        return path.empty() || entry.request.path == path;
    }));
}

// Counts requests that have arrived, answered or not, including those logged before the call.
// handle() notifies after adding an entry, and the wait releases the mutex meanwhile, so it does
// not hold requests up. False when the time runs out first.
bool DemoService::waitForRequests(std::string_view path, std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->logChanged.wait_for(lock, toDuration(timeoutSeconds), [&] {
        return static_cast<std::size_t>(std::count_if(impl_->log.begin(), impl_->log.end(), [&](const LogEntry& e) {
                   return path.empty() || e.request.path == path;
               })) >= count;
    });
}

const std::string& DemoService::mediaDirectory() const {
    return impl_->mediaDirectory;
}

std::string DemoService::mediaProblem() const {
    std::error_code ec;
    // One clip stands for the whole set. With the error code given, a folder that cannot be
    // reached counts as missing instead of throwing.
    if (std::filesystem::is_regular_file(std::filesystem::path(impl_->mediaDirectory) / "clip_640x360.mp4", ec)) {
        return {};
    }
    return "the demo media are missing from " + impl_->mediaDirectory +
           " (they are made when the demo service is built): the demo videos will not play";
}

const std::string& DemoService::fixturesDirectory() const {
    return impl_->fixturesDirectory;
}

namespace {
// An installed app carries the demo's media and fixtures beside its resources, so it keeps working once the
// build tree is gone; runs from the tree use the tree's.
std::string installedOr(const char* folder, const char* inTree) {
    const std::string installed = ns::Bundle::shared()->resourcePath() + "/demo/" + folder;
    std::error_code ec;
    // Tests the folder only, not its contents: an installed folder is used even when it is empty.
    return std::filesystem::is_directory(installed, ec) ? installed : inTree;
}
} // namespace

std::string DemoService::defaultMediaDirectory() {
    return installedOr("media", QIRO_DEMO_MEDIA);
}

std::string DemoService::defaultFixturesDirectory() {
    return installedOr("fixtures", QIRO_DEMO_FIXTURES);
}

// The byte at position p is byte p % 8 of the word mixed from p / 8, so it does not depend on how
// a body is cut up, and a range matches the same part of the whole. Offset 10 with length 8 takes
// lanes 2 to 7 of word 1, then lanes 0 and 1 of word 2.
std::string DemoService::generatedBytes(uint64_t offset, std::size_t length) {
    std::string out(length, '\0');
    std::size_t i = 0;
    while (i < length) {
        uint64_t position = offset + i;
        uint64_t word = mix(position >> 3);
        for (unsigned lane = position & 7; lane < 8 && i < length; ++lane, ++i) {
            out[i] = static_cast<char>((word >> (lane * 8)) & 0xff);
        }
    }
    return out;
}

// Ignores case, as HTTP header names do. The first of several wins, and an absent header looks the
// same as an empty one.
std::string LoggedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return {};
}

} // namespace demo
