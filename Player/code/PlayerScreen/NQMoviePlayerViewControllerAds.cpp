// Ads in the player: merged front ads (joined in front of the stream; the facade's film time runs from minus
// their length up to 0), a separate front ad in its own view before the film, and pause ads.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdBottomView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cmath>

namespace {

// The type under which the ad manager is asked for the front ad here and told to open, pause or
// play it. A view handed over by the process takes precedence over the manager's view in most of
// the lookups below.
constexpr int kFrontAdType = 1;
// A pause ad sits this much lower in half screen than the picture's centre.
constexpr double kPauseAdHalfScreenDrop = 10;

// NaN and the infinities do not count as a time, so updateAdCombineCounter keeps the countdown
// hidden until film time and duration are both real values.
bool isNumber(double v) {
    return std::isfinite(v);
}

std::shared_ptr<NQAdvertiseManager> adManager() {
    return NQAdvertiseManager::sharedManager();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The ad top bar and the countdown

void NQMoviePlayerViewController::loadPlayControlAdTopView() {
    // The bar is made once. Later calls go straight on to the buttons, which depend on the player
    // style and the current ad and so have to be refreshed whenever either changes.
    if (!viewAdTopPlayControl_) {
        viewAdTopPlayControl_ = NQPlayControlFSAdTopView::create(
            ui::Rect(0, 0, playerscreen::screenH(), NQPlayControlFSAdTopView::kBarHeight));
        viewAdTopPlayControl_->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(this));
        // An empty answer means that there is no pop-up player at all, which a caller can tell
        // apart from a real style number.
        viewAdTopPlayControl_->setInitialPlayerStyleLookup([]() -> std::optional<int> {
            if (!NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) {
                return std::nullopt;
            }
            return NQPopMoviePlayerView::getInitialPlayerStyle();
        });
        viewAdTopPlayControl_->setFloatingLookup([] {
            auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
            return container && container->isFloating();
        });
    }
    viewAdTopPlayControl_->updateBackBtnHidden(playerStyle_ != 1);
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    // Without ad data the material falls back to 4, which is neither 1 nor 2, so the mute button
    // stays hidden. With material 2, a player that is not floating and an ad that is not a brand
    // ad, the button shows; floating alone is enough to hide it again.
    const int material = front && front->adData() ? front->adData()->adType() : 4;
    bool muteHidden = true;
    if (material == 1 || material == 2) {
        muteHidden = isFloating_ || (front && front->isAdFrontBrand());
    }
    viewAdTopPlayControl_->updateMuteBtnHidden(muteHidden);
}

void NQMoviePlayerViewController::loadPlayControlAdBottomView() {
    if (!viewAdBottomPlayControl_) {
        viewAdBottomPlayControl_ = NQPlayControlFSAdBottomView::create(
            ui::Rect(0, 0, playerscreen::screenH(), NQPlayControlFSAdBottomView::kBarHeight));
        viewAdBottomPlayControl_->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(this));
    }
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    // A missing ad or missing ad data counts as not skippable, so the button appears only once the
    // ad itself allows it, and even then not in a floating player.
    const bool allowed = front && front->adData() && front->adData()->isSkipAllowed();
    viewAdBottomPlayControl_->updateSkipAdBtnHidden(!allowed || isFloating_);
}

void NQMoviePlayerViewController::NQPlayControlSkipAd() {
    // The permission is asked again at the tap rather than taken from the button's state, because
    // the chain may have moved on to an ad that must be watched.
    if (!isFrontAdOn()) {
        return;
    }
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    if (!front || !front->adData() || !front->adData()->isSkipAllowed()) {
        return;
    }
    // The 3 is recorded only when merged ads are dropped; for a separate ad dropFrontAd goes
    // straight to the process.
    dropFrontAd(3);
}

