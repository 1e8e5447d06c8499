#pragma once

// ui::RemoteNotificationSource: where push registration goes. There is no push service on the desktop, so the
// default stand-in answers a device token made from the device's identifier (stable across runs) and never
// delivers messages; tests install one that answers a chosen token or an error and delivers payloads through
// ui::Application::receiveRemoteNotification. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class RemoteNotificationSource {
public:
    virtual ~RemoteNotificationSource() = default;

    static std::shared_ptr<RemoteNotificationSource> shared();
    static std::shared_ptr<RemoteNotificationSource> exchangeShared(std::shared_ptr<RemoteNotificationSource> r);

    // Answers once, on a later turn of the main loop: the token's bytes, or an error text (token empty).
    using Answer = std::function<void(std::vector<std::uint8_t> token, std::string error)>;
    virtual void registerDevice(Answer answer);
    virtual void unregisterDevice() {}
};

} // namespace ui
