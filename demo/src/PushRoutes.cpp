/*
 * Keeps each device's followed albums and push switch in memory, changed by one GET handler and
 * read back through two query methods. Handler and queries share two maps, so each takes the mutex
 * before touching them. A request that is passed on or refused changes neither map.
 */
#include "demo/src/PushRoutes.h"

namespace demo {

std::shared_ptr<PushRoutes> PushRoutes::install(DemoService& service, std::string pathPattern) {
    auto routes = std::make_shared<PushRoutes>();
    service.addRoute("GET", std::move(pathPattern),
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    return routes;
}

std::set<std::string> PushRoutes::albums(const std::string& device) const {
    std::lock_guard lock(mutex_);
    auto it = albums_.find(device);
    return it == albums_.end() ? std::set<std::string>() : it->second;
}

bool PushRoutes::pushesOn(const std::string& device) const {
    std::lock_guard lock(mutex_);
    auto it = pushesOn_.find(device);
    return it == pushesOn_.end() || it->second;
}

void PushRoutes::handle(const Request& request, Response& response) {
    if (request.param("mod") != "minfo" || request.param("ctl") != "bookalbum") {
        response.passOn = true;
        return;
    }
    const std::string act = request.param("act");
    const std::string device = request.param("devid");
    const std::string album = request.param("id");
    const bool needsAlbum = act == "add" || act == "del";
    if (device.empty() || (needsAlbum && album.empty())) {
        response.setJSON(R"({"status":0,"msg":"missing id"})", 400);
        return;
    }
    std::lock_guard lock(mutex_);
    if (act == "add") {
        albums_[device].insert(album);
    } else if (act == "del") {
        // operator[] makes an empty set for a device not seen before; albums() answers the same
        // for it as for a missing entry.
        albums_[device].erase(album);
    } else if (act == "clean") {
        // Clears the albums only: the device's entry in pushesOn_ stays as it was.
        albums_.erase(device);
    } else if (act == "open" || act == "close") {
        pushesOn_[device] = act == "open";
    } else {
        response.setJSON(R"({"status":0,"msg":"unknown act"})", 404);
        return;
    }
    response.setJSON(R"({"status":1})");
}

} // namespace demo
