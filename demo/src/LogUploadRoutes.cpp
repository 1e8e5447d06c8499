/*
 * Takes a client's log upload, checks the key in its path and appends accepted reports to a list
 * in memory. The handler and LastInstalled both hold the shared pointer made by install, so the
 * object stays alive for either. The handler and reports() meet only at the list, which the mutex
 * guards.
 */
#include "demo/src/LogUploadRoutes.h"

#include "demo/src/LastInstalled.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/Crypto.h"

#include <algorithm>
#include <regex>

namespace demo {

namespace {

using Last = LastInstalled<LogUploadRoutes>;

// The path arrives decoded, so a "/" the client escaped inside the phone or the text is a "/" here: the fixed
// segment names and the key's form anchor the fields instead.
const char* const kPathPattern = "/android/mod/mob/ctl/uploader/act/uploadedfile/uuid/(.*)/mobile/(.*)/feedback/(.*)"
                                 "/key/([0-9a-f]{32})/pcode/([^/]*)/version/([^/]*)\\.mindex\\.html";

} // namespace

std::shared_ptr<LogUploadRoutes> LogUploadRoutes::install(DemoService& service, std::string salt) {
    auto routes = std::make_shared<LogUploadRoutes>();
    routes->salt_ = std::move(salt);
    Last::set(routes);
    // This pattern is looser than kPathPattern, so an upload with a malformed tail still reaches
    // handle and gets status "0".
    service.addRoute("POST", "/android/mod/mob/ctl/uploader/act/uploadedfile/.*",
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    return routes;
}

std::shared_ptr<LogUploadRoutes> LogUploadRoutes::lastInstalled() {
    return Last::get();
}

std::vector<LogUploadRoutes::Report> LogUploadRoutes::reports() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while uploads continue.
    return reports_;
}

void LogUploadRoutes::handle(const Request& request, Response& response) {
    static const std::regex pattern(kPathPattern);
    std::smatch match;
    const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                   [](const Request::Part& part) { return part.name == "file"; });
    const bool matched = std::regex_match(request.path, match, pattern);
    // An empty salt refuses each upload, as the key would otherwise be a plain md5 of the id.
    const bool keyed = matched && !salt_.empty() && ns::md5Hex(match[1].str() + salt_) == match[4].str();
    if (keyed && file != request.parts.end()) {
        std::lock_guard lock(mutex_);
        // Group 4 is the key and is left out on purpose; the order must follow the fields of
        // Report.
        reports_.push_back({match[1], match[2], match[3], match[5], match[6], file->content});
    }
    response.setJSON(envelopeOf(keyed && file != request.parts.end() ? "1" : "0", "{}"));
}

} // namespace demo
