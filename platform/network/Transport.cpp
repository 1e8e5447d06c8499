/*
 * Gives access to the process-wide transport through the shared-instance holder: shared() passes
 * it a factory for CurlTransport, and exchangeShared() swaps in a replacement.
 */
#include "platform/network/Transport.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/network/CurlTransport.h"

#include <mutex>

namespace net {

std::shared_ptr<Transport> Transport::shared() {
    return ns::sharedInstance<Transport>().get([] { return std::make_shared<CurlTransport>(); });
}

std::shared_ptr<Transport> Transport::exchangeShared(std::shared_ptr<Transport> replacement) {
    return ns::sharedInstance<Transport>().exchange(std::move(replacement));
}

} // namespace net
