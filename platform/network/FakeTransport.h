#pragma once

#include "platform/network/Transport.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace net {

// A transport for tests: answers by method and URL from stubs, logs every request, and delivers after a delay
// measured on the main run loop's clock (so a ManualClock drives it). A request without a stub fails with
// ErrorCannotConnectToHost.
//
// Threads: stub/requests/start/cancel from any thread; handlers run on the main run loop.
class FakeTransport final : public Transport {
public:
    struct Answer {
        int status = 200;
        HTTPHeaders headers;
        std::string body;
        std::optional<Error> error; // fail with this (after the response, when status is not 0)
        double delay = 0;           // seconds on the loop clock before anything is delivered
    };

    FakeTransport() = default;
    ~FakeTransport() override;

    // method "" answers every method. A later stub for the same key replaces the earlier one.
    void stub(std::string method, std::string url, Answer answer);
    void stub(std::string url, Answer answer) { stub("", std::move(url), std::move(answer)); }
    // Convenience: a 200 with the body and Content-Type.
    void stubBody(std::string url, std::string body, std::string contentType = "application/json");

    std::vector<URLRequest> requests() const;
    size_t requestCount() const;
    size_t pendingCount() const; // started, not yet delivered or cancelled

    TaskId start(const URLRequest& request, Handlers handlers) override;
    void cancel(TaskId task) override;

private:
    struct Pending;
    void deliver(TaskId id);

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Answer> stubs_; // mutex_
    std::vector<URLRequest> log_;                                 // mutex_
    std::map<TaskId, std::shared_ptr<Pending>> pending_;          // mutex_
    TaskId nextId_ = 1;                                           // mutex_
};

} // namespace net
