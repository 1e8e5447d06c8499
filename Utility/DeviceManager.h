#pragma once

// Facts about the device. Static operations only; any thread.
//
// Only the device identifier is here so far; the other device facts join it with their own users.

#include <string>

class DeviceManager {
public:
    DeviceManager() = delete;

    // The app's own device identifier, kept in the keychain item "UUID" (and copied under "QIROUUID" of the
    // user defaults): made once, when the item does not exist yet. When the keychain cannot answer, the copy is
    // answered, and when that is blank too a new identifier is made and kept, so the answer is never blank.
    static std::string getDeviceUUID();
};
