#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Operation.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Runs operations in the order added, at most maxConcurrentOperationCount at a time (default 4), on threads of
// the shared dispatchGlobal pool; mainQueue() runs its operations one at a time on the main run loop.
// Operations still queued keep running after the queue object is destroyed.
// Thread: any. waitUntilAllOperationsAreFinished() must not be called from one of its own operations, nor on the
// main thread while an operation waits for the main thread (dispatchSyncMain).

namespace ns {

class OperationQueue {
public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    static std::shared_ptr<OperationQueue> mainQueue();

    // An operation belongs to one queue: adding it again (here or elsewhere) is ignored.
    void addOperation(std::shared_ptr<Operation> operation);
    void addOperationWithBlock(std::function<void()> block);

    // Values below 1 mean the default, 4.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // The operations not finished yet, in the order added (a snapshot).
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

    void cancelAllOperations();
    // Blocks until every operation added so far (and any added meanwhile) has finished.
    void waitUntilAllOperationsAreFinished();

    // A suspended queue starts no new operation; running ones go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    void setName(std::string name);
    std::string name() const;

    static constexpr int kDefaultMaxConcurrentOperationCount = 4;

private:
    struct State;
    explicit OperationQueue(bool onMain);
    static void startReady(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

} // namespace ns
