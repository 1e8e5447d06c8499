#include "mediaplayer/NQThread.h"

#include "mediaplayer/NQMediaLog.h"

#include <sys/resource.h>

NQThread::~NQThread() {
    // A thread still attached here would terminate the process; owners join before they go.
    std::lock_guard lock(mJoinLock);
    if (mThread.joinable()) {
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            mThread.join();
        }
    }
}

void NQThread::startAsync() {
    std::lock_guard lock(mJoinLock);
    if (mThread.joinable()) {
        return;
    }
    mbJoined = false;
    // Running from the start, so a wait() right after startAsync() joins rather than missing the thread.
    mRunning = true;
    mThread = std::thread([this] { threadEntry(); });
}

void NQThread::threadEntry() {
    nqMediaLog("starting thread");
    setpriority(PRIO_PROCESS, 0, 0);
    mRunning = true;
    handleRun(this);
    mRunning = false;
    nqMediaLog("thread ended");
}

int NQThread::wait() {
    std::lock_guard lock(mJoinLock);
    if (!mThread.joinable() || mbJoined) {
        return 0;
    }
    if (mThread.get_id() == std::this_thread::get_id()) {
        return 0;
    }
    mbJoined = true;
    mThread.join();
    return 0;
}

void NQThread::handleRun(void*) {}

void NQThread::stop() {}
