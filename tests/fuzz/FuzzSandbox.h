#pragma once
// A sandbox of the fuzz target's own under $TMPDIR, made once per process, so targets that store files never
// touch the user's folders. Removed at exit.
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fuzzsupport {

// Puts the process's temporary folders in memory (/dev/shm) where the system has one: a target that writes files
// for every input (a database, a cookie jar) then spends its time on the parsing, not on the disk's syncs and
// renames. Call it before the first temporary folder is made.
inline void preferMemoryFolders() {
    static const bool done = [] {
        if (::access("/dev/shm", W_OK | X_OK) == 0) {
            ::setenv("TMPDIR", "/dev/shm", 1);
        }
        return true;
    }();
    (void)done;
}

// A sandbox of the target's own in memory, with the log silenced (a damaged file's every read is logged as an
// error), made once.
inline void quietMemorySandbox() {
    preferMemoryFolders();
    static ns::testing::TempSandbox sandbox;
    static const bool quiet = [] {
        ns::log::setSink([](ns::log::Level, const std::string&) {});
        return true;
    }();
    (void)quiet;
}

inline const testsupport::TempFolder& sandboxFolder() {
    static testsupport::TempFolder folder;
    static bool installed = [] {
        ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(folder.path()));
        return true;
    }();
    (void)installed;
    return folder;
}

} // namespace fuzzsupport
