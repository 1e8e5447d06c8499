/*
 * Checks the device facts the app reports: a lasting device ID, version comparison, model codes,
 * screen and disk figures, and local addresses. The ID lives in two places, the keychain item
 * "UUID" and a copy in the user defaults under "QIROUUID", and several tests take one of them away
 * to see the other answer. Shared platform objects are swapped through scoped overrides inside a
 * temporary sandbox, so a test leaves the real ones as they were. The address rules are tested on
 * made-up lists first and then loosely on the machine running the test.
 */
#include "Utility/DeviceManager.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// A keychain that cannot answer (a locked or missing secret store).
class DeadStore : public ns::Keychain::Store {
public:
    // An empty Lookup does not claim to have answered. That flag separates "cannot say" from "no
    // such item", and ReadOnlyStore below changes nothing else.
    Lookup find(ns::Keychain::ItemClass, const std::string&) override { return {}; }
    bool store(ns::Keychain::ItemClass, const std::string&, const std::string&) override { return false; }
    bool remove(ns::Keychain::ItemClass, const std::string&) override { return false; }
    std::string name() const override { return "dead"; }
};

// A keychain that answers "no such item" but cannot keep one (a read-only store).
class ReadOnlyStore : public DeadStore {
public:
    Lookup find(ns::Keychain::ItemClass, const std::string&) override { return {.answered = true}; }
};

// The store reports no item on both calls and refuses to keep one, so the second call can match
// the first only if the ID was kept outside the keychain.
TEST(DeviceManagerTest, DeviceIdStaysTheSameWhenTheKeychainCannotKeepIt) {
    ns::testing::TempSandbox sandbox;
    // Declared after the sandbox and therefore destroyed before it, so the previous keychain is
    // back in place when the sandbox is taken down.
    ns::ScopedOverride<ns::Keychain> readOnly(std::make_shared<ns::Keychain>(std::make_unique<ReadOnlyStore>()));
    const std::string made = DeviceManager::getDeviceUUID();
    // A UUID text has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(DeviceManager::getDeviceUUID(), made);
}

// One call with a working keychain must write both places; the repeated call must then return the
// same ID instead of making another.
TEST(DeviceManagerTest, DeviceIdIsMadeOnceAndKept) {
    ns::testing::TempSandbox sandbox;
    const std::string id = DeviceManager::getDeviceUUID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(sandbox.keychain()->genericSecret("UUID"), id);
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults("QIROUUID"), ns::Value(id));
    EXPECT_EQ(DeviceManager::getDeviceUUID(), id);
}

// Here the keychain gives no answer at all and there is no copy yet. A new ID is made and saved in
// the user defaults, which is where the second call finds it.
TEST(DeviceManagerTest, WithoutAKeychainTheCopyAnswersAndIsNeverBlank) {
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::Keychain> dead(std::make_shared<ns::Keychain>(std::make_unique<DeadStore>()));
    const std::string made = DeviceManager::getDeviceUUID();
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults("QIROUUID"), ns::Value(made));
    EXPECT_EQ(DeviceManager::getDeviceUUID(), made);
}

} // namespace

