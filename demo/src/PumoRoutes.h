#pragma once

// The community of the demo service: POST /pumo/index.php with the method in "r".
// - "user/login": the password grant. The client id and secret must be the demo's (kClientId, kClientSecret) and
//   the e-mail and password the demo identity's; the answer is {"state":"y","code":200,"data":{"single":{"token",
//   "uid","expires","nick"}}}, otherwise {"state":"n","code":401}.
// - "content/create": a share, with "oauth_token" a token this service gave out. It is kept (the user, the text,
//   the album description and the album's picture address from it) and answered {"state":"y","code":200}; an
//   unknown token answers {"state":"n","code":401}.
// POST /pumo/user/login (the token endpoint) refuses every grant: {"state":"n","code":400}.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace demo {

class PumoRoutes {
public:
    // Dummies of the client's demo configuration, never real values.
    static constexpr const char* kClientId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
    static constexpr const char* kClientSecret = "f9e8d7c6b5a4039281706f5e4d3c2b1a";
    static constexpr const char* kDemoEmail = "demo@pumo.cn";
    static constexpr const char* kDemoPassword = "pumo-demo";
    static constexpr const char* kDemoUid = "80001";
    static constexpr const char* kDemoNick = "蒲墨演示";
    static constexpr int kExpiresIn = 7 * 24 * 3600;

    struct Post {
        std::string uid;
        std::string nick;
        std::string type;
        std::string desc;
        std::string album;   // the album description as sent (JSON text)
        std::string picture; // its "pic"
        std::string version;
        std::string agent;
    };

    static std::shared_ptr<PumoRoutes> install(DemoService& service);

    std::vector<Post> posts() const;
    int logins() const;

private:
    void handle(const Request& request, Response& response);

    mutable std::mutex mutex_;
    std::set<std::string> tokens_; // mutex_
    std::vector<Post> posts_;      // mutex_
    int logins_ = 0;               // mutex_
};

} // namespace demo
