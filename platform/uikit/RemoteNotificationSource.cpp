/*
 * Makes a device token from the vendor identifier and hands it over through the main run loop,
 * while ns::sharedInstance holds the source that the two static methods reach.
 */
#include "platform/uikit/RemoteNotificationSource.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/Device.h"

#include <cctype>

namespace ui {

std::shared_ptr<RemoteNotificationSource> RemoteNotificationSource::shared() {
    return ns::sharedInstance<RemoteNotificationSource>().get();
}

std::shared_ptr<RemoteNotificationSource>
RemoteNotificationSource::exchangeShared(std::shared_ptr<RemoteNotificationSource> replacement) {
    return ns::sharedInstance<RemoteNotificationSource>().exchange(std::move(replacement));
}

void RemoteNotificationSource::registerDevice(Answer answer) {
    // 32 bytes like a real token: the identifier's 16 bytes, then the same bytes inverted.
    std::string id = Device::shared()->identifierForVendor();
    std::vector<std::uint8_t> token;
    auto nibble = [](char c) -> int {
        return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    };
    // Two hex digits make one byte and a dash is stepped over alone, so "3F-A0" gives 0x3F and
    // 0xA0. The i + 1 bound keeps id[i + 1] inside the string.
    for (std::size_t i = 0; i + 1 < id.size();) {
        if (id[i] == '-') {
            ++i;
            continue;
        }
        token.push_back(static_cast<std::uint8_t>(nibble(id[i]) * 16 + nibble(id[i + 1])));
        i += 2;
    }
    // The length is taken before the loop because the loop appends to the vector it reads; 0x3F
    // gains the partner 0xC0.
    std::size_t half = token.size();
    for (std::size_t i = 0; i < half; ++i) {
        token.push_back(static_cast<std::uint8_t>(~token[i]));
    }
    // Posted, so the answer does not run inside registerDevice; an empty answer is skipped.
    ns::RunLoop::main().post([answer = std::move(answer), token = std::move(token)]() mutable {
        if (answer) {
            answer(std::move(token), {});
        }
    });
}

} // namespace ui
