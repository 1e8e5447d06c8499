#include "demo/src/AdRoutes.h"

#include "demo/src/LastInstalled.h"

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
    for (const auto& [key, value] : request.params) {
        hit.params.emplace(key, value);
    }
    return hit;
}

// The zot ids of the picture slots, in every table column.
std::string fixtureOfZot(const std::string& zot) {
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
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

void AdRoutes::install(DemoService& service) {
    auto state = std::make_shared<State>();
    LastInstalled<State>::set(state);
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("GET", "/zot/s", [state, owner](const Request& request, Response& response) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->requests.push_back(hitOf(request));
        }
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
    service.addFixtureRoute("GET", "/zot/s", "ad/none.json");
}

std::vector<AdRoutes::Hit> AdRoutes::requests() {
    const auto state = LastInstalled<State>::get();
    if (!state) {
        return {};
    }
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
