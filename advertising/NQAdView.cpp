/*
 * Runs one advertisement at a time inside a view: it asks for an ad record, loads the record's
 * video or picture, shows it, counts it down, and tells the delegate and the statistics how it
 * ended. Control passes from the request through adDataIsReady and onAdDataPrepared to
 * onAdShowBegan, and ends in onAdShowFinishedWithMonitorFlag. Player, timer and notification
 * callbacks share adData_, adStatus_, ended_ and offsetBeforeInterrupt_, so the order in which
 * these are set and cleared matters. In merged mode a front video gets no player here, and the
 * host's player is interrupted and resumed instead.
 */
#include "advertising/NQAdView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "service/ImageCacheManager.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQBrowserOpener.h"
#include "ui/NQDoubleTapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kAdSystem = "mingtang";
// The placement whose picture gets no countdown: onAdShowBegan and advertiseShowPlay both leave
// the timer off for it, so its owner must decide when it ends.
constexpr int kBootingType = 10;

// The hooks into the rest of the app, shared by all ad views. Callers test each hook before using
// it, so an uninstalled one is simply skipped.
NQAdView::Host& host() {
    static NQAdView::Host h;
    return h;
}

bool isVideo(int material) {
    return material == NQMovieAdvertiseData::kMaterialVideo || material == NQMovieAdvertiseData::kMaterialVideo2;
}

// These placements are held to the start limit and send one detailed report at their end; the
// other types send separate shown and clicked actions instead.
bool isFrontType(int type) {
    return type == 1 || type == 3 || type == 4;
}

int pageCodeOf(int type) {
    // Slot 0 is a filler so that the type can be the index directly. Type 9 gives 7, while type 12
    // is outside the table and gives -1; a new type needs both a new entry and a wider range test.
    static const int codes[] = {-1, 4, 4, 4, 21, 21, 2, 2, 0, 7, 0, 5};
    return type >= 1 && type <= 11 ? codes[type] : -1;
}

std::string textOf(const ns::Value& params, const char* key) {
    const ns::Value v = params.value(key);
    // Accepts a number as well as text, so an id given either way reaches the report; a missing
    // value or one of another kind becomes an empty string.
    return v.isText() ? v.text() : v.isNumber() ? v.description() : std::string();
}

} // namespace

void NQAdView::setHost(Host h) {
    host() = std::move(h);
}

NQAdView::NQAdView(const ui::Rect& frame) : ui::View(frame) {}

