/*
 * Checks where ns::Sandbox puts its folders, first under the XDG variables and then under one
 * given root. The first test points the variables at a temporary folder before it calls
 * xdgRoots(), then compares paths, permissions and the list of roots. The second sets nothing and
 * judges the environment it finds, so it passes only where XDG_DATA_HOME already names a folder
 * with "/qiro-tests-" in its path.
 */
#include "platform/foundation/Sandbox.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because the setenv below may invalidate the pointer getenv returned.
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Empty when the variable was unset before, so the destructor removes it instead of leaving an
    // empty value.
    std::optional<std::string> old_;
};

TEST(SandboxTest, TheUsersSandboxFollowsXdgAndOneFolderKeepsTheLayout) {
    testsupport::TempFolder folder;
    // Declared after the folder, so the variables are restored before the folder is removed.
    EnvironmentValue data("XDG_DATA_HOME", folder / "data");
    EnvironmentValue config("XDG_CONFIG_HOME", folder / "config");
    // A relative path is not used; caches fall back to $HOME/.cache, which is why HOME is
    // redirected too.
    EnvironmentValue cache("XDG_CACHE_HOME", "relative/is/ignored");
    EnvironmentValue home("HOME", folder / "home");

    ns::Sandbox user(ns::Sandbox::xdgRoots());
    EXPECT_EQ(user.root(), folder / "data/qiro");
    EXPECT_EQ(user.documents(), folder / "data/qiro/Documents");
    EXPECT_EQ(user.applicationSupport(), folder / "data/qiro/Library/Application Support");
    EXPECT_EQ(user.tmp(), folder / "data/qiro/tmp");
    EXPECT_EQ(user.preferences(), folder / "config/qiro/Preferences");
    EXPECT_EQ(user.caches(), folder / "home/.cache/qiro");
    EXPECT_TRUE(fs::is_directory(user.caches()));
    EXPECT_EQ((fs::status(folder / "config/qiro/Preferences").permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ((fs::status(user.documents()).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ(user.roots(),
              (std::vector<std::string>{folder / "data/qiro", folder / "config/qiro", folder / "home/.cache/qiro"}));

    // --data-dir: one folder, the inner layout as it always was.
    ns::Sandbox one(folder / "portable");
    EXPECT_EQ(one.preferences(), folder / "portable/Library/Preferences");
    EXPECT_EQ(one.caches(), folder / "portable/Library/Caches");
    EXPECT_EQ(one.roots(), std::vector<std::string>{folder / "portable"});
}

} // namespace

namespace {

// The test executables give each process a fresh data folder: nothing a test does reaches the user's own.
TEST(SandboxTest, TestsRunInADataFolderOfTheirOwn) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Must stop the test here: building a std::string from a null pointer below is undefined.
    ASSERT_NE(data, nullptr);
    EXPECT_NE(std::string(data).find("/qiro-tests-"), std::string::npos);
    EXPECT_EQ(ns::Sandbox::defaultRoot(), std::string(data) + "/qiro");
    for (const auto& root : ns::Sandbox(ns::Sandbox::xdgRoots()).roots()) {
        EXPECT_NE(root.find("/qiro-tests-"), std::string::npos) << root;
    }
}

} // namespace
