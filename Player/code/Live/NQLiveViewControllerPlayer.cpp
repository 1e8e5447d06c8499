// The live page's play pipeline: channel information, the live front ad, the dispatch of the channel's address,
// the page's own movie player with its fallback over locations and one retry, the full-screen controls, the
// network alert and the play statistics.
#include "Player/code/Live/NQLiveViewController.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "service/NQDataModelEngine.h"
#include "service/NQUrlParser.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQVolumeBar.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Both frames are applied when the load state first becomes known, which is also when the player's
// view joins the page.
const ui::Rect kNormalPlayerFrame{90, 44, 844, 435};
const ui::Rect kFullPlayerFrame{0, 0, 1024, 768};
constexpr int kNetworkAlertId = 28;

// Process-wide, shared by every live page: the volume before muting and the position seen at the last tick.
double gRememberedVolume = 1.0;
// refreshViewBuffer compares the current position with this one to detect a stall, so it must be
// rewritten on each of its ticks, even while paused.
long long gLastWholePosition = 0;

// Volume is read and set through this application-wide player, since the movie player is not used
// for sound level here.
std::shared_ptr<media::MusicPlayerController> musicPlayer() {
    return media::MusicPlayerController::applicationMusicPlayer();
}

// Wall-clock seconds. The stage clock keeps 0 in its begin time to mean "not running", a value the
// present time does not take.
double now() {
    return ns::Date::now().timeIntervalSince1970();
}

} // namespace

double NQLiveViewController::rememberedVolume() {
    return gRememberedVolume;
}

// --- Channel information and the front ad ---

void NQLiveViewController::requestChannelInfoWithAd(bool withAd) {
    // Without a chosen channel the request still goes out, with an empty code.
    const std::string code = currChannel_ ? currChannel_->code : std::string();
    // Only the answer of the latest request counts: one for a channel chosen before would play that channel.
    const int serial = ++channelInfoSerial_;
    // One handler serves the three failure callbacks and the error callback below. It is guarded
    // by the page's lifetime and by the serial, so a late failure cannot cover a newer channel
    // with the failure view.
    auto failed = ns::guard(this, [this, serial] {
        if (serial != channelInfoSerial_) {
            return;
        }
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureRequest);
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLiveChannelInfo, {safeString(ns::Value(code))}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, withAd, serial](const ns::Value& body, const OptionalText&) {
                      if (serial == channelInfoSerial_) {
                          didLoadChannelInfo(body, withAd);
                      }
                  }),
        failed, failed, failed, ns::guard(this, [failed](const std::optional<net::Error>& error) mutable {
            // A cancelled request is not a failed play: dropChannelAnswers cancels on purpose, and
            // the failure view must not appear for it.
            if (!(error && error->isCancelled())) {
                failed();
            }
        }));
}

void NQLiveViewController::dropChannelAnswers() {
    // The serial moves before the cancel, so whatever the cancelled request still reports already
    // counts as outdated.
    ++channelInfoSerial_;
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kLiveChannelInfo);
    // A resolution on its way answers the resolver it was started on, which is then no longer the page's.
    urlParser_ = std::make_shared<NQUrlParser>();
    // The new resolver needs the delegate again. It is held weakly, so the resolver does not keep
    // the page alive.
    urlParser_->setDelegate(ns::weakSelf<NQUrlParserDelegate>(this));
}

// Ends in one of two ways: an ad request is started and adDidFinishNotification later resumes with
// parseLiveUrl, or the address is resolved right here. A retry passes withAd as false and so takes
// the second way.
void NQLiveViewController::didLoadChannelInfo(const ns::Value& body, bool withAd) {
    auto info = NQJSONModel::modelWithJSON<LiveChannelInfo>(body);
    // An answer that does not map keeps the channel chosen (its code names the bill) and its address.
    if (info && info->channel) {
        currChannel_ = info->channel;
    }
    addLoading();
    if (withAd && SettingManager::isAdvertiseConfiged() && currChannel_) {
        // A blank code is normalised to an empty one before it goes into the ad parameters. This
        // changes the channel itself, so later uses see the empty code too.
        if (isBlankString(currChannel_->code)) {
            currChannel_->code.clear();
        }
        ns::Value params = ns::Value::dictionaryOf(
            {{"livecode", currChannel_->code}, {"LiveUrl", currChannel_->getPlayUrl()}, {"PlayUUID", getPlayUUID()}});
        // Playback waits for the ad; when no ad request could start, none will end, so play at once.
        if (NQAdvertiseManager::sharedManager()->requestADWithType(kLiveFrontAdType, params)) {
            return;
        }
    }
    showTopBarFullScrren(isFullScreen_);
    parseLiveUrl();
}

