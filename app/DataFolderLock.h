#pragma once
// One running app per data folder: two would take each other's push socket and write over each other's settings
// and caches. The lock is an advisory lock on a file in the folder, held until the process ends (the system
// releases it even when the process is killed), so a stale file never blocks a start.

#include <string>

class DataFolderLock {
public:
    enum class Result { Held, Busy, Unsupported };

    // Takes the lock of `folder`. Busy: another process holds it (`owner` then names its process id when it
    // wrote one). Unsupported: the folder's file system takes no locks, or the file cannot be made (`owner` says
    // why); the start goes on unguarded.
    static Result acquire(const std::string& folder, std::string* owner);
    static constexpr const char* kFileName = ".qiro.lock";
};
