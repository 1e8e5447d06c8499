/*
 * Maps a string interface onto the keychain, where an absent record reads as "" and writing ""
 * deletes, so that empty and missing look alike.
 */
#include "WeiBo/ShareSecretStore.h"

#include "platform/foundation/Keychain.h"

std::string ShareSecretStore::read(const std::string& key) {
    return ns::Keychain::shared()->migrateFromDefaults(key).value_or("");
}

void ShareSecretStore::write(const std::string& key, const std::string& value) {
    if (value.empty()) {
        remove(key);
        return;
    }
    ns::Keychain::shared()->setPassword(key, value);
}

void ShareSecretStore::remove(const std::string& key) {
    ns::Keychain::shared()->deletePassword(key);
}
