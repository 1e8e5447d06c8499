/*
 * Checks how a bundle answers for its information values, its resource files and its localized
 * texts. The information tests use a path that does not exist, so their values cannot come from a
 * folder on disk. The resource tests share a fixture that builds a small tree in a temporary
 * folder and point a bundle at its res folder, either by path or through the environment.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/ScopedOverride.h"
#include "qiro/BundleInfo.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using ns::Bundle;
using ns::testing::TempFolder;

TEST(BundleTest, InformationValuesComeFromTheBuild) {
    Bundle bundle("/nonexistent");
    ns::Value info = bundle.infoDictionary();
    EXPECT_EQ(info.text("CFBundleVersion"), QIRO_BUNDLE_VERSION);
    EXPECT_EQ(info.text("CFBundleShortVersionString"), QIRO_SHORT_VERSION);
    EXPECT_EQ(info.text("CFBundleIdentifier"), QIRO_BUNDLE_ID);
    EXPECT_EQ(info.text("CFBundleExecutable"), "qiro");
    EXPECT_EQ(info.text("CFBundleDisplayName"), QIRO_DISPLAY_NAME);
    // Without this, an empty build version would let the comparisons with it pass while saying
    // nothing.
    EXPECT_FALSE(std::string(QIRO_BUNDLE_VERSION).empty());
    EXPECT_EQ(bundle.version(), QIRO_BUNDLE_VERSION);
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isAbsent());
}

TEST(BundleTest, TestsCanSetTheVersion) {
    // The edits below go to this fresh bundle. They are made through mainBundle and read through
    // shared, so both must lead to the same object.
    ns::ScopedOverride<Bundle> bundle(std::make_shared<Bundle>("/nonexistent"));
    Bundle::mainBundle()->setVersion("6.3.1");
    EXPECT_EQ(Bundle::shared()->version(), "6.3.1");
    EXPECT_EQ(Bundle::shared()->infoDictionary().text("CFBundleVersion"), "6.3.1");
    // Setting a default-constructed value takes the key out of the dictionary instead of storing
    // an empty entry.
    Bundle::shared()->setInfoValue("CFBundleDisplayName", ns::Value());
    EXPECT_FALSE(Bundle::shared()->infoDictionary().hasKey("CFBundleDisplayName"));
}

class BundleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::FileManager fm;
        // The folders come first, since an output stream does not create them. Each temporary
        // stream closes at the end of its statement, so the files are complete before a test body
        // runs.
        fm.createDirectory(dir / "res/images");
        std::ofstream(dir / "res/beep-beep.aiff") << "aiff";
        std::ofstream(dir / "res/pcode.dat") << "pcode";
        std::ofstream(dir / "res/images/logo.png") << "png";
        // Lies beside res, not in it. The cases that climb out with ".." thus name a file that
        // exists, and their empty answer shows a refusal, not a missing file.
        std::ofstream(dir / "outside.txt") << "secret";
    }
    TempFolder dir;
};

TEST_F(BundleResourcesTest, PathForResource) {
    Bundle bundle(dir / "res");
    struct Case {
        std::string name, ext, subdirectory;
        std::string expected; // relative to res, "" for none
    };
    const Case cases[] = {
        {"beep-beep", "aiff", "", "beep-beep.aiff"},
        {"pcode.dat", "", "", "pcode.dat"},
        {"logo", "png", "images", "images/logo.png"},
        {"logo", "png", "", ""},
        {"missing", "wav", "", ""},
        {"images", "", "", ""}, // a folder is not a resource
        {"../outside", "txt", "", ""},
        {"outside", "txt", "..", ""},
        {"", "aiff", "", ""},
    };
    for (const auto& c : cases) {
        std::string got = bundle.pathForResource(c.name, c.ext, c.subdirectory);
        // The empty answer is kept apart, since joining it to the folder would give the path of
        // res and not "".
        EXPECT_EQ(got, c.expected.empty() ? "" : dir / ("res/" + c.expected)) << c.name << "." << c.ext;
    }
}

TEST_F(BundleResourcesTest, ResourcesFolderFromTheEnvironment) {
    const char* saved = std::getenv("QIRO_RESOURCES");
    // Copies the text, because the pointer from getenv may no longer hold once setenv changes the
    // variable.
    std::string keep = saved ? saved : "";
    ::setenv("QIRO_RESOURCES", (dir / "res").c_str(), 1);
    Bundle bundle;
    EXPECT_EQ(bundle.resourcePath(), dir / "res");
    EXPECT_EQ(bundle.pathForResource("pcode", "dat"), dir / "res/pcode.dat");
    ::unsetenv("QIRO_RESOURCES");
    EXPECT_FALSE(Bundle().resourcePath().empty()) << "the source tree or the executable's folder";
    // Puts the variable back only if there was one; an unset variable stays unset rather than
    // becoming empty.
    if (saved) {
        ::setenv("QIRO_RESOURCES", keep.c_str(), 1);
    }
}

TEST_F(BundleResourcesTest, LocalizedStrings) {
    std::ofstream(dir / "res/Localizable.json") << R"({"Cancel": "取消", "count": 3})";
    Bundle bundle(dir / "res");
    EXPECT_EQ(bundle.localizedString("Cancel", "Cancel"), "取消");
    EXPECT_EQ(bundle.localizedString("Missing", "默认"), "默认");
    EXPECT_EQ(bundle.localizedString("Missing"), "Missing") << "the key when there is no fallback";
    EXPECT_EQ(bundle.localizedString("count", "fallback"), "fallback") << "only texts count";

    std::ofstream(dir / "res/Localizable.json", std::ios::trunc) << R"({"Cancel": )";
    // Reads the cut-off table with a new bundle, so the check does not depend on whether the first
    // one keeps what it has read.
    EXPECT_EQ(Bundle(dir / "res").localizedString("Cancel", "Cancel"), "Cancel") << "a malformed table is no table";
}

} // namespace
