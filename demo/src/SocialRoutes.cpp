/*
 * Registers the routes of three played social platforms on the demo service and keeps what is
 * posted to them. A user's path runs from a page to its confirm link, which redirects to the
 * client with a one-time code (Sina, then traded for a token) or with the token itself (QQ,
 * Renren); post handlers turn the token back into a user and keep the post. The handlers that need
 * state capture one shared SocialRoutes object, which therefore lives as long as the routes.
 * Handlers take mutex_ themselves and then call issueToken, userOf or keep, which do not lock.
 */
#include "demo/src/SocialRoutes.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/MarkupEscaping.h"
#include "platform/foundation/URL.h"

namespace demo {

namespace {

constexpr const char* kSinaUser = "5000000001";
constexpr const char* kQQOpenId = "DEMO0000000000000000000000000001";
constexpr const char* kRenrenUser = "600000001";
// Thirty days, 2592000 seconds. The figure is only reported to the client: tokens_ stores no time,
// so a token stays known as long as the routes object lives.
constexpr int kTokenSeconds = 30 * 86400;

// The platform's authorisation page: one link that grants, carrying what the client asked with.
void answerPage(const Request& request, Response& response, const std::string& platform, const std::string& confirm) {
    response.contentType = "text/html; charset=utf-8";
    // The confirm handlers read only redirect_uri from this query; client_id and scope just ride
    // along.
    const std::string query = ns::buildQuery({{"client_id", request.param("client_id")},
                                              {"redirect_uri", request.param("redirect_uri")},
                                              {"scope", request.param("scope")}});
    std::string href;
    // The link goes into a quoted attribute and carries text from the request, so its quotes and
    // "&" signs must be escaped before it joins the page.
    ns::appendEscapedMarkup(confirm + "?" + query, href, true);
    response.body = "<html><head><title>" + platform + "授权</title></head><body><p>悦映视频请求使用你的" + platform +
                    "账号分享视频。</p><p><a href=\"" + href + "\">授权</a></p></body></html>";
}

// A value that cannot be written goes out as "{}" with the given status, so the body is still
// JSON.
void answerJSON(Response& response, const ns::Value& json, int status = 200) {
    response.setJSON(ns::JSONSerialization::write(json).value_or("{}"), status);
}

// The redirect to the client's address with the fields in its query or fragment; an address that is no http(s)
// address is refused, as the platforms refuse unregistered ones.
bool redirect(Response& response, const std::string& address, const std::string& fields, bool fragment) {
    const auto url = ns::URL::parse(address);
    if (!url || !url->isHTTP()) {
        // The false result matters to the Sina confirm handler, which then keeps no code.
        response.status = 400;
        response.body = "redirect_uri mismatch";
        return false;
    }
    response.status = 302;
    // The separator depends on the address: "cb" becomes "cb?code=1", "cb?x=2" becomes
    // "cb?x=2&code=1", and a fragment starts with "#" either way.
    response.setHeader("Location",
                       address + (fragment ? "#" : (address.find('?') == std::string::npos ? "?" : "&")) + fields);
    return true;
}

} // namespace

// Builds the shared state, sets log_ before the first route exists, then adds the routes platform
// by platform. The returned pointer lets the caller read posts and switch refusing; dropping it
// does not end the state, as the handlers hold it too.
std::shared_ptr<SocialRoutes> SocialRoutes::install(DemoService& service, Log log) {
    auto routes = std::make_shared<SocialRoutes>();
    routes->log_ = std::move(log);

    // Sina Weibo
    service.addRoute("GET", "/sina/oauth2/authorize", [](const Request& request, Response& response) {
        answerPage(request, response, "新浪微博", "/sina/oauth2/authorize/confirm");
    });
    service.addRoute("GET", "/sina/oauth2/authorize/confirm", [routes](const Request& request, Response& response) {
        // A hex digest of a fresh UUID needs no escaping in the query.
        const std::string code = ns::md5Hex(ns::newUUIDString());
        if (redirect(response, request.param("redirect_uri"), "code=" + code, false)) {
            std::lock_guard lock(routes->mutex_);
            routes->codes_[code] = kSinaUser;
        }
    });
    service.addRoute("POST", "/sina/oauth2/access_token", [routes](const Request& request, Response& response) {
        // One lock spans the lookup and the erase, so two requests with the same code cannot both
        // get a token.
        std::lock_guard lock(routes->mutex_);
        const auto it = routes->codes_.find(request.param("code"));
        // The client's id and secret need only be non-empty. A request refused here leaves its
        // code in codes_, so the client can try again with the same one.
        if (it == routes->codes_.end() || request.param("client_id").empty() ||
            request.param("client_secret").empty()) {
            answerJSON(response, ns::Value::dictionaryOf({{"error", "invalid_grant"}, {"error_code", 21325}}), 400);
            return;
        }
        // Copied first, because erasing the entry invalidates the iterator.
        const std::string user = it->second;
        routes->codes_.erase(it);
        answerJSON(response, ns::Value::dictionaryOf({{"access_token", routes->issueToken("sina", user)},
                                                      {"expires_in", kTokenSeconds},
                                                      {"uid", user}}));
    });
    // The outer group is captures[0], so the kept method reads "statuses/update.json", without the
    // leading "2/".
    service.addRoute("POST", "/sina/2/(statuses/(update|upload|upload_url_text)\\.json)",
                     [routes](const Request& request, Response& response) {
                         std::lock_guard lock(routes->mutex_);
                         std::string token = request.param("access_token");
                         std::string status = request.param("status");
                         bool picture = false;
                         // An upload sends its fields as multipart parts. A part overrides the
                         // parameter of the same name, the last one wins if it repeats, and an
                         // empty "pic" does not count as a picture.
                         for (const auto& part : request.parts) {
                             token = part.name == "access_token" ? part.content : token;
                             status = part.name == "status" ? part.content : status;
                             picture = picture || (part.name == "pic" && !part.content.empty());
                         }
                         const std::string user = routes->userOf("sina", token);
                         if (user.empty() || routes->refusing_) {
                             // A bad token is reported before a refusal: with both, the client
                             // sees 21332, and 20019 appears only for a known user.
                             answerJSON(response,
                                        ns::Value::dictionaryOf(
                                            {{"error", user.empty() ? "invalid_access_token" : "repeated weibo text"},
                                             {"error_code", user.empty() ? 21332 : 20019}}),
                                        400);
                             return;
                         }
                         routes->keep({"sina", request.captures[0], user, status, picture});
                         // The post is already stored, so the size is its number counted from one:
                         // the first post kept gets id 1, whichever platform it came from.
                         answerJSON(response, ns::Value::dictionaryOf(
                                                  {{"id", static_cast<int>(routes->posts_.size())}, {"text", status}}));
                     });

    // Tencent (Tencent Weibo and QQ zone)
    addTokenGrant(service, routes, "/qq/oauth2.0/authorize", "QQ", kQQOpenId);
    // Answers with a script that calls callback(...), not with bare JSON, and does so for a bad
    // token too.
    service.addRoute("GET", "/qq/oauth2\\.0/me", [routes](const Request& request, Response& response) {
        std::lock_guard lock(routes->mutex_);
        const std::string user = routes->userOf("qq", request.param("access_token"));
        response.contentType = "application/javascript";
        response.body = user.empty()
                            ? "callback( {\"error\":100016,\"error_description\":\"access token check failed\"} );"
                            : "callback( {\"client_id\":\"demo\",\"openid\":\"" + user + "\"} );";
    });
    service.addRoute(
        "POST", "/qq/(t/add_pic_t|shuoshuo/add_topic)", [routes](const Request& request, Response& response) {
            std::lock_guard lock(routes->mutex_);
            const std::string user = routes->userOf("qq", request.param("access_token"));
            // The openid sent must be the one the token was issued for. A mismatch gets the same
            // 3021 as a refusing platform, while an unknown token gets 100014.
            if (user.empty() || user != request.param("openid") || routes->refusing_) {
                // No status is passed, so QQ errors travel with HTTP 200 and the client has to
                // look at "ret".
                answerJSON(response,
                           ns::Value::dictionaryOf({{"ret", user.empty() ? 100014 : 3021},
                                                    {"msg", user.empty() ? "access token invalid" : "refused"}}));
                return;
            }
            // The two endpoints name their text differently: "con" for a topic, "content" for
            // add_pic_t.
            const bool topic = request.captures[0] == "shuoshuo/add_topic";
            routes->keep({"qq", request.captures[0], user, request.param(topic ? "con" : "content"),
                          !request.param("pic").empty()});
            answerJSON(response, ns::Value::dictionaryOf({{"ret", 0}, {"msg", "ok"}}));
        });

    // Renren
    addTokenGrant(service, routes, "/renren/oauth/authorize", "人人网", kRenrenUser);
    service.addRoute("POST", "/renren/v2/share/url/put", [routes](const Request& request, Response& response) {
        std::lock_guard lock(routes->mutex_);
        const std::string user = routes->userOf("renren", request.param("access_token"));
        if (user.empty() || routes->refusing_) {
            // Unlike QQ, failure shows in the HTTP status as well: 401 for an unknown token, 403
            // for a refusing platform.
            answerJSON(
                response,
                ns::Value::dictionaryOf(
                    {{"error", ns::Value::dictionaryOf({{"code", user.empty() ? "invalid_authorization.INVALID-TOKEN"
                                                                              : "operation_forbidden.PUBLISH-REFUSED"},
                                                        {"message", user.empty() ? "invalid token" : "refused"}})}}),
                user.empty() ? 401 : 403);
            return;
        }
        // Comment and address become one text with a space between, which stays even when the
        // comment is empty. The picture flag keeps its default, false.
        routes->keep({"renren", "v2/share/url/put", user, request.param("comment") + " " + request.param("url")});
        answerJSON(response, ns::Value::dictionaryOf(
                                 {{"response", ns::Value::dictionaryOf({{"id", static_cast<int>(routes->posts_.size())},
                                                                        {"url", request.param("url")}})}}));
    });
    return routes;
}

// Adds the page and its confirm route for a platform that skips the code step. The confirm route
// issues a new token at every visit, and earlier ones stay valid.
void SocialRoutes::addTokenGrant(DemoService& service, const std::shared_ptr<SocialRoutes>& routes,
                                 const std::string& page, const std::string& title, const std::string& user) {
    // The first path segment: in "/qq/oauth2.0/authorize" the second slash is at 3, so two
    // characters from 1 give "qq". It must equal the name the post handlers pass to userOf, or the
    // tokens issued here are not found.
    const std::string platform = page.substr(1, page.find('/', 1) - 1);
    std::string pattern; // the page's path as a pattern: its dots are dots
    for (char c : page) {
        pattern += c == '.' ? std::string("\\.") : std::string(1, c);
    }
    // The link is built from the plain page path; the escaped pattern serves only for matching.
    service.addRoute("GET", pattern, [page, title](const Request& request, Response& response) {
        answerPage(request, response, title, page + "/confirm");
    });
    service.addRoute("GET", pattern + "/confirm", [routes, platform, user](const Request& request, Response& response) {
        std::lock_guard lock(routes->mutex_);
        redirect(response, request.param("redirect_uri"),
                 "access_token=" + routes->issueToken(platform, user) + "&expires_in=" + std::to_string(kTokenSeconds),
                 true);
    });
}

// Returns a copy made under the lock, so the caller can walk it while handlers go on adding posts.
std::vector<SocialRoutes::Post> SocialRoutes::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

// Takes effect for post requests that get the lock afterwards. Authorisation, token exchange and
// the QQ "me" lookup do not read the flag.
void SocialRoutes::setRefusing(bool refusing) {
    std::lock_guard lock(mutex_);
    refusing_ = refusing;
}

std::string SocialRoutes::issueToken(const std::string& platform, const std::string& user) {
    const std::string token = ns::md5Hex(ns::newUUIDString() + platform + user);
    // The platform is part of the key, so a token issued for "qq" is unknown to "renren".
    tokens_[platform + " " + token] = user;
    return token;
}

std::string SocialRoutes::userOf(const std::string& platform, const std::string& token) const {
    const auto it = tokens_.find(platform + " " + token);
    // An empty result means no such user; the post handlers test for exactly that.
    return token.empty() || it == tokens_.end() ? std::string() : it->second;
}

// Runs with mutex_ held, and so does the log callback: a callback that called posts() or
// setRefusing() on this object would block on its own lock.
void SocialRoutes::keep(Post post) {
    if (log_) {
        // With a log set, at() throws for a platform not listed here, so a new platform needs an
        // entry as well as routes.
        static const std::map<std::string, std::string> names = {
            {"sina", "Sina Weibo"}, {"qq", "Tencent"}, {"renren", "Renren"}};
        log_(names.at(post.platform) + ": " + post.method + " from user " + post.user + ": " + post.text +
             (post.picture ? " (with a picture)" : ""));
    }
    // Moved only after the log line has read the fields.
    posts_.push_back(std::move(post));
}

} // namespace demo
