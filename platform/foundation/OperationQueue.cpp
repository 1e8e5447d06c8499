/*
 * Schedules operations through a shared State that queue, tasks and finish hooks reach on their
 * own. addOperation() puts an operation in waiting and ordered, and startReady() moves it to
 * running and posts a task that calls start(). When the operation finishes, its hook drops it from
 * running and ordered, wakes waiters and calls startReady() again to fill the free slot. Changing
 * the limit or the suspended flag also ends in startReady(), since either may let waiting work
 * start.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>

namespace ns {

struct OperationQueue::State {
    bool onMain = false;
    mutable std::mutex mutex;
    std::condition_variable drained;                         // with mutex; signalled when an operation finishes
    std::deque<std::shared_ptr<Operation>> waiting;          // mutex; added, not started
    std::vector<std::shared_ptr<Operation>> running;         // mutex; started, not finished
    std::vector<std::shared_ptr<Operation>> ordered;         // mutex; every unfinished one, in the order added
    int maxConcurrent = kDefaultMaxConcurrentOperationCount; // mutex
    bool suspended = false;                                  // mutex
    std::string name;                                        // mutex
};

OperationQueue::OperationQueue() : OperationQueue(false) {}

OperationQueue::OperationQueue(bool onMain) : state_(std::make_shared<State>()) {
    state_->onMain = onMain;
    if (onMain) {
        state_->maxConcurrent = 1;
        state_->name = "main";
    }
}

OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    // The pointer is never deleted, so the main queue stays usable while other statics are being
    // destroyed. make_shared could not reach the private constructor, hence the plain new.
    static auto* queue = new std::shared_ptr<OperationQueue>(new OperationQueue(true));
    return *queue;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    // The exchange is atomic, so of two threads adding the same operation just one gets past this
    // line.
    if (!operation || operation->enqueued_.exchange(true)) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(operation);
        state_->ordered.push_back(operation);
    }
    startReady(state_);
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::startReady(const std::shared_ptr<State>& state) {
    std::vector<std::shared_ptr<Operation>> starting;
    {
        std::lock_guard lock(state->mutex);
        // Slots are taken in running under the same lock that checks the limit, so concurrent
        // callers cannot exceed it. With a limit of 4 and six operations waiting, four move to
        // running and two stay until a hook calls back.
        while (!state->suspended && !state->waiting.empty() &&
               static_cast<int>(state->running.size()) < state->maxConcurrent) {
            auto operation = state->waiting.front();
            state->waiting.pop_front();
            state->running.push_back(operation);
            starting.push_back(operation);
        }
    }
    // Hooks are set and tasks posted after the state mutex is released, so it is never held
    // together with an operation's mutex here.
    for (auto& operation : starting) {
        {
            std::lock_guard lock(operation->mutex_);
            // The state is held weakly because it owns the operation through its lists, and a
            // strong capture would form a cycle. raw is only compared, never dereferenced;
            // finish() keeps the operation alive while this hook drops the queue's references.
            operation->queueFinished_ = [weakState = std::weak_ptr<State>(state), raw = operation.get()] {
                auto state = weakState.lock();
                if (!state) {
                    return;
                }
                {
                    std::lock_guard lock(state->mutex);
                    auto drop = [raw](auto& list) {
                        list.erase(std::remove_if(list.begin(), list.end(), [raw](auto& o) { return o.get() == raw; }),
                                   list.end());
                    };
                    drop(state->running);
                    drop(state->ordered);
                }
                state->drained.notify_all();
                startReady(state);
            };
        }
        // The task holds the state so the queue object may go away while its operations run.
        auto task = [state, operation] { operation->start(); };
        if (state->onMain) {
            RunLoop::main().post(task);
        } else {
            dispatchGlobal(DispatchPriority::Default, task);
        }
    }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(state_->mutex);
        // Lowering the limit stops nothing: going from 4 to 2 with four running, the next
        // operation starts once running is down to one.
        state_->maxConcurrent = count < 1 ? kDefaultMaxConcurrentOperationCount : count;
    }
    startReady(state_);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(state_->mutex);
    return state_->ordered;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->ordered.size();
}

void OperationQueue::cancelAllOperations() {
    // This walks a snapshot with no lock held, so a didCancel() that calls finish() can edit the
    // lists meanwhile. Cancelled operations still waiting stay listed until they are started and
    // finish.
    for (auto& operation : operations()) {
        operation->cancel();
    }
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    if (state_->onMain && RunLoop::isMainThread()) {
        // Its operations run on this very thread: run the loop until they are done.
        RunLoop::main().runUntil([&] { return operationCount() == 0; }, 1e9);
        return;
    }
    std::unique_lock lock(state_->mutex);
    // ordered also holds waiting operations, so on a suspended queue with work left this blocks
    // until the queue is resumed.
    state_->drained.wait(lock, [&] { return state_->ordered.empty(); });
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
    }
    startReady(state_);
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::setName(std::string name) {
    std::lock_guard lock(state_->mutex);
    state_->name = std::move(name);
}

std::string OperationQueue::name() const {
    std::lock_guard lock(state_->mutex);
    return state_->name;
}

} // namespace ns