void NQLiveViewController::adDidLoadNotification(const ns::Notification& notification) {
    const ns::Value& info = notification.userInfo;
    if (info.value("adView").isAbsentOrNull()) {
        return;
    }
    // Two ad types are handled: the front ad, which holds playback back, and the naming ad, which
    // only refreshes the title and opens.
    const auto type = info.value("adType").integerValue();
    auto manager = NQAdvertiseManager::sharedManager();
    if (type == kLiveFrontAdType) {
        adViewLiving_ = manager->getAdViewWithType(kLiveFrontAdType);
        if (!adViewLiving_) {
            return;
        }
        ui::Rect frame = adViewLiving_->frame();
        frame.origin = {0, 64};
        adViewLiving_->setFrame(frame);
        view()->addSubview(adViewLiving_);
        // The time spent watching the ad must not count towards the current stage. The clock stops
        // here and goes on in adDidFinishNotification.
        pausePlayStageStatistics();
        removeLoading();
        if (auto adView = manager->getNQAdViewWithType(kLiveFrontAdType)) {
            adView->setAdstatisticsExtraInfo({currChannel_ ? currChannel_->code : std::string(), "-"});
        }
        manager->openAdWithType(kLiveFrontAdType);
        showTopBarFullScrren(true);
        btnBack()->setHidden(true);
    } else if (type == kLiveNamingAdType) {
        updateNavTitle();
        manager->openAdWithType(kLiveNamingAdType);
    }
}

void NQLiveViewController::adDidFinishNotification(const ns::Notification& notification) {
    showTopBarFullScrren(false);
    const ns::Value& info = notification.userInfo;
    // Only the end of the front ad starts playback. Other ad types leave after the top bar has
    // been restored.
    if (info.value("adView").isAbsentOrNull() || info.value("adType").integerValue() != kLiveFrontAdType) {
        return;
    }
    // This comes before parseLiveUrl, whose first report reads the clock. With 2 s counted before
    // a 15 s ad, that report carries about 2 s, not 17.
    resumePlayStageStatistics();
    if (adViewLiving_) {
        adViewLiving_->removeFromSuperview();
    }
    NQAdvertiseManager::sharedManager()->removeAdWithType(kLiveFrontAdType);
    adViewLiving_.reset();
    addLoading();
    parseLiveUrl();
}

// --- Resolution ---

void NQLiveViewController::parseLiveUrl() {
    ddUrl_ = currChannel_ ? currChannel_->getPlayUrl() : std::string();
    // A blank address cannot be resolved, so this fails at once without spending the retry on it.
    if (isBlankString(ddUrl_)) {
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureNoAddress);
        return;
    }
    // Sent before the resolver starts, so the time of the stage before is closed and the clock
    // then measures the resolution alone.
    addPlayStatisticsAndErrorAndRetryCount(kStageGslb, 0, 0);
    // A resolver that cannot start (no network) never answers: fail now instead of loading for good.
    if (!urlParser_->parserLiveUrl(ddUrl_)) {
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureRequest);
    }
}

void NQLiveViewController::NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser* parser, bool success, bool,
                                                                 const std::vector<std::string>& liveUrls) {
    // dropChannelAnswers replaces the resolver, so an answer from another object belongs to a play
    // already abandoned.
    if (parser != urlParser_.get()) {
        return;
    }
    // Success with an empty list is treated like a failure, because readyPlayer needs at least one
    // location.
    if (success && !liveUrls.empty()) {
        playUrls_ = liveUrls;
        readyPlayer();
        return;
    }
    retryChannelInfo();
}