void NQMoviePlayerViewController::updateAdCombineCounter() {
    if (viewAdBottomPlayControl_ && isFrontAdOn()) {
        loadPlayControlAdBottomView(); // the chain's next ad may not be skipped
    }
    if (!moviePlayer_ || !viewAdTopPlayControl_) {
        return;
    }
    const double adLength = moviePlayer_->adduration();
    // Takes the brand share off the remaining ad time. With 75 seconds of ads, 60 of them not
    // brand, a countdown of 75 gives 75 - 15 = 60, the figure startPinAds showed first, and a
    // countdown of 50 gives 35. Both parts are cut to whole seconds before the subtraction.
    const int value = static_cast<int>(moviePlayer_->getAdPlayCountdown()) -
                      static_cast<int>(adLength - durationOfPinExceptBrandAdFront_);
    // Hidden unless proved otherwise: a separate ad gets no countdown from here, nor does a brand
    // ad, nor a stream whose times are not yet known or which has left its ad part.
    bool hidden = true;
    if (!adFrontPlayFlag_.normal) {
        auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
        const double current = moviePlayer_->currentPlaybackTime();
        const double duration = moviePlayer_->duration();
        const bool brand = front && front->isAdFrontBrand();
        hidden = brand || !(isNumber(current) && isNumber(duration) && duration > 0 && moviePlayer_->isAdPlaying());
    }
    viewAdTopPlayControl_->updateCounterHidden(hidden, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Merged front ads

void NQMoviePlayerViewController::startPinAds() {
    // Raised before the ad is opened, because adCurrentTime answers 0 while this flag is down and
    // handleAdTap goes by it too.
    adFrontPlayFlag_.pin = true;
    loadPlayControlAdTopView();
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    // The first figure is the whole length without the brand share; the ticks then recompute it
    // from the player's countdown.
    viewAdTopPlayControl_->updateCounterHidden(front && front->isAdFrontBrand(), durationOfPinExceptBrandAdFront_);
    playStatisticsInfo_.isFrontAdExisted = 1;
    if (front && front->adData()) {
        // The ad's client gets this controller as its delegate before the ad opens. The reference
        // is weak, so the ad does not keep the controller alive.
        if (auto client = front->adData()->clientInfo()) {
            client->setPlayerStatusDelegate(ns::weakSelf<VHMPlayerStatusDelegate>(this));
        }
    }
    adManager()->openAdWithType(kFrontAdType);
}

void NQMoviePlayerViewController::updatePinAdsOnTick() {
    if (!moviePlayer_) {
        return;
    }
    // Seconds since the start of the ad chain: with 75 seconds of ads and a film time of -45 the
    // position is 30.
    const double position = moviePlayer_->adduration() + moviePlayer_->currentPlaybackTime();
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    if (front && front->adData() && position >= front->adData()->totalDurationOfPreAds()) {
        // Kept for comparison after the check: ad data that differs from this shows that the chain
        // has moved on to its next ad, which then has to be opened.
        const auto before = front->adData();
        // The last ad ends without a follower: nothing new to open.
        if (front->checkCurrAdCombinePlayFinished(position) && front->adData() && front->adData() != before) {
            // Each ad brings its own client, and startPinAds reached only the first one, so the
            // delegate is set again for the follower.
            if (auto client = front->adData()->clientInfo()) {
                client->setPlayerStatusDelegate(ns::weakSelf<VHMPlayerStatusDelegate>(this));
            }
            adManager()->openAdWithType(kFrontAdType);
        }
    }
    if (moviePlayer_->isAdPlaying()) {
        // Ad time is no play time.
        playProcess_->pausePlayStageStatistics();
        // Holds 3 while the ads run and turns to 1 when they end by themselves; dropFrontAd writes
        // its caller's value instead. addPinAdPlayStatistics reports whatever stands here.
        adFrontPlayFlag_.pinAdStaus = 3;
        updateAdCombineCounter();
        return;
    }
    // The ad part is over. The flag goes down before the layout is reset, so the bars are laid out
    // for the film, and the status is set before addPinAdPlayStatistics, which passes it on.
    adFrontPlayFlag_.pin = false;
    adFrontPlayFlag_.pinAdStaus = 1;
    addPinAdPlayStatistics();
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->setToolBarEnabled(true);
    }
    if (viewAdTopPlayControl_) {
        viewAdTopPlayControl_->restoreVolume();
    }
    // Undoes the pause made by the ad ticks, so play time counts from the film's start.
    playProcess_->resumePlayStageStatistics();
    // The observer's handler calls play() whenever a front view and a player exist, so it is let
    // go before the film takes over.
    adFrontPauseObserver_.reset();
    resetPlayControlLayout();
    startFilmAfterAds(true);
}

// The film's start once the front ads are over: the saved position, else the end of the intro, else where the
// film time already is.
void NQMoviePlayerViewController::startFilmAfterAds(bool afterMergedAds) {
    if (!moviePlayer_) {
        return;
    }
    const int offset = playProcess_->playingInfo()->offset();
    // Only merged ads lead to the saved position here: an offset of 300 seeks to 300 and the intro
    // is not looked at. After a separate ad the choice is between the intro's end and 0.
    if (afterMergedAds && offset > 0) {
        moviePlayer_->setCurrentPlaybackTime(offset);
        return;
    }
    int introEnd = -1;
    // The block writes into a local by reference, so skipMovieHead must call it before returning,
    // if it calls it at all. When it does not, -1 remains and no intro is skipped.
    playProcess_->skipMovieHead([&introEnd](int end) { introEnd = end; });
    if (introEnd > 0) {
        moviePlayer_->setCurrentPlaybackTime(introEnd);
        setPlayerFlag(kIsHeadSkipped, true);
        if (playerStyle_ == 1) {
            ns::NotificationCenter::shared()->post(kShowToastNotification, nullptr, ns::Value("已跳过片头"));
        }
    } else if (!afterMergedAds) {
        // After merged ads the stream has already run up to film time 0 and needs no seek; after a
        // separate ad the player is set to the beginning explicitly.
        moviePlayer_->setCurrentPlaybackTime(0);
    }
}

void NQMoviePlayerViewController::addPinAdPlayStatistics() {
    const double now = ns::clock().now();
    const double loaded = playStatisticsInfo_.resourceLoadFinishTime;
    int played = 0;
    // Whole seconds since loading finished, or 0 if it never did or did so within the current
    // second. Loaded at 100.4 and now 112.9 gives 12; loaded at 112.3 gives 0, as 112.3 is not
    // below 112.
    if (loaded > 0 && loaded < std::floor(now)) {
        played = static_cast<int>(now - loaded);
    }
    if (auto front = adManager()->getAdViewWithType(kFrontAdType)) {
        front->onAdCombinePlayFinished(adFrontPlayFlag_.pinAdStaus, playStatisticsInfo_.readyTime, loaded, played);
    }
}

void NQMoviePlayerViewController::adMovieFrontPauseNotification() {
    // Registered for merged ads only. Their picture is part of the stream, so the ad is kept going
    // by playing the stream itself.
    if (viewAdFront_ && moviePlayer_) {
        moviePlayer_->play();
    }
}

double NQMoviePlayerViewController::adCurrentTime() {
    // Seconds into the current ad of the chain, and 0 when no merged ads are on. With 75 seconds
    // of ads, a film time of -45 and 15 seconds of earlier ads the answer is 75 - 45 - 15 = 15.
    if (!moviePlayer_ || !adFrontPlayFlag_.pin) {
        return 0;
    }
    auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType);
    const int before = front && front->adData() ? front->adData()->totalDurationOfPreAds() : 0;
    return moviePlayer_->adduration() + moviePlayer_->currentPlaybackTime() - before;
}

