/*
 * Plays the ad server by choosing a fixture file for each slot request, filling in the service's
 * address, and recording requests, tracker hits and statistics in three separate lists. One State
 * holds the lists under one mutex; the handlers share it with the LastInstalled slot, through
 * which the static readers find it. The landing page stands apart: it uses no State and builds its
 * HTML from the catalogue title.
 */
#include "demo/src/AdRoutes.h"

#include "demo/src/LastInstalled.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/URL.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace demo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<AdRoutes::Hit> requests; // mutex
    std::vector<AdRoutes::Hit> trackers; // mutex
    std::vector<AdRoutes::Hit> records;  // mutex
};

AdRoutes::Hit hitOf(const Request& request) {
    AdRoutes::Hit hit{request.path, {}};
    // Should a name come twice, emplace keeps the value met first.
    for (const auto& [key, value] : request.params) {
        hit.params.emplace(key, value);
    }
    return hit;
}

// The zot ids of the picture slots, in every table column.
std::string fixtureOfZot(const std::string& zot) {
    // Built once, on the first call. For example, ct "0" with zot "243" is found in focus and
    // gives ad/focus.json.
    static const std::set<std::string> splash{"254", "253", "196", "199"};
    static const std::set<std::string> focus{"256", "243", "194", "197"};
    static const std::set<std::string> banner{"255", "252", "195", "198"};
    if (splash.count(zot)) {
        return "ad/splash.json";
    }
    if (focus.count(zot)) {
        return "ad/focus.json";
    }
    if (banner.count(zot)) {
        return "ad/banner.json";
    }
    return "ad/none.json";
}

std::string fixtureOf(const Request& request) {
    const std::string ct = request.param("ct");
    // The value is compared as whole text, not as a list: "2,3" gets the pre-roll, while "2" or
    // "3,2" falls through to no ads.
    if (ct == "2,3") {
        return "ad/preroll.json";
    }
    if (ct == "6") {
        return "ad/pause.json";
    }
    if (ct == "0") {
        return fixtureOfZot(request.param("zot"));
    }
    return "ad/none.json";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, since an empty text is found at every position and the loop
    // would not end.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The advertiser's page an ad's click opens: the advertised album under its catalogue title, with its poster.
void answerLanding(const Request& request, Response& response) {
    const std::string pid = request.captures.empty() ? std::string() : request.captures[0];
    const std::string title = PlayRoutes::catalogueTitle(pid, "");
    response.contentType = "text/html; charset=utf-8";
    if (title.empty()) {
        response.status = 404;
        response.body =
            "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>页面不存在</title></head>"
            "<body><h1>页面不存在</h1><p>这个推广已经结束。</p></body></html>";
        return;
    }
    // The title is percent-escaped because it is a query value here; the separators are written
    // "&amp;" because the address stands in an HTML attribute, where the browser reads them as
    // "&".
    const std::string poster =
        "/posters/landing-" + pid + ".png?title=" + ns::escapeUnreserved(title) + "&amp;w=400&amp;h=300";
    response.body = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>《" + title +
                    "》独家热播 - 悦映视频</title></head><body><h1>《" + title + "》独家热播</h1><img src=\"" + poster +
                    "\" alt=\"" + title + "\" width=\"400\" height=\"300\"><p>《" + title +
                    "》全集已在悦映视频上线，打开悦映客户端即可免费观看。</p></body></html>";
}

} // namespace

void AdRoutes::install(DemoService& service) {
    auto state = std::make_shared<State>();
    LastInstalled<State>::set(state);
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("GET", "/zot/s", [state, owner](const Request& request, Response& response) {
        {
            // The lock covers only the recording, so file reading does not hold up other requests.
            // A request is listed even when its fixture is missing and the answer is 500.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->requests.push_back(hitOf(request));
        }
        // The fixture is read anew for each request, so an edited file takes effect without a
        // restart.
        std::ifstream in(owner->fixturesDirectory() + "/" + fixtureOf(request), std::ios::binary);
        if (!in) {
            response.status = 500;
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        replaceAll(body, "{{base}}", owner->baseURL());
        response.setJSON(body);
    });
    service.addRoute("GET", "/ads/landing/([0-9]+)\\.html", answerLanding);
    service.addRoute("GET", "/zot/va/", [state](const Request& request, Response& response) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->records.push_back(hitOf(request));
        }
        response.status = 200;
    });
    service.addRoute("GET", "/zot/t.*", [state](const Request& request, Response& response) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->trackers.push_back(hitOf(request));
        }
        response.status = 200;
    });
}

void AdRoutes::answerNoAds(DemoService& service) {
    // This route does not touch State, so slot requests it answers do not appear in requests().
    service.addFixtureRoute("GET", "/zot/s", "ad/none.json");
}

std::vector<AdRoutes::Hit> AdRoutes::requests() {
    const auto state = LastInstalled<State>::get();
    if (!state) {
        return {};
    }
    // The list is copied under the lock, so the caller may walk it while handlers keep adding
    // hits.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->requests;
}

std::vector<AdRoutes::Hit> AdRoutes::trackerHits() {
    const auto state = LastInstalled<State>::get();
    if (!state) {
        return {};
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->trackers;
}

std::vector<AdRoutes::Hit> AdRoutes::statistics() {
    const auto state = LastInstalled<State>::get();
    if (!state) {
        return {};
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->records;
}

} // namespace demo
