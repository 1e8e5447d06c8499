#pragma once

// Told of the older multi-screen view's linking results; every call is optional. Held weakly; main thread.

#include <string>

class MultiScreenDelegate {
public:
    virtual ~MultiScreenDelegate() = default;
    virtual void linkingToDeviceFromDevicePushTypeDeviceName(const std::string& /*toDeviceId*/,
                                                             const std::string& /*fromDeviceId*/, int /*pushType*/,
                                                             const std::string& /*deviceName*/) {}
    virtual void linkAnotherDeviceSuccess(const std::string& /*toDeviceId*/) {}
    // 0 init refused or the link lost during init, 1 the heartbeat answered otherwise, 2 no device list.
    virtual void linkingToDeviceFailed(int /*code*/) {}
    virtual void closeMulitScreenView() {}
};
