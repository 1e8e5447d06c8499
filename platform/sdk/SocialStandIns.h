#pragma once

// The recording fake of the social platforms, for tests: while one is installed the platforms' clients speak to it
// instead of the platforms' web APIs (SocialWeb.h). No host is contacted: a login ends as scripted (with the
// configured identity when it succeeds), a post is logged (its method and the names of its fields, never their
// values) and recorded, and answered as scripted. Tests script failures, cancels and a lost network, and read
// what was sent. None is installed in the app: WeChat, which has no web API, is then not installed.
//
// Thread: main thread (the stand-ins answer on the main loop, never inside the call).

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace sdk {

enum class SocialOutcome { Success, Failure, Cancel, NoNetwork };

class SocialStandIns {
public:
    struct Sent {
        std::string platform; // "sina", "tencent", "renren", "weixin"
        std::string method;   // the API method or request kind
        ns::Value params;     // the fields as sent
    };

    // The installed fake; null when none is.
    static std::shared_ptr<SocialStandIns> shared();
    static std::shared_ptr<SocialStandIns> exchangeShared(std::shared_ptr<SocialStandIns> replacement);

    SocialOutcome login = SocialOutcome::Success;
    SocialOutcome post = SocialOutcome::Success;
    // The identity a successful login receives.
    std::string userId = "demo-user";
    std::string accessToken = "demo-access-token";
    double expiresIn = 30 * 24 * 3600.0;
    bool weixinInstalled = false;
    bool weixinSupportsApi = true;

    std::vector<Sent> sent;

    // Logs and records a post; the scripted outcome follows from the caller.
    void record(const std::string& platform, const std::string& method, const ns::Value& params);
    // The error text of a failed outcome.
    static std::string errorText(SocialOutcome outcome);
};

} // namespace sdk
