#pragma once

// The follow-push registrations of the demo service: GET requests of the dynamic API path with mod "minfo" and
// ctl "bookalbum" add, remove and clear a device's followed albums ("add"/"del" with "id", "clean") and switch
// its pushes on and off ("open"/"close"). A request without a device or album id answers 400, any other act
// 404; requests of other modules pass on to the routes installed before it (the play routes share the path).
//
// Threads: any; the handler runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace demo {

class PushRoutes {
public:
    static constexpr const char* kPathPattern = "/android/dynamic\\.php";

    // Adds the route to `service`; the registry lives as long as the route (or the answer).
    static std::shared_ptr<PushRoutes> install(DemoService& service, std::string pathPattern = kPathPattern);

    std::set<std::string> albums(const std::string& device) const;
    bool pushesOn(const std::string& device) const; // on until closed

private:
    void handle(const Request& request, Response& response);

    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::string>> albums_; // mutex_
    std::map<std::string, bool> pushesOn_;                // mutex_
};

} // namespace demo
