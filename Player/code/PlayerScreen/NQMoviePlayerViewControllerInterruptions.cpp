// Interruptions of playback as bits of one flag (the first bit set pauses, the last bit cleared resumes),
// playback of the sound while the app is in the background, and the audio route (headphones, speaker).

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayControlTopView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"

#include <cmath>

namespace {

constexpr int kFrontAdType = 1;
constexpr std::uint32_t kInterruptBackground = 1;
constexpr std::uint32_t kInterruptCovered = 4;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The flag

void NQMoviePlayerViewController::updatePlayInterruptFlag(std::uint32_t flag) {
    // The new value is stored before either call, so code reached from them already sees it. Only
    // the edges act: with 0, 1, 5, 4, 0 in turn, the step 0 to 1 interrupts, 1 to 5 and 5 to 4 do
    // nothing, and 4 to 0 resumes.
    const std::uint32_t old = playInterruptFlag_;
    playInterruptFlag_ = flag;
    if (old == 0 && flag != 0) {
        interruptPlayback(flag);
    } else if (old != 0 && flag == 0) {
        resumePlayback();
    }
}

// Stops whatever is running and leaves behind what resumePlayback needs: a position in
// offsetBeforeInterrupt_ and, for a network or covering stop, a player flag naming the cause. A
// front ad is paused through its manager instead, and a film the user paused is left as it is.
void NQMoviePlayerViewController::interruptPlayback(std::uint32_t flag) {
    removeBufferView();
    // Cleared on each interruption, so a position saved by an earlier one cannot be taken for this
    // one; -1 stands when no position could be read.
    offsetBeforeInterrupt_ = -1;
    if (adFrontPlayFlag_.normal) {
        NQAdvertiseManager::sharedManager()->pauseADWithType(kFrontAdType);
        return;
    }
    if (hasPlayerFlag(kIsPauseByUser) || !moviePlayer_) {
        return;
    }
    const double duration = moviePlayer_->duration();
    const double current = moviePlayer_->currentPlaybackTime();
    // Both values are checked before the cast, because converting a NaN or infinite double to int
    // is undefined. A position of 754.9 is saved as 754.
    if (std::isfinite(duration) && duration > 0 && std::isfinite(current)) {
        offsetBeforeInterrupt_ = static_cast<int>(current);
    }
    // The network bit wins when both bits are set, so one cause is recorded. A background stop
    // records none, which later sends resumePlayback to its last part.
    if (flag & kInterruptNetwork) {
        setPlayerFlag(kIsPauseByNetworkErr, true);
    } else if (flag & kInterruptCovered) {
        setPlayerFlag(kIsPauseByPopView, true);
    } else if (adFrontPlayFlag_.pin && moviePlayer_->isAdPlaying()) {
        // Merged ads are not paused but dropped; the return builds the player again at the same ad time.
        releaseFacade();
        return;
    }
    NQPlayControlPause(false);
}

// The order of the tests is the priority: process state, front ad, network stop, user pause,
// merged ad, covering view, and last the stops without a mark. A case moved up or down would take
// over plays that belong to another.
void NQMoviePlayerViewController::resumePlayback() {
    // A failed process starts afresh; a preview that ended stays paused.
    const NQPlayProcess::State stage = playProcess_->playProcessState();
    if (stage == NQPlayProcess::kStateFailed) {
        NQPlayControlRetry();
        return;
    }
    if (stage == NQPlayProcess::kStatePreviewEnded) {
        return;
    }
    if (adFrontPlayFlag_.normal) {
        NQAdvertiseManager::sharedManager()->playADWithType(kFrontAdType);
        return;
    }
    // Tested before the user's pause, and the mark is cleared before playing so that the next
    // resume does not take this branch again.
    if (hasPlayerFlag(kIsPauseByNetworkErr)) {
        setPlayerFlag(kIsPauseByNetworkErr, false);
        NQPlayControlPlay();
        return;
    }
    // A pause by the user outlives the interruption; playback waits for the user.
    if (hasPlayerFlag(kIsPauseByUser)) {
        return;
    }
    // With a player still there it was merely paused. Without one it is built again from playURL_,
    // and given its start time before it is prepared.
    if (adFrontPlayFlag_.pin) {
        if (moviePlayer_) {
            NQPlayControlPlay();
        } else if (playURL_) {
            createFacade(playURL_->absoluteString(), 0, 2, durationOfPinAdFront_);
            if (moviePlayer_) {
                startPosition_ = offsetBeforeInterrupt_;
                moviePlayer_->setInitialPlaybackTime(offsetBeforeInterrupt_);
                moviePlayer_->prepareToPlay();
            }
        }
        return;
    }
    if (!moviePlayer_) {
        return;
    }
    // This stop kept the player and its position, so playing on is enough and no new resolution is
    // needed.
    if (hasPlayerFlag(kIsPauseByPopView)) {
        setPlayerFlag(kIsPauseByPopView, false);
        NQPlayControlPlay();
        return;
    }
    // The stop came from the background, a share, a prompt or an ad page. A player that went on playing (the
    // sound in the background) simply goes on: playing what was heard again would move the history back.
    const double current = moviePlayer_->currentPlaybackTime();
    if (moviePlayer_->playbackState() == 1 && std::isfinite(current)) {
        updatePauseStateOfBars(false);
        return;
    }
    // Otherwise a fresh resolution, from where the player stands when it still knows, else from the position
    // saved at the interruption.
    const int offset =
        std::isfinite(current) && moviePlayer_->duration() > 0 ? static_cast<int>(current) : offsetBeforeInterrupt_;
    // The offset is worked out above because it may come from the player, which is released here.
    // A player at 754.9 with a known duration gives 754; one with duration 0 gives the saved
    // offset.
    addPlayStatisticsWithErrorCodeAndStatus(0, 0);
    releaseMoviePlayer();
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->addLoading();
    }
    playProcess_->reStartFromHistoryWithOffset(false, offset);
}

