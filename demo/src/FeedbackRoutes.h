#pragma once

// The feedback of the demo service: a POST of the dynamic API path with mod "mob", ctl "feedback" and act "index"
// whose form carries the device's fields, the text, the contact number and the sign (md5 of the fields as the
// client signs them, followed by "&" and the feedback salt). A signed suggestion is kept and answers
// {"body":{"result":"1"}}; a wrong sign or a missing text or number answers result "0" and keeps nothing. Other
// requests of the path pass on to the routes installed before it.
//
// Threads: any; the handler runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

class FeedbackRoutes {
public:
    struct Suggestion {
        std::string device;
        std::string text;
        std::string mobile;
    };

    static std::shared_ptr<FeedbackRoutes> install(DemoService& service, std::string salt,
                                                   std::string pathPattern = "/android/dynamic\\.php");

    std::vector<Suggestion> suggestions() const;

private:
    void handle(const Request& request, Response& response);

    std::string salt_;
    mutable std::mutex mutex_;
    std::vector<Suggestion> suggestions_; // mutex_
};

} // namespace demo