double NQMoviePlayerViewController::videoCurrentTime() {
    // Film time, and therefore negative while merged ads play.
    return moviePlayer_ ? moviePlayer_->currentPlaybackTime() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Front ad views from the process

void NQMoviePlayerViewController::NQPlayProcessFrontAdviewPreparedWithPinFlag(const std::shared_ptr<ui::View>& adView,
                                                                              bool pinned) {
    // A view of another class leaves this empty. It is still put on screen below, but taps no
    // longer reach it through viewAdFront_.
    viewAdFront_ = std::dynamic_pointer_cast<NQAdView>(adView);
    // Merged ads are drawn by the stream, so no view is added; all they need is the answer to a
    // pause notice.
    if (pinned) {
        adFrontPauseObserver_ = ns::NotificationCenter::shared()->addObserver(
            kNQAdMovieFrontPauseNotification, nullptr,
            ns::guard(this, [this](const ns::Notification&) { adMovieFrontPauseNotification(); }));
        return;
    }
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->removeLoading();
    }
    hidePlayLoading();
    // Set before the layout is reset, so that the controls are arranged for a running front ad.
    adFrontPlayFlag_.normal = true;
    resetPlayControlLayout();
    // Has to come before the lines below, which use the container without testing it.
    makePlayerContainer();
    if (adView) {
        const ui::Size size = viewPlayerContainer_->frame().size;
        // Fills the container from its own origin, and the mask makes the ad follow when the
        // player changes between half and full screen.
        adView->setFrame(ui::Rect(0, 0, size.width, size.height));
        adView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        adView->setClipsToBounds(true);
        viewPlayerContainer_->addSubview(adView);
        viewPlayerContainer_->bringSubviewToFront(adView.get());
    }
    playStatisticsInfo_.isFrontAdExisted = 1;
    // An ad that arrives while playback is already interrupted must not start running behind the
    // interruption.
    if (playInterruptFlag_ != 0) {
        adManager()->pauseADWithType(kFrontAdType);
    }
}