namespace {

// Device facts changed for one test and put back after it.
class FactsScope {
public:
    // Starts from freshly made facts, not from those in force before. Tests that set nothing rely
    // on the defaults of a new DeviceFacts, such as the machine name "zAze4,1".
    FactsScope() : facts_(std::make_shared<ns::DeviceFacts>()) {}
    ns::DeviceFacts* operator->() const { return facts_.get(); }

private:
    ns::ScopedOverride<ns::DeviceFacts> facts_;
};

// The two places disagree on purpose. The keychain's value wins, and it still answers once the
// copy is gone.
TEST(DeviceManagerTest, DeviceIdOfAnExistingItemWinsOverItsCopy) {
    ns::testing::TempSandbox sandbox;
    sandbox.keychain()->setGenericSecret("UUID", "11111111-2222-3333-4444-555555555555");
    SettingManager::saveStringValueToUserDefaultsForKey("other", "QIROUUID");
    EXPECT_EQ(DeviceManager::getDeviceUUID(), "11111111-2222-3333-4444-555555555555");
    sandbox.defaults()->removeObjectForKey("QIROUUID");
    EXPECT_EQ(DeviceManager::getDeviceUUID(), "11111111-2222-3333-4444-555555555555");
}

TEST(DeviceManagerTest, DeviceIdFromTheCopyWhenTheKeychainCannotAnswer) {
    ns::testing::TempSandbox sandbox;
    SettingManager::saveStringValueToUserDefaultsForKey("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", "QIROUUID");
    ns::ScopedOverride<ns::Keychain> dead(std::make_shared<ns::Keychain>(std::make_unique<DeadStore>()));
    EXPECT_EQ(DeviceManager::getDeviceUUID(), "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
}

// The parts compare as numbers: 5.10 is above 5.9 because 10 > 9, while a text comparison would
// say the opposite. A blank version, empty or white space, gives -2, which keeps "nothing to
// compare with" apart from "older".
TEST(DeviceManagerTest, SystemVersionComparison) {
    FactsScope facts;
    const struct {
        const char* system;
        const char* other;
        int order;
    } cases[] = {
        {"5.0.1", "5.0.1", 0}, {"5.1", "5.0.1", 1}, {"4.3.5", "5.0.1", -1}, {"5.10", "5.9", 1},
        {"7.0", "", -2},       {"7.0", " \n", -2},  {"7.0", "6", 1},
    };
    for (const auto& c : cases) {
        facts->setSystemVersion(c.system);
        EXPECT_EQ(DeviceManager::sysVersionCompareWith(c.other), c.order) << c.system << " vs " << c.other;
    }
}

// The width decides just for the simulator names: i386 gives 2 at 320 and 3 at 768. Models without
// a code of their own can share one, as iPhone1,3 and iPhone7,2 share 23, and an unknown name
// gives 0.
TEST(DeviceManagerTest, ModelCodes) {
    const struct {
        const char* machine;
        double width;
        int code;
    } cases[] = {
        {"iFPGA", 768, 27},    {"iPhone1,1", 768, 5},  {"iPhone1,2", 768, 6}, {"iPhone1,3", 768, 23},
        {"iPhone3,1", 768, 8}, {"iPhone7,2", 768, 23}, {"iPod4,1", 768, 15},  {"iPod5,1", 768, 24},
        {"zAze1,1", 768, 16},  {"zAze4,1", 768, 19},   {"zAze9,1", 768, 25},  {"TVBox2,1", 768, 20},
        {"TVBox3,2", 768, 21}, {"TVBox5,3", 768, 26},  {"i386", 768, 3},      {"i386", 320, 2},
        {"x86_64", 1024, 3},   {"toaster", 768, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceManager::devicePlatformForMachine(c.machine, c.width), c.code) << c.machine;
    }
    FactsScope facts;
    EXPECT_EQ(DeviceManager::getDevicePlatform(), 19);
    EXPECT_EQ(DeviceManager::getSysInfoByName("hw.machine"), "zAze4,1");
}

TEST(DeviceManagerTest, ScreenFacts) {
    FactsScope facts;
    EXPECT_TRUE(DeviceManager::isRetina());
    EXPECT_EQ(DeviceManager::getDeviceResolution(), "2048*1536");
    EXPECT_EQ(DeviceManager::getResolution(), "1536*2048");
    // The device resolution is points times scale: 1024 * 1.5 = 1536 and 768 * 1.5 = 1152. A scale
    // of 1.5 does not count as Retina.
    facts->setScreen(1024, 768, 1.5);
    EXPECT_FALSE(DeviceManager::isRetina());
    EXPECT_EQ(DeviceManager::getDeviceResolution(), "1536*1152");
}

// The first two checks read the real disk, so they compare instead of expecting fixed sizes.
// Unreadable must stay -1, because 0 would mean a full disk.
TEST(DeviceManagerTest, DiskSpaceIsMinusOneWhenUnreadable) {
    ns::testing::TempSandbox sandbox;
    auto files = std::make_shared<ns::FileManager>();
    ns::ScopedOverride<ns::FileManager> scope(files);
    EXPECT_GT(DeviceManager::freeSpace(), 0);
    EXPECT_GE(DeviceManager::totalSpace(), DeviceManager::freeSpace());
    files->setFreeBytesOverride(-1);
    files->setTotalBytesOverride(-1);
    EXPECT_EQ(DeviceManager::freeSpace(), -1);
    EXPECT_EQ(DeviceManager::totalSpace(), -1);
}

// The WiFi address is the first one on an interface that is up and not the loopback. The local
// address belongs to the second distinct interface that is up. In the longest list those are lo,
// wlan0 and eth1, as eth0 is down and wlan0 counts once, so the second gives 10.0.0.2. With
// nothing to choose, the first function returns nullopt and the second an empty text.
TEST(DeviceManagerTest, LocalAddressesChooseTheRightInterface) {
    using If = DeviceManager::InterfaceAddress;
    const struct {
        std::vector<If> list;
        std::optional<std::string> wifi;
        std::string local;
    } cases[] = {
        {{}, std::nullopt, ""},
        {{{"lo", true, true, "127.0.0.1"}}, std::nullopt, ""},
        {{{"lo", true, true, "127.0.0.1"}, {"eth0", true, false, "192.0.2.2"}}, "192.0.2.2", "192.0.2.2"},
        // A down interface is skipped; an interface with two addresses counts once.
        {{{"lo", true, true, "127.0.0.1"},
          {"eth0", false, false, "10.0.0.1"},
          {"wlan0", true, false, "10.0.0.2"},
          {"wlan0", true, false, "10.0.0.3"},
          {"eth1", true, false, "10.0.0.4"}},
         "10.0.0.2",
         "10.0.0.2"},
        // The second interface that is up, even when the loopback is not first.
        {{{"eth0", true, false, "10.0.0.1"}, {"lo", true, true, "127.0.0.1"}}, "10.0.0.1", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceManager::localWiFiIPAddressAmong(c.list), c.wifi) << c.list.size();
        EXPECT_EQ(DeviceManager::localIPAddressAmong(c.list), c.local) << c.list.size();
    }
}

// The test machine's network is unknown, so only the form of the addresses is checked. No WiFi
// address and an empty local address are both acceptable outcomes.
TEST(DeviceManagerTest, LocalAddressesOfThisMachineAreIPv4Texts) {
    const auto isIPv4 = [](const std::string& text) {
        in_addr address{};
        return inet_pton(AF_INET, text.c_str(), &address) == 1;
    };
    const auto all = DeviceManager::interfaceAddresses();
    ASSERT_FALSE(all.empty()); // the loopback at least
    for (const auto& entry : all) {
        EXPECT_TRUE(isIPv4(entry.ipv4)) << entry.name << " " << entry.ipv4;
    }
    if (const auto wifi = DeviceManager::localWiFiIPAddress()) {
        EXPECT_TRUE(isIPv4(*wifi)) << *wifi;
        EXPECT_FALSE(wifi->starts_with("127.")) << *wifi;
    }
    const std::string local = DeviceManager::localIPAddress();
    EXPECT_TRUE(local.empty() || isIPv4(local)) << local;
}

} // namespace
