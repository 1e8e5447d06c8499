#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A unit of work for an OperationQueue (or started directly with start()).
// Subclasses override main(). main() is called even when the operation was cancelled before it started, so it can
// take its failure path (a cancelled request still reports its failure): check isCancelled() there.
// An asynchronous operation (isAsynchronous() answers true) only starts its work in main() and calls finish()
// when the work ended, from any thread; until then it holds its queue slot.
// The completion block runs once, on the thread that finished the operation, after isFinished() became true.
// Thread: cancel(), the state readers and waitUntilFinished() from any thread; main() on the queue's thread.

namespace ns {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
public:
    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Marks the operation cancelled (idempotent) and calls didCancel() once.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const;
    bool isFinished() const;
    virtual bool isAsynchronous() const { return false; }

    void setCompletionBlock(std::function<void()> block);

    // Runs main() on the calling thread unless the operation already started; a synchronous operation is finished
    // when main() returns.
    void start();
    // Blocks until finished and its completion block ran. Never from the operation's own thread.
    void waitUntilFinished();

protected:
    virtual void main() {}
    // Called on the cancelling thread; an asynchronous operation aborts its work here.
    virtual void didCancel() {}
    // Ends the operation (idempotent). Synchronous operations are finished by start().
    void finish();

private:
    friend class OperationQueue;
    enum class State { Ready, Executing, Finished };

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> enqueued_{false}; // set once by the queue that owns it
    mutable std::mutex mutex_;
    std::condition_variable done_;        // with mutex_
    State state_ = State::Ready;          // mutex_
    bool completed_ = false;              // mutex_; completion block and queue bookkeeping done
    std::function<void()> completion_;    // mutex_
    std::function<void()> queueFinished_; // mutex_; set by the queue
};

// An operation that runs a block (skipped when cancelled before it ran).
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

protected:
    void main() override;

private:
    std::function<void()> block_;
};

} // namespace ns
