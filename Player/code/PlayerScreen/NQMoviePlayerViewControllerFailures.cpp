// The player controller's answers to failures, stalls and network changes, and its preview limits and prompts.

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayLoadingView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Application.h"
#include "service/MovieDetailModel.h"
#include "service/VideoFileModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// One for the program: the whole-second play time of the previous buffering check (main thread only).
int gLastBufferCheckTime = 0;

// The alert that says the device cannot play a file (the service may word it).
constexpr int kUnplayableImportAlertId = 7;

// Seconds a stream's host has to answer whether it still serves the stream.
constexpr double kStreamHostProbeTimeout = 15;

} // namespace

int NQMoviePlayerViewController::lastBufferCheckTime() {
    return gLastBufferCheckTime;
}

void NQMoviePlayerViewController::setLastBufferCheckTime(int seconds) {
    // The value outlives a controller. A 42 left by one film would make another that resumes at
    // second 42 look stalled at its first check in refreshViewBuffer, so it should be set when a
    // new play begins.
    gLastBufferCheckTime = seconds;
}

// ---------------------------------------------------------------------------------------------------------------
// Failure codes

void NQMoviePlayerViewController::NQPlayProcessPlayFailedWithCode(int code) {
    // Every failure takes the loading screen and the spinner away first.
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->removeLoading();
    }
    hidePlayLoading();
    // The panel's tabs stop waiting for data a failed play will not bring.
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->updateWithPlayErrorCode(code);
    }
    // An imported file that neither engine plays is said to be unplayable, as its tile says before a tap.
    const int status = playStatus();
    const bool imported =
        status == NQPlayingInfo::kStatusImportedSystemPlayer || status == NQPlayingInfo::kStatusImportedOwnEngine;
    // These two codes end here for an imported file; its other codes go through the switch like
    // those of any video.
    if (imported && (code == NQPlayProcess::kFailureNotPlayable || code == NQPlayProcess::kFailureNothingToHandOver)) {
        addPlayStatisticsWithErrorCodeAndStatus(1, 0);
        showPlayErrorAlert(
            NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(kUnplayableImportAlertId));
        return;
    }
    // Not each code ends the play: 6 is a wait, and 9 to 11 pass a state to the centre view. Codes
    // 3 and 4 show their alert without a statistics entry, while 1, 2, 5, 7 and 8 are logged
    // before the user is told.
    switch (code) {
    case 1:
    case 2:
    case 8:
        addPlayStatisticsWithErrorCodeAndStatus(1, 0);
        showPlayErrorAlert("播放失败, 请稍后重试");
        break;
    case 3:
        showPlayErrorAlert("抱歉，您观看的影片在当前地区无播放版权");
        break;
    case 4:
        showPlayErrorAlert("抱歉，您观看的影片在移动端无播放版权");
        break;
    case 5:
        addPlayStatisticsWithErrorCodeAndStatus(4, 0);
        showPlayErrorAlert("网络异常，请检查设置");
        break;
    case 6:
        // The 2G/3G wait: the bars show a pause and leave their slots until the user plays on.
        updatePauseStateOfBars(true);
        if (viewBehindPlayControl_) {
            viewBehindPlayControl_->setToolBarEnabled(true);
        }
        NQPopMoviePlayerView::showTip(kVia3GTip);
        // Must be set before the layout is reset: episodePaneForLayout answers nothing while this
        // flag is up, and that is how the episode slot empties.
        setPlayerFlag(kIsPauseVia3G, true);
        resetPlayControlLayout();
        break;
    case 7: {
        addPlayStatisticsWithErrorCodeAndStatus(2, 0);
        hideTopBarControls();
        // The loading screen was taken away at the top and comes back here, because another
        // episode may be about to start.
        showPlayLoadingView();
        // A live stream has no next episode to move on to, so it stops here; the empty message
        // makes showPlayErrorAlert use its default text.
        if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusLivingSigned) {
            showPlayErrorAlert("");
        } else {
            moveOnUnlessTheStreamHostFailed();
        }
        break;
    }
    case 9:
        if (viewCenterPlayControl_) {
            viewCenterPlayControl_->updateWithPlayErrorCode(9);
        }
        if (viewBottomPlayControl_) {
            viewBottomPlayControl_->updatePauseState(true);
        }
        // The bar is set to paused explicitly and the player itself is stopped, while the centre
        // view shows what the code stands for.
        if (moviePlayer_) {
            moviePlayer_->pause();
        }
        break;
    case 10:
    case 11:
        if (viewCenterPlayControl_) {
            viewCenterPlayControl_->updateWithPlayErrorCode(code);
        }
        break;
    case 12:
        // A video that cannot be played with nothing after it closed the player without a word.
        if (seekingPastUnplayable_) {
            // moveOnUnlessTheStreamHostFailed raised this flag when it passed over a failed
            // episode. The alert now tells the user, and confirming it closes the player; without
            // the flag the player closes at once.
            seekingPastUnplayable_ = false;
            showPlayErrorAlert("播放失败, 请稍后重试");
        } else {
            exitPlayer();
        }
        break;
    default:
        // An unknown code is logged like a general failure and closes the player without an alert.
        addPlayStatisticsWithErrorCodeAndStatus(1, 0);
        exitPlayer();
        break;
    }
}

