#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

// Locks as the platform had them. All are usable with std::lock_guard / std::unique_lock.
// - Lock: plain, not re-entrant.  - RecursiveLock: re-entrant.
// - Condition: a lock with a condition; wait() needs the lock held and may wake spuriously (check the predicate).
// - synchronized(obj, fn): runs fn holding a re-entrant lock that belongs to obj's address, created on first use
//   and freed when no thread holds or waits for it.
// Thread: any. waitFor() measures real time: it is for threads waiting on real work, never a way to pass time.

namespace ns {

class Lock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

class RecursiveLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

class Condition {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    void wait() { condition_.wait(mutex_); }
    // Answers false when `realSeconds` passed without a signal.
    bool waitFor(double realSeconds);
    void signal() { condition_.notify_one(); }
    void broadcast() { condition_.notify_all(); }

private:
    std::mutex mutex_;
    std::condition_variable_any condition_;
};

// Holds the per-object lock of synchronized(); see above.
class ObjectLock {
public:
    explicit ObjectLock(const void* object);
    ~ObjectLock();
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    const void* object_;
    void* entry_;
};

template <class F> decltype(auto) synchronized(const void* object, F&& fn) {
    ObjectLock hold(object);
    return std::forward<F>(fn)();
}

template <class T, class F> decltype(auto) synchronized(const std::shared_ptr<T>& object, F&& fn) {
    return synchronized(static_cast<const void*>(object.get()), std::forward<F>(fn));
}

} // namespace ns
