#pragma once

// The problem reports of the demo service: a multipart POST of
// "/android/mod/mob/ctl/uploader/act/uploadedfile/uuid/<id>/mobile/<phone>/feedback/<text>/key/<key>/pcode/<code>
// /version/<v>.mindex.html" whose part "file" holds the client's error log. The key is md5 of the session id
// followed by the upload salt. A well-keyed report with its file is kept and answers {"header":{"status":"1"}};
// any other answers status "0" and keeps nothing.
//
// Threads: any; the handler runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

class LogUploadRoutes {
public:
    struct Report {
        std::string sessionId;
        std::string mobile;
        std::string feedback;
        std::string productCode;
        std::string version;
        std::string log; // the uploaded file's bytes
    };

    static std::shared_ptr<LogUploadRoutes> install(DemoService& service, std::string salt);
    // The routes a service installed last (the app's in-process service installs through installClientRoutes).
    static std::shared_ptr<LogUploadRoutes> lastInstalled();

    std::vector<Report> reports() const;

private:
    void handle(const Request& request, Response& response);

    std::string salt_;
    mutable std::mutex mutex_;
    std::vector<Report> reports_; // mutex_
};

} // namespace demo
