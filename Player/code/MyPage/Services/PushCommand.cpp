#include "Player/code/MyPage/Services/PushCommand.h"

#include "Utility/DeviceManager.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/URLConnection.h"
#include "service/NQRequestURLManager.h"

namespace {

bool send(int module, NQRequestURLManager::DynamicValues values) {
    values.insert(values.begin(), DeviceManager::getDeviceUUID());
    return PushCommand::addOpt(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, values));
}

} // namespace

bool PushCommand::addOpt(const std::string& url, double timeoutSeconds) {
    if (!NetworkReachability::connectedToNetwork()) {
        return false;
    }
    // A synchronous request would freeze the interface; the platform refuses it on the main thread anyway.
    if (url.empty() || ns::Thread::isMainThread()) {
        return false;
    }
    net::URLRequest request(url, net::URLRequest::UseProtocolCachePolicy, timeoutSeconds);
    request.setHTTPMethod("GET");
    const net::URLConnection::Result result = net::URLConnection::sendSynchronous(request);
    return result.response.has_value() && result.response->statusCode() == 200;
}

bool PushCommand::addTVUpdatePush(const std::string& albumId) {
    return send(53, {albumId});
}

bool PushCommand::delTVUpdatePush(const std::string& albumId) {
    return send(54, {albumId});
}

bool PushCommand::closeTVUpdatePush() {
    return send(55, {});
}

bool PushCommand::openTVUpdatePush() {
    return send(56, {});
}

bool PushCommand::cleanTVUpdatePush() {
    return send(57, {});
}

void PushCommand::performInBackground(std::function<bool()> operation, std::function<void(bool)> completion) {
    // One serial worker: follow changes read the table, register the push and write the row, so two of them
    // side by side would both insert; they run one at a time, in the order given. Never destroyed, so an
    // operation still queued at exit has its queue.
    static const auto queue = [] {
        auto* q = new ns::OperationQueue();
        q->setMaxConcurrentOperationCount(1);
        return q;
    }();
    queue->addOperationWithBlock([operation = std::move(operation), completion = std::move(completion)]() mutable {
        const bool ok = operation ? operation() : false;
        if (completion) {
            ns::dispatchAsyncMain([completion = std::move(completion), ok] { completion(ok); });
        }
    });
}

TVUpdatePush::Operations PushCommand::tvUpdatePushOperations() {
    return {.add = addTVUpdatePush,
            .del = delTVUpdatePush,
            .close = closeTVUpdatePush,
            .open = openTVUpdatePush,
            .clean = cleanTVUpdatePush};
}