void NQLiveViewController::retryChannelInfo() {
    // A single retry is allowed: the first failure raises the count from 0 to 1 and asks for the
    // channel information again, a second one gives up. onRequestDataFailed sets the count back to
    // 0, so the next attempt has its own retry.
    if (retryPlayCount_ > 0) {
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureRequest);
        return;
    }
    retryPlayCount_ = 1;
    requestChannelInfoWithAd(false);
}

// --- The player ---

void NQLiveViewController::clearMediaCache() {
    // The error_code overloads keep a file system problem from throwing. The result is ignored, as
    // a leftover cache does not prevent playing.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(ns::Sandbox::shared()->root()) / "tmp" / "MediaCache";
    if (std::filesystem::exists(folder, ec)) {
        std::filesystem::remove_all(folder, ec);
    }
}

// Builds a player for the first entry of playUrls_. It is entered from the resolver's answer and
// again from moviePlayBackDidFinish for each remaining location, so it must cope with state left
// by the previous player.
void NQLiveViewController::readyPlayer() {
    clearMediaCache();
    if (playUrls_.empty()) {
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureNoAddress);
        return;
    }
    // Set before the report below, which sends this address along with the stage.
    dcPlayUrl_ = playUrls_.front();
    addPlayStatisticsAndErrorAndRetryCount(kStageCload, 0, retryPlayCount_);

    // One player at a time: a running one goes before the next is made, or its view would stay on the page.
    if (moviePlayer_) {
        // stopPlayer rather than releasePlayer: the play identifier, the address just set and the
        // stage clock have to survive.
        stopPlayer();
    }
    moviePlayer_ = std::make_shared<media::MoviePlayerController>();
    moviePlayer_->setMovieSourceType(media::MovieSourceType::Streaming);
    moviePlayer_->setContentURL(dcPlayUrl_);
    moviePlayer_->setRepeatMode(media::MovieRepeatMode::None);
    // Playing starts in moviePlayerLoadStateChanged instead, where the state of the play button
    // decides between play and pause.
    moviePlayer_->setShouldAutoplay(false);
    moviePlayer_->setUseApplicationAudioSession(false);
    startSpeedTimerWithTi(kSpeedTickSeconds);
    moviePlayer_->setControlStyle(media::MovieControlStyle::None);
    moviePlayer_->prepareToPlay();

    auto center = ns::NotificationCenter::shared();
    // The three movie observers are tied to this very player, so notifications of other movie
    // players do not reach them. Volume and reachability are observed from whichever sender posts
    // them.
    const void* sender = moviePlayer_.get();
    // Arms the one-time handling in moviePlayerLoadStateChanged; each new player needs it set
    // again.
    observingLoadState_ = true;
    center->addObserver(ns::weakSelf(this), media::MoviePlayerLoadStateDidChangeNotification, sender,
                        [this](const ns::Notification&) { moviePlayerLoadStateChanged(); });
    center->addObserver(ns::weakSelf(this), media::MoviePlayerPlaybackDidFinishNotification, sender,
                        [this](const ns::Notification&) { moviePlayBackDidFinish(); });
    center->addObserver(ns::weakSelf(this), media::MoviePlayerPlaybackStateDidChangeNotification, sender,
                        [this](const ns::Notification&) { moviePlayBackDidChange(); });

    auto music = musicPlayer();
    // Must be balanced by the end call in stopPlayer, which makes it only while a player exists.
    music->beginGeneratingPlaybackNotifications();
    center->addObserver(ns::weakSelf(this), media::MusicPlayerControllerVolumeDidChangeNotification, nullptr,
                        [this](const ns::Notification&) { MPVolumeDidChange(); });
    // Posted by hand so that MPVolumeDidChange brings the volume bar and the button picture to the
    // current volume without waiting for a change.
    center->post(media::MusicPlayerControllerVolumeDidChangeNotification, music.get());

    center->addObserver(ns::weakSelf(this), kNetworkReachabilityChangedNotification, nullptr,
                        [this](const ns::Notification&) { reachabilityChanged(); });
    iresearchStart();
    // Paired with the finish of releasePlayer: a page that only exists (the tab bar makes it at launch) plays
    // nothing, so it must not mark the app as playing.
    center->post(kMoviePlayerDidPlayNotification);
}

