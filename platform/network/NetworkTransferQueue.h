#pragma once

#include "platform/network/NetworkTransferOperation.h"
#include "platform/network/Transport.h"

#include <functional>
#include <memory>
#include <mutex>

namespace net {

// The shared network-transfer queue: runs NetworkTransferOperations on the transport's network thread, at most
// maxConcurrent (9) at once; the rest wait in FIFO order.
//
// Threads: every member from any thread. `finished` callbacks run on the main run loop after the operation
// finished or failed (never after a cancel). cancelOperation is synchronous: when it returns the operation runs no
// hook and writes nothing more. Never call cancelOperation while the main thread waits for a hook of the same
// operation.
class NetworkTransferQueue {
public:
    using Finished = std::function<void(const std::shared_ptr<NetworkTransferOperation>&)>;

    static constexpr int kDefaultMaxConcurrent = 9;

    // transport nullptr: Transport::shared() at each start.
    explicit NetworkTransferQueue(int maxConcurrent = kDefaultMaxConcurrent,
                                  std::shared_ptr<Transport> transport = nullptr);
    ~NetworkTransferQueue(); // cancels what waits and runs

    static std::shared_ptr<NetworkTransferQueue> shared();
    static std::shared_ptr<NetworkTransferQueue> exchangeShared(std::shared_ptr<NetworkTransferQueue> replacement);

    // Queues the operation (the finished target and action of the platform become one callback). An operation
    // already queued or running is left alone.
    void addNetworkTransferOperation(const std::shared_ptr<NetworkTransferOperation>& op, Finished finished = {});
    void cancelOperation(const std::shared_ptr<NetworkTransferOperation>& op);
    void cancelAllOperations();

    int maxConcurrent() const;
    size_t runningCount() const;
    size_t waitingCount() const;

private:
    // Shared with the transport's handlers, so a late handler never touches a destroyed queue
    std::shared_ptr<NetworkTransferQueueCore> core_;
};

} // namespace net
