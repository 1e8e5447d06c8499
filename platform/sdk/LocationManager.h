#pragma once

// sdk::LocationManager: the device's position for the few features that send it. The stand-in finds no position
// by itself: location services are off unless the configuration switches them on (the user's permission), and
// the position found is the configured one. Without either, location() answers none and callers send (0, 0).
// LocationSettings holds both, one instance per process, swappable by tests (ns::ScopedOverride).
// Thread: main thread.

#include <memory>
#include <optional>

namespace sdk {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

class LocationSettings {
public:
    static std::shared_ptr<LocationSettings> shared();
    static std::shared_ptr<LocationSettings> exchangeShared(std::shared_ptr<LocationSettings> replacement);

    bool servicesEnabled = false;       // the user allowed location
    std::optional<Coordinate> position; // where the device is, when known
};

class LocationManager {
public:
    static constexpr double kDesiredAccuracyBest = -1;

    static bool locationServicesEnabled();

    void setDistanceFilter(double meters) { distanceFilter_ = meters; }
    double distanceFilter() const { return distanceFilter_; }
    void setDesiredAccuracy(double accuracy) { desiredAccuracy_ = accuracy; }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void startUpdatingLocation() { updating_ = true; }
    void stopUpdatingLocation() { updating_ = false; }
    bool isUpdating() const { return updating_; }

    // The last position found: none unless updates run while services are enabled and a position is known.
    std::optional<Coordinate> location() const;

private:
    double distanceFilter_ = 0;
    double desiredAccuracy_ = 0;
    bool updating_ = false;
};

} // namespace sdk
