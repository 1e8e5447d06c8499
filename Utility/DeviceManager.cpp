/*
 * Answers questions about the device from the shared platform services, and turns their raw values
 * into codes and texts. The device identifier lives in two stores, the keychain first and the user
 * defaults behind it, and getDeviceUUID decides which one counts. Both platform functions feed a
 * machine name through one table. The address functions first collect the interfaces, then let an
 * "Among" function choose from that list, so the choice depends on its argument alone.
 */
#include "Utility/DeviceManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Device.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr const char* kKeychainItem = "UUID";

// Folds a blank copy into "", so callers need a single empty() test.
std::string savedCopy() {
    const ns::Value copy = SettingManager::getStringValueFromUserDefaults(SettingManager::kQiroUUIDKey);
    return isBlankString(copy) ? std::string() : copy.text();
}

// Answers the new identifier when the keychain took it, or when there is no earlier copy to fall
// back on. In both cases the user defaults receive it too, so a later call that cannot use the
// keychain finds the same text.
std::string makeAndKeep(const std::shared_ptr<ns::Keychain>& keychain) {
    std::string uuid = ns::newUUIDString();
    const bool kept = keychain && keychain->setGenericSecret(kKeychainItem, uuid);
    // A keychain that reads but cannot write would otherwise give a new id on every call.
    if (!kept) {
        if (std::string copy = savedCopy(); !copy.empty()) {
            return copy;
        }
    }
    SettingManager::saveStringValueToUserDefaultsForKey(uuid, SettingManager::kQiroUUIDKey);
    return uuid;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string pixels(double a, double b) {
    // The casts cut off fractions, so 1535.9 would read "1535".
    return std::to_string(static_cast<int>(a)) + "*" + std::to_string(static_cast<int>(b));
}

} // namespace

std::int64_t DeviceManager::freeSpace() {
    return ns::FileManager::shared()->freeBytes();
}

std::int64_t DeviceManager::freeSpace(const std::string& path) {
    return ns::FileManager::shared()->freeBytes(path);
}

std::int64_t DeviceManager::totalSpace() {
    return ns::FileManager::shared()->totalBytes();
}

std::int64_t DeviceManager::totalSpace(const std::string& path) {
    return ns::FileManager::shared()->totalBytes(path);
}

