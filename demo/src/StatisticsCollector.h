#pragma once

// The data-collection service of the demo: takes every statistics record (GET "/<flag>/?<query>" at the root,
// e.g. "/pl/" play stages and "/op/" operation records, and the same under "/m/"), answers 200 with a one-pixel
// GIF as real collectors do (or with an empty body, as some do) and keeps what it received in arrival order. It also
// takes the video error reports (a POST of the dynamic API path with ctl "videostat"), kept with the flag "videostat".
// Installed by PlayRoutes::install.
//
// Threads: any; the handler runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <map>
#include <string>
#include <vector>

namespace demo {

class StatisticsCollector {
public:
    struct Record {
        std::string flag;                          // "pl", "op", "m/l", ..., "videostat"
        std::map<std::string, std::string> params; // the record's pairs, decoded
        std::string query;                         // the query as sent ("" for a form)
        std::vector<std::string> keys;             // the query's keys in the order sent; the bare values of an
                                                   // old-format record
    };

    enum class Answer { OnePixelGif, Empty };
    static void install(DemoService& service, Answer answer = Answer::OnePixelGif);
    // The 43-byte transparent GIF a collector answers with.
    static const std::string& onePixelGif();
    // The pairs of a text "k=v&k2=v2" (a record's "ap" or "lp" as received, decoded once).
    static std::map<std::string, std::string> pairsOf(const std::string& text);
    // The records received by the service installed last, in arrival order.
    static std::vector<Record> received();
};

} // namespace demo
