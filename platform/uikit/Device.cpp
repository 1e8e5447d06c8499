/*
 * Answers questions about the device by asking ns::DeviceFacts at each call, keeps a persistent
 * identifier in the sandbox, and announces injected changes of orientation and proximity. The
 * setters ignore a value equal to the current one and store a new one before telling others, so a
 * listener that reads the device back sees the new state.
 */
#include "platform/uikit/Device.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/Application.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace ui {

namespace {
std::string newUUID() {
    std::random_device device;
    // Two draws make the 64-bit seed, one shifted into the upper half and the other filling the
    // lower.
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    unsigned char bytes[16];
    for (auto& b : bytes) {
        b = static_cast<unsigned char>(generator());
    }
    // Replaces the high four bits: 0xAB becomes 0x4B, so the third group of the text starts with
    // 4.
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    // Replaces the top two bits: 0xFF becomes 0xBF, so the fourth group starts with 8, 9, A or B.
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // variant 1
    // 32 hex digits, 4 dashes and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Checks the shape only: length, dash positions and hex digits of either case. Version and variant
// are not looked at.
bool looksLikeUUID(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because std::isxdigit is undefined for negative char values.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}
} // namespace

std::shared_ptr<Device> Device::shared() {
    return ns::sharedInstance<Device>().get();
}

std::shared_ptr<Device> Device::exchangeShared(std::shared_ptr<Device> replacement) {
    return ns::sharedInstance<Device>().exchange(std::move(replacement));
}

std::string Device::name() const {
    return ns::DeviceFacts::shared()->name();
}
std::string Device::systemName() const {
    return ns::DeviceFacts::shared()->systemName();
}
std::string Device::systemVersion() const {
    return ns::DeviceFacts::shared()->systemVersion();
}
std::string Device::model() const {
    return ns::DeviceFacts::shared()->model();
}
std::string Device::localizedModel() const {
    return ns::DeviceFacts::shared()->localizedModel();
}
std::string Device::hardwareName() const {
    return ns::DeviceFacts::shared()->hardwareName();
}

UserInterfaceIdiom Device::userInterfaceIdiom() const {
    // Every idiom number other than 0 counts as a pad.
    return ns::DeviceFacts::shared()->idiom() == 0 ? UserInterfaceIdiom::Phone : UserInterfaceIdiom::Pad;
}

std::string Device::identifierForVendor() {
    if (!identifierForVendor_.empty()) {
        return identifierForVendor_;
    }
    auto files = ns::FileManager::shared();
    std::string path = ns::Sandbox::shared()->library() + "/identifierForVendor";
    if (auto bytes = files->contentsAtPath(path)) {
        std::string stored(bytes->begin(), bytes->end());
        // A line ending after the 36 characters would otherwise fail the length check and cost the
        // stored identifier.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) {
            stored.pop_back();
        }
        if (looksLikeUUID(stored)) {
            identifierForVendor_ = stored;
        }
    }
    // Reached with an empty member when the file is missing, unreadable or malformed; the new
    // identifier then replaces the file's content.
    if (identifierForVendor_.empty()) {
        identifierForVendor_ = newUUID();
        // A failed write only means a new identifier next run; the one of this run stays.
        files->writeAtomically(path, std::string_view(identifierForVendor_), 0600);
    }
    return identifierForVendor_;
}

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    // The generating count gates the notification only; the application hears of each change
    // regardless.
    if (generating_ > 0) {
        ns::NotificationCenter::shared()->post(DeviceOrientationDidChangeNotification, this);
    }
    Application::shared()->deviceOrientationDidChange(orientation);
}

void Device::setProximityState(bool close) {
    // A value injected while monitoring is off is dropped, not kept for when monitoring starts.
    if (!proximityMonitoring_ || close == proximityState_) {
        return;
    }
    proximityState_ = close;
    ns::NotificationCenter::shared()->post(DeviceProximityStateDidChangeNotification, this);
}

} // namespace ui
