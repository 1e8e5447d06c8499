/*
 * Plays back stubbed answers through the Transport interface. start() logs the request, copies the
 * matching answer into a Pending entry under a new id and schedules deliver() on the main run
 * loop, which runs the handlers in the order response, data, then finish or fail. mutex_ guards
 * the tables and is released before a handler runs, so handlers may call back into the transport.
 * Each Pending has its own lock, which cancel() takes to stop the handlers not yet run.
 */
#include "platform/network/FakeTransport.h"

#include "platform/foundation/RunLoop.h"

namespace net {

struct FakeTransport::Pending {
    Handlers handlers;
    Answer answer;
    std::string url;
    ns::PerformId perform = 0;
    // Recursive because a handler may call cancel() for its own task, which locks this again on
    // the same thread.
    std::recursive_mutex deliver; // held while handlers run
    bool cancelled = false;       // deliver
};

void FakeTransport::stub(std::string method, std::string url, Answer answer) {
    std::lock_guard lock(mutex_);
    stubs_[{std::move(method), std::move(url)}] = std::move(answer);
}

void FakeTransport::stubBody(std::string url, std::string body, std::string contentType) {
    Answer a;
    a.body = std::move(body);
    a.headers.set("Content-Type", std::move(contentType));
    stub(std::move(url), std::move(a));
}

std::vector<URLRequest> FakeTransport::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

size_t FakeTransport::requestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

size_t FakeTransport::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

Transport::TaskId FakeTransport::start(const URLRequest& request, Handlers handlers) {
    auto pending = std::make_shared<Pending>();
    pending->handlers = std::move(handlers);
    pending->url = request.url();
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
        // A stub for the exact method wins over one stored under the empty method.
        auto it = stubs_.find({request.httpMethod(), request.url()});
        if (it == stubs_.end()) {
            it = stubs_.find({"", request.url()});
        }
        if (it != stubs_.end()) {
            // Copied, so replacing the stub later does not change a request already started.
            pending->answer = it->second;
        } else {
            // Status 0 keeps deliver() from calling the response handler, so only fail runs.
            pending->answer.status = 0;
            pending->answer.error = Error::make(ErrorCannotConnectToHost, "no stub for this request");
        }
        id = nextId_++;
        pending_[id] = pending;
    }
    // The table holds the lasting reference. Once cancel() has dropped the entry, the lock fails
    // and deliver() is not called.
    std::weak_ptr<Pending> weak = pending;
    pending->perform = ns::RunLoop::main().performAfter(pending->answer.delay, [this, id, weak] {
        if (weak.lock()) {
            deliver(id);
        }
    });
    return id;
}

void FakeTransport::deliver(TaskId id) {
    std::shared_ptr<Pending> p;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it == pending_.end()) {
            return;
        }
        p = it->second;
    }
    struct Done { // the task leaves the table when delivery ends, so a handler can still cancel it
        FakeTransport* self;
        TaskId id;
        ~Done() {
            std::lock_guard lock(self->mutex_);
            self->pending_.erase(id);
        }
    } done{this, id};
    // Declared after done, so it is released before the destructor of done takes mutex_.
    std::lock_guard lock(p->deliver);
    const Answer& a = p->answer;
    // Asked again before each handler, since the previous one may have cancelled the task.
    auto live = [&] { return !p->cancelled; };
    if (a.status != 0 && live() && p->handlers.response) {
        HTTPHeaders headers = a.headers;
        // A 5-byte body without its own Content-Length is announced as "5"; an answer that ends in
        // an error gets no such header.
        if (!headers.contains("Content-Length") && !a.error) {
            headers.set("Content-Length", std::to_string(a.body.size()));
        }
        p->handlers.response(HTTPURLResponse(p->url, a.status, headers));
    }
    if (a.error) {
        if (live() && p->handlers.fail) {
            Error e = *a.error;
            e.httpStatus = a.status;
            e.failingURL = p->url;
            p->handlers.fail(e);
        }
        return;
    }
    // A limit of 0 or less means no limit. With a limit of 16, 16 bytes pass and 17 fail, after
    // the response handler has already run.
    if (p->handlers.bodyLimit > 0 && std::int64_t(a.body.size()) > p->handlers.bodyLimit) {
        if (live() && p->handlers.fail) {
            p->handlers.fail(Error::make(ErrorDataLengthExceedsMaximum, "the body is larger than allowed", a.status));
        }
        return;
    }
    if (!a.body.empty() && live() && p->handlers.data) {
        p->handlers.data(a.body);
    }
    if (live() && p->handlers.finish) {
        p->handlers.finish();
    }
}

FakeTransport::~FakeTransport() {
    std::lock_guard lock(mutex_);
    for (auto& [id, p] : pending_) {
        ns::RunLoop::main().cancelPerform(p->perform);
    }
}

void FakeTransport::cancel(TaskId id) {
    std::shared_ptr<Pending> p;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it != pending_.end()) {
            p = it->second;
            pending_.erase(it);
        }
    }
    if (!p) {
        return;
    }
    ns::RunLoop::main().cancelPerform(p->perform);
    // Waits for handlers running on another thread, so none of them starts after cancel() returns.
    std::lock_guard lock(p->deliver);
    p->cancelled = true;
}

} // namespace net