void NQMoviePlayerViewController::moveOnUnlessTheStreamHostFailed() {
    // The episode before this one was skipped for the same failure and nothing played since: the next would fail
    // alike, and so on through the series.
    if (seekingPastUnplayable_) {
        // Suppose episode 3 fails and the flag is raised for the move to 4. If 4 fails with the
        // same code, the chain ends here with an alert. Both fields are cleared so that a later
        // start is judged afresh.
        seekingPastUnplayable_ = false;
        failedStream_.reset();
        showPlayErrorAlert("播放失败, 请稍后重试");
        return;
    }
    // The block holds a bare pointer to the controller, so it must run either at once or inside
    // the guarded probe answer, as it does below. The flag goes up before the next start, since
    // that start may fail straight away.
    auto moveOn = [this] {
        seekingPastUnplayable_ = true;
        playProcess_->startWithNextWithFailureBlock(nullptr);
    };
    // Takes the address out of the member, so one failed stream leads to one question and a later
    // failure cannot reuse it.
    const std::optional<ns::URL> failed = std::exchange(failedStream_, std::nullopt);
    if (!failed) {
        moveOn(); // no stream played: its addresses alone were unusable
        return;
    }
    // The head of the stream's answer is enough to hear its host; a start given up drops the question with it.
    net::URLRequest request(failed->absoluteString(), net::URLRequest::ReloadIgnoringLocalCacheData,
                            kStreamHostProbeTimeout);
    // Held in a member so that startLimitReached can drop the question. Until the answer comes the
    // loading screen stays up and neither an alert nor a next episode follows.
    streamHostProbe_ = net::HeadProbe::start(request, kStreamHostProbeTimeout,
                                             ns::guard(this, [this, moveOn](const net::HeadProbe::Answer& answer) {
                                                 streamHostProbe_.reset();
                                                 // No response at all is turned into 0, which the
                                                 // test below treats like a failing host.
                                                 const int status = answer.response ? answer.response->statusCode() : 0;
                                                 // Decides whether the trouble lies with this one
                                                 // stream or with its host. A 200 or 403 shows a host
                                                 // that answers, so the next episode is tried; 0, 404
                                                 // or 503 ends in the alert, since the following
                                                 // episodes would probably fail too.
                                                 if (status != 0 && status != 404 && status < 500) {
                                                     moveOn();
                                                     return;
                                                 }
                                                 // The failure handler put the loading screen back
                                                 // before asking, so it has to be removed again
                                                 // before the alert.
                                                 if (viewCenterPlayControl_) {
                                                     viewCenterPlayControl_->removeLoading();
                                                 }
                                                 hidePlayLoading();
                                                 showPlayErrorAlert("播放失败, 请稍后重试");
                                             }));
}