NQAdView::~NQAdView() {
    // A view going away mid-ad still tells the platform the ad was closed.
    if (adData_) {
        releaseAdvertise();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Requests and readiness

void NQAdView::observeRecord() {
    // Held weakly so that the callback does not keep its own record alive. Comparing it with
    // adData_ discards a late answer for a record that has since been replaced or released.
    std::weak_ptr<NQMovieAdvertiseData> record = adData_;
    recordObservation_ =
        adData_->dataIsReadyObservable().observe(ns::guard(this, [this, record](const bool&, const bool& now) {
            if (now && adData_ == record.lock()) {
                adDataIsReady();
            }
        }));
}

void NQAdView::stopObservingRecord() {
    recordObservation_.reset();
}

bool NQAdView::requestADWithTypeAndParams(int type, const ns::Value& params) {
    adData_ = std::make_shared<NQMovieAdvertiseData>();
    isAdPaused_ = false;
    ended_ = false;
    // Observing starts before the request, so that a record that becomes ready during the call is
    // not missed.
    observeRecord();
    adstatisticsDict_ = params.isDictionary() ? params : ns::Value::emptyDictionary();
    if (!adData_->requestADWithTypeAndParams(type, params)) {
        // adStatus_ goes into the end report and must be set before the ad is finished: 0 for an
        // ad without usable media, 1 for one that ran to its end, 2 for one that could not be
        // loaded or played on, 3 for one closed early.
        adStatus_ = 2;
        onAdShowFinished(false);
        return false;
    }
    if (isFrontType(type)) {
        startFrontAdLimit();
    }
    return true;
}

void NQAdView::startFrontAdLimit() {
    // An earlier timer is dropped first, so a limit left from a previous ad cannot cut the new one
    // short.
    stopFrontAdLimit();
    frontAdLimitTimer_ =
        ns::Timer::scheduled(kFrontAdLimitSeconds, false, ns::guard(this, [this] { frontAdLimitReached(); }));
}

void NQAdView::stopFrontAdLimit() {
    if (frontAdLimitTimer_) {
        frontAdLimitTimer_->invalidate();
        frontAdLimitTimer_.reset();
    }
}

void NQAdView::frontAdLimitReached() {
    // The timer does not repeat and has just fired, so dropping the handle is enough.
    frontAdLimitTimer_.reset();
    if (!adData_ || ended_) {
        return;
    }
    ns::log::info("ads: the front ad of type " + std::to_string(adType()) + " was not on screen within " +
                  std::to_string(static_cast<int>(kFrontAdLimitSeconds)) + " s; the play goes on without it");
    // Nothing of it may start later: an answer still to come, a video still loading.
    stopObservingRecord();
    stopObservingAll();
    releasePlayer();
    removeLoading();
    // Never on screen: the platform hears of a load error, as for an ad whose video failed, and of no view that
    // completed. (Once on screen the limit no longer runs: a stall there ends by the player's own time-out.)
    monitorAdvertise(NQMovieAdvertiseData::kStatusFailed);
    adStatus_ = 2;
    onAdShowFinishedWithMonitorFlag(false, false);
}

void NQAdView::announceLoaded() {
    // Stopped here too, because merged videos and ads without media are announced without passing
    // through onAdShowBegan, and the limit would otherwise end them later.
    stopFrontAdLimit();
    if (auto d = adDelegate()) {
        d->adViewDidLoadAdAdType(this, adType());
    }
}

bool NQAdView::requestLocalADWithType(int type) {
    adData_ = std::make_shared<NQMovieAdvertiseData>();
    ended_ = false;
    observeRecord();
    // The delegate may let go of this view while it is told of the end; this reference keeps the
    // object alive for the member accesses that follow.
    auto keep = std::static_pointer_cast<NQAdView>(shared_from_this());
    if (!adData_->requestLocalADWithType(type)) {
        adStatus_ = 2;
        onAdShowFinished(false);
        return false;
    }
    // A stored answer that no longer yields an ad would leave the boot screen waiting: it ends like a missing file.
    if (adData_ && !adData_->dataIsReady()) {
        // The observation goes first, so that this record cannot start an ad after its end has
        // been announced.
        stopObservingRecord();
        adStatus_ = 2;
        onAdShowFinished(false);
    }
    return true;
}

void NQAdView::adDataIsReady() {
    // One ready signal is enough; a further change of the record must not prepare the same ad
    // twice.
    stopObservingRecord();
    adNaming_ = adData_ ? adData_->adTitle() : std::string();
    onAdDataPrepared();
}

bool NQAdView::isMergedFrontVideo() const {
    // Beware of two similar calls: the record's adType() is the kind of material, while the view's
    // adType() is compared with placement numbers such as 1, 4 and kBootingType.
    return adData_ && SettingManager::isAdvertisePinConfiged() && isVideo(adData_->adType()) &&
           adData_->advertiseType() == 1;
}

void NQAdView::onAdDataPrepared() {
    if (!adData_) {
        return;
    }
    auto center = ns::NotificationCenter::shared();
    // This method also runs for the next ad of a chain and for a resumed video. Clearing the old
    // observations keeps one application event from being handled twice.
    applicationObservations_.clear();
    applicationObservations_.push_back(center->addObserver(ui::ApplicationDidBecomeActiveNotification, nullptr,
                                                           ns::guard(this, [this](const ns::Notification&) {
                                                               if (!isMergedFrontVideo()) {
                                                                   advertiseShowPlay();
                                                               }
                                                           })));
    applicationObservations_.push_back(center->addObserver(ui::ApplicationWillResignActiveNotification, nullptr,
                                                           ns::guard(this, [this](const ns::Notification&) {
                                                               if (!isMergedFrontVideo()) {
                                                                   advertiseShowPause();
                                                               }
                                                           })));
    const int material = adData_->adType();
    if (isVideo(material)) {
        std::string url = adData_->getPlayAddress();
        if (isBlankString(url)) {
            adStatus_ = 0;
            onAdShowFinished(false);
            return;
        }
        // The ad's own address, as its answer gives it: the CDN's playback pair belongs to the CDN's streams.
        if (isMergedFrontVideo()) {
            announceLoaded();
            return;
        }
        addLoading();
        // Removes a previous player with its observers and its view before the new one takes its
        // place.
        releasePlayer();
        adViewPlayer_ = std::make_shared<media::MoviePlayerController>();
        adViewPlayer_->setMovieSourceType(media::MovieSourceType::Streaming);
        adViewPlayer_->setContentURL(url);
        adViewPlayer_->setRepeatMode(media::MovieRepeatMode::None);
        // Playback is started by onAdShowBegan, once the load state is known and the movie view
        // has been added, so the player must not start by itself.
        adViewPlayer_->setShouldAutoplay(false);
        adViewPlayer_->setUseApplicationAudioSession(false);
        adViewPlayer_->setAllowsAirPlay(true);
        adViewPlayer_->setControlStyle(media::MovieControlStyle::None);
        // A paused video leaves its second here, and the new player starts from it. With 12 kept
        // it begins at 12 s; a negative value means no pause and begins at 0.
        adViewPlayer_->setInitialPlaybackTime(offsetBeforeInterrupt_ >= 0 ? offsetBeforeInterrupt_ : 0);
        // The observers must be in place before prepareToPlay, or an early load state change would
        // be lost and the ad would never be shown.
        observePlayer();
        adViewPlayer_->prepareToPlay();
        adBeginParseTime_ = ns::clock().now();
        return;
    }
    if (material == NQMovieAdvertiseData::kMaterialPicture) {
        const std::string url = adData_->getImageAddress();
        if (isBlankString(url)) {
            adStatus_ = 0;
            onAdShowFinished(false);
            return;
        }
        // Offline, the image cache neither fetches nor answers for a picture it lacks: the page would wait for good.
        if (!NetworkReachability::connectedToNetwork() &&
            !ImageCacheManager::isExistFileFromUrlStringWithType(url, ImageCacheManager::kTypeNormal)) {
            adStatus_ = 2;
            onAdShowFinished(false);
            return;
        }
        // The picture's address doubles as the notification name. The observer is added before the
        // cache is asked, so that an answer given during the call, as may happen for a stored
        // picture, still arrives.
        imageObservation_ = center->addObserver(url, nullptr, ns::guard(this, [this, url](const ns::Notification& n) {
                                                    imageDidLoadNotification(n, url);
                                                }));
        ImageCacheManager::addCacheImageWithUrlAndFlagNotifyAndType(url, true, ImageCacheManager::kTypeNormal);
        return;
    }
    if (material == NQMovieAdvertiseData::kMaterialNoMedia) {
        // There is nothing to load or show, so the ad is announced at once and onAdShowBegan is
        // not used.
        announceLoaded();
        return;
    }
    adStatus_ = 0;
    onAdShowFinished(false);
}

void NQAdView::observePlayer() {
    auto center = ns::NotificationCenter::shared();
    // Observing just this sender keeps the events of other movie players in the app from driving
    // the ad.
    const void* sender = adViewPlayer_.get();
    playerObservations_.clear();
    // Kept apart from the other player observations because it is dropped alone, after the first
    // known load state, while the others must last as long as the player.
    loadStateObservation_ =
        center->addObserver(media::MoviePlayerLoadStateDidChangeNotification, sender,
                            ns::guard(this, [this](const ns::Notification&) { moviePlayerLoadStateChanged(); }));
    playerObservations_.push_back(
        center->addObserver(media::MoviePlayerPlaybackDidFinishNotification, sender,
                            ns::guard(this, [this](const ns::Notification& n) { moviePlayBackDidFinish(n); })));
    playerObservations_.push_back(
        center->addObserver(media::MoviePlayerPlaybackStateDidChangeNotification, sender,
                            ns::guard(this, [this](const ns::Notification&) { moviePlayBackDidChange(); })));
    playerObservations_.push_back(
        center->addObserver(media::MovieDurationAvailableNotification, sender,
                            ns::guard(this, [this](const ns::Notification&) { movieDurationAvailable(); })));
}

void NQAdView::stopObservingAll() {
    playerObservations_.clear();
    loadStateObservation_.reset();
    imageObservation_.reset();
    applicationObservations_.clear();
}

void NQAdView::moviePlayerLoadStateChanged() {
    if (!adViewPlayer_) {
        return;
    }
    // Marks the end of the loading time that began at adBeginParseTime_; monitorAdvertise reports
    // the difference.
    adBeginTime_ = ns::clock().now();
    if (adViewPlayer_->loadState() != media::MovieLoadStateUnknown) {
        // Dropped before showing, so later load changes, such as a rebuffering, do not add the
        // movie view and announce the ad again.
        loadStateObservation_.reset();
        onAdShowBegan();
    }
}

void NQAdView::imageDidLoadNotification(const ns::Notification& note, const std::string&) {
    imageObservation_.reset();
    const ns::Value info = note.userInfo;
    // The answer must be for image type 1 and carry a good result, which may come as the text "1"
    // or as a boolean. Anything else ends the ad with status 2.
    const bool loaded =
        textOf(info, "imgType") == "1" &&
        (info.value("result").isText() ? info.value("result").text() == "1" : info.value("result").boolValue());
    if (loaded) {
        onAdShowBegan();
        return;
    }
    adStatus_ = 2;
    onAdShowFinished(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Showing

void NQAdView::onAdShowBegan() {
    if (!adData_) {
        return;
    }
    stopFrontAdLimit(); // on screen: its own length counts from here
    const int material = adData_->adType();
    // Zero or more means a return from a pause. It is read here because the offset is reset
    // further down, and a returning ad must not set the status delegate or call openAdWithType
    // again.
    const bool firstShow = offsetBeforeInterrupt_ < 0;
    if (isVideo(material)) {
        removeLoading();
        if (SettingManager::isAdvertisePinConfiged() && adType() != 4) {
            // Merged mode plays only the live front video in its own view; any other would never play nor end.
            adStatus_ = 2;
            onAdShowFinished(false);
            return;
        }
        if (adViewPlayer_) {
            auto movieView = adViewPlayer_->view();
            movieView->setFrame(bounds());
            movieView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
            addSubview(movieView);
            adViewPlayer_->play();
            if (isAdPaused_) {
                advertiseShowPause();
            }
        }
        if (firstShow) {
            if (auto client = adData_->clientInfo()) {
                client->setPlayerStatusDelegate(ns::weakSelf<VHMPlayerStatusDelegate>(this));
            }
            if (adType() == 1) {
                NQAdvertiseManager::sharedManager()->openAdWithType(1);
            }
        }
    } else if (material == NQMovieAdvertiseData::kMaterialPicture) {
        adViewImage_ = std::make_shared<ui::ImageView>(bounds());
        adViewImage_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        addSubview(adViewImage_);
        ImageCacheManager::setImageViewWithUrlString(adViewImage_, adData_->getImageAddress());
        // The first refresh runs at once and the next ones each second. With a duration of 5 the
        // counter goes to 4 immediately, to 0 at the fourth tick, and the fifth tick ends the ad,
        // so the picture stays 5 s.
        currentCounter_ = adData_->adDuration();
        if (adType() != kBootingType) {
            refreshCounter();
            startCountdownTimer();
        }
    }
    if (!adData_) {
        return; // the countdown ended it
    }
    // A returning ad was already announced at its first show, so the delegate is not told again.
    if (offsetBeforeInterrupt_ < 0) {
        announceLoaded();
    }
    offsetBeforeInterrupt_ = -1;
    if (isClickSupported_ && adData_) {
        // The tap layer is made once and brought to the front after the media view was added;
        // below the movie or picture it would not get the touches.
        if (!adViewTap_) {
            adViewTap_ = std::make_shared<NQDoubleTapView>(bounds());
            adViewTap_->setBackgroundColor(ui::Color::clearColor());
            adViewTap_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
            adViewTap_->setDelegateTapView(ns::weakSelf<NQDoubleTapViewDelegate>(this));
        }
        if (adViewTap_->superview().get() != this) {
            addSubview(adViewTap_);
        }
        bringSubviewToFront(adViewTap_.get());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Countdown

void NQAdView::startCountdownTimer() {
    // A running timer is kept, since several events lead here and a second timer would make a
    // picture count down twice as fast.
    if (!adData_ || countdownTimer_) {
        return;
    }
    if (!isVideo(adData_->adType()) && adData_->adDuration() <= 0) {
        return;
    }
    countdownTimer_ = ns::Timer::scheduled(1, true, ns::guard(this, [this] { refreshCounter(); }));
}

void NQAdView::stopCountdownTimer() {
    if (countdownTimer_) {
        countdownTimer_->invalidate();
        countdownTimer_.reset();
    }
}

void NQAdView::movieDurationAvailable() {
    // A video's countdown waits for this event because the remaining time cannot be worked out
    // before the movie's length is known.
    refreshCounter();
    startCountdownTimer();
}

void NQAdView::refreshCounter() {
    if (!adData_ || adData_->adDuration() <= 0) {
        return;
    }
    const int material = adData_->adType();
    if (isVideo(material)) {
        if (!adViewPlayer_) {
            currentCounter_ = 0;
            return;
        }
        const double current = adViewPlayer_->currentPlaybackTime();
        const double duration = adViewPlayer_->duration();
        // Before the player knows its times the counter is 0, but the ad goes on, because this
        // returns ahead of the end test below. updateCounterButton hides the button meanwhile.
        if (std::isnan(current) || std::isnan(duration) || duration < 0) {
            currentCounter_ = 0;
            return;
        }
        double elapsed = current;
        // A resumed player may still report 0 before it reaches its start point. Using the start
        // point avoids a jump: resumed at 12 s, the count goes on from 12.
        if (elapsed <= 0 && adViewPlayer_->initialPlaybackTime() > 0) {
            elapsed = adViewPlayer_->initialPlaybackTime();
        }
        int played = 0;
        int total = 0;
        if (adType() == 1 || adType() == 3) {
            // Types 1 and 3 count down the whole chain rather than one ad. With 15 s of earlier
            // ads, 4.6 s elapsed and a total of 45 s, played is 19 and the counter shows 26.
            played = static_cast<int>(elapsed + std::max(0, adData_->totalDurationOfPreAds()));
            total = std::max(0, adData_->getAdTotalDurationExceptBrand());
        } else {
            played = std::max(0, static_cast<int>(elapsed));
            total = std::max(0, static_cast<int>(duration));
        }
        currentCounter_ = total - played;
        playedTime_ = played;
        if (currentCounter_ == 0) {
            adStatus_ = 1;
            onAdShowFinished(true);
        }
        return;
    }
    if (material == NQMovieAdvertiseData::kMaterialPicture && adViewImage_) {
        currentCounter_ = std::max(0, currentCounter_);
        if (currentCounter_ == 0) {
            adStatus_ = 1;
            onAdShowFinished(true);
            return;
        }
        // Taken before the decrement, so it holds the full seconds shown so far: 0 at the first
        // refresh, 1 at the first tick.
        playedTime_ = adData_->adDuration() - currentCounter_;
        --currentCounter_;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Ends, player events

void NQAdView::onAdShowFinishedWithMonitorFlag(bool reachEnd, bool report) {
    stopFrontAdLimit();
    stopCountdownTimer();
    // The report has to precede the reset of clickCount_, which it may include. Merged front
    // videos are skipped because checkCurrAdCombinePlayFinished and onAdCombinePlayFinished report
    // them.
    if (report && !isMergedFrontVideo()) {
        monitorAdvertise(NQMovieAdvertiseData::kStatusFinished);
    }
    clickCount_ = 0;
    // Set before the delegate is called: if the delegate releases the ad at once, releaseAdvertise
    // sees that it has ended and does not report it as closed as well.
    ended_ = true;
    // Keeps the view alive if the delegate drops its last owner during the call. Locking the weak
    // pointer gives null, not an exception, when no shared owner exists.
    const auto keep = weak_from_this().lock();
    if (auto d = adDelegate()) {
        d->adViewDidFinishedAdTypeIsReachEnd(this, adType(), reachEnd);
    }
}

void NQAdView::onCloseByHand() {
    adStatus_ = 3;
    onAdShowFinished(false);
}

void NQAdView::moviePlayBackDidFinish(const ns::Notification& note) {
    const bool error = note.userInfo.value(media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).intValue() ==
                       static_cast<int>(media::MovieFinishReason::PlaybackError);
    if (error) {
        monitorAdvertise(NQMovieAdvertiseData::kStatusFailed);
    }
    adStatus_ = 1;
    // A playback error has been reported as failed just above, so the finished report is left out.
    // The delegate is told that the end was reached in both cases.
    onAdShowFinishedWithMonitorFlag(true, !error);
}

void NQAdView::moviePlayBackDidChange() {
    // Without a countdown the ad has not begun to run or has been paused on purpose;
    // advertiseShowPause stops the timer first, so its own pause is not undone here.
    if (!adViewPlayer_ || !countdownTimer_) {
        return;
    }
    // A stop is the movie's end (its did-finish follows): only a pause or an interruption is a stall to get over.
    const auto state = adViewPlayer_->playbackState();
    if (state != media::MoviePlaybackState::Paused && state != media::MoviePlaybackState::Interrupted) {
        return;
    }
    if (NetworkReachability::connectedToNetwork()) {
        // With a network the stall is answered by playing on; without one the ad ends with status
        // 2.
        if (!isMergedFrontVideo()) {
            adViewPlayer_->play();
        }
        return;
    }
    adStatus_ = 2;
    onAdShowFinished(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Pause and resume

void NQAdView::advertiseShowPause() {
    isAdPaused_ = true;
    stopCountdownTimer();
    if (!adData_ || !isVideo(adData_->adType())) {
        return;
    }
    if (isMergedFrontVideo()) {
        if (host().playInterrupt) {
            host().playInterrupt(kPlayerInterruptAd);
        }
        return;
    }
    if (adViewPlayer_) {
        stopObservingAll();
        const double current = adViewPlayer_->currentPlaybackTime();
        // A video is paused by giving up its player, so the position has to be read before
        // releasePlayer. 12.7 s is kept as 12; an unknown time becomes 0, which still marks the ad
        // as one to resume.
        offsetBeforeInterrupt_ = std::isnan(current) || current < 0 ? 0 : static_cast<int>(current);
        releasePlayer();
        return;
    }
    // With no player to ask, 0 still tells advertiseShowPlay to build one, and it leaves an offset
    // kept by an earlier pause untouched.
    if (offsetBeforeInterrupt_ < 0) {
        offsetBeforeInterrupt_ = 0;
    }
}

void NQAdView::advertiseShowPlay() {
    isAdPaused_ = false;
    if (adViewWeb_ && adViewWeb_->superview()) {
        return; // closing the web pop-up resumes
    }
    if (!adData_ || ended_) {
        return;
    }
    const int material = adData_->adType();
    if (isVideo(material)) {
        if (isMergedFrontVideo()) {
            ns::NotificationCenter::shared()->post(kNQAdMovieFrontPauseNotification, this);
            if (host().playResume) {
                host().playResume(kPlayerInterruptAd);
            }
            return;
        }
        if (!adViewPlayer_ && offsetBeforeInterrupt_ >= 0) {
            onAdDataPrepared(); // a new player from the kept time, shown without a new load
        }
        return;
    }
    // currentCounter_ was left as it stood at the pause, so the picture continues with its
    // remaining seconds instead of starting over.
    if (material == NQMovieAdvertiseData::kMaterialPicture && adType() != kBootingType && adViewImage_) {
        startCountdownTimer();
    }
}

void NQAdView::onAdOpened() {
    monitorAdvertise(NQMovieAdvertiseData::kStatusShown);
}

// ---------------------------------------------------------------------------------------------------------------
// Chain and release

bool NQAdView::isNextAdvertiseExisted() const {
    return adData_ && adData_->nextAdData();
}

bool NQAdView::prepareNextAdvertise() {
    if (!isNextAdvertiseExisted()) {
        return false;
    }
    // The next record is held before the release, which clears adData_ and with it this view's
    // link to the chain.
    auto next = adData_->nextAdData();
    releaseAdvertise();
    adData_ = next;
    // Cleared after the release, not before: releaseAdvertise still needs the old value to know
    // whether the previous ad's end has been reported.
    ended_ = false;
    adNaming_ = next->adTitle();
    if (isFrontType(adType())) {
        startFrontAdLimit();
    }
    // The next record is used directly, with no request and no observation, so preparing starts
    // here instead of in adDataIsReady.
    onAdDataPrepared();
    return true;
}

void NQAdView::releasePlayer() {
    if (!adViewPlayer_) {
        return;
    }
    // The observers go before stop(), whose finish event would otherwise reach
    // moviePlayBackDidFinish and end the ad as if it had played through.
    playerObservations_.clear();
    loadStateObservation_.reset();
    // Moved out first, so that adViewPlayer_ is already null for any code that runs while the old
    // player is being stopped.
    auto player = std::move(adViewPlayer_);
    player->stop();
    player->setInitialPlaybackTime(-1);
    player->view()->removeFromSuperview();
}

void NQAdView::reportClosed() {
    adStatus_ = 3;
    if (!isMergedFrontVideo()) {
        monitorAdvertise(NQMovieAdvertiseData::kStatusFinished);
    }
}

void NQAdView::releaseAdvertise() {
    removeLoading();
    stopFrontAdLimit();
    stopCountdownTimer();
    stopObservingAll();
    if (adViewPlayer_) {
        // An ad taken away while on screen counts as closed (once: an ended ad was reported at its end).
        if (adStatus_ != 1 && !ended_ && adViewPlayer_->view()->superview()) {
            reportClosed();
        }
        releasePlayer();
    }
    if (adViewWeb_) {
        auto web = std::move(adViewWeb_);
        // The delegate is removed before closing, or NQPopWebViewClosed would resume the very ad
        // that is being released.
        web->setDelegate({});
        web->close(false);
    }
    if (adViewImage_) {
        if (adStatus_ != 1 && !ended_) {
            reportClosed();
        }
        adViewImage_.reset();
    }
    if (adViewTap_) {
        adViewTap_->setDelegateTapView({});
        adViewTap_.reset();
    }
    stopObservingRecord();
    // The record goes last, because the closed reports above read it and monitorAdvertise does
    // nothing without it.
    adData_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Loading indicator

void NQAdView::addLoading() {
    // An indicator already present is reused and centred again, so repeated loads do not pile up
    // spinners.
    if (!viewLoading_) {
        viewLoading_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        viewLoading_->setBackgroundColor(ui::Color::clearColor());
    }
    if (viewLoading_->superview().get() != this) {
        addSubview(viewLoading_);
    }
    bringSubviewToFront(viewLoading_.get());
    const ui::Rect b = bounds();
    viewLoading_->setCenter(ui::Point{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    viewLoading_->startAnimating();
}

void NQAdView::removeLoading() {
    if (!viewLoading_) {
        return;
    }
    viewLoading_->stopAnimating();
    viewLoading_->removeFromSuperview();
    viewLoading_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Clicks

void NQAdView::clickTap(NQDoubleTapView*) {
    if (adData_) {
        onAdClicked();
    }
}

void NQAdView::onAdClicked() {
    if (!adData_) {
        return;
    }
    const std::string target = adData_->getFinalAdClickUrl();
    const int action = adData_->adClickEventType();
    // Actions 3 and 4 open a movie or a live channel from ids in the record, so they may come
    // without an address. The early returns in this method leave the click uncounted.
    if (isBlankString(target) && action != 3 && action != 4) {
        return;
    }
    switch (action) {
    case 1:
        // Only web addresses leave the app. The click counts even when no browser could take it (the user is
        // told so): the ad was clicked.
        if (!NQPopWebView::isOpenableAddress(target)) {
            return;
        }
        nq_browser::open(target);
        break;
    case 2: {
        if (!NQPopWebView::isOpenableAddress(target)) {
            return;
        }
        // The ad stands still under the pop-up. NQPopWebViewClosed resumes it, which is why this
        // view is made the pop-up's delegate below.
        advertiseShowPause();
        ui::Rect frame(0, 20, 310, 150);
        if (NQAdvertiseManager::sharedManager()->platformForPadOrPhone()) {
            const ui::Rect screen = ui::Screen::mainScreen()->bounds();
            // Width and height are swapped because the screen bounds are taken as upright while
            // the pop-up lies sideways. A 768 by 1024 screen gives a frame 1024 wide and 748 high,
            // below a 20 point strip.
            frame = ui::Rect(0, 20, screen.size.height, screen.size.width - 20);
        }
        if (adViewWeb_ && adViewWeb_->superview()) {
            // An older pop-up loses its delegate before it is removed, so its going does not
            // resume the ad under the new one.
            adViewWeb_->setDelegate({});
            adViewWeb_->removeFromSuperview();
        }
        adViewWeb_.reset();
        auto web = NQPopWebView::create(frame, target);
        web->isPauseClickedAdWebView = true;
        web->setFTopSpace(0);
        web->setDelegate(ns::weakSelf<NQPopWebViewDelegate>(this));
        adViewWeb_ = web;
        web->show(true);
        break;
    }
    case 3:
        if (isBlankString(adData_->adPid()) || isBlankString(adData_->adVid())) {
            return;
        }
        // With no hook installed nothing opens, yet the click is still counted below.
        if (host().enterMoviePlay) {
            host().enterMoviePlay(adData_->adPid(), adData_->adVid());
        }
        break;
    case 4:
        if (isBlankString(adData_->adLiveCode()) || isBlankString(adData_->adLiveUrl())) {
            return;
        }
        if (host().enterLive) {
            host().enterLive(adData_->adLiveUrl(), adData_->adLiveCode());
        }
        break;
    default:
        return;
    }
    if (!adData_) {
        return; // the click's page let go of the ad
    }
    // For front types this count travels in the finished report; for other types the call below
    // sends each click as an action of its own.
    ++clickCount_;
    monitorAdvertise(NQMovieAdvertiseData::kStatusClicked);
}

void NQAdView::NQPopWebViewClosed(NQPopWebView* view) {
    // A pop-up that has since been replaced does not resume the ad.
    if (view == adViewWeb_.get()) {
        advertiseShowPlay();
    }
}

void NQAdView::closePopWebView() {
    if (!adViewWeb_) {
        return;
    }
    auto web = std::move(adViewWeb_);
    // Closed without a delegate, so the ad is not resumed from here: it stays paused until
    // advertiseShowPlay is called.
    web->setDelegate({});
    web->close(false);
}

void NQAdView::willAnimateRotationToInterfaceOrientationDuration(int, double) {
    if (adViewWeb_ && adViewWeb_->superview()) {
        adViewWeb_->setViewTransform();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reports

void NQAdView::monitorAdvertise(int kind) {
    if (!adData_) {
        return;
    }
    // The record's own monitor hears of each kind of event; the statistics below further require a
    // tfid and some material.
    adData_->adStatusMonitor(kind);
    if (isBlankString(adData_->tfid()) || adData_->adType() == NQMovieAdvertiseData::kMaterialNone) {
        return;
    }
    const int type = adType();
    if (kind == NQMovieAdvertiseData::kStatusFinished && isFrontType(type)) {
        // Seconds from the start of loading to the last load change, not below 0. With 100.0 and
        // 102.5 the status manager gets 2 and the report gets "2.5".
        const float useTime = std::max(0.0f, static_cast<float>(adBeginTime_ - adBeginParseTime_));
        if (auto status = adData_->statusManager()) {
            status->adLoadComplete(static_cast<long>(useTime));
        }
        char use[32];
        std::snprintf(use, sizeof use, "%0.1f", useTime);
        const std::string duration = std::to_string(adData_->adDuration());
        // The status becomes the third digit of a four-digit code, so status 3 gives "0031". An ad
        // that ran to its end reports its full length as played, any other the seconds last
        // counted.
        NQDataCenter::addAdvertiseData(
            type, adData_->adType(), adData_->tfid(), "00" + std::to_string(adStatus_) + "1",
            std::to_string(clickCount_), use, duration, adStatus_ == 1 ? duration : std::to_string(playedTime_),
            textOf(adstatisticsDict_, "cid"), textOf(adstatisticsDict_, "pid"), textOf(adstatisticsDict_, "vid"),
            textOf(adstatisticsDict_, "Duration"), kAdSystem);
        return;
    }
    // Front types have said everything in their finished report, and other types send nothing at
    // their end, so here shown becomes action 5 and clicked action 4.
    if (isFrontType(type) || kind == NQMovieAdvertiseData::kStatusFinished) {
        return;
    }
    const int act = kind == NQMovieAdvertiseData::kStatusShown     ? 5
                    : kind == NQMovieAdvertiseData::kStatusClicked ? 4
                                                                   : -1;
    NQDataCenter::addADActionData(pageCodeOf(type), act, type, adData_->tfid(), adstatisticsExtraInfo_, kAdSystem);
}

// ---------------------------------------------------------------------------------------------------------------
// Merged front chain

bool NQAdView::checkCurrAdCombinePlayFinished(double streamTime) {
    if (!SettingManager::isAdvertisePinConfiged() || !adData_ || (adType() != 1 && adType() != 3)) {
        return false;
    }
    // Stream time runs over the whole merged chain, so this ad ends after all earlier ones plus
    // its own length. With 15 s before it and 30 s of its own, 44.9 gives false and 45 gives true.
    if (streamTime < adData_->totalDurationOfPreAds() + adData_->adDuration()) {
        return false;
    }
    monitorAdvertise(NQMovieAdvertiseData::kStatusFinished);
    if (auto next = adData_->nextAdData()) {
        releaseAdvertise();
        // Only the record moves on: the merged stream is already playing, so neither loading nor
        // showing is started for the next ad.
        adData_ = next;
        adNaming_ = next->adTitle();
    }
    return true;
}

void NQAdView::onAdCombinePlayFinished(int status, double adBeginParseTime, double adBeginTime, int playedTime) {
    // The values come from whoever plays the merged stream. They must all be stored before the
    // report, which reads them from the members.
    adStatus_ = status;
    adBeginParseTime_ = adBeginParseTime;
    adBeginTime_ = adBeginTime;
    playedTime_ = playedTime;
    monitorAdvertise(NQMovieAdvertiseData::kStatusFinished);
}

bool NQAdView::isAdFrontBrand() const {
    // True for a brand ad that closes the front chain; one followed by another ad does not count.
    return adData_ && adData_->advertiseType() == 1 && adData_->isBrandAd() && !adData_->nextAdData();
}

double NQAdView::adCurrentTime() {
    if (!adViewPlayer_) {
        return 0;
    }
    const double current = adViewPlayer_->currentPlaybackTime();
    // Whole seconds, rounded down: 7.9 gives 7. A time that is not yet known gives 0.
    return std::isnan(current) || current <= 0 ? 0 : std::floor(current);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons of the placement views

void NQAdView::updateCounterButton(std::shared_ptr<ui::Button>& button, double tabletY, unsigned autoresizing) {
    const bool pad = NQAdvertiseManager::sharedManager()->platformForPadOrPhone();
    // Look and font are set once, when the button is first made; the frame, place and number below
    // are renewed at each call.
    if (!button) {
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setAutoresizingMask(autoresizing);
        if (pad) {
            button->setBackgroundImageForState(ui::Image::imageNamed("mp_advertise_counter_bg.png"),
                                               ui::ControlStateNormal);
            button->titleLabel()->setFont(ui::Font::systemFont(18));
            button->setTitleColorForState(ui::Color::colorWithRedGreenBlueAlpha(159 / 255.0, 7 / 255.0, 7 / 255.0, 1),
                                          ui::ControlStateNormal);
        } else {
            button->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.5));
            button->titleLabel()->setFont(ui::Font::fontWithName("DBLCDTempBlack", 24));
            button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        }
    }
    const double w = bounds().size.width;
    // Placed from the right edge of the current bounds, so it follows a change of width. On a pad
    // 1024 wide x is 947; on a phone 480 wide it is 395.
    button->setFrame(pad ? ui::Rect(w - 57 - 20, tabletY, 57, 57) : ui::Rect(w - 40 - 45, 30, 40, 34));
    if (button->superview().get() != this) {
        addSubview(button);
    }
    bringSubviewToFront(button.get());
    if (!adData_) {
        return;
    }
    const int material = adData_->adType();
    if (isVideo(material)) {
        if (!adViewPlayer_ || currentCounter_ < 1) {
            // Nothing to count yet, or the count has run out. The button object is kept, and the
            // next call adds it again before this test is repeated.
            button->removeFromSuperview();
            return;
        }
        button->setTitleForState(std::to_string(currentCounter_), ui::ControlStateNormal);
    } else if (material == NQMovieAdvertiseData::kMaterialPicture && adViewImage_) {
        button->setTitleForState(std::to_string(currentCounter_), ui::ControlStateNormal);
    }
}

void NQAdView::addCloseButton(std::shared_ptr<ui::Button>& button, const ui::Rect& frame, const std::string& image) {
    // Each call makes and adds a new button, unlike updateCounterButton, which reuses the one it
    // is given.
    button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
    // The target is held weakly because the view owns the button; a strong one would keep the view
    // alive through its own subview. A tap ends the ad with status 3.
    button->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { onCloseByHand(); }, ui::ControlEventTouchUpInside);
    addSubview(button);
}