void NQLiveViewController::moviePlayerLoadStateChanged() {
    // An unknown state means nothing is loaded yet, so the page keeps observing until a usable
    // state arrives.
    if (!moviePlayer_ || !observingLoadState_ || moviePlayer_->loadState() == media::MovieLoadStateUnknown) {
        return;
    }
    // From here on the load state is no longer followed. Later changes, such as buffering in
    // mid-play, would otherwise insert the view again and send the play stage a second time.
    observingLoadState_ = false;
    ns::NotificationCenter::shared()->removeObserver(this, media::MoviePlayerLoadStateDidChangeNotification);
    auto playerView = moviePlayer_->view();
    playerView->setFrame(isFullScreen() ? kFullPlayerFrame : kNormalPlayerFrame);
    // The picture goes under the bottom controls, and the tap view is then raised to the front so
    // that it receives the taps.
    view()->insertSubviewBelowSubview(playerView, bottomControlView().get());
    view()->bringSubviewToFront(tapView().get());
    // Carries the loading time as its used time and restarts the clock for the play itself.
    addPlayStatisticsAndErrorAndRetryCount(kStagePlay, 0, retryPlayCount_);
    moviePlayer_->setScalingMode(media::MovieScalingMode::AspectFit);
    playButton_->setEnabled(true);
    // A selected button means paused. A pause pressed while loading, or before a fallback to the
    // next location, is therefore respected.
    if (playButton_->isSelected()) {
        moviePlayer_->pause();
    } else {
        moviePlayer_->play();
    }
    removeLoading();
    tapView()->setUserInteractionEnabled(true);
}

void NQLiveViewController::moviePlayBackDidChange() {
    if (!moviePlayer_) {
        return;
    }
    const media::MoviePlaybackState state = moviePlayer_->playbackState();
    const bool waiting = state == media::MoviePlaybackState::Interrupted ||
                         state == media::MoviePlaybackState::SeekingForward ||
                         state == media::MoviePlaybackState::SeekingBackward;
    // The state is read now and captured by value, so the deferred block acts on this change even
    // if the player has moved on or is gone by then.
    ns::dispatchAsyncMain(ns::guard(this, [this, waiting] {
        if (waiting) {
            insertBufferView();
        } else {
            removeBufferView();
        }
    }));
    // Only the playing state lets the clock run. Paused, stopped and waiting time is left out of
    // the reported play time.
    if (state == media::MoviePlaybackState::Playing) {
        resumePlayStageStatistics();
        return;
    }
    pausePlayStageStatistics();
    if (waiting) {
        // The block stage is only an event: it neither reads nor restarts the clock that was just
        // paused.
        addPlayStatisticsAndErrorAndRetryCount(kStageBlock, 0, 0);
    }
}

// Falls back over the locations. With locations A and B, the end of A drops A and plays B; the end
// of B leaves the list empty and shows the failure.
void NQLiveViewController::moviePlayBackDidFinish() {
    // The player is letting go of itself inside its own notification: keep it alive until it has returned.
    const auto keep = moviePlayer_;
    // Both reports come before releasePlayer, which clears the address and the play identifier
    // they send.
    addPlayFailedStatistics(kFailureLocationEnded);
    playDataStatisticsErr(3, 0);
    releasePlayer();
    if (!playUrls_.empty()) {
        playUrls_.erase(playUrls_.begin());
    }
    if (!playUrls_.empty()) {
        readyPlayer();
        return;
    }
    // Must follow releasePlayer, which hides the failure view that this call shows.
    onRequestDataFailed();
    addPlayFailedStatistics(kFailureNoAddress);
}

// Ends the whole play, where stopPlayer only takes down the player object. Clearing the identifier
// makes getPlayUUID create a new one for the next play, and the report intervals start over at the
// shortest.
void NQLiveViewController::releasePlayer() {
    iresearchEnd();
    dcTimeStageUploadTimes_ = 0;
    dcPlayStageCountBeginTime_ = 0;
    dcPlayStageCountedTime_ = 0;
    dcPlayUUID_.clear();
    dcPlayUrl_.clear();
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kLiveBill);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kLiveChannels);
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    // The tick writes the speed label, so the timer stops before the label is emptied below.
    stopSpeedTimer();
    removeBufferView();
    stopPlayer();
    if (speedLabel_) {
        speedLabel_->setText("");
    }
}