int DeviceManager::sysVersionCompareWith(const std::string& version) {
    // Tested first, so that a blank text gets its own answer, apart from the -1 of a lower system
    // version.
    if (isBlankString(version)) {
        return -2;
    }
    const int order = ns::compareNumeric(ns::DeviceFacts::shared()->systemVersion(), version);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string DeviceManager::getIOSDeviceUUID() {
    const auto device = ui::Device::currentDevice();
    return device ? device->identifierForVendor() : std::string();
}

std::string DeviceManager::getDeviceUUID() {
    const std::shared_ptr<ns::Keychain> keychain = ns::Keychain::shared();
    // Three answers are told apart: nullopt when the keychain is missing or gives no answer, ""
    // when the item does not exist, and otherwise the stored text.
    const std::optional<std::string> stored = keychain ? keychain->genericSecret(kKeychainItem) : std::nullopt;
    // This case does not look at the copy first: if the keychain accepts the new identifier, it
    // replaces an older copy in the user defaults.
    if (stored && stored->empty()) {
        return makeAndKeep(keychain); // no item yet
    }
    if (!stored || isBlankString(*stored)) {
        if (std::string copy = savedCopy(); !copy.empty()) {
            return copy;
        }
        // The keychain is tried again for writing here; if that fails, the user defaults alone
        // keep the identifier.
        return makeAndKeep(keychain);
    }
    return *stored;
}

bool DeviceManager::isRetina() {
    // A scale of 1.5 is cut to 1 and answers false; 2.0 answers true.
    return static_cast<int>(ns::DeviceFacts::shared()->scale()) > 1;
}

std::string DeviceManager::getDeviceResolution() {
    const auto facts = ns::DeviceFacts::shared();
    const double scale = facts->scale();
    const double w = facts->screenWidth() * scale;
    const double h = facts->screenHeight() * scale;
    // Sorting the two sides makes the text the same in either orientation: 768 by 1024 points at
    // scale 2 gives "2048*1536".
    return pixels(std::max(w, h), std::min(w, h));
}

std::string DeviceManager::getResolution() {
    const auto facts = ns::DeviceFacts::shared();
    return pixels(facts->screenWidth() * facts->scale(), facts->screenHeight() * facts->scale());
}

std::string DeviceManager::getSysInfoByName(const std::string& name) {
    return name == "hw.machine" ? ns::DeviceFacts::shared()->hardwareName() : std::string();
}

int DeviceManager::getDevicePlatform() {
    const auto facts = ns::DeviceFacts::shared();
    return devicePlatformForMachine(facts->hardwareName(), facts->screenWidth());
}

int DeviceManager::hostPlatform() {
    const auto facts = ns::DeviceFacts::shared();
    return devicePlatformForMachine(facts->hostMachine(), facts->screenWidth());
}

bool DeviceManager::hostIsComputer() {
    return !isDeviceModelName(ns::DeviceFacts::shared()->hostMachine());
}

bool DeviceManager::isDeviceModelName(const std::string& machine) {
    // "<family><generation>,<revision>", or the test board; no architecture's name holds a comma.
    return machine == "iFPGA" || machine.find(',') != std::string::npos;
}

// The first match wins, so the tests run from narrow to wide: exact names, then generation
// prefixes, then bare families. "iPhone4,1" gives 9, while "iPhone7,2" matches no generation and
// falls through to 23. A family test placed earlier would swallow every generation of that family.
int DeviceManager::devicePlatformForMachine(const std::string& machine, double screenWidthPoints) {
    struct Prefix {
        const char* prefix;
        int code;
    };
    // A std::string, so that the "+" below joins texts; a plain pointer and a literal cannot be
    // added.
    const std::string tv = kTelevisionBoxModel;
    if (machine == "iFPGA") {
        return 27;
    }
    if (machine == "iPhone1,1") {
        return 5;
    }
    if (machine == "iPhone1,2") {
        return 6;
    }
    static const Prefix generations[] = {
        {"iPhone2", 7}, {"iPhone3", 8}, {"iPhone4", 9}, {"iPhone5", 10}, {"iPhone6", 11}, {"iPod1", 12}, {"iPod2", 13},
        {"iPod3", 14},  {"iPod4", 15},  {"zAze1", 16},  {"zAze2", 17},   {"zAze3", 18},   {"zAze4", 19},
    };
    for (const auto& g : generations) {
        if (startsWith(machine, g.prefix)) {
            return g.code;
        }
    }
    if (startsWith(machine, tv + "2")) {
        return 20;
    }
    if (startsWith(machine, tv + "3")) {
        return 21;
    }
    static const Prefix families[] = {{"iPhone", 23}, {"iPod", 24}, {"zAze", 25}};
    for (const auto& f : families) {
        if (startsWith(machine, f.prefix)) {
            return f.code;
        }
    }
    if (startsWith(machine, tv)) {
        return 26;
    }
    const std::string_view text = machine;
    // "i386" and "i686" end in "86", but "x86_64" does not and needs its own test. The size test
    // keeps size() - 2 from wrapping around on a shorter name. A width of 320 points gives 2, and
    // 768 already gives 3.
    if ((text.size() >= 2 && text.substr(text.size() - 2) == "86") || machine == "x86_64") {
        return screenWidthPoints < 768 ? 2 : 3;
    }
    return 0;
}

std::vector<DeviceManager::InterfaceAddress> DeviceManager::interfaceAddresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return out;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // The system may list an interface without an address, so the pointer is tested before its
        // family is read. Only IPv4 entries may be read as sockaddr_in below.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_name == nullptr) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) {
            continue;
        }
        // The name is copied into a std::string here, because the system's list is freed before
        // the result is returned. An interface with two addresses gives two entries of the same
        // name.
        out.push_back(
            {entry->ifa_name, (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0, text});
    }
    ::freeifaddrs(list);
    return out;
}

std::optional<std::string> DeviceManager::localWiFiIPAddress() {
    return localWiFiIPAddressAmong(interfaceAddresses());
}

std::string DeviceManager::localIPAddress() {
    return localIPAddressAmong(interfaceAddresses());
}

std::optional<std::string> DeviceManager::localWiFiIPAddressAmong(const std::vector<InterfaceAddress>& list) {
    for (const auto& entry : list) {
        if (entry.up && !entry.loopback) {
            return entry.ipv4;
        }
    }
    return std::nullopt;
}

std::string DeviceManager::localIPAddressAmong(const std::vector<InterfaceAddress>& list) {
    // Interfaces are counted once each, though one may hold several addresses.
    std::vector<std::string> seen;
    for (const auto& entry : list) {
        if (!entry.up || std::find(seen.begin(), seen.end(), entry.name) != seen.end()) {
            continue;
        }
        seen.push_back(entry.name);
        if (seen.size() == 2) {
            return entry.ipv4;
        }
    }
    return {};
}
