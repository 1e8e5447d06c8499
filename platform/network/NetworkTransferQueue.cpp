/*
 * Runs transfer operations with a limit on how many are active at once. An added operation is
 * reset and joins the back of `waiting`; pump moves operations from the front into `running` and
 * starts them; the end of a transfer leads to ended, which frees the slot, pumps again and posts
 * the completion to the main thread. Whichever of ended and cancel removes the entry from
 * `running` under the mutex settles the outcome, so a cancelled operation gets no completion. The
 * state sits in a shared core because transport handlers hold on to it.
 */
#include "platform/network/NetworkTransferQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/SharedInstance.h"

#include <deque>
#include <map>
#include <vector>

namespace net {

struct NetworkTransferQueueCore : std::enable_shared_from_this<NetworkTransferQueueCore> {
    using Finished = NetworkTransferQueue::Finished;
    // Keeps its operation alive while queued or running. Task and transport are filled in at the
    // start; the transport is remembered so that a cancel reaches the one that issued the task,
    // even if the shared one has changed.
    struct Entry {
        std::shared_ptr<NetworkTransferOperation> op;
        Finished finished;
        Transport::TaskId task = 0;
        std::shared_ptr<Transport> transport;
    };

    NetworkTransferQueueCore(int max, std::shared_ptr<Transport> transport)
        : maxConcurrent(max), fixedTransport(std::move(transport)) {}

    const int maxConcurrent;
    const std::shared_ptr<Transport> fixedTransport;
    mutable std::mutex mutex;
    std::deque<Entry> waiting;                          // mutex
    // The raw pointer is a dependable key because the entry's own `op` keeps the object alive.
    std::map<NetworkTransferOperation*, Entry> running; // mutex

    // Fills the free slots: with a limit of 2, one running and three waiting, it starts one and
    // leaves two. It takes the mutex itself, so call it without holding the lock.
    void pump() {
        std::lock_guard lock(mutex);
        while (!waiting.empty() && int(running.size()) < maxConcurrent) {
            Entry entry = std::move(waiting.front());
            waiting.pop_front();
            // Read before the move, which leaves entry.op empty.
            NetworkTransferOperation* key = entry.op.get();
            auto& slot = running[key] = std::move(entry);
            // Started under the lock, so a hook that ends the transfer finds its entry.
            startLocked(slot);
        }
    }

    void startLocked(Entry& entry) {
        std::shared_ptr<NetworkTransferOperation> op = entry.op;
        std::shared_ptr<NetworkTransferQueueCore> self = shared_from_this();
        op->state_ = NetworkTransferOperation::State::Executing;
        entry.transport = fixedTransport ? fixedTransport : Transport::shared();
        Transport::Handlers h;
        h.pieceBytes = op->receivePieceSize();
        h.response = [op](const HTTPURLResponse& response) {
            op->expected_ = response.expectedContentLength();
            op->connectionDidReceiveResponse(response);
        };
        h.data = [op](std::string_view data) {
            // fetch_add returns the count before the addition, so the size is added again: 1000
            // bytes held and 500 arriving report 1500.
            std::int64_t total = op->received_.fetch_add(std::int64_t(data.size())) + std::int64_t(data.size());
            op->connectionDidReceiveData(data);
            // The data hook may have cancelled its own operation, in which case no progress is
            // reported.
            if (op->progress && !op->isCancelled()) {
                op->progress(total, op->expected_);
            }
        };
        // The hook runs before ended, so whatever it stores is in place when the completion is
        // called.
        h.finish = [self, op] {
            op->connectionDidFinishLoading();
            self->ended(op.get());
        };
        h.fail = [self, op](const Error& error) {
            op->connectionDidFailWithError(error);
            self->ended(op.get());
        };
        // The mutex is held here and ended locks it too, so the transport must not call finish or
        // fail from inside start.
        entry.task = entry.transport->start(op->request(), std::move(h));
    }

    void ended(NetworkTransferOperation* op) {
        Entry entry;
        {
            std::lock_guard lock(mutex);
            auto it = running.find(op);
            if (it == running.end()) {
                return; // cancelled meanwhile
            }
            entry = std::move(it->second);
            running.erase(it);
            // Set under the lock, so it cannot overwrite the Waiting state of an operation that is
            // added again right after its entry is gone.
            op->state_ = NetworkTransferOperation::State::Finished;
        }
        // The next transfer starts before the completion is posted, so a busy main thread does not
        // hold up the queue.
        pump();
        if (entry.finished) {
            ns::dispatchAsyncMain([finished = std::move(entry.finished), op = entry.op] { finished(op); });
        }
    }