void NQLiveViewController::stopPlayer() {
    auto center = ns::NotificationCenter::shared();
    if (moviePlayer_) {
        musicPlayer()->endGeneratingPlaybackNotifications();
    }
    // The observers go before the player is stopped. Otherwise a finish notification caused by
    // stop would enter moviePlayBackDidFinish and skip to the next location.
    for (const char* name :
         {media::MoviePlayerLoadStateDidChangeNotification, media::MoviePlayerPlaybackDidFinishNotification,
          media::MoviePlayerPlaybackStateDidChangeNotification, media::MusicPlayerControllerVolumeDidChangeNotification,
          kNetworkReachabilityChangedNotification}) {
        center->removeObserver(this, name);
    }
    observingLoadState_ = false;
    // Remembered because the pointer is reset before the notification: observers are told of a
    // finish once the page has no player, and only if there was one. It is thus safe to call
    // stopPlayer twice.
    const bool hadPlayer = moviePlayer_ != nullptr;
    if (hadPlayer) {
        moviePlayer_->stop();
        moviePlayer_->setInitialPlaybackTime(-1);
        moviePlayer_->view()->removeFromSuperview();
    }
    moviePlayer_.reset();
    if (hadPlayer) {
        center->post(kMoviePlayerDidFinishNotification);
    }
}

// --- Controls ---

void NQLiveViewController::play(ui::Button*) {
    if (!moviePlayer_) {
        return;
    }
    // Selected stands for paused, so a press on a selected button resumes.
    if (playButton_->isSelected()) {
        moviePlay();
    } else {
        moviePause();
    }
}

void NQLiveViewController::moviePlay() {
    // Needs an existing player, like moviePause; play checks this before calling either.
    playButton_->setSelected(false);
    moviePlayer_->play();
}

void NQLiveViewController::moviePause() {
    removeBufferView();
    playButton_->setSelected(true);
    moviePlayer_->pause();
}

void NQLiveViewController::changeVolumeButtonClicked(ui::Button* sender) {
    if (sender == changeVolumeButton_.get()) {
        muteStatusSwitch();
    }
}

void NQLiveViewController::muteStatusSwitch() {
    // Only the step into mute stores the volume. Storing on the way out would remember the muted
    // 0. From 0.6, one press stores 0.6 and sets 0, the next sets 0.6 again.
    if (!changeVolumeButton_->isSelected()) {
        gRememberedVolume = musicPlayer()->volume();
    }
    changeVolumeButton_->setSelected(!changeVolumeButton_->isSelected());
    musicPlayer()->setVolume(changeVolumeButton_->isSelected() ? 0 : gRememberedVolume);
}

void NQLiveViewController::beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point) {
    // Moving the bar ends the mute, so the next press on the button mutes again and remembers the
    // newly chosen volume. All three phases of the gesture share this method.
    changeVolumeButton_->setSelected(false);
    musicPlayer()->setVolume(bar->volume());
    changeVolumeImage();
}

void NQLiveViewController::changeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) {
    beginChangeVolumeWithPoint(bar, point);
}

void NQLiveViewController::endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) {
    beginChangeVolumeWithPoint(bar, point);
}

void NQLiveViewController::MPVolumeDidChange() {
    // Follows volume changes made outside this page's bar as well, since it runs on the player's
    // notification.
    volumeBar_->setVolume(static_cast<float>(musicPlayer()->volume()));
    changeVolumeImage();
}

void NQLiveViewController::changeVolumeImage() {
    const double volume = musicPlayer()->volume();
    // Splits the range into thirds, with the borders going to the outer pictures: 0.2 and exactly
    // 1/3 give the first, 0.5 the second, exactly 2/3 and 0.9 the third.
    const char* picture = volume <= 1.0 / 3   ? "mp_volume1.png"
                          : volume >= 2.0 / 3 ? "mp_volume3.png"
                                              : "mp_volume2.png";
    changeVolumeButton_->setBackgroundImageForState(ui::Image::imageNamed(picture), ui::ControlStateNormal);
}

// --- Ticks ---

void NQLiveViewController::startSpeedTimerWithTi(double seconds) {
    // A running timer is kept with its interval, so readyPlayer can call this for each location
    // without doubling the ticks.
    if (speedTimer_) {
        return;
    }
    speedTimer_ = ns::Timer::scheduled(seconds, true, ns::guard(this, [this] { refreshSpeedLabel(); }));
}

