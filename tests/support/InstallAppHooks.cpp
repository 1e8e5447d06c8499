// Linked into the test executables of the layers below the pages: their tests meet the higher layers through
// the hooks the app installs at launch, so the same hooks are installed before any test runs.
#include "app/InstallHooks.h"

#include <gtest/gtest.h>

namespace {

class AppHooks : public ::testing::Environment {
public:
    void SetUp() override { installAppHooks(); }
};

[[maybe_unused]] const auto* const kAppHooks = ::testing::AddGlobalTestEnvironment(new AppHooks);

} // namespace
