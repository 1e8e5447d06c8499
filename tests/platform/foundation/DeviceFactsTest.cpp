/*
 * Pins down how the program describes the device it claims to run on. A fresh DeviceFacts is
 * compared with its default values, version strings are compared pair by pair, and setters called
 * through the shared instance are read back through the override that installed it. That last test
 * puts its own object in place first, so its changes do not land on the shared instance other
 * tests see.
 */
#include "platform/foundation/DeviceFacts.h"

#include "platform/foundation/ScopedOverride.h"

#include <gtest/gtest.h>

namespace {

using ns::DeviceFacts;

TEST(DeviceFactsTest, TheEmulatedPad) {
    DeviceFacts facts;
    EXPECT_EQ(facts.systemVersion(), "7.0");
    EXPECT_EQ(facts.systemName(), "iOS");
    EXPECT_EQ(facts.model(), "zAze");
    EXPECT_EQ(facts.localizedModel(), "zAze");
    EXPECT_EQ(facts.name(), "zAze");
    EXPECT_EQ(facts.hardwareName(), "zAze4,1");
    EXPECT_EQ(facts.idiom(), 1);
    EXPECT_EQ(facts.screenWidth(), 768);
    EXPECT_EQ(facts.screenHeight(), 1024);
    EXPECT_EQ(facts.scale(), 2);
    EXPECT_EQ(facts.preferredLanguages(), (std::vector<std::string>{"zh-Hans", "en"}));
}

TEST(DeviceFactsTest, VersionBranches) {
    struct Case {
        const char* system;
        const char* asked;
        bool atLeast;
    };
    // Components compare as numbers, not as text: 5.10 is at least 5.9 and 10.0 is at least 7,
    // though comparing characters would say the opposite.
    const Case cases[] = {
        {"7.0", "7", true},    {"7.0", "7.0", true},   {"7.0", "6", true},       {"7.0", "7.1", false},
        {"6.1.3", "6", true},  {"6.1.3", "7", false},  {"5.0.1", "5.0.1", true}, {"5.0", "5.0.1", false},
        {"5.10", "5.9", true}, {"5.1", "5.10", false}, {"10.0", "7", true},      {"4.3", "5", false},
    };
    DeviceFacts facts;
    for (const auto& c : cases) {
        facts.setSystemVersion(c.system);
        EXPECT_EQ(facts.systemVersionAtLeast(c.asked), c.atLeast) << c.system << " >= " << c.asked;
        // Below is the exact opposite of at least, so equal versions are never below.
        EXPECT_EQ(facts.systemVersionBelow(c.asked), !c.atLeast) << c.system << " < " << c.asked;
    }
}

TEST(DeviceFactsTest, SettableThroughTheSharedInstance) {
    ns::ScopedOverride<DeviceFacts> facts(std::make_shared<DeviceFacts>());
    DeviceFacts::shared()->setSystemVersion("5.1");
    DeviceFacts::shared()->setModel("zAze Mini");
    DeviceFacts::shared()->setHardwareName("zAze2,5");
    DeviceFacts::shared()->setIdiom(0);
    DeviceFacts::shared()->setScreen(320, 480, 1);
    DeviceFacts::shared()->setPreferredLanguages({"en"});
    EXPECT_EQ(facts->systemVersion(), "5.1");
    // setModel() also decides the localized model.
    EXPECT_EQ(facts->localizedModel(), "zAze Mini");
    EXPECT_EQ(facts->hardwareName(), "zAze2,5");
    EXPECT_EQ(facts->idiom(), 0);
    EXPECT_EQ(facts->screenHeight(), 480);
    EXPECT_EQ(facts->scale(), 1);
    EXPECT_EQ(facts->preferredLanguages(), std::vector<std::string>{"en"});
}

} // namespace
