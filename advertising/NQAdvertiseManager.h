#pragma once

// The one place through which pages show ads. For each app ad type it holds at most one ad view, made at the
// placement's size; it starts the view's request, forwards pause, resume, exposure and next-ad commands, and turns
// the view's callbacks into two notifications (sender: the manager) that pages observe before they ask:
// - "NQAdDidLoadNotification" when the type's ad is on screen (or ready for merging): user info "adView" (the view,
//   an object value: userInfo.value("adView").as<NQAdView>()), "adType", "adMaterialType", "adAddress" (the media
//   URL, when set), "tfid" (when set); types 1 and 3 "adAddressArray" (the chain's video URLs, "" for a record
//   without video), types 6 and 7 "adPosition", type 10 "isNeedDeleteBooting" ("1" or "0");
// - "NQAdDidFinishNotification" when the ad ended: user info "adView" and "adType".
// A request always ends in one of them (a refused or failed request, an empty answer: the end), on a later turn of
// the main loop. Views stay in their slots after their end until a page removes them.
//
// Types with a view: 1 front (1024 x 704), 2 pause (710 x 400), 4 live front (1024 x 654), 5 live naming, 6 and 7
// focus (1024 x 387), 9 detail banner (697 x 50), 10 booting (1024 x 748), 11 search (1024 x 654). Type 3 and 8
// have none: asking for them does nothing and no notification follows.
//
// Thread: main thread only (sharedManager may be called from any thread).

#include "Utility/NotificationNames.h"
#include "advertising/NQAdView.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kNQAdDidFinishNotification = "NQAdDidFinishNotification";

class NQAdvertiseManager : public NQAdViewDelegate, public std::enable_shared_from_this<NQAdvertiseManager> {
public:
    static std::shared_ptr<NQAdvertiseManager> sharedManager();

    // A new view of the type asks the network (the old view of the type is removed first; a search view that
    // exists is announced again instead). Always NO: the answer comes as a notification.
    bool requestADWithTypeAndParams(int type, const ns::Value& params);
    // The same request, answering whether a view was made and asked: its load or its end then always follows.
    bool requestADWithType(int type, const ns::Value& params);
    // A new view of the type filled from the type's ad cache file; the view's answer (NO without a file).
    bool requestLocalADWithType(int type);
    std::shared_ptr<NQAdView> getAdViewWithType(int type) const; // none for 3 and outside 1-11
    std::shared_ptr<NQAdView> getNQAdViewWithType(int type) const { return getAdViewWithType(type); }
    // Takes the view out of its superview, releases its ad and empties the slot.
    void removeAdWithType(int type);
    void removeAdPopView(); // the search view's web pop-up closes
    bool platformForPadOrPhone() const { return bPlatformForPadOrPhone_; }
    bool isNextAdvertiseExistedWithType(int type) const; // type 1 only
    bool prepareNextAdvertiseWithType(int type);
    std::optional<std::string> getAdNamingWithType(int type) const; // none without a view
    void openAdWithType(int type);                                  // the page put the ad on screen
    bool pauseADWithType(int type);                                 // YES when the view exists
    bool playADWithType(int type);
    ui::Size advertiseSizeByType(int type) const;

    void adViewDidLoadAdAdType(NQAdView* view, int type) override;
    void adViewDidFinishedAdTypeIsReachEnd(NQAdView* view, int type, bool reachEnd) override;

private:
    std::shared_ptr<NQAdView> makeView(int type);
    std::shared_ptr<NQAdView>* slot(int type);
    const std::shared_ptr<NQAdView>* slot(int type) const;

    std::shared_ptr<NQAdView> movieAdvertiseView_;      // 1
    std::shared_ptr<NQAdView> moviePauseAdvertiseView_; // 2
    std::shared_ptr<NQAdView> adViewAlertNaming_;       // 8
    std::shared_ptr<NQAdView> adViewDetailBanner_;      // 9
    std::shared_ptr<NQAdView> adViewSearch_;            // 11
    std::shared_ptr<NQAdView> adViewLivingFront_;       // 4
    std::shared_ptr<NQAdView> adViewLivingNaming_;      // 5
    std::shared_ptr<NQAdView> adViewFocus_;             // 6
    std::shared_ptr<NQAdView> adViewFocus2_;            // 7
    std::shared_ptr<NQAdView> adViewBooting_;           // 10
    bool bPlatformForPadOrPhone_ = true;
};
