/*
 * Answers positions from the process-wide LocationSettings, read afresh on each call, so swapped
 * or edited settings take effect at once, even for a manager that is already updating.
 */
#include "platform/sdk/LocationManager.h"

#include "platform/foundation/SharedInstance.h"

namespace sdk {

std::shared_ptr<LocationSettings> LocationSettings::shared() {
    return ns::sharedInstance<LocationSettings>().get();
}

std::shared_ptr<LocationSettings> LocationSettings::exchangeShared(std::shared_ptr<LocationSettings> replacement) {
    return ns::sharedInstance<LocationSettings>().exchange(std::move(replacement));
}

bool LocationManager::locationServicesEnabled() {
    return LocationSettings::shared()->servicesEnabled;
}

std::optional<Coordinate> LocationManager::location() const {
    const auto settings = LocationSettings::shared();
    if (!updating_ || !settings->servicesEnabled) {
        return std::nullopt;
    }
    // The position may itself be unset, so the answer can still be none here.
    return settings->position;
}

} // namespace sdk
