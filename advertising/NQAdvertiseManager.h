#pragma once

// The shared ad manager: holds one ad view per app ad type (8 is the alert's sponsor ad) and posts
// "NQAdDidLoadNotification" (sender: the manager; user info "adView", "adType") when a view has its ad.
// Only what the alerts and the request engine meet of it is here so far; the ad views come with advertising.
// Until then no ad type can be requested: there is never a view and no notification is posted.
//
// Thread: main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class View;
}

inline constexpr const char* kNQAdDidLoadNotification = "NQAdDidLoadNotification";
inline constexpr const char* kNQAdDidFinishNotification = "NQAdDidFinishNotification";

class NQAdvertiseManager {
public:
    static std::shared_ptr<NQAdvertiseManager> sharedManager();

    std::shared_ptr<ui::View> getAdViewWithType(int type) const;    // nil when none
    std::optional<std::string> getAdNamingWithType(int type) const; // nil when there is no view
    bool requestADWithType(int type, const ns::Value& params);      // NO: no ad type is available yet
    void openAdWithType(int type);                                  // nothing when there is no view
    void removeAdWithType(int type);                                // drops the view of that type, if any
    bool prepareNextAdvertiseWithType(int type);                    // NO: no ad chain can start yet
};