std::optional<bool> NQMoviePlayerViewController::NQPlayProcessFrontAdviewFinishedWithPinFlag(bool pinned) {
    // Stays true unless a separate ad ends before there is a player to start. The end of merged
    // ads is handled by updatePinAdsOnTick, so for them just the volume is restored here.
    bool answer = true;
    if (!pinned) {
        adFrontPlayFlag_.normal = false;
        if (viewAdFront_) {
            viewAdFront_->removeFromSuperview();
        }
        if (moviePlayer_) {
            startPlayTimers();
            playProcess_->resumePlayStageStatistics();
            adFrontPauseObserver_.reset();
            resetPlayControlLayout();
            // The position is set before play(), so the film does not start at one place and then
            // jump to another.
            startFilmAfterAds(false);
            moviePlayer_->play();
        } else {
            resetPlayControlLayout();
            // There is no player yet, so a spinner fills the gap left by the ad.
            if (viewCenterPlayControl_) {
                viewCenterPlayControl_->addLoading();
            }
            answer = false;
        }
    }
    if (viewAdTopPlayControl_) {
        viewAdTopPlayControl_->restoreVolume();
    }
    return answer;
}

// A member never sees the rest of a front ad; for others a separate ad that was paused goes on.
void NQMoviePlayerViewController::checkFrontAdOnAppear() {
    if (!isFrontAdOn()) {
        return;
    }
    if (!SettingManager::isVipUser()) {
        // Merged ads need no call here, since they run with the stream.
        if (adFrontPlayFlag_.normal) {
            adManager()->playADWithType(kFrontAdType);
        }
        return;
    }
    dropFrontAd(2);
}

void NQMoviePlayerViewController::dropFrontAd(int pinStatus) {
    if (adFrontPlayFlag_.pin) {
        // The merged stream goes; the process hands over the plain one.
        adFrontPlayFlag_.pin = false;
        adFrontPlayFlag_.pinAdStaus = pinStatus;
        adFrontPauseObserver_.reset();
        // The timers stop before the facade goes, so no tick works on a player that is being
        // released.
        stopPlayTimers();
        releaseFacade();
        resetPlayControlLayout();
    }
    // Called last, when the controller no longer holds the merged stream. For a separate ad this
    // is the only step; its flag is lowered in the finished callback.
    playProcess_->cancelAdFront();
}

