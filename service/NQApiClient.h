#pragma once

// The client of the service's JSON interfaces and the keeper of the shared clients: one per URL type and domain
// type of the catalogue, one for the test host, the four data-collection clients and the play-URL merge client,
// each made once (from the shared ServiceConfiguration) and kept for the life of the process. Push to TV and the
// error-log upload make clients of their own on fixed bases.
//
// Every API client sends "Accept: application/json" and has JSON answers parsed by the layer's JSON operation.
//
// Threads: the shared clients are asked for on the main thread (a lock makes each once all the same); their
// operations run on their own queues and call back on the main run loop.

#include "service/NQHttpClient.h"

#include <memory>
#include <string>

class NQApiClient : public NQHttpClient {
public:
    explicit NQApiClient(std::string baseURL);

    // The client of the module's host: the test client while the test switch is on (never for module 58), else
    // the dynamic (URL type 1) or static (URL type 2) client of its domain type; nullptr for URL type 3 and for
    // numbers without a row. The first call makes all fifteen API clients.
    static std::shared_ptr<NQApiClient> sharedClientWithUrlModule(int urlModule);
    // A new client on that absolute URL, kept in one slot in place of the previous one.
    static std::shared_ptr<NQApiClient> sharedClientWithUrl(const std::string& absoluteURL);
    static std::shared_ptr<NQApiClient> sharedDataCenterClient();       // data-collection host, "/m/"
    static std::shared_ptr<NQApiClient> sharedDataCenterKVClient();     // data-collection host, "/"
    static std::shared_ptr<NQApiClient> sharedDataCenterClientTest();   // data-collection test host, "/m/"
    static std::shared_ptr<NQApiClient> sharedDataCenterKVClientTest(); // data-collection test host, "/"
    static std::shared_ptr<NQApiClient> sharedPlayUrlMergeClient();     // merge host, "/m3u8api/"

    // Tests only: forgets every shared client, so the next calls make them from the configuration then installed.
    // Operations already queued run on.
    static void resetSharedClients();
};
