#include "Utility/DeviceManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Keychain.h"

namespace {

constexpr const char* kKeychainItem = "UUID";

std::string makeAndKeep(const std::shared_ptr<ns::Keychain>& keychain) {
    std::string uuid = ns::newUUIDString();
    if (keychain) {
        keychain->setGenericSecret(kKeychainItem, uuid);
    }
    SettingManager::saveStringValueToUserDefaultsForKey(uuid, SettingManager::kQiroUUIDKey);
    return uuid;
}

} // namespace

std::string DeviceManager::getDeviceUUID() {
    const std::shared_ptr<ns::Keychain> keychain = ns::Keychain::shared();
    const std::optional<std::string> stored = keychain ? keychain->genericSecret(kKeychainItem) : std::nullopt;
    if (stored && stored->empty()) {
        return makeAndKeep(keychain); // no item yet
    }
    if (!stored || isBlankString(*stored)) {
        const ns::Value copy = SettingManager::getStringValueFromUserDefaults(SettingManager::kQiroUUIDKey);
        if (!isBlankString(copy)) {
            return copy.text();
        }
        return makeAndKeep(keychain);
    }
    return *stored;
}
