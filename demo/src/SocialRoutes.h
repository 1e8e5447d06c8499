#pragma once

// The social platforms as the demo plays them, each under a path of its own, so the app's share makes a real
// round trip: an authorisation page whose link ("授权") sends the browser to the client's redirect address, the
// token the platform issues for it, and post endpoints that keep what they receive and say so in the log.
//
//   /sina    GET oauth2/authorize (page), GET oauth2/authorize/confirm -> redirect "?code=",
//            POST oauth2/access_token (client_id, client_secret, code) -> {"access_token", "expires_in", "uid"},
//            POST 2/statuses/update.json (access_token, status), 2/statuses/upload.json (multipart, "pic"),
//            2/statuses/upload_url_text.json -> {"id", "text"}; a bad token {"error", "error_code": 21332}
//   /qq      GET oauth2.0/authorize (page), GET oauth2.0/authorize/confirm -> redirect "#access_token=..",
//            GET oauth2.0/me -> "callback( {"client_id", "openid"} );",
//            POST t/add_pic_t (content, pic), shuoshuo/add_topic (con, richtype, richval) -> {"ret": 0, "msg"};
//            a bad token {"ret": 100014}
//   /renren  GET oauth/authorize (page), GET oauth/authorize/confirm -> redirect "#access_token=..",
//            POST v2/share/url/put (access_token, url, comment) -> {"response": {"id", "url"}}; a bad token
//            {"error": {"code": "invalid_authorization.INVALID-TOKEN", "message"}}
//
// A refusing platform (setRefusing) answers every post with its error, as for a post it will not publish.
// Tokens are never logged.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

class SocialRoutes {
public:
    using Log = std::function<void(const std::string& line)>;

    struct Post {
        std::string platform; // "sina", "qq", "renren"
        std::string method;   // the endpoint, as "2/statuses/update.json"
        std::string user;
        std::string text;
        bool picture = false;
    };

    static std::shared_ptr<SocialRoutes> install(DemoService& service, Log log = {});

    std::vector<Post> posts() const;
    void setRefusing(bool refusing);

private:
    // The authorisation of a platform that grants its token in the redirect's fragment: the page at `page`
    // ("/<platform>/..."), titled for the platform, whose link ("<page>/confirm") redirects with a new token of
    // `user`.
    static void addTokenGrant(DemoService& service, const std::shared_ptr<SocialRoutes>& routes,
                              const std::string& page, const std::string& title, const std::string& user);
    std::string issueToken(const std::string& platform, const std::string& user); // mutex_ held
    // The user of a token of `platform`; "" for none.
    std::string userOf(const std::string& platform, const std::string& token) const; // mutex_ held
    void keep(Post post);                                                            // mutex_ held

    Log log_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> codes_;  // one-time code -> user; mutex_
    std::map<std::string, std::string> tokens_; // platform + " " + token -> user; mutex_
    std::vector<Post> posts_;                   // mutex_
    bool refusing_ = false;                     // mutex_
};

} // namespace demo
