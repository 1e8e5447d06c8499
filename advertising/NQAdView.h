#pragma once

// A view that shows ads of one app ad type, with the chain of ads it plays (`adData`). The ad manager keeps one
// per type.
//
// Merged front ads play inside the film's stream: the player asks the view, with the position in the joined
// stream, whether the current ad has ended (checkCurrAdCombinePlayFinished), and tells it when the merged ads
// as a whole ended (onAdCombinePlayFinished). A separate ad is paused and resumed by the player through the ad
// manager while something interrupts playback.
//
// Thread: main thread.

#include "advertising/NQMovieAdvertiseData.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>
#include <vector>

// Posted by a front ad view when a merged video front ad resumes; the player plays on.
inline constexpr const char* kNQAdMovieFrontPauseNotification = "NQAdMovieFrontPauseNotification";

class NQAdView : public ui::View {
public:
    NQAdView(int adType, std::shared_ptr<NQMovieAdvertiseData> adData) : adType_(adType), adData_(std::move(adData)) {}

    std::string className() const override { return "NQAdView"; }

    int adType() const { return adType_; }
    const std::shared_ptr<NQMovieAdvertiseData>& adData() const { return adData_; }
    void setAdData(std::shared_ptr<NQMovieAdvertiseData> data) { adData_ = std::move(data); }

    // YES for a front brand ad with no ad after it.
    bool isAdFrontBrand() const;
    // Opens the current ad's target in the browser (http and https only); NO when nothing was opened.
    bool onAdClicked();

    // P: seconds into the joined stream. When P reaches the end of the current ad, that ad is recorded as
    // finished and the chain moves on: YES. NO before the end and after the last ad.
    bool checkCurrAdCombinePlayFinished(double position);
    // The merged ads ended (status 1) or were left (others): recorded once with the times the player knew.
    struct CombineFinish {
        int status = 0;
        double adBeginParseTime = 0;
        double adBeginTime = 0;
        int playedTime = 0;
    };
    void onAdCombinePlayFinished(int status, double adBeginParseTime, double adBeginTime, int playedTime);

    // --- Exposure and playback of the view's own ad ---
    // The sponsor's name the ad carries (named before an alert's title); empty when it names none.
    const std::string& adNaming() const { return adNaming_; }
    void setAdNaming(std::string naming) { adNaming_ = std::move(naming); }
    void adWasOpened() { ++openCount_; }
    // Extra texts sent with the view's statistics (the detail banner names its channel and album).
    const std::vector<std::string>& adstatisticsExtraInfo() const { return adstatisticsExtraInfo_; }
    void setAdstatisticsExtraInfo(std::vector<std::string> info) { adstatisticsExtraInfo_ = std::move(info); }
    void pauseAd() { paused_ = true; }
    void playAd() { paused_ = false; }
    bool isAdPaused() const { return paused_; }

    // What happened to the view's ads, in order (the ad platform's reporting reads these).
    int openCount() const { return openCount_; }
    const std::vector<std::size_t>& finishedAds() const { return finishedAds_; }
    const std::vector<CombineFinish>& combineFinishes() const { return combineFinishes_; }
    const std::vector<std::string>& openedTargets() const { return openedTargets_; }

private:
    int adType_;
    std::shared_ptr<NQMovieAdvertiseData> adData_;
    bool paused_ = false;
    int openCount_ = 0;
    std::string adNaming_;
    std::vector<std::string> adstatisticsExtraInfo_;
    std::vector<std::size_t> finishedAds_;
    std::vector<CombineFinish> combineFinishes_;
    std::vector<std::string> openedTargets_;
};
