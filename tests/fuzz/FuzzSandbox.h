#pragma once
// A sandbox of the fuzz target's own under $TMPDIR, made once per process, so targets that store files never
// touch the user's folders. Removed at exit.
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempFolder.h"

namespace fuzzsupport {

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
