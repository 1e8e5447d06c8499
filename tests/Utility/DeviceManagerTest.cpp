#include "Utility/DeviceManager.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/Keychain.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

// A keychain that cannot answer (a locked or missing secret store).
class DeadStore : public ns::Keychain::Store {
public:
    Lookup find(ns::Keychain::ItemClass, const std::string&) override { return {}; }
    bool store(ns::Keychain::ItemClass, const std::string&, const std::string&) override { return false; }
    bool remove(ns::Keychain::ItemClass, const std::string&) override { return false; }
    std::string name() const override { return "dead"; }
};

TEST(DeviceManagerTest, DeviceIdIsMadeOnceAndKept) {
    ns::testing::TempSandbox sandbox;
    const std::string id = DeviceManager::getDeviceUUID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(sandbox.keychain()->genericSecret("UUID"), id);
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults("QIROUUID"), ns::Value(id));
    EXPECT_EQ(DeviceManager::getDeviceUUID(), id);
}

TEST(DeviceManagerTest, WithoutAKeychainTheCopyAnswersAndIsNeverBlank) {
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::Keychain> dead(std::make_shared<ns::Keychain>(std::make_unique<DeadStore>()));
    const std::string made = DeviceManager::getDeviceUUID();
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults("QIROUUID"), ns::Value(made));
    EXPECT_EQ(DeviceManager::getDeviceUUID(), made);
}

} // namespace
