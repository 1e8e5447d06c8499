/*
 * Builds the JSON API clients and hands out the shared ones from one process-wide struct guarded
 * by one mutex. The clients looked up by module are made together on the first lookup, while the
 * data-collection and merge clients are made one at a time through once(). A client's base is
 * fixed when it is made, so a configuration installed later takes effect only after
 * resetSharedClients(). Callers hold shared_ptr copies, so a client dropped from the struct lives
 * on while somebody still uses it.
 */
#include "service/NQApiClient.h"

#include "platform/network/JSONRequestOperation.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

#include <array>
#include <mutex>

namespace {

// std::mutex is not recursive, so nothing that runs while it is held may ask for another shared
// client.
struct SharedClients {
    std::mutex mutex;
    // Covers test, dynamic and statics together: once it is true all three are filled, so a lookup
    // returns their elements without a null check.
    bool apiClientsMade = false;                                                                    // mutex
    std::shared_ptr<NQApiClient> test;                                                              // mutex
    std::array<std::shared_ptr<NQApiClient>, ServiceConfiguration::kDomainCount> dynamic;           // mutex
    std::array<std::shared_ptr<NQApiClient>, ServiceConfiguration::kDomainCount> statics;           // mutex
    std::shared_ptr<NQApiClient> dataCenter, dataCenterKV, dataCenterTest, dataCenterKVTest, merge; // mutex
    std::shared_ptr<NQApiClient> urlSlot;                                                           // mutex
};

// A function-local static is built on the first call, with thread-safe initialization, and does
// not depend on the order in which other files' statics are set up.
SharedClients& shared() {
    static SharedClients clients;
    return clients;
}

// The slot comes by reference and is examined only under the lock, so two callers cannot both fill
// it. The caller works out base on every call, but it is used only while the slot is empty.
std::shared_ptr<NQApiClient> once(std::shared_ptr<NQApiClient>& slot, const std::string& base) {
    std::lock_guard lock(shared().mutex);
    if (!slot) {
        slot = std::make_shared<NQApiClient>(base);
    }
    return slot;
}

} // namespace

NQApiClient::NQApiClient(std::string baseURL) : NQHttpClient(std::move(baseURL)) {
    registerHTTPOperationClass(net::HttpClient::operationType<net::JSONRequestOperation>("JSONRequestOperation"));
    setDefaultHeader("Accept", "application/json");
}

std::shared_ptr<NQApiClient> NQApiClient::sharedClientWithUrlModule(int urlModule) {
    int urlType = NQRequestURLManager::getRequestURLTypeByModule(urlModule);
    int domainType = NQRequestURLManager::getRequestURLDomainTypeByModule(urlModule);
    SharedClients& clients = shared();
    // Held over both creation and lookup, so resetSharedClients() cannot empty the arrays between
    // the two.
    std::lock_guard lock(clients.mutex);
    if (!clients.apiClientsMade) {
        auto config = ServiceConfiguration::shared();
        clients.test = std::make_shared<NQApiClient>(config->testBase());
        for (int d = 0; d < ServiceConfiguration::kDomainCount; ++d) {
            clients.dynamic[d] = std::make_shared<NQApiClient>(config->dynamicBase(d));
        }
        for (int d = 0; d < ServiceConfiguration::kDomainCount; ++d) {
            clients.statics[d] = std::make_shared<NQApiClient>(config->staticBase(d));
        }
        clients.apiClientsMade = true;
    }
    if (urlType != 1 && urlType != 2) {
        return nullptr;
    }
    if (NQRequestURLManager::usesTestBase(urlModule)) {
        return clients.test;
    }
    // Keeps the index inside the arrays: a domain type below 1, or one equal to kDomainCount or
    // above, falls back to element 0.
    int domain = domainType >= 1 && domainType < ServiceConfiguration::kDomainCount ? domainType : 0;
    return urlType == 1 ? clients.dynamic[domain] : clients.statics[domain];
}

std::shared_ptr<NQApiClient> NQApiClient::sharedClientWithUrl(const std::string& absoluteURL) {
    auto client = std::make_shared<NQApiClient>(absoluteURL);
    // The client is built before the lock is taken, so only the change of the slot is guarded.
    std::lock_guard lock(shared().mutex);
    shared().urlSlot = client;
    return client;
}

std::shared_ptr<NQApiClient> NQApiClient::sharedDataCenterClient() {
    return once(shared().dataCenter, ServiceConfiguration::shared()->dataCollectionBase());
}

std::shared_ptr<NQApiClient> NQApiClient::sharedDataCenterKVClient() {
    return once(shared().dataCenterKV, ServiceConfiguration::shared()->dataCollectionRootBase());
}

std::shared_ptr<NQApiClient> NQApiClient::sharedDataCenterClientTest() {
    return once(shared().dataCenterTest, ServiceConfiguration::shared()->dataCollectionTestBase());
}

std::shared_ptr<NQApiClient> NQApiClient::sharedDataCenterKVClientTest() {
    return once(shared().dataCenterKVTest, ServiceConfiguration::shared()->dataCollectionTestRootBase());
}

std::shared_ptr<NQApiClient> NQApiClient::sharedPlayUrlMergeClient() {
    return once(shared().merge, ServiceConfiguration::shared()->playUrlMergeBase());
}

void NQApiClient::resetSharedClients() {
    SharedClients& clients = shared();
    std::lock_guard lock(clients.mutex);
    // Has to be cleared along with the arrays: left true, the next lookup would skip creation and
    // return null clients.
    clients.apiClientsMade = false;
    clients.test.reset();
    clients.dynamic = {};
    clients.statics = {};
    clients.dataCenter.reset();
    clients.dataCenterKV.reset();
    clients.dataCenterTest.reset();
    clients.dataCenterKVTest.reset();
    clients.merge.reset();
    clients.urlSlot.reset();
}
