#include "platform/network/NetworkTransferQueue.h"

#include "platform/foundation/Dispatch.h"

#include <vector>

namespace net {

namespace {
std::mutex sharedMutex;
std::shared_ptr<NetworkTransferQueue>& sharedSlot() {
    static std::shared_ptr<NetworkTransferQueue> slot;
    return slot;
}
} // namespace

NetworkTransferQueue::NetworkTransferQueue(int maxConcurrent, std::shared_ptr<Transport> transport)
    : maxConcurrent_(maxConcurrent > 0 ? maxConcurrent : 1), fixedTransport_(std::move(transport)) {}

NetworkTransferQueue::~NetworkTransferQueue() {
    cancelAllOperations();
}

std::shared_ptr<NetworkTransferQueue> NetworkTransferQueue::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedSlot())
        sharedSlot() = std::make_shared<NetworkTransferQueue>();
    return sharedSlot();
}

std::shared_ptr<NetworkTransferQueue>
NetworkTransferQueue::exchangeShared(std::shared_ptr<NetworkTransferQueue> replacement) {
    std::lock_guard lock(sharedMutex);
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(replacement);
    return previous;
}

void NetworkTransferQueue::addNetworkTransferOperation(const std::shared_ptr<NetworkTransferOperation>& op,
                                                       Finished finished) {
    if (!op)
        return;
    {
        std::lock_guard lock(mutex_);
        if (running_.count(op.get()))
            return;
        for (const Entry& e : waiting_)
            if (e.op == op)
                return;
        op->cancelled_ = false;
        op->received_ = 0;
        op->expected_ = -1;
        {
            std::lock_guard opLock(op->mutex_);
            op->response_.reset();
            op->body_.clear();
            op->error_.reset();
        }
        op->state_ = NetworkTransferOperation::State::Waiting;
        waiting_.push_back(Entry{op, std::move(finished), 0, nullptr});
    }
    pump();
}

void NetworkTransferQueue::pump() {
    std::lock_guard lock(mutex_);
    while (!waiting_.empty() && int(running_.size()) < maxConcurrent_) {
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        NetworkTransferOperation* key = entry.op.get();
        auto& slot = running_[key] = std::move(entry);
        // Started under the lock, so a hook that ends the transfer finds its entry.
        startLocked(slot);
    }
}

void NetworkTransferQueue::startLocked(Entry& entry) {
    std::shared_ptr<NetworkTransferOperation> op = entry.op;
    op->state_ = NetworkTransferOperation::State::Executing;
    entry.transport = fixedTransport_ ? fixedTransport_ : Transport::shared();
    Transport::Handlers h;
    h.response = [op](const HTTPURLResponse& response) {
        op->expected_ = response.expectedContentLength();
        op->connectionDidReceiveResponse(response);
    };
    h.data = [op](std::string_view data) {
        std::int64_t total = op->received_.fetch_add(std::int64_t(data.size())) + std::int64_t(data.size());
        op->connectionDidReceiveData(data);
        if (op->progress && !op->isCancelled())
            op->progress(total, op->expected_);
    };
    h.finish = [this, op] {
        op->connectionDidFinishLoading();
        ended(op.get());
    };
    h.fail = [this, op](const Error& error) {
        op->connectionDidFailWithError(error);
        ended(op.get());
    };
    entry.task = entry.transport->start(op->request(), std::move(h));
}

void NetworkTransferQueue::ended(NetworkTransferOperation* op) {
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto it = running_.find(op);
        if (it == running_.end())
            return; // cancelled meanwhile
        entry = std::move(it->second);
        running_.erase(it);
        op->state_ = NetworkTransferOperation::State::Finished;
        ++endings_;
    }
    pump();
    if (entry.finished) {
        ns::dispatchAsyncMain([finished = std::move(entry.finished), op = entry.op] { finished(op); });
    }
    std::lock_guard lock(mutex_);
    if (--endings_ == 0)
        idle_.notify_all();
}

void NetworkTransferQueue::cancelOperation(const std::shared_ptr<NetworkTransferOperation>& op) {
    if (!op)
        return;
    Entry entry;
    bool wasRunning = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->op == op) {
                waiting_.erase(it);
                op->cancelled_ = true;
                op->state_ = NetworkTransferOperation::State::Finished;
                return;
            }
        }
        auto it = running_.find(op.get());
        if (it == running_.end())
            return;
        op->cancelled_ = true;
        entry = std::move(it->second);
        running_.erase(it);
        wasRunning = true;
    }
    if (wasRunning) {
        // Returns once no hook of the operation runs (re-entrant from the operation's own hook).
        entry.transport->cancel(entry.task);
        op->state_ = NetworkTransferOperation::State::Finished;
        pump();
    }
}

void NetworkTransferQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<NetworkTransferOperation>> ops;
    {
        std::lock_guard lock(mutex_);
        for (auto& e : waiting_)
            ops.push_back(e.op);
        for (auto& [key, e] : running_)
            ops.push_back(e.op);
    }
    for (auto& op : ops)
        cancelOperation(op);
}

size_t NetworkTransferQueue::runningCount() const {
    std::lock_guard lock(mutex_);
    return running_.size();
}

size_t NetworkTransferQueue::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

} // namespace net
