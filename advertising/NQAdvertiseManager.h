#pragma once

// The shared ad manager: holds one ad view per app ad type (1 the player's front ad, 2 its pause ad, 8 the
// alert's sponsor ad) and posts, with the manager as sender:
// - "NQAdDidLoadNotification" when a view has its ad: user info "adView" (the kind of view; the view itself is
//   getAdViewWithType(adType)), "adType", "adMaterialType", "adAddressArray" (the ads' addresses);
// - "NQAdDidFinishNotification" when a view's ad ended: user info "adView", "adType".
//
// The ad platform that fetches ads is not part of the client yet: a request goes to the installed ad source,
// and with none installed no ad type can be requested (requestADWithType answers NO, nothing is posted). An ad
// source answers later through adDidLoadWithType and adDidFinishWithType.
//
// Thread: main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Utility/NotificationNames.h"
#include "platform/foundation/Value.h"

namespace ui {
class View;
}
class NQAdView;

inline constexpr const char* kNQAdDidFinishNotification = "NQAdDidFinishNotification";

class NQAdvertiseManager {
public:
    // Starts fetching an ad of the type with the request's parameters; YES when a request was started.
    using AdSource = std::function<bool(int type, const ns::Value& params)>;

    static std::shared_ptr<NQAdvertiseManager> sharedManager();
    static void setAdSource(AdSource source); // an empty function removes it

    std::shared_ptr<ui::View> getAdViewWithType(int type) const;    // nil when none
    std::shared_ptr<NQAdView> getNQAdViewWithType(int type) const;  // the same view with its ad data
    std::optional<std::string> getAdNamingWithType(int type) const; // nil when there is no view
    bool requestADWithType(int type, const ns::Value& params);      // NO without an ad source
    void openAdWithType(int type);                                  // nothing when there is no view
    void playADWithType(int type);                                  // resumes the type's view, if any
    void pauseADWithType(int type);                                 // pauses the type's view, if any
    void removeAdWithType(int type);                                // drops the view of that type, if any
    // Starts the next ad of the type's chain (posting its load); NO at the end of the chain or without a view.
    bool prepareNextAdvertiseWithType(int type);

    // Answers of the ad source: the view of the type now holds its ad (replacing an earlier one).
    void adDidLoadWithType(int type, std::shared_ptr<NQAdView> view, int materialType, const ns::Value& addresses);
    void adDidFinishWithType(int type);

private:
    void postLoad(int type);

    struct Loaded {
        std::shared_ptr<NQAdView> view;
        int materialType = 0;
        ns::Value addresses;
    };
    std::map<int, Loaded> views_;
};
