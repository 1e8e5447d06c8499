#pragma once

// Shows one ad of one placement; the base of the placement views. The ad manager makes it at the placement's size
// and asks it for an ad: the view makes a record (NQMovieAdvertiseData), waits for it to become ready, prepares
// the media (a video in its own movie player, a picture through the image cache), shows it, counts its seconds
// down and tells its delegate (the manager) once when the ad is on screen and once when it ended. It pauses and
// resumes around interruptions, walks the front chain, opens the ad on a tap (clicks 1-4) and reports every
// event to the ad platform and the usage statistics.
//
// Merged mode (SettingManager::isAdvertisePinConfiged): front video ads (type 1) are joined in front of the film
// by the merge service; the view then plays nothing, announces the ad at once for the merge, and the player
// screen walks the chain with checkCurrAdCombinePlayFinished and ends it with onAdCombinePlayFinished.
//
// How an ad ends (adStatus): 0 nothing to show, 1 played to its end, 2 failed, 3 closed before its end.
//
// Thread: main thread. Holds its delegate and its web pop-up's delegate link weakly; owns its record, player,
// picture view, tap layer and web pop-up.

#include "advertising/NQMovieAdvertiseData.h"
#include "advertising/NQPopWebView.h"
#include "advertising/VHMClientInfo.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {
class MoviePlayerController;
}
namespace ns {
class Timer;
struct Notification;
} // namespace ns
namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
} // namespace ui
class NQDoubleTapView;
class NQAdView;

// Posted by a front view when a merged front video resumes (object: the view); the player plays on.
inline constexpr const char* kNQAdMovieFrontPauseNotification = "NQAdMovieFrontPauseNotification";

class NQAdViewDelegate {
public:
    virtual ~NQAdViewDelegate() = default;
    virtual void adViewDidLoadAdAdType(NQAdView* /*view*/, int /*adType*/) {}
    virtual void adViewDidFinishedAdTypeIsReachEnd(NQAdView* /*view*/, int /*adType*/, bool /*reachEnd*/) {}
};

