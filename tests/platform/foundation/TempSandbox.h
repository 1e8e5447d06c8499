#pragma once
// A temporary sandbox for one test: a fresh folder under $TMPDIR (or /tmp) installed as the shared ns::Sandbox,
// with a fresh shared ns::UserDefaults kept in it and a shared ns::Keychain over an in-memory store (tests never
// reach the desktop's keyring). Everything is put back, and the folder removed, when the object goes.
// Thread: the test's thread.

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "qiro/BundleInfo.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

namespace ns::testing {

using TempFolder = testsupport::TempFolder;

class TempSandbox {
public:
    TempSandbox()
        : sandbox_(std::make_shared<Sandbox>(folder_ / "home")),
          defaults_(std::make_shared<UserDefaults>(sandbox_.get()->preferences() + "/" QIRO_BUNDLE_ID ".json")),
          keychain_(std::make_shared<Keychain>(Keychain::makeMemoryStore())) {}

    const std::string& root() const { return sandbox_->root(); }
    std::string path(const std::string& relative) const { return root() + "/" + relative; }
    Sandbox& sandbox() const { return *sandbox_; }
    const std::shared_ptr<UserDefaults>& defaults() const { return defaults_.shared(); }
    const std::shared_ptr<Keychain>& keychain() const { return keychain_.shared(); }

private:
    TempFolder folder_; // first made, last removed: the stores below may still write into it as they go
    ScopedOverride<Sandbox> sandbox_;
    ScopedOverride<UserDefaults> defaults_;
    ScopedOverride<Keychain> keychain_;
};

} // namespace ns::testing
