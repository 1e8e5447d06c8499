#include "platform/foundation/Dispatch.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <pthread.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace ns {

namespace {

void runGuarded(const std::function<void()>& fn, const char* where) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(std::string("ns::") + where + ": task threw: " + e.what());
    } catch (...) {
        log::error(std::string("ns::") + where + ": task threw");
    }
}

void nameThisThread(const std::string& name) {
    if (!name.empty()) {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    }
}

// The shared pool behind dispatchGlobal. It adds a thread whenever more tasks wait than threads are idle, so a
// task that blocks (a transfer, a wait on another task) never holds up the rest.
class GlobalPool {
public:
    void submit(DispatchPriority priority, std::function<void()> fn) {
        bool spawn = false;
        {
            std::lock_guard lock(mutex_);
            queues_[static_cast<std::size_t>(priority)].push_back(std::move(fn));
            ++waiting_;
            if (waiting_ > idle_ && threads_ < kMaxThreads) {
                ++threads_;
                ++idle_; // counted idle until it takes its first task
                spawn = true;
            }
        }
        if (spawn) {
            std::thread([this] { work(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

private:
    static constexpr int kMaxThreads = 64;

    void work() {
        nameThisThread("ns.global");
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return waiting_ > 0; });
            std::function<void()> fn;
            for (auto& queue : queues_) {
                if (!queue.empty()) {
                    fn = std::move(queue.front());
                    queue.pop_front();
                    break;
                }
            }
            --waiting_;
            --idle_;
            lock.unlock();
            runGuarded(fn, "dispatchGlobal");
            fn = nullptr; // captures die before the thread counts as idle again
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;                            // with mutex_
    std::array<std::deque<std::function<void()>>, 4> queues_; // mutex_; by priority, highest first
    int waiting_ = 0;                                         // mutex_; tasks in queues_
    int idle_ = 0;                                            // mutex_; threads not running a task
    int threads_ = 0;                                         // mutex_
};

GlobalPool& globalPool() {
    static GlobalPool* pool = new GlobalPool(); // never destroyed: its threads outlive static destruction
    return *pool;
}

} // namespace

void dispatchAsyncMain(std::function<void()> fn) {
    RunLoop::main().post(std::move(fn));
}

bool dispatchSyncMain(const std::function<void()>& fn) {
    if (!fn) {
        return false;
    }
    if (RunLoop::isMainThread()) {
        fn();
        return true;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false; // mutex
        bool ran = false;      // mutex
    };
    // Signals the waiter when the posted task is destroyed: after it ran, or when the loop dropped it.
    struct Signal {
        std::shared_ptr<State> state;
        ~Signal() {
            {
                std::lock_guard lock(state->mutex);
                state->finished = true;
            }
            state->done.notify_all();
        }
    };
    auto state = std::make_shared<State>();
    auto signal = std::make_shared<Signal>();
    signal->state = state;
    RunLoop::main().post([signal, &fn] {
        fn(); // fn outlives the task: the caller waits until the task is destroyed
        std::lock_guard lock(signal->state->mutex);
        signal->state->ran = true;
    });
    signal.reset();
    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished; });
    return state->ran;
}

void dispatchAfterMain(double delay, std::function<void()> fn) {
    RunLoop::main().performAfter(delay, std::move(fn), RunLoopMode::Common);
}

void dispatchGlobal(DispatchPriority priority, std::function<void()> fn) {
    if (fn) {
        globalPool().submit(priority, std::move(fn));
    }
}

void Thread::detach(std::function<void()> fn, const std::string& name) {
    if (!fn) {
        return;
    }
    std::thread([fn = std::move(fn), name] {
        nameThisThread(name);
        runGuarded(fn, "Thread");
    }).detach();
}

bool Thread::isMainThread() {
    return RunLoop::isMainThread();
}

} // namespace ns