void NQMoviePlayerViewController::beginStartLimit() {
    // One limit covers the whole start. A repeated call, for instance while moving from one
    // address to the next, does not lengthen the time already running.
    if (startLimitTimer_) {
        return;
    }
    startLimitTimer_ = ns::Timer::scheduled(kStartLimit, false, ns::guard(this, [this] { startLimitReached(); }));
    // Monotonic time, so a change of the device's clock does not alter what shareStartLimit thinks
    // is left.
    startLimitBegan_ = ns::clock().monotonic();
}

void NQMoviePlayerViewController::shareStartLimit() {
    const auto player = moviePlayer_ ? moviePlayer_->moviePlayer() : nullptr;
    const auto& files = playProcess_->videoFile();
    // There is nothing to share without a running limit, and nobody to give it to without an
    // engine.
    if (!startLimitTimer_ || !player) {
        return;
    }
    const double left = kStartLimit - (ns::clock().monotonic() - startLimitBegan_);
    const auto& playing = playProcess_->playingInfo();
    // Missing file or playing information counts as one address, and the lower bound of 1 keeps
    // the division below from dividing by zero.
    const int addresses = std::max(1, files && playing ? files->urlsLeft(playing->videoCodeType()) : 1);
    // Splits the time left evenly among the addresses still to try, so that a dead one does not
    // use up the whole limit: 24 seconds and 3 addresses give 8 each. The clamp then holds the
    // share between the two bounds, which also catches a remainder that has gone to zero or below.
    player->setOpeningTimeout(
        std::clamp(left / addresses, kShortestOpening, media::MoviePlayerController::kStallTimeout));
}

void NQMoviePlayerViewController::endStartLimit() {
    if (!startLimitTimer_) {
        return;
    }
    // Stopped before it is let go, so that it cannot fire startLimitReached after the start has
    // succeeded or failed.
    startLimitTimer_->invalidate();
    startLimitTimer_.reset();
    if (playLoadingView_) {
        playLoadingView_->setLoadingType(playLoadingView_->loadingType());
    }
}

void NQMoviePlayerViewController::startLimitReached() {
    // The timer does not repeat and has just fired, so clearing it is enough. It is cleared first
    // because the alert that may follow calls endStartLimit, which then finds nothing to do.
    startLimitTimer_.reset();
    // Whatever is still on its way for this start (an address, the host's answer) is dropped with it.
    streamHostProbe_.reset();
    // Cleared so that the next start's first failure is not taken for a second one in a row.
    seekingPastUnplayable_ = false;
    failedStream_.reset();
    // The player goes before the failure is reported, so a late opening cannot begin to play under
    // the alert.
    releaseMoviePlayer();
    playProcess_->playFailedWithCode(NQPlayProcess::kFailureRequest);
}

void NQMoviePlayerViewController::showPlayErrorAlert(const std::string& message) {
    endStartLimit(); // the start is over
    // One alert at a time: while the first is open a later message is dropped, though the start
    // limit has been ended in any case.
    if (playErrorAlert_) {
        return;
    }
    auto me = ns::weakSelf<ui::AlertViewDelegate>(this);
    playErrorAlert_ = std::make_shared<ui::AlertView>("", message.empty() ? kDefaultPlayErrorText : message, me,
                                                      std::string("确定"), std::vector<std::string>{});
    playErrorAlert_->setTag(kPlayErrorAlertTag);
    playErrorAlert_->show();
}

void NQMoviePlayerViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int /*index*/) {
    // The tag keeps answers from other alerts from closing the player.
    if (alert.tag() != kPlayErrorAlertTag) {
        return;
    }
    exitPlayer();
    alert.setDelegate({});
    // Comes last, because this may release the very alert that the parameter refers to.
    playErrorAlert_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Playback state, stalls and the network

void NQMoviePlayerViewController::NQMoviePlayerPlayBackDidChange() {
    if (!moviePlayer_) {
        return;
    }
    // The user's pause comes first. Without this return a stall reported during it would reach
    // play() below and start the film again.
    if (hasPlayerFlag(kIsPauseByUser)) {
        removeBufferView();
        return;
    }
    const int state = moviePlayer_->playbackState();
    // States 3, 4 and 5 are handled as stalls: they stop the play-time statistics, are logged, and
    // for an online film lead to another play() call.
    const bool stalled = state == 3 || state == 4 || state == 5;
    if (state == 2) {
        keepPlayingInBackground();
    }
    if (state == 1) {
        playProcess_->resumePlayStageStatistics();
    } else if (state != 2) {
        // State 2 (paused) belongs to the background-audio rule.
        playProcess_->pausePlayStageStatistics();
        if (stalled) {
            playProcess_->addPlayStatisticsAndErrorAndRetryCount(5, 0, 0);
        }
    }
    if (stalled && playProcess_->isPlayOnline()) {
        if (viewBottomPlayControl_) {
            // The bar keeps showing a running film, since the stall is not a pause the user asked
            // for.
            viewBottomPlayControl_->updatePauseState(false);
        }
        moviePlayer_->play();
        // Put off to the main queue, so the spinner count changes after this handler has finished.
        ns::dispatchAsyncMain(ns::guard(this, [this] { insertBufferView(); }));
        const auto& detail = playProcess_->movieDetail();
        char now[32];
        // Six decimals are written, so 12.5 becomes "12.500000"; a text longer than the buffer
        // would be cut, not overrun it.
        std::snprintf(now, sizeof now, "%f", moviePlayer_->currentPlaybackTime());
        // The entries carry no keys, so their order is fixed: film id, vid, type, time. Without a
        // film detail the id is empty and the type is "0".
        const ns::Value info =
            ns::Value::arrayOf({ns::Value(detail ? detail->id().value_or("") : ""),
                                ns::Value(playProcess_->playingInfo()->vid().value_or("")),
                                ns::Value(std::to_string(detail ? detail->type() : 0)), ns::Value(std::string(now))});
        ns::NotificationCenter::shared()->post(kMoviePlayerDidPlayNotification, nullptr, info);
    } else {
        // Reached by running, paused and offline playback, and it ends a stall's count as well as
        // its spinner.
        removeBufferView();
    }
}

void NQMoviePlayerViewController::NQMoviePlayerVolumeDidChange() {
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateVolumeDisplay();
    }
}

void NQMoviePlayerViewController::refreshViewBuffer() {
    if (!moviePlayer_) {
        return;
    }
    // A film that is not played online does not wait for the network, so a standing picture is no
    // buffering there.
    if (!playProcess_->isPlayOnline()) {
        removeBufferView();
        return;
    }
    const double current = moviePlayer_->currentPlaybackTime();
    // The finite test comes before the cast because converting NaN or infinity to int is
    // undefined; such a time counts as 0.
    const int T = std::isfinite(current) ? static_cast<int>(current) : 0;
    const int S = moviePlayer_->playbackState();
    // Compares whole seconds: 42.1 at one check and 42.9 at the next both give 42 and read as a
    // stall, while 43.0 does not. Paused playback is left out, and so is 0, where a film that has
    // not begun would otherwise look stuck.
    if (S != 2 && T == gLastBufferCheckTime && T != 0) {
        // The picture has not moved for a whole tick.
        if (NetworkReachability::connectedToNetworkWithAuditStatus()) {
            ns::dispatchAsyncMain(ns::guard(this, [this] { insertBufferView(); }));
        } else {
            // Without a network waiting is useless, so playback is interrupted under the reason
            // that reachabilityChanged later passes to playResume.
            playInterrupt(kInterruptNetwork);
        }
    } else {
        removeBufferView();
    }
    // Stored whatever the outcome, so the next check compares with this one and not with the last
    // moving picture.
    gLastBufferCheckTime = T;
}

