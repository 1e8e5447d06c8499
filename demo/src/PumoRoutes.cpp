/*
 * Answers a small POST API in which the parameter r picks the operation. A login with the right
 * client and user credentials issues a token, and content/create stores a post only when it brings
 * such a token. Tokens, posts and the login count are shared between requests under mutex_, and
 * accessors give the caller copies.
 */
#include "demo/src/PumoRoutes.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"

namespace demo {

namespace {

const char* const kRefused = R"({"state":"n","code":401})";

} // namespace

std::shared_ptr<PumoRoutes> PumoRoutes::install(DemoService& service) {
    // The handler's lambda holds a shared_ptr too, so the state outlives a caller that drops the
    // returned pointer.
    auto routes = std::make_shared<PumoRoutes>();
    service.addRoute("POST", "/pumo/index\\.php",
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    // This path refuses every login, whatever the credentials; only r=user/login on index.php can
    // succeed.
    service.addRoute("POST", "/pumo/user/login",
                     [](const Request&, Response& response) { response.setJSON(R"({"state":"n","code":400})"); });
    return routes;
}

std::vector<PumoRoutes::Post> PumoRoutes::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

int PumoRoutes::logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
}

void PumoRoutes::handle(const Request& request, Response& response) {
    const std::string method = request.param("r");
    if (method == "user/login") {
        const bool client = request.param("client_id") == kClientId &&
                            request.param("client_secret") == kClientSecret &&
                            request.param("grant_type") == "password";
        const bool user = request.param("username") == kDemoEmail && request.param("password") == kDemoPassword;
        if (!client || !user) {
            response.setJSON(kRefused);
            return;
        }
        // logins() locks mutex_ itself, so the token is built before the block below takes the
        // lock. The first login from port 50000 hashes "<uid>:50000:1".
        const std::string token = ns::md5Hex(std::string(kDemoUid) + ":" + std::to_string(request.remotePort) + ":" +
                                             std::to_string(logins() + 1));
        {
            std::lock_guard lock(mutex_);
            tokens_.insert(token);
            ++logins_;
        }
        const ns::Value answer = ns::Value::dictionaryOf(
            {{"state", "y"},
             {"code", 200},
             {"data", ns::Value::dictionaryOf({{"single", ns::Value::dictionaryOf({{"token", token},
                                                                                   {"uid", kDemoUid},
                                                                                   {"expires", kExpiresIn},
                                                                                   {"nick", kDemoNick}})}})}});
        response.setJSON(ns::JSONSerialization::write(answer).value_or("{}"));
        return;
    }
    if (method == "content/create") {
        // Held to the end of the branch, so no other post can slip in between the append and the
        // id taken from the size.
        std::lock_guard lock(mutex_);
        if (!tokens_.contains(request.param("oauth_token"))) {
            response.setJSON(kRefused);
            return;
        }
        const std::string album = request.param("album");
        // An album that does not parse is still stored as sent, with an empty picture.
        const auto parsed = ns::JSONSerialization::parse(album);
        posts_.push_back({request.param("uid"), request.param("nick"), request.param("type"), request.param("desc"),
                          album, parsed ? parsed->text("pic") : std::string(), request.param("version"),
                          request.param("agent")});
        // Ids count from 1: the size is read after the append, so the first post gets "1".
        response.setJSON(R"({"state":"y","code":200,"data":{"id":")" + std::to_string(posts_.size()) + R"("}})");
        return;
    }
    response.setJSON(R"({"state":"n","code":404})");
}

} // namespace demo
