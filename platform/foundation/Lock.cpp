/*
 * Implements Condition's timed wait and the table that gives each locked address one counted
 * recursive mutex, erased when its last user leaves.
 */
#include "platform/foundation/Lock.h"

#include <chrono>
#include <unordered_map>

namespace ns {

bool Condition::waitFor(double realSeconds) {
    // Zero, negative and NaN inputs all become a zero wait; 0.25 becomes 250,000,000 ns.
    auto wait = std::chrono::duration<double>(realSeconds > 0 ? realSeconds : 0);
    return condition_.wait_for(mutex_, std::chrono::duration_cast<std::chrono::nanoseconds>(wait)) ==
           std::cv_status::no_timeout;
}

namespace {

struct ObjectLockEntry {
    std::recursive_mutex mutex;
    int users = 0; // table lock; threads holding or waiting for `mutex`
};

struct ObjectLockTable {
    std::mutex mutex;
    std::unordered_map<const void*, ObjectLockEntry> entries; // mutex; element addresses are stable
};

ObjectLockTable& table() {
    static ObjectLockTable* instance = new ObjectLockTable(); // never destroyed: usable during exit
    return *instance;
}

} // namespace

ObjectLock::ObjectLock(const void* object) : object_(object) {
    auto& t = table();
    ObjectLockEntry* entry;
    {
        std::lock_guard lock(t.mutex);
        entry = &t.entries[object];
        // Counted before the table lock goes, so another thread's release cannot erase the entry
        // while this one waits: holder plus waiter is 2, and the first release leaves 1.
        ++entry->users;
    }
    entry->mutex.lock();
    entry_ = entry;
}

ObjectLock::~ObjectLock() {
    auto* entry = static_cast<ObjectLockEntry*>(entry_);
    entry->mutex.unlock();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (--entry->users == 0) {
        t.entries.erase(object_);
    }
}

} // namespace ns