class NQAdView : public ui::View,
                 public NQDoubleTapViewDelegate,
                 public NQPopWebViewDelegate,
                 public VHMPlayerStatusDelegate {
public:
    // Interrupt bit of the player container that an ad pause holds.
    static constexpr std::uint32_t kPlayerInterruptAd = 512;
    // A front ad holds its film or channel: from its request (or the chain's next ad) to its show it takes at most
    // the ad request's time-out, answer and media together; then it ends failed (status 2) and the play goes on.
    static constexpr double kFrontAdLimitSeconds = 10;

    // What the view needs of the player container and the app (installed at launch; not installed: nothing).
    struct Host {
        std::function<void(std::uint32_t bits)> playInterrupt; // the shared player container holds the film
        std::function<void(std::uint32_t bits)> playResume;
        std::function<void(const std::string& pid, const std::string& vid)> enterMoviePlay; // click action 3
        std::function<void(const std::string& url, const std::string& code)> enterLive;     // click action 4
    };
    static void setHost(Host host);

    explicit NQAdView(const ui::Rect& frame);
    ~NQAdView() override;
    std::string className() const override { return "NQAdView"; }

    // --- Requests ---
    // NO when the record could not start (local: no cache file), after the view ended with status 2.
    virtual bool requestADWithTypeAndParams(int type, const ns::Value& params);
    virtual bool requestLocalADWithType(int type);
    // Stops everything and drops the record; an ad still on screen is reported closed (status 3).
    virtual void releaseAdvertise();
    bool isNextAdvertiseExisted() const;
    bool prepareNextAdvertise();

    // --- Ends ---
    void onAdShowFinished(bool reachEnd) { onAdShowFinishedWithMonitorFlag(reachEnd, true); }
    void onAdShowFinishedWithMonitorFlag(bool reachEnd, bool report);
    void onCloseByHand();

    // --- Pause, resume, exposure ---
    void advertiseShowPause();
    void advertiseShowPlay();
    void onAdOpened();

    // --- Countdown ---
    void startCountdownTimer();
    void stopCountdownTimer();
    virtual void refreshCounter();
    int currentCounter() const { return currentCounter_; }

    // --- Clicks and reports ---
    void onAdClicked();
    void monitorAdvertise(int kind);
    void closePopWebView();
    void willAnimateRotationToInterfaceOrientationDuration(int orientation, double duration);

    // --- Merged front chain ---
    bool checkCurrAdCombinePlayFinished(double streamTime);
    void onAdCombinePlayFinished(int status, double adBeginParseTime, double adBeginTime, int playedTime);
    bool isAdFrontBrand() const;
    bool isMergedFrontVideo() const;

    // --- Steps named by the observations ---
    void adDataIsReady();
    void onAdDataPrepared();
    virtual void onAdShowBegan();
    void addLoading();
    void removeLoading();

    // --- Delegate answers ---
    void clickTap(NQDoubleTapView* view) override;
    void NQPopWebViewClosed(NQPopWebView* view) override;
    double adCurrentTime() override;
    double videoCurrentTime() override { return 0; }

    // --- Fields ---
    std::shared_ptr<NQAdViewDelegate> adDelegate() const { return adDelegate_.lock(); }
    void setAdDelegate(std::weak_ptr<NQAdViewDelegate> delegate) { adDelegate_ = std::move(delegate); }
    const std::shared_ptr<NQMovieAdvertiseData>& adData() const { return adData_; }
    // The merge replaces the current record by the new head of the chain.
    void setAdData(std::shared_ptr<NQMovieAdvertiseData> data) { adData_ = std::move(data); }
    const std::string& adNaming() const { return adNaming_; }
    const std::shared_ptr<media::MoviePlayerController>& adViewPlayer() const { return adViewPlayer_; }
    const std::shared_ptr<ui::ImageView>& adViewImage() const { return adViewImage_; }
    const std::shared_ptr<NQDoubleTapView>& adViewTap() const { return adViewTap_; }
    const std::shared_ptr<NQPopWebView>& adViewWeb() const { return adViewWeb_; }
    bool isClickSupported() const { return isClickSupported_; }
    const ns::Value& adstatisticsDict() const { return adstatisticsDict_; }
    const std::vector<std::string>& adstatisticsExtraInfo() const { return adstatisticsExtraInfo_; }
    void setAdstatisticsExtraInfo(std::vector<std::string> info) { adstatisticsExtraInfo_ = std::move(info); }
    int adStatus() const { return adStatus_; }
    void setAdStatus(int status) { adStatus_ = status; }
    int playedTime() const { return playedTime_; }
    bool isAdPaused() const { return isAdPaused_; }
    int offsetBeforeInterrupt() const { return offsetBeforeInterrupt_; }
    int clickCount() const { return clickCount_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& viewLoading() const { return viewLoading_; }
    // The app ad type of the current record (0 without one).
    int adType() const { return adData_ ? adData_->advertiseType() : 0; }

protected:
    // The counter button of the front views: made once, placed at the tablet's y (or the handset's frame), the
    // seconds left as its title; removed for a video without a player or with less than 1 s left.
    void updateCounterButton(std::shared_ptr<ui::Button>& button, double tabletY, unsigned autoresizing);
    // A close button of the pause and banner views that ends the ad by hand.
    void addCloseButton(std::shared_ptr<ui::Button>& button, const ui::Rect& frame, const std::string& image);

    // The countdown value the counter buttons show.
    int currentCounter_ = 0;

private:
    void observeRecord();
    void stopObservingRecord();
    void observePlayer();
    void stopObservingAll();
    void moviePlayerLoadStateChanged();
    void movieDurationAvailable();
    void moviePlayBackDidChange();
    void moviePlayBackDidFinish(const ns::Notification& note);
    void imageDidLoadNotification(const ns::Notification& note, const std::string& url);
    void reportClosed();
    void releasePlayer();
    void startFrontAdLimit();
    void stopFrontAdLimit();
    void frontAdLimitReached();
    // Tells the delegate the ad is on screen (or ready for the merge).
    void announceLoaded();

    std::weak_ptr<NQAdViewDelegate> adDelegate_;
    std::shared_ptr<NQMovieAdvertiseData> adData_;
    std::string adNaming_;
    std::shared_ptr<media::MoviePlayerController> adViewPlayer_;
    std::shared_ptr<ui::ImageView> adViewImage_;
    std::shared_ptr<ns::Timer> countdownTimer_;
    std::shared_ptr<ns::Timer> frontAdLimitTimer_; // from a front ad's request to its show
    bool isClickSupported_ = true;
    std::shared_ptr<NQDoubleTapView> adViewTap_;
    std::shared_ptr<NQPopWebView> adViewWeb_;
    ns::Value adstatisticsDict_ = ns::Value::emptyDictionary();
    double adBeginParseTime_ = 0;
    double adBeginTime_ = 0;
    int clickCount_ = 0;
    std::vector<std::string> adstatisticsExtraInfo_;
    int adStatus_ = 0;
    int playedTime_ = 0;
    bool isAdPaused_ = false;
    bool ended_ = false; // the current ad's end was told (a later release reports nothing more)
    int offsetBeforeInterrupt_ = -1;
    std::shared_ptr<ui::ActivityIndicatorView> viewLoading_;
    ns::Subscription recordObservation_;
    std::vector<ns::Subscription> playerObservations_;
    ns::Subscription loadStateObservation_;
    ns::Subscription imageObservation_;
    std::vector<ns::Subscription> applicationObservations_;
};