// ---------------------------------------------------------------------------------------------------------------
// Observers

void NQMoviePlayerViewController::observeInterruptions() {
    // Call this once per controller: each call appends four more observers, and a second set would
    // deliver each notification twice. The callbacks hold a bare this, so the observers must be
    // gone before the controller is.
    auto center = ns::NotificationCenter::shared();
    auto on = [this, &center](const char* name, void (NQMoviePlayerViewController::*method)()) {
        interruptionObservers_.push_back(
            center->addObserver(name, nullptr, [this, method](const ns::Notification&) { (this->*method)(); }));
    };
    on(ui::ApplicationDidBecomeActiveNotification, &NQMoviePlayerViewController::applicationDidBecomeActive);
    on(ui::ApplicationWillResignActiveNotification, &NQMoviePlayerViewController::applicationWillResignActive);
    on(kNQMovieDetailShowNotification, &NQMoviePlayerViewController::movieDetailShowNotification);
    on(kNQMovieDetailCloseNotification, &NQMoviePlayerViewController::movieDetailCloseNotification);
}

void NQMoviePlayerViewController::applicationWillResignActive() {
    playInterrupt(kInterruptBackground);
}

void NQMoviePlayerViewController::applicationDidBecomeActive() {
    playResume(kInterruptBackground);
}

// Covering has a bit of its own, apart from the background bit, so the app becoming active does
// not by itself end the stop while the detail page is still open.
void NQMoviePlayerViewController::movieDetailShowNotification() {
    playInterrupt(kInterruptCovered);
}

void NQMoviePlayerViewController::movieDetailCloseNotification() {
    if (viewTopPlayControl_) {
        viewTopPlayControl_->updateShareButtonImage("md_share_normal.png");
    }
    playResume(kInterruptCovered);
}

// ---------------------------------------------------------------------------------------------------------------
// Background audio

