/*
 * Drives an operation from Ready through Executing to Finished, with mutex_ guarding each change
 * of state_. start() claims the operation, runs main() and finishes a synchronous one itself; an
 * asynchronous one calls finish() later. finish() runs the completion block, then the queue's
 * hook, and sets completed_ last, which is what waitUntilFinished() waits for.
 */
#include "platform/foundation/Operation.h"

#include "platform/foundation/Log.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace ns {

void Operation::cancel() {
    if (!cancelled_.exchange(true)) {
        didCancel();
    }
}

bool Operation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Executing;
}

bool Operation::isFinished() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Finished;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

void Operation::start() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Ready) {
            return;
        }
        state_ = State::Executing;
    }
    const auto keep = weak_from_this().lock(); // finish() may drop the queue's reference
    // An exception from main() ends here, so a synchronous operation still reaches finish() and
    // gives up its queue slot.
    try {
        main();
    } catch (const std::exception& e) {
        log::error(std::string("ns::Operation: main() threw: ") + e.what());
    } catch (...) {
        log::error("ns::Operation: main() threw");
    }
    if (!isAsynchronous()) {
        finish();
    }
}

void Operation::finish() {
    std::function<void()> completion;
    std::function<void()> queueFinished;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Finished) {
            return;
        }
        state_ = State::Finished;
        // Both callbacks are moved out under the lock and run after it is released, so they may
        // call isFinished() or setCompletionBlock() without deadlocking on mutex_.
        completion = std::move(completion_);
        queueFinished = std::move(queueFinished_);
    }
    const auto keep = weak_from_this().lock();
    if (completion) {
        completion();
    }
    if (queueFinished) {
        queueFinished();
    }
    {
        std::lock_guard lock(mutex_);
        completed_ = true;
    }
    done_.notify_all();
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return completed_; });
}

void BlockOperation::main() {
    if (!isCancelled() && block_) {
        block_();
    }
}

} // namespace ns
