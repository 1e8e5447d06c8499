#pragma once

// Internal to the SQLite layer: the handle a Database and its cursors share, with the lock that serializes
// them. Not for use outside platform/sqlite.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

struct sqlite3;

namespace db {

class Connection {
public:
    // Re-entrant for the thread that holds it. A hold is counted, not tied to a scope, so a cursor or a
    // transaction can keep it between calls; unlock() ends one hold.
    void lock() {
        std::unique_lock guard(mutex_);
        auto me = std::this_thread::get_id();
        released_.wait(guard, [&] { return depth_ == 0 || owner_ == me; });
        owner_ = me;
        ++depth_;
    }
    void unlock() {
        std::lock_guard guard(mutex_);
        if (depth_ > 0 && --depth_ == 0) {
            owner_ = {};
            released_.notify_all();
        }
    }

    // The fields below are guarded by lock().
    sqlite3* handle = nullptr;
    std::string path;
    int lastErrorCode = 0;
    std::string lastErrorMessage = "not an error";
    bool transactionHeld = false; // a begin...() keeps one hold until commit() or rollback()

    void recordSuccess() {
        lastErrorCode = 0;
        lastErrorMessage = "not an error";
    }
    void recordError(int code, std::string message) {
        lastErrorCode = code;
        lastErrorMessage = std::move(message);
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

// Holds the connection for a scope.
class ConnectionHold {
public:
    explicit ConnectionHold(Connection& connection) : connection_(connection) { connection_.lock(); }
    ~ConnectionHold() { connection_.unlock(); }
    ConnectionHold(const ConnectionHold&) = delete;
    ConnectionHold& operator=(const ConnectionHold&) = delete;

private:
    Connection& connection_;
};

} // namespace db
