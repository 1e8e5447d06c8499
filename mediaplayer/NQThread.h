#pragma once

// NQThread: one joinable thread running handleRun(). The thread does not own the object: its owner keeps it
// alive until the thread has ended (the decoders stop and join their own thread on teardown).
//
// Thread: startAsync and wait from the owner's thread; mRunning is read from any thread.

#include <atomic>
#include <mutex>
#include <thread>

class NQThread {
public:
    NQThread() = default;
    virtual ~NQThread();
    NQThread(const NQThread&) = delete;
    NQThread& operator=(const NQThread&) = delete;

    // Starts the thread; a second call while one was started does nothing.
    void startAsync();
    // Joins the thread once: 0 when there is nothing to join (never started, already joined, or called on the
    // thread itself), else the join result.
    int wait();
    // The work; empty here.
    virtual void handleRun(void* arg);
    virtual void stop();

    bool isRunning() const { return mRunning.load(); }

private:
    void threadEntry();

    std::thread mThread;               // mJoinLock
    std::atomic<bool> mRunning{false}; // written by the thread (and startAsync before it begins)
    std::atomic<bool> mbJoined{false}; // mJoinLock
    std::mutex mJoinLock;
};