bool NQMoviePlayerViewController::keepPlayingInBackground() {
    if (!(playInterruptFlag_ & kInterruptBackground) || !moviePlayer_ || SettingManager::isAudit()) {
        return false;
    }
    auto session = media::AudioSession::shared();
    // The playback category and the active session come before play(), since the category is what
    // lets sound continue in the background.
    session->setCategory(media::AudioSessionCategoryPlayback);
    session->setActive(true);
    ui::Application::shared()->beginReceivingRemoteControlEvents();
    moviePlayer_->play();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Audio route

void NQMoviePlayerViewController::startAudioRouteMonitoring() {
    // Drops listeners of an earlier start, so that repeated starts do not register them twice.
    stopAudioRouteMonitoring();
    auto session = media::AudioSession::shared();
    session->initialize(this);
    // The session calls listeners on its own audio thread: the listener only hands the change to the main run
    // loop, where the controller lives.
    const std::function<void(const ns::Value&)> routeChanged = ns::guard(this, [this](const ns::Value& value) {
        audioRouteChanged(value.value(media::AudioSessionRouteChangeReasonKey).intValue());
    });
    // One listener serves both properties, but input-availability changes end at this test; route
    // changes alone go on.
    auto listener = [routeChanged](void*, std::uint32_t property, const ns::Value& value) {
        if (property != media::kAudioSessionProperty_AudioRouteChange) {
            return;
        }
        // The value is captured by copy because the block runs after the listener has returned.
        ns::dispatchAsyncMain([routeChanged, value] { routeChanged(value); });
    };
    // The controller's address is the key under which stopAudioRouteMonitoring removes both
    // listeners, so it must be the same pointer there.
    session->addPropertyListener(media::kAudioSessionProperty_AudioRouteChange, listener, this);
    session->addPropertyListener(media::kAudioSessionProperty_AudioInputAvailable, listener, this);
    session->setActive(true);
    audioRouteListening_ = true;
    proximityObserver_ = ns::NotificationCenter::shared()->addObserver(
        ui::DeviceProximityStateDidChangeNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { proximityChange(); }));
    // Headphones may be plugged in already, and no change would report them.
    checkCurAudioRouteSetting();
}

void NQMoviePlayerViewController::stopAudioRouteMonitoring() {
    if (!audioRouteListening_) {
        return;
    }
    audioRouteListening_ = false;
    auto session = media::AudioSession::shared();
    session->removePropertyListener(media::kAudioSessionProperty_AudioRouteChange, this);
    session->removePropertyListener(media::kAudioSessionProperty_AudioInputAvailable, this);
}

void NQMoviePlayerViewController::audioRouteChanged(int reason) {
    // Setting the category, as keepPlayingInBackground does, is itself reported as a route change,
    // though no device came or went.
    if (reason == media::kAudioSessionRouteChangeReasonCategoryChange) {
        return;
    }
    // Headphones pulled out pause the system's playback; the film goes on on the speaker.
    if (reason == media::kAudioSessionRouteChangeReasonOldDeviceUnavailable && moviePlayer_ && canPlayRouteChange()) {
        moviePlayer_->play();
    }
    checkCurAudioRouteSetting();
}

bool NQMoviePlayerViewController::canPlayRouteChange() const {
    // One interrupt bit is enough to refuse, so headphones pulled out in the background do not
    // start the film on the speaker.
    return !hasPlayerFlag(kIsPauseByUser) && playInterruptFlag_ == 0;
}

void NQMoviePlayerViewController::checkCurAudioRouteSetting() {
    const std::string route = media::AudioSession::shared()->currentRouteName();
    // Prefixes are compared, so longer names such as "HeadphonesAndMicrophone" count too. The
    // result is stored first because proximityChange reads it.
    bIsHeadPhonePlugin_ = ns::hasPrefix(route, "Headphone") || ns::hasPrefix(route, "HeadsetInOut");
    proximityChange();
}

void NQMoviePlayerViewController::proximityChange() {
    const bool near = ui::Device::shared()->proximityState();
    // The speaker is forced only when the device is not held near and no headphones are in;
    // otherwise the override is lifted and the system picks the route.
    media::AudioSession::shared()->overrideAudioRoute(near || bIsHeadPhonePlugin_ ? media::AudioRouteOverride::None
                                                                                  : media::AudioRouteOverride::Speaker);
}