    void cancel(const std::shared_ptr<NetworkTransferOperation>& op) {
        Entry entry;
        {
            std::lock_guard lock(mutex);
            for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                if (it->op == op) {
                    // A waiting operation has no transfer to stop and occupies no slot, so neither
                    // the transport nor pump is needed. Its completion is dropped with the entry.
                    waiting.erase(it);
                    op->cancelled_ = true;
                    op->state_ = NetworkTransferOperation::State::Finished;
                    return;
                }
            }
            auto it = running.find(op.get());
            if (it == running.end()) {
                return;
            }
            op->cancelled_ = true;
            // The entry is taken out and the lock released before the transport is told to cancel.
            // That call waits for a running hook, which may itself be waiting for this mutex in
            // ended; holding it would block both.
            entry = std::move(it->second);
            running.erase(it);
        }
        // Returns once no hook of the operation runs (re-entrant from the operation's own hook).
        entry.transport->cancel(entry.task);
        op->state_ = NetworkTransferOperation::State::Finished;
        pump();
    }
};

// A limit below 1 is raised to 1, since pump would otherwise never start anything.
NetworkTransferQueue::NetworkTransferQueue(int maxConcurrent, std::shared_ptr<Transport> transport)
    : core_(std::make_shared<NetworkTransferQueueCore>(maxConcurrent > 0 ? maxConcurrent : 1, std::move(transport))) {}

NetworkTransferQueue::~NetworkTransferQueue() {
    // Running transfers hold the core through their handlers and would carry on after the queue
    // object is gone.
    cancelAllOperations();
}

std::shared_ptr<NetworkTransferQueue> NetworkTransferQueue::shared() {
    return ns::sharedInstance<NetworkTransferQueue>().get();
}

std::shared_ptr<NetworkTransferQueue>
NetworkTransferQueue::exchangeShared(std::shared_ptr<NetworkTransferQueue> replacement) {
    return ns::sharedInstance<NetworkTransferQueue>().exchange(std::move(replacement));
}

int NetworkTransferQueue::maxConcurrent() const {
    return core_->maxConcurrent;
}

void NetworkTransferQueue::addNetworkTransferOperation(const std::shared_ptr<NetworkTransferOperation>& op,
                                                       Finished finished) {
    if (!op) {
        return;
    }
    {
        std::lock_guard lock(core_->mutex);
        // An operation already running or waiting is left as it is, and the new completion is
        // ignored. One that has finished may be added again.
        if (core_->running.count(op.get())) {
            return;
        }
        for (const auto& e : core_->waiting) {
            if (e.op == op) {
                return;
            }
        }
        op->cancelled_ = false;
        op->received_ = 0;
        op->expected_ = -1;
        {
            // Lock order is the core's mutex, then the operation's. Code holding the operation's
            // mutex must not call into the queue.
            std::lock_guard opLock(op->mutex_);
            op->response_.reset();
            op->body_.clear();
            op->error_.reset();
        }
        op->state_ = NetworkTransferOperation::State::Waiting;
        core_->waiting.push_back(NetworkTransferQueueCore::Entry{op, std::move(finished), 0, nullptr});
    }
    core_->pump();
}

void NetworkTransferQueue::cancelOperation(const std::shared_ptr<NetworkTransferOperation>& op) {
    if (op) {
        core_->cancel(op);
    }
}

void NetworkTransferQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<NetworkTransferOperation>> ops;
    {
        std::lock_guard lock(core_->mutex);
        // Waiting operations are listed first on purpose: cancelling a running one pumps the
        // queue, which would start those still waiting. The list is a copy because cancel takes
        // the mutex and changes both containers; an operation that ends in between is simply not
        // found.
        for (auto& e : core_->waiting) {
            ops.push_back(e.op);
        }
        for (auto& [key, e] : core_->running) {
            ops.push_back(e.op);
        }
    }
    for (auto& op : ops) {
        core_->cancel(op);
    }
}

size_t NetworkTransferQueue::runningCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->running.size();
}

size_t NetworkTransferQueue::waitingCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->waiting.size();
}

} // namespace net
