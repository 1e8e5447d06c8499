#pragma once
// The desktop's push delivery: a Unix stream socket in the app's data folder ("push.sock", readable and writable
// by the user only) on which a sender writes one JSON object and closes. Each complete, well-formed object is
// handed to the application on the main loop as a remote notification, so it takes the same path a platform
// push takes (and the same payload checks). Longer messages (over 8 KiB), messages not complete within 2 s of the
// connection, and malformed JSON are dropped with a log line. Messages that arrive before the main loop has taken
// the previous one replace it: a burst is one notification, the newest.
//
// Thread: a listener thread of its own reads the socket; delivery is posted to the main run loop.
#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class NQPushChannel {
public:
    static constexpr std::size_t kMaxMessageBytes = 8192;
    static constexpr int kMessageDeadlineMs = 2000;
    static constexpr const char* kSocketFileName = "push.sock";

    // <sandbox library>/push.sock
    static std::string defaultSocketPath();

    // Listens on `path` (an old socket file there is replaced). Null with `error` set when it cannot.
    static std::unique_ptr<NQPushChannel> listen(const std::string& path, std::string* error = nullptr);
    ~NQPushChannel(); // stops listening and removes the socket file

    const std::string& path() const { return path_; }

private:
    NQPushChannel(std::string path, int listenFd, int wakeFd);
    void run();
    void readOne(int fd);
    void deliver(ns::Value payload);

    // The newest message the main loop has not taken yet; shared with the delivery posted to it.
    struct Pending {
        std::mutex mutex;
        std::optional<ns::Value> payload; // mutex
    };

    std::string path_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    std::thread thread_;
};
