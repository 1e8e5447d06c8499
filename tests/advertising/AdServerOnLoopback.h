#pragma once

// An ad server for tests on a demo service: answers /adtest/s with the ads a test sets per request kind ("ct"),
// as the ad platform answers (one Linear creative per ad, a brand ad as cue point 3), and records the trackers
// that reach /adtest/t and the platform's view records that reach /adtest/va/. install() points the ad client at it;
// the destructor points it back at nothing.

#include "advertising/VHMAdRequest.h"
#include "demo/src/DemoService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace adtest {

struct Ad {
    std::string address; // media URL: a ".png" or ".jpg" is a picture, anything else a video
    int duration = 0;
    bool brand = false;
    std::string click; // "" for none; opens in the browser
    std::string id = "";
    bool skip = false; // the user may skip it
};

class AdServerOnLoopback {
public:
    static constexpr const char* kFront = "2,3";
    static constexpr const char* kPause = "6";
    static constexpr const char* kPicture = "0"; // boot screen, focus and banner slots

    ~AdServerOnLoopback() { VHMDebugManager::setServers({}); }

    void install(demo::DemoService& service) {
        state_->base = service.baseURL();
        // The routes hold the state, not this object: a tracker that comes in after the test's server is gone
        // still finds what it locks.
        service.addRoute("GET", "/adtest/s", [state = state_](const demo::Request& request, demo::Response& response) {
            std::lock_guard lock(state->mutex);
            ++state->requests;
            const auto it = state->answers.find(request.param("ct"));
            response.setJSON(answerOf(state->base, it == state->answers.end() ? std::vector<Ad>() : it->second));
        });
        service.addRoute("GET", "/adtest/t.*",
                         [state = state_](const demo::Request& request, demo::Response& response) {
                             std::lock_guard lock(state->mutex);
                             state->hits.push_back(request.param("ev") + ":" + request.param("ad"));
                             response.status = 200;
                         });
        service.addRoute(
            "GET", "/adtest/va/.*", [state = state_](const demo::Request& request, demo::Response& response) {
                std::lock_guard lock(state->mutex);
                state->records.push_back(recordOf(request.param("oiid"), request.param("id"), request.param("err")));
                response.status = 200;
            });
        const std::string& base = state_->base;
        VHMDebugManager::setServers(
            {base + "/adtest/", base + "/adtest/", base + "/adtest/va/", base + "/adtest/va/", "http://cdn."});
    }

    void setAds(const std::string& ct, std::vector<Ad> ads) {
        std::lock_guard lock(state_->mutex);
        state_->answers[ct] = std::move(ads);
    }
    int requests() const {
        std::lock_guard lock(state_->mutex);
        return state_->requests;
    }
    // How often an ad's impression came in ("impression:<id>").
    int hitsOf(const std::string& hit) const {
        std::lock_guard lock(state_->mutex);
        int n = 0;
        for (const auto& h : state_->hits) {
            n += h == hit ? 1 : 0;
        }
        return n;
    }

    // How often a view record came in for the ad ("<ad's order item>/<event id>/<err>": id 1 is a view or a load
    // error, 3 a completed view; err 0 for none).
    static std::string recordOf(const std::string& orderItem, const std::string& event, const std::string& err) {
        return orderItem + "/" + event + "/" + err;
    }
    int recordsOf(const std::string& record) const {
        std::lock_guard lock(state_->mutex);
        return static_cast<int>(std::count(state_->records.begin(), state_->records.end(), record));
    }

    // The platform's answer for the ads, ids 1, 2, ... unless an ad names its own.
    std::string answerOf(const std::vector<Ad>& ads) const { return answerOf(state_->base, ads); }
    static std::string answerOf(const std::string& base, const std::vector<Ad>& ads) {
        std::string list;
        int n = 0;
        for (const Ad& ad : ads) {
            ++n;
            const std::string id = ad.id.empty() ? std::to_string(n) : ad.id;
            const std::string tracker = base + "/adtest/t?ad=" + id + "&ev=";
            std::string params = "{\\\"index\\\":" + std::to_string(n) + ",\\\"url\\\":\\\"" + ad.address +
                                 "\\\",\\\"video_url\\\":\\\"" + ad.address + "\\\"" +
                                 (ad.click.empty() ? "" : ",\\\"openType\\\":\\\"Browser\\\"") +
                                 (ad.skip ? ",\\\"skipType\\\":1" : "") + "}";
            list += std::string(list.empty() ? "" : ",") + "{\"id\": " + id + ", \"order_id\": \"9" + id +
                    "\", \"order_item_id\": \"19" + id + "\", \"cuepoint_type\": " + (ad.brand ? "3" : "1") +
                    ", \"InLine\": {\"Impression\": [{\"cdata\": \"" + tracker + "impression\"}], " +
                    "\"Creatives\": {\"Creative\": [{\"Linear\": {\"AdParameters\": \"" + params +
                    "\", \"Duration\": " + std::to_string(ad.duration) + ", \"adzone_id\": 61001, " +
                    "\"VideoClicks\": {\"ClickThrough\": \"" + ad.click + "\", \"ClickTracking\": [{\"cdata\": \"" +
                    tracker + "click\"}]}, \"TrackingEvents\": {\"Tracking\": [{\"event\": \"complete\", " +
                    "\"cdata\": \"" + tracker + "complete\"}]}}}]}}}";
        }
        return "{\"vast\": {\"area_id\": \"110000\", \"code\": 0, \"stime\": 1781700000, \"ip\": \"127.0.0.1\", "
               "\"Ad\": [" +
               list + "]}}";
    }

private:
    struct State {
        std::mutex mutex;
        std::string base;
        std::map<std::string, std::vector<Ad>> answers; // mutex
        std::vector<std::string> hits;                  // mutex
        std::vector<std::string> records;               // mutex
        int requests = 0;                               // mutex
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace adtest
