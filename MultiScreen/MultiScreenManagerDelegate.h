#pragma once

// Told of each reply of the multi-screen link and of its loss. Held weakly; called on the main run loop.

#include "platform/foundation/Value.h"

#include <optional>

class MultiScreenManagerDelegate {
public:
    virtual ~MultiScreenManagerDelegate() = default;
    // The reply to the oldest message still unanswered: a JSON object, or none for a blank or unreadable reply.
    virtual void recieveSocketData(const std::optional<ns::Value>& reply) = 0;
    // The connection could not be made, was dropped by the peer, or was dropped for a bad or missing reply.
    virtual void receiveSocketDataFailed() = 0;
};
