/*
 * Records shake requests and answers a get with the latest add sent under a different uuid, or
 * with a fixed demo entry when there is none. The route filters by mod, ctl and act, then handle
 * does the recording and the lookup under one mutex. The log lives in a State shared by the route
 * and received(), which finds it through LastInstalled.
 */
#include "demo/src/ShakeRoutes.h"

#include "demo/src/LastInstalled.h"
#include "platform/foundation/JSONSerialization.h"

#include <memory>
#include <mutex>

namespace demo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<ShakeRoutes::Received> received; // mutex
};

void answer(Response& response, const std::string& status, const ns::Value& body) {
    const ns::Value envelope =
        ns::Value::dictionaryOf({{"header", ns::Value::dictionaryOf({{"status", status}})}, {"body", body}});
    response.setJSON(ns::JSONSerialization::write(envelope).value_or("{}"));
}

ns::Value entryOf(const std::string& aid, const std::string& vid, const std::string& vtype,
                  const std::string& playtime) {
    return ns::Value::dictionaryOf({{"aid", aid}, {"vid", vid}, {"vtype", vtype}, {"playtime", playtime}});
}

void handle(State& state, const Request& request, Response& response) {
    ShakeRoutes::Received received{request.param("act"), {}};
    // Stores just the parameters present in the request, so lookups must test count before calling
    // at, which throws on a missing key.
    for (const char* key : {"aid", "vid", "uuid", "playtime", "vtype", "longitude", "latitude"}) {
        if (request.hasParam(key)) {
            received.fields[key] = request.param(key);
        }
    }
    const std::string uuid = request.param("uuid");

    // Held to the end, since f below refers into the vector and a concurrent push_back could move
    // its elements.
    std::lock_guard<std::mutex> lock(state.mutex);
    // Logged before the uuid check, so requests answered with status 3 also show up in received().
    state.received.push_back(received);
    if (uuid.empty()) {
        answer(response, "3", ns::Value::emptyDictionary());
        return;
    }
    if (received.act == "add") {
        answer(response, "1", ns::Value::emptyDictionary());
        return;
    }
    // Newest first, and entries aren't removed: after adds by A and then B, A gets B's entry and B
    // gets A's, however often they ask.
    for (auto it = state.received.rbegin(); it != state.received.rend(); ++it) {
        const auto& f = it->fields;
        if (it->act == "add" && f.count("uuid") && f.at("uuid") != uuid && f.count("aid") && f.count("vid")) {
            answer(response, "1",
                   ns::Value::arrayOf({entryOf(f.at("aid"), f.at("vid"), f.count("vtype") ? f.at("vtype") : "",
                                               f.count("playtime") ? f.at("playtime") : "0")}));
            return;
        }
    }
    answer(response, "1", ns::Value::arrayOf({entryOf(ShakeRoutes::kDemoAlbum, ShakeRoutes::kDemoVideo, "1", "0")}));
}

} // namespace

void ShakeRoutes::install(DemoService& service) {
    auto state = std::make_shared<State>();
    LastInstalled<State>::set(state);
    service.addRoute("*", R"(/android/dynamic\.php)", [state](const Request& request, Response& response) {
        const std::string act = request.param("act");
        if (request.param("mod") != "minfo" || request.param("ctl") != "shake" || (act != "add" && act != "get")) {
            response.passOn = true;
            return;
        }
        handle(*state, request, response);
    });
}

std::vector<ShakeRoutes::Received> ShakeRoutes::received() {
    const auto state = LastInstalled<State>::get();
    if (!state) {
        return {};
    }
    // The copy is made before the lock is released, so callers can read it while handlers keep
    // appending.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->received;
}

} // namespace demo
