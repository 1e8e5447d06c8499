#pragma once

// The demo's ad server: the ad platform's request path and its trackers.
//
//   GET /zot/s?zot ct n res cuid vid sid b v   the answer for the slot: ct "2,3" the pre-roll (a short clip,
//                                              its trackers and a cue-point picture), "6" the pause picture,
//                                              "0" the boot screen, focus or banner picture by zot id; any other
//                                              slot no ads. Every URL in an answer points back at this service.
//   GET /zot/t...                              a tracker hit: recorded with its query, empty 200 answer
//   GET /zot/va/                               an ad statistics record: recorded with its query, empty 200
//   GET /ads/landing/<album id>.html           the advertiser's page every creative's click opens: the album's
//                                              catalogue title and poster, in Chinese (404 for an unknown album)
//
// The answers are the fixtures ad/<name>.json with "{{base}}" standing for the service's address; each picture
// names the title it advertises, and each click opens that title's landing page. The front answer
// lets its first ad be skipped ("skipType" 1).
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <map>
#include <string>
#include <vector>

namespace demo {

class AdRoutes {
public:
    struct Hit {
        std::string path;                          // "/zot/s" or the tracker's path
        std::map<std::string, std::string> params; // the query, as received
    };

    static void install(DemoService& service);
    // From now on every slot of the service's ad server gets the answer with no ads.
    static void answerNoAds(DemoService& service);
    // What the service whose routes were installed last received, oldest first.
    static std::vector<Hit> requests();
    static std::vector<Hit> trackerHits();
    static std::vector<Hit> statistics();
};

} // namespace demo
