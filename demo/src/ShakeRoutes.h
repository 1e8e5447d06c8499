#pragma once

// Shake share of the demo service: "mod=minfo ctl=shake" requests of the dynamic API path.
//
//   act=add aid vid uuid playtime vtype longitude latitude   keeps the share; status 1, empty body
//   act=get uuid longitude latitude                          body: a list of one entry {"aid", "vid", "vtype",
//                                                            "playtime"}: the newest share of another device, or
//                                                            the demo film (album 100001, video 200001) when
//                                                            there is none
// A request without uuid answers status 3; another act passes on to the other routes. Every request is recorded
// with its fields, for tests.
//
// Threads: any; the handler runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <map>
#include <string>
#include <vector>

namespace demo {

class ShakeRoutes {
public:
    static constexpr const char* kDemoAlbum = "100001";
    static constexpr const char* kDemoVideo = "200001";

    struct Received {
        std::string act;                           // "add" or "get"
        std::map<std::string, std::string> fields; // the query, as received
    };

    // Adds the route to `service`.
    static void install(DemoService& service);
    // What the service whose route was installed last received, oldest first.
    static std::vector<Received> received();
};

} // namespace demo
