#pragma once

// The scan-to-login of a television on the demo service: the player sends the QR code's text with the user's TV
// token and a signature, and the service logs that television in. Installed by PlayRoutes::install; it answers
// only "mod=passport ctl=index act=submitQRCode" requests of the API paths (no envelope):
//
//   guid=<scanned text> tk=<TV token> key=<signature>   {"status": 1, "errorCode": "0", "message": ...} for a
//                                                        code of a demo television ("qiro-tv-..."), else status 0:
//   a blank token or kExpiredToken                       errorCode "1002" (the login expired)
//   the code kRefusedCode                                errorCode "1003" (the television refused)
//   any other code                                       errorCode "1004" (not a television's code)
//
// Every request is kept, so tests can read what was sent. Threads: any; handlers run on the worker threads.

#include "demo/src/DemoService.h"

#include <string>
#include <vector>

namespace demo {

class ActionRoutes {
public:
    static constexpr const char* kTvCodePrefix = "qiro-tv-";
    static constexpr const char* kRefusedCode = "qiro-tv-refuse";
    static constexpr const char* kExpiredToken = "expired-tv-token";

    struct ScanLogin {
        std::string guid, tk, key;
    };

    static void install(DemoService& service);
    // The scan logins received by the service whose routes were installed last, oldest first.
    static std::vector<ScanLogin> scanLogins();
};

} // namespace demo
