#pragma once

// An ad server for tests on a demo service: answers /adtest/s with the ads a test sets per request kind ("ct"),
// as the ad platform answers (one Linear creative per ad, a brand ad as cue point 3), and records the trackers
// that reach /adtest/t. install() points the ad client at it; the destructor points it back at nothing.

#include "advertising/VHMAdRequest.h"
#include "demo/src/DemoService.h"

#include <map>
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
};

class AdServerOnLoopback {
public:
    static constexpr const char* kFront = "2,3";
    static constexpr const char* kPause = "6";
    static constexpr const char* kPicture = "0"; // boot screen, focus and banner slots

    ~AdServerOnLoopback() { VHMDebugManager::setServers({}); }

    void install(demo::DemoService& service) {
        base_ = service.baseURL();
        service.addRoute("GET", "/adtest/s", [this](const demo::Request& request, demo::Response& response) {
            std::lock_guard lock(mutex_);
            ++requests_;
            const auto it = answers_.find(request.param("ct"));
            response.setJSON(answerOf(it == answers_.end() ? std::vector<Ad>() : it->second));
        });
        service.addRoute("GET", "/adtest/t.*", [this](const demo::Request& request, demo::Response& response) {
            std::lock_guard lock(mutex_);
            hits_.push_back(request.param("ev") + ":" + request.param("ad"));
            response.status = 200;
        });
        VHMDebugManager::setServers(
            {base_ + "/adtest/", base_ + "/adtest/", base_ + "/adtest/va/", base_ + "/adtest/va/", "http://cdn."});
    }

    void setAds(const std::string& ct, std::vector<Ad> ads) {
        std::lock_guard lock(mutex_);
        answers_[ct] = std::move(ads);
    }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // How often an ad's impression came in ("impression:<id>").
    int hitsOf(const std::string& hit) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& h : hits_) {
            n += h == hit ? 1 : 0;
        }
        return n;
    }

    // The platform's answer for the ads, ids 1, 2, ... unless an ad names its own.
    std::string answerOf(const std::vector<Ad>& ads) const {
        std::string list;
        int n = 0;
        for (const Ad& ad : ads) {
            ++n;
            const std::string id = ad.id.empty() ? std::to_string(n) : ad.id;
            const std::string tracker = base_ + "/adtest/t?ad=" + id + "&ev=";
            std::string params = "{\\\"index\\\":" + std::to_string(n) + ",\\\"url\\\":\\\"" + ad.address +
                                 "\\\",\\\"video_url\\\":\\\"" + ad.address + "\\\"" +
                                 (ad.click.empty() ? "" : ",\\\"openType\\\":\\\"Browser\\\"") + "}";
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
    mutable std::mutex mutex_;
    std::string base_;
    std::map<std::string, std::vector<Ad>> answers_; // mutex_
    std::vector<std::string> hits_;                  // mutex_
    int requests_ = 0;                               // mutex_
};

} // namespace adtest
