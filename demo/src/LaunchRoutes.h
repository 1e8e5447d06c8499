#pragma once

// Answers of the demo service to the requests an app start sends that fixtures cannot give (the app
// configuration, audit, alert texts, upgrade and server time come from demo/fixtures/modules/58, 60, 62, 64 and
// 112.raw.json):
//
//   <api>/mod/mob/ctl/channelinfo/act/index/...mindex.html   the channel list: 16 channels with their Chinese
//                                                            names (18 buttons with live and topics)
//   <api>/getipgeo                                           {"userCountry": "CN"}
//   GET /ping/<32 hex>/?devicename=..&udid=..                the install ping: 200 "ok"
//
// channelListBody(1) is a changed list (7 channels in another order, one of a type the app drops) for the tests
// of the bar's rebuild; a test installs it with addRoute(kChannelListPattern, ...) after these routes.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class LaunchRoutes {
public:
    static constexpr const char* kChannelListPattern =
        R"(/android/mod/mob/ctl/channelinfo/act/index(/.*)?\.mindex\.html)";

    static void install(DemoService& service);
    // The channel list in the service's envelope: variant 0 the full list, 1 the changed one.
    static std::string channelListAnswer(int variant);
};

} // namespace demo
