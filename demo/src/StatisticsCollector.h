#pragma once

// The data-collection service of the demo: takes every statistics record (GET "/<flag>/?<query>" at the root,
// e.g. "/pl/" play stages and "/op/" operation records, and the same under "/m/"), answers 200 with an empty
// body and keeps what it received in arrival order. Installed by PlayRoutes::install.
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
        std::string flag;                          // "pl", "op", "m/l", ...
        std::map<std::string, std::string> params; // the record's pairs
    };

    static void install(DemoService& service);
    // The records received by the service installed last, in arrival order.
    static std::vector<Record> received();
};

} // namespace demo