// ---------------------------------------------------------------------------------------------------------------
// Taps and control hiding

bool NQMoviePlayerViewController::handleAdTap() {
    if (adFrontPlayFlag_.pin && moviePlayer_ && moviePlayer_->isAdPlaying() &&
        !(viewCenterPlayControl_ && viewCenterPlayControl_->isLoading())) {
        // True tells the caller that the tap was used up. While the spinner shows, a tap on a
        // merged ad is not taken as a click and the answer is false.
        if (auto front = viewAdFront_ ? viewAdFront_ : adManager()->getAdViewWithType(kFrontAdType)) {
            front->onAdClicked();
        }
        return true;
    }
    if (adFrontPlayFlag_.normal) {
        // A separate ad swallows the tap even when it has no view to pass it to, so the controls
        // beneath do not react.
        if (viewAdFront_) {
            viewAdFront_->onAdClicked();
        }
        return true;
    }
    return false;
}

bool NQMoviePlayerViewController::NQPlayControlControlHideSupported() {
    // Just the merged flag is looked at below, so a separate ad does not keep the controls up.
    if (!moviePlayer_) {
        return false;
    }
    if (!adFrontPlayFlag_.pin) {
        return true;
    }
    // The ad bar stays up while merged ads play.
    return !moviePlayer_->isAdPlaying();
}

// ---------------------------------------------------------------------------------------------------------------
// Pause ads

std::optional<bool>
NQMoviePlayerViewController::NQPlayProcessPauseAdviewPrepared(const std::shared_ptr<ui::View>& adView) {
    auto view = std::dynamic_pointer_cast<NQAdView>(adView);
    // An ad that arrives after the user has played on is refused, since it would cover a running
    // film.
    if (!view || !hasPlayerFlag(kIsPauseByUser)) {
        return false;
    }
    // Runs inline when already on the main thread; from another thread the caller waits for it.
    ns::dispatchSyncMain(ns::guard(this, [this, view] { showPauseAd(view); }));
    // Says that the view was passed on, even if showPauseAd found no loaded screen to put it on.
    return true;
}

void NQMoviePlayerViewController::showPauseAd(const std::shared_ptr<NQAdView>& view) {
    // Stored before the early return, so the finished callback can let go of it whether or not it
    // was shown.
    viewAdPause_ = view;
    if (!isViewLoaded() || !viewPlayControl_) {
        return;
    }
    view->removeFromSuperview();
    // Placed above the control view, which would otherwise cover the ad and take its taps.
    this->view()->insertSubviewAboveSubview(view, viewPlayControl_.get());
    ui::Point centre = this->view()->center();
    if (viewPlayerContainer_ && viewPlayerContainer_->superview()) {
        // Bounds rather than frame, because the conversion starts from the container's own
        // coordinates. A 1024 by 576 container gives the point 512, 288, which is then expressed
        // in the controller's view. Without a container on screen the view's centre serves.
        const ui::Rect bounds = viewPlayerContainer_->bounds();
        centre = viewPlayerContainer_->convertPointToView(
            ui::Point{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2},
            this->view().get());
    }
    if (playerStyle_ != 1) {
        // Y grows downwards, so a centre at 300 becomes 310.
        centre.y += kPauseAdHalfScreenDrop;
    }
    view->setCenter(centre);
    // Takes touches away from the episode pane while the ad is up;
    // NQPlayProcessPauseAdviewFinished gives them back.
    episodePaneDidShowPauseAd();
    if (view->adData()) {
        if (auto client = view->adData()->clientInfo()) {
            client->setPlayerStatusDelegate(ns::weakSelf<VHMPlayerStatusDelegate>(this));
        }
    }
}

void NQMoviePlayerViewController::NQPlayProcessPauseAdviewFinished() {
    episodePaneDidEndPauseAd();
    // An ad that was stored but not attached passes through here too, and the pane is released
    // above in either case.
    if (viewAdPause_) {
        viewAdPause_->removeFromSuperview();
    }
    viewAdPause_.reset();
}
