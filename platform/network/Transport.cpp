#include "platform/network/Transport.h"

#include "platform/network/CurlTransport.h"

#include <mutex>

namespace net {

namespace {
std::mutex sharedMutex;
std::shared_ptr<Transport>& sharedSlot() {
    static std::shared_ptr<Transport> slot;
    return slot;
}
} // namespace

std::shared_ptr<Transport> Transport::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<CurlTransport>();
    return slot;
}

std::shared_ptr<Transport> Transport::exchangeShared(std::shared_ptr<Transport> replacement) {
    std::lock_guard lock(sharedMutex);
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(replacement);
    return previous;
}

} // namespace net