void NQMoviePlayerViewController::insertBufferView() {
    // Counts each call for the statistics, while currentBuffLen_ counts calls in a row and decides
    // about the spinner: the first shows nothing, the second brings it up, and removeBufferView
    // starts again from 0.
    ++playStatisticsInfo_.bufCount;
    ++currentBuffLen_;
    // A single stalled tick is no stall yet.
    if (currentBuffLen_ > 1) {
        ui::Application::shared()->setNetworkActivityIndicatorVisible(true);
        if (viewCenterPlayControl_) {
            viewCenterPlayControl_->addLoading();
        }
    }
}

void NQMoviePlayerViewController::removeBufferView() {
    currentBuffLen_ = 0;
    ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->removeLoading();
    }
}

void NQMoviePlayerViewController::reachabilityChanged() {
    if (NetworkReachability::connectedToNetworkWithAuditStatus()) {
        // Names the network as the reason, matching the interruption made in refreshViewBuffer.
        playResume(kInterruptNetwork);
    }
    if (playProcess_->isPlayOnline()) {
        NQPopMoviePlayerView::show3GTip(0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Previews

bool NQMoviePlayerViewController::checkPreviewOnTick(double current) {
    // Reports the preview's stage through the failure codes on each tick. With a limit of 300 and
    // a lead of 10, second 200 reports running and 295 reports ending. The result is true once the
    // limit is reached.
    const int preview = SettingManager::getVideoTrialPlayTime();
    playProcess_->playFailedWithCode(preview - current > kPreviewEndingLead ? NQPlayProcess::kFailurePreviewRunning
                                                                            : NQPlayProcess::kFailurePreviewEnding);
    if (current < preview) {
        return false;
    }
    if (current > preview && moviePlayer_) {
        // A tick can land past the limit, for example at 300.6; the film is set back so that it
        // rests exactly on 300.
        moviePlayer_->setCurrentPlaybackTime(preview);
    }
    if (playerFlag_.voucherCount > 0 && viewCenterPlayControl_) {
        // The number of vouchers is handed over before the ended code, so the centre view already
        // has it when it shows the prompt.
        viewCenterPlayControl_->updateVoucherNumber(playerFlag_.voucherCount);
    }
    // On this last tick the code follows the ending one sent above, so a receiver has to accept
    // both in one go.
    playProcess_->playFailedWithCode(NQPlayProcess::kFailurePreviewEnded);
    return true;
}

void NQMoviePlayerViewController::interruptForPopUp() {
    // Forgets earlier interruptions, and the callbacks that close a pop-up resume with the pop-up
    // reason.
    playInterruptFlag_ = 0; // without the resume steps
    playInterrupt(kInterruptPopUp);
}

void NQMoviePlayerViewController::NQPlayControlFinishVipPreView(int trialState) {
    // States 5 and 6 open the finish card and 1 to 4 the pop-up. Any other value does nothing and
    // does not interrupt playback.
    if (trialState == 5 || trialState == 6) {
        playInterrupt(kInterruptPopUp);
        // One card at most: a second preview end while one is open keeps it.
        if (finishVipView_ && finishVipView_->superview()) {
            return;
        }
        finishVipView_ = ns::make<NQFinishVipPreview>(trialState);
        finishVipView_->updateVoucherCount(playerFlag_.voucherCount);
        finishVipView_->setFinishDelegate(ns::weakSelf<NQFinishVipPreviewDelegate>(this));
        finishVipView_->setBCloseWhenClickBack(false);
        finishVipView_->show(true);
    } else if (trialState >= 1 && trialState <= 4) {
        playInterrupt(kInterruptPopUp);
        // Here merely holding the pop-up counts as open, so closePopVipPreView has to clear the
        // member before another can appear.
        if (vipPopView_) {
            return;
        }
        vipPopView_ = std::make_shared<NQPopVipPreView>();
        vipPopView_->updateTrialStateAndDelegate(trialState, ns::weakSelf<NQFinishVipPreviewDelegate>(this));
        vipPopView_->setPopVipPreViewDelegate(ns::weakSelf<NQPopVipPreViewDelegate>(this));
        vipPopView_->show(true);
    }
}

void NQMoviePlayerViewController::NQPlayControlPay(int /*unused*/) {
    NQPlayControlBegin();
    interruptForPopUp();
    // The user asked for this one, so it takes the place of any pop-up still held; it opens with
    // trial state 0.
    vipPopView_ = std::make_shared<NQPopVipPreView>();
    vipPopView_->updateTrialStateAndDelegate(0, ns::weakSelf<NQFinishVipPreviewDelegate>(this));
    vipPopView_->setPopVipPreViewDelegate(ns::weakSelf<NQPopVipPreViewDelegate>(this));
    vipPopView_->show(true);
}

void NQMoviePlayerViewController::NQPlayControlLogin() {
    NQPlayControlBegin();
    interruptForPopUp();
    loginPopView_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto login = ns::make<NQLoginViewController>();
    // Two delegates with separate duties: the login page reports success, and the window around it
    // reports that it was closed.
    login->setDelegate(ns::weakSelf<NQLoginViewControllerDelegate>(this));
    loginPopView_->setDelegate(ns::weakSelf<NQCustomPopViewWithNavigatorDelegate>(this));
    loginPopView_->showWithRootViewControllerWithAnimated(login, true);
}

void NQMoviePlayerViewController::NQPlayControlUseVoucher() {
    NQPlayControlBegin();
    // The outcome arrives through a callback, and until then the prompt stays up and playback
    // stays interrupted.
    playProcess_->useVoucher(ns::guard(this, [this](bool success) {
        // A voucher that could not be spent leaves the prompt open.
        if (!success) {
            return;
        }
        NQPopMoviePlayerView::showTipInCenter(kVoucherUsedTip);
        if (finishVipView_) {
            finishVipView_->close(true);
        }
        // The interruption is lifted before the retry. A front ad prepared while
        // playInterruptFlag_ is set is paused at once, so the other order could hold up the new
        // start.
        playResume(kInterruptPopUp);
        NQPlayControlRetry();
    }));
}

void NQMoviePlayerViewController::closeViewWithNothing() {
    // Closed without a choice: playback is released but no new entitlement check is made, because
    // nothing has changed.
    playResume(kInterruptPopUp);
}

void NQMoviePlayerViewController::closeVipPreviewAndPlayer() {
    // Closes the pop-up only while it is on screen; the player is left in either case.
    if (vipPopView_ && vipPopView_->superview()) {
        vipPopView_->close(true);
    }
    exitPlayer();
}

void NQMoviePlayerViewController::useVoucher() {
    NQPlayControlUseVoucher();
}

void NQMoviePlayerViewController::becomeVip() {
    if (vipPopView_ && vipPopView_->superview()) {
        vipPopView_->close(true);
    }
    // As with a voucher, the interruption ends first and the check then runs again with the new
    // rights.
    playResume(kInterruptPopUp);
    NQPlayControlRetry();
}

void NQMoviePlayerViewController::closePopVipPreView(bool loggedIn) {
    // A login inside the pop-up may have made the film playable: the entitlement check runs again.
    if (loggedIn) {
        NQPlayControlRetry();
    }
    playResume(kInterruptPopUp);
    // Lets NQPlayControlFinishVipPreView open a new pop-up at the next preview end; while the old
    // one is held it returns early.
    vipPopView_.reset();
}

void NQMoviePlayerViewController::closeCustomPopViewWithNavigator() {
    // The resume for the login window sits here; NQLoginViewControllerDidSuccess itself closes the
    // window and retries but does not resume.
    playResume(kInterruptPopUp);
}

void NQMoviePlayerViewController::NQLoginViewControllerDidSuccess() {
    if (loginPopView_) {
        loginPopView_->close(true);
    }
    // The retry is asked for before the login is announced to the rest of the program.
    NQPlayControlRetry();
    ns::NotificationCenter::shared()->post(kUserLoginSuccessNotification);
}
