/*
 * Checks the signature of each posted suggestion and keeps accepted ones in memory, where
 * suggestions() can read them while handlers are still adding more.
 */
#include "demo/src/FeedbackRoutes.h"

#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/Crypto.h"

namespace demo {

// The route's lambda shares ownership, so the object outlives a caller that drops the returned
// pointer.
std::shared_ptr<FeedbackRoutes> FeedbackRoutes::install(DemoService& service, std::string salt,
                                                        std::string pathPattern) {
    auto routes = std::make_shared<FeedbackRoutes>();
    routes->salt_ = std::move(salt);
    service.addRoute("POST", std::move(pathPattern),
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    return routes;
}

// Returns a copy made under the lock, so the caller can go through it without holding the mutex.
std::vector<FeedbackRoutes::Suggestion> FeedbackRoutes::suggestions() const {
    std::lock_guard lock(mutex_);
    return suggestions_;
}

void FeedbackRoutes::handle(const Request& request, Response& response) {
    if (request.param("mod") != "mob" || request.param("ctl") != "feedback") {
        response.passOn = true;
        return;
    }
    std::string signedText;
    // The order is part of the signature, since the hash covers "devid=...&name=..." exactly as
    // joined. An absent field still contributes its key with an empty value.
    for (const char* key : {"devid", "name", "sysname", "sysver", "model", "lmodel", "feedback", "sex", "agegroup"}) {
        signedText += std::string(signedText.empty() ? "" : "&") + key + "=" + request.param(key);
    }
    // With an empty salt, every suggestion is refused.
    const bool signedWell = !salt_.empty() && ns::md5Hex(signedText + "&" + salt_) == request.param("sign");
    const bool complete = !request.param("feedback").empty() && !request.param("mobile").empty();
    if (signedWell && complete) {
        std::lock_guard lock(mutex_);
        suggestions_.push_back({request.param("devid"), request.param("feedback"), request.param("mobile")});
    }
    response.setJSON(envelopeOf("1", signedWell && complete ? R"({"result":"1"})" : R"({"result":"0"})"));
}

} // namespace demo
