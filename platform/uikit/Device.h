#pragma once

// ui::Device: the emulated pad as the system code sees it. The facts (names, version, idiom) come from
// ns::DeviceFacts, so tests and --config set them there; orientation and proximity change only when the host
// or a test injects them. Main thread only; notifications are posted on main.

#include <memory>
#include <string>

namespace ui {

// The platform's numbers.
enum class DeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// The platform's numbers; interface 3 (landscape right) is device 3 (landscape left) and 4 is 4.
enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

enum class UserInterfaceIdiom : int { Phone = 0, Pad = 1 };

inline constexpr const char* DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
inline constexpr const char* DeviceProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";

class Device {
public:
    static std::shared_ptr<Device> currentDevice() { return shared(); }
    static std::shared_ptr<Device> shared();
    static std::shared_ptr<Device> exchangeShared(std::shared_ptr<Device> replacement);

    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    std::string model() const;
    std::string localizedModel() const;
    std::string hardwareName() const; // hw.machine
    UserInterfaceIdiom userInterfaceIdiom() const;
    bool isMultitaskingSupported() const { return true; }
    // A UUID made once and kept in the sandbox's Library, so it survives restarts.
    std::string identifierForVendor();

    DeviceOrientation orientation() const { return orientation_; }
    // Injected by the host or a test; posts the change notification when the orientation changes and
    // notifications are being generated.
    void setOrientation(DeviceOrientation orientation);
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications() {
        if (generating_ > 0) {
            --generating_;
        }
    }
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

    bool proximityMonitoringEnabled() const { return proximityMonitoring_; }
    void setProximityMonitoringEnabled(bool enabled) { proximityMonitoring_ = enabled; }
    bool proximityState() const { return proximityState_; }
    // Injected; only while monitoring, posts the proximity notification.
    void setProximityState(bool close);

private:
    DeviceOrientation orientation_ = DeviceOrientation::LandscapeLeft; // interface landscape right
    int generating_ = 1;                                               // the app's window generates them from launch
    bool proximityMonitoring_ = false;
    bool proximityState_ = false;
    std::string identifierForVendor_;
};

} // namespace ui