void NQLiveViewController::stopSpeedTimer() {
    if (speedTimer_) {
        speedTimer_->invalidate();
    }
    speedTimer_.reset();
}

std::string NQLiveViewController::speedTextOfAccessLog(const media::MovieAccessLog* log, bool connected) {
    double speed = 0;
    // Only the newest event counts, and only once it has downloaded something. Without a log, a
    // connection or an event the text is "0KB/S".
    if (log && connected && !log->events.empty() && log->events.back().segmentsDownloadedDuration > 0) {
        // Bits per second become kilobytes per second: 819200 / 1024 / 8 gives "100KB/S".
        speed = log->events.back().observedBitrate / 1024 / 8;
        // Also catches negative rates, which would otherwise print with a minus sign.
        if (speed <= 0.1) {
            speed = 0;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.fKB/S", speed);
    return text;
}

void NQLiveViewController::refreshSpeedLabel() {
    // A local copy, so the pointer passed below stays valid for the whole call.
    const media::MovieAccessLog log = moviePlayer_ ? moviePlayer_->accessLog() : media::MovieAccessLog();
    speedLabel_->setText(
        speedTextOfAccessLog(moviePlayer_ ? &log : nullptr, NetworkReachability::connectedToNetwork()));
    ns::dispatchAsyncMain(ns::guard(this, [this] { refreshViewBuffer(); }));

    // The interval grows with the reports sent: 15 s, then 60 s, then 180 s for all later ones.
    // Each report restarts the clock, so in uninterrupted play they fall at about 15, 75, 255 and
    // 435 s.
    const double threshold = dcTimeStageUploadTimes_ == 0 ? 15 : dcTimeStageUploadTimes_ == 1 ? 60 : 180;
    // A begin time of 0 means the clock is paused, and no report is due then. Otherwise the
    // finished part and the running part are added.
    if (dcPlayStageCountBeginTime_ > 0 && dcPlayStageCountedTime_ + (now() - dcPlayStageCountBeginTime_) >= threshold) {
        // Stops at 2, which selects the 180 s interval for the rest of the play.
        if (dcTimeStageUploadTimes_ <= 1) {
            ++dcTimeStageUploadTimes_;
        }
        addPlayStatisticsAndErrorAndRetryCount(kStageTime, 0, 0);
    }
}

void NQLiveViewController::refreshViewBuffer() {
    if (!moviePlayer_) {
        return;
    }
    const double position = moviePlayer_->currentPlaybackTime();
    // A position that is not finite cannot be converted to an integer, so it counts as 0.
    const long long whole = std::isfinite(position) ? static_cast<long long>(position) : 0;
    if (moviePlayer_->playbackState() != media::MoviePlaybackState::Paused) {
        // The same whole second on two ticks in a row means the picture stands still. Position 0
        // is excepted, since a play that has not begun would look the same.
        if (whole == gLastWholePosition && whole != 0) {
            insertBufferView();
        } else {
            removeBufferView();
        }
    }
    gLastWholePosition = whole;
}

void NQLiveViewController::insertBufferView() {
    // The indicator belongs to the application, not to the page, so each path that stops waiting
    // has to clear it.
    ui::Application::shared()->setNetworkActivityIndicatorVisible(true);
}

void NQLiveViewController::removeBufferView() {
    ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
}

// --- Network ---

void NQLiveViewController::reachabilityChanged() {
    // alertNetwork_ stays set until the alert is dismissed, so repeated network changes do not
    // stack alerts.
    if (NetworkReachability::connectedToNetworkWithAuditStatus() || alertNetwork_) {
        return;
    }
    if (SettingManager::isAudit()) {
        alertNetwork_ = NQAlertView::alertWithIdentifier(kNetworkAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                         std::nullopt, {"确定"});
    } else {
        alertNetwork_ = std::make_shared<NQAlertView>(kNetworkAlertTitle, kNetworkAlertMessage,
                                                      ns::weakSelf<ui::AlertViewDelegate>(this), std::nullopt,
                                                      std::vector<std::string>{"确定"});
    }
    // The pointer may be empty here; a later network change then tries again.
    if (alertNetwork_) {
        alertNetwork_->show();
    }
}

void NQLiveViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int) {
    // Another alert using this page as its delegate must not end full screen or drop the network
    // alert.
    if (&alertView != alertNetwork_.get()) {
        return;
    }
    // Leaves full screen when in it; never enters it. The play goes on.
    if (isFullScreen()) {
        back(nullptr);
    }
    alertNetwork_->setDelegate({});
    // Comes last because alertView refers to the object this pointer holds and must not be used
    // afterwards.
    alertNetwork_.reset();
}

// --- Statistics ---

const std::string& NQLiveViewController::getPlayUUID() {
    // Created on first use and then kept, so the ad parameters and the stage reports of one play
    // carry the same identifier until releasePlayer clears it.
    if (isBlankString(dcPlayUUID_)) {
        dcPlayUUID_ = DeviceManager::getDeviceUUID() + "_" + std::to_string(static_cast<long>(now()));
    }
    return dcPlayUUID_;
}

void NQLiveViewController::addPlayStatisticsAndErrorAndRetryCount(int stage, int error, int retryCount) {
    double usedTime = 0;
    // Three cases: block sends 0 and leaves the clock alone; end stops the clock and sends 0;
    // other stages send the time counted since the last restart and begin again from zero. With a
    // restart at 100 s and the next stage at 102 s, that stage carries 2 s.
    if (stage != kStageBlock) {
        stopPlayStageStatistics();
        if (stage != kStageEnd) {
            usedTime = dcPlayStageCountedTime_;
            startPlayStageStatistics();
            // A time report without any time says nothing and is dropped. The clock has been
            // restarted all the same.
            if (stage == kStageTime && usedTime <= 0) {
                return;
            }
        }
    }
    std::string pid, vid;
    if (currChannel_) {
        pid = currChannel_->playStreamId();
        vid = currChannel_->name;
    }
    NQDataCenter::addLivingPlay(stage, error, usedTime, retryCount, 1, dcPlayUrl_, {}, "", getPlayUUID(), pid, vid, "");
}

void NQLiveViewController::playDataStatisticsErr(int, int error) {
    // Sends the play time still uncounted first, because the end stage carries no used time and
    // would lose it.
    addPlayStatisticsAndErrorAndRetryCount(kStageTime, 0, 0);
    addPlayStatisticsAndErrorAndRetryCount(kStageEnd, error, 0);
}

void NQLiveViewController::addPlayFailedStatistics(int kind) {
    NQDataCenter::addLivePlayFailedData(kind, dcPlayUrl_);
}

void NQLiveViewController::startPlayStageStatistics() {
    // Starts from zero, unlike resumePlayStageStatistics, which keeps the time already counted.
    dcPlayStageCountBeginTime_ = now();
    dcPlayStageCountedTime_ = 0;
}

void NQLiveViewController::stopPlayStageStatistics() {
    // Calling it on a stopped clock adds nothing, so pausing twice does no harm.
    if (dcPlayStageCountBeginTime_ > 0) {
        dcPlayStageCountedTime_ += now() - dcPlayStageCountBeginTime_;
        dcPlayStageCountBeginTime_ = 0;
    }
}

void NQLiveViewController::pausePlayStageStatistics() {
    stopPlayStageStatistics();
}

void NQLiveViewController::resumePlayStageStatistics() {
    // Keeps the counted part: 10 s counted before a pause plus 5 s after resuming give 15 s. The
    // time since an earlier begin is added only by a stop, so one should come first.
    dcPlayStageCountBeginTime_ = now();
}

void NQLiveViewController::onRequestDataFailed() {
    ns::log::info("live: channel " + (currChannel_ ? currChannel_->code : std::string("(none)")) +
                  " could not be played");
    // Reports the retry count before the next line resets it, so the order of the two matters.
    addPlayStatisticsAndErrorAndRetryCount(kStageEnd, 4, retryPlayCount_);
    retryPlayCount_ = 0;
    removeLoading();
    // The failure view may not exist; the report and the reset above happen regardless.
    if (const auto& failed = viewRequestFail()) {
        failed->setHidden(false);
        view()->bringSubviewToFront(failed.get());
    }
}
