/*
 * Runs one play after another between three partners: a control layer that asks for its views by
 * slot, a process that resolves what to play, and a facade that plays it. An entry method resets
 * everything, sets the process up and starts it; the process answers with an address, a facade is
 * made and prepared, and its readiness starts play and the timers. The end of a stream leads to a
 * retry or to the next episode, with releaseMoviePlayer run before each new start. The player
 * style, the flag bits and the interrupt bits are shared by all these steps.
 */
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"

#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdBottomView.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"
#include "Player/code/PlayerControls/NQPlayControlHSBottomView.h"
#include "Player/code/PlayerControls/NQPlayControlTopView.h"
#include "Player/code/PlayerControls/NQPlayLoadingView.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/NavigationController.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "ui/LoadingView.h"
#include "ui/NQCustomActionSheet.h"
#include "ui/NQCustomAlertView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using playerscreen::screenH;
using playerscreen::screenW;
using playerscreen::systemSevenOrLater;

void post(const char* name, ns::Value object = {}) {
    ns::NotificationCenter::shared()->post(name, nullptr, object);
}

// Takes the pointer by reference so that the caller's member itself becomes null. A null timer is
// accepted, which lets the stop methods run twice without harm.
void stopTimer(std::shared_ptr<ns::Timer>& timer) {
    if (timer) {
        timer->invalidate();
    }
    timer.reset();
}

// Playback times pass through here before they are cast, because converting NaN or an infinity to
// an integer is undefined in C++.
bool isFinite(double v) {
    return !std::isnan(v) && !std::isinf(v);
}

// The detail pop-up belongs to a subsystem above the player: it is reached through the jump dispatcher's targets.
void closeDetailPopUp() {
    if (auto& close = ViewControllerNavManager::targets().closeDetail) {
        close(true);
    }
}

} // namespace

// The process delegate is a weak pointer to the controller, which needs a shared owner and so
// cannot be set in the constructor. A controller built directly would leave its process without a
// delegate.
std::shared_ptr<NQMoviePlayerViewController> NQMoviePlayerViewController::create() {
    auto controller = std::make_shared<NQMoviePlayerViewController>();
    controller->playProcess_->setDelegate(std::weak_ptr<NQPlayProcessDelegate>(controller));
    return controller;
}

NQMoviePlayerViewController::NQMoviePlayerViewController() {
    bIsHeadPhonePlugin_ = false;
    bNeedBackToMovieDetailView_ = false;
    playProcess_ = std::make_shared<NQPlayProcess>();
    episodeType_ = 1;
    adFrontPlayFlag_ = AdFrontPlayFlag{};
    playerFlag_.bits = 0;
    updatePlayInterruptFlag(0);
    currentBuffLen_ = 0;
    // The callback holds a plain this, so it relies on reachabilityObserver_ going away together
    // with the controller.
    reachabilityObserver_ = ns::NotificationCenter::shared()->addObserver(
        kNetworkReachabilityChangedNotification, nullptr, [this](const ns::Notification&) { reachabilityChanged(); });
    observeInterruptions();
    if (systemSevenOrLater()) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setAutomaticallyAdjustsScrollViewInsets(true);
    }
}

NQMoviePlayerViewController::~NQMoviePlayerViewController() {
    // The error alert lives no longer than the player it speaks for.
    if (auto alert = std::move(playErrorAlert_)) {
        // The delegate is cleared before the dismissal so that the alert cannot call back into a
        // controller that is being destroyed.
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
    if (auto alert = std::move(actionAlert_)) {
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
    removeLoading();
    // Runs while the process and the facade still exist, because it hands the last position to the
    // play history and stops the process. The process loses its delegate at the very end.
    releaseMoviePlayer();
    stopTimer(startLimitTimer_);
    stopGestureTimer();
    stopAudioRouteMonitoring();
    post(kExitMoviePlayerNotification);
    if (playProcess_) {
        playProcess_->setDelegate({});
    }
}

// Counts as online play while the process has no playing info, so callers need no null check.
int NQMoviePlayerViewController::playStatus() const {
    return playProcess_->playingInfo() ? playProcess_->playingInfo()->playStatus() : NQPlayingInfo::kStatusOnline;
}

void NQMoviePlayerViewController::setPlayerFlag(PlayerFlagBit bit, bool on) {
    if (on) {
        playerFlag_.bits |= bit;
    } else {
        // The complement of the bit is computed as an int; the cast brings it back to the eight
        // bits of the flag field.
        playerFlag_.bits &= static_cast<std::uint8_t>(~bit);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// View

void NQMoviePlayerViewController::viewDidLoad() {
    reloadView();
    if (bNeedBackToMovieDetailView_) {
        closeDetailPopUp();
    }
}

void NQMoviePlayerViewController::reloadView() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
    }
    view()->setBackgroundColor(ui::Color::clearColor());
    // The layer is missing on the first load and after each reset, which drops it together with
    // its bars. Repeated calls keep the existing layer.
    if (!viewPlayControl_) {
        viewPlayControl_ = std::make_shared<NQPlayControlView>(ui::Rect(0, 0, screenW(), screenH()));
        viewPlayControl_->setDelegate(ns::weakSelf<NQPlayControlViewDelegate>(this));
        viewPlayControl_->setPlayControlDelegate(ns::weakSelf<NQPlayControlDelegate>(this));
    }
    // Adds the layer only when it is not already in this view, so a repeated call does not change
    // its place among the subviews.
    if (viewPlayControl_->superview().get() != view().get()) {
        view()->addSubview(viewPlayControl_);
    }
    resetPlayControlLayout();
}

void NQMoviePlayerViewController::viewWillAppear(bool /*animated*/) {
    auto app = ui::Application::shared();
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
    }
    app->setStatusBarStyle(systemSevenOrLater() ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::BlackOpaque);
    // Applies the current style again, since the interface may have changed while the view was
    // away. This runs before play is resumed, so the picture returns to a finished layout.
    NQPlayControlSwitchPlayerStyle(playerStyle_);
    checkFrontAdOnAppear();
    // Clears bit 4, which viewWillDisappear sets, together with bit 2. Other bits stay: a flag of
    // 7 becomes 1 and play remains interrupted.
    playResume(2 | 4);
    // The value is true in the half-screen style alone; viewWillDisappear sends false whatever the
    // style.
    post(kGestureIsEnabledDidChangeResolution, ns::Value(playerStyle_ == 0));
    post(kNQViewShowDisApperByPlayingNotification, ns::Value(true));
    startAudioRouteMonitoring();
    actionsViewWillAppear();
}

void NQMoviePlayerViewController::viewWillDisappear(bool /*animated*/) {
    auto app = ui::Application::shared();
    app->setStatusBarStyle(systemSevenOrLater() ? ui::StatusBarStyle::Default : ui::StatusBarStyle::BlackOpaque);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
    }
    playInterrupt(4);
    if (bNeedBackToMovieDetailView_) {
        reopenDetailPopUp();
    }
    post(kGestureIsEnabledDidChangeResolution, ns::Value(false));
    post(kNQViewShowDisApperByPlayingNotification, ns::Value(false));
    stopAudioRouteMonitoring();
    actionsViewWillDisappear();
}

void NQMoviePlayerViewController::reopenDetailPopUp() {
    auto popUp = NQPopMovieDetailView::sharedPopMovieDetailView();
    // A loaded detail of type 1 is handed over whole. Otherwise the pop-up gets just the id and
    // type, and a blank id opens nothing.
    if (const auto& detail = playProcess_->movieDetail(); detail && detail->type() == 1) {
        popUp->setWithMovieDetailData(detail);
    } else {
        const auto [id, type] = detailIdAndType();
        if (isBlankString(id)) {
            return;
        }
        popUp->setMovieIDAndTypeAndTitleAndAlbumScore(id, type, "", "");
    }
    popUp->show(true);
    popUp->transitionToBase();
}

// ---------------------------------------------------------------------------------------------------------------
// Entries

void NQMoviePlayerViewController::beginEntry(const std::string& title, int playFrom) {
    playStatisticsInfo_.playFrom = playFrom;
    titleInitinal_ = title;
    playProcess_->setMovieDetail(nullptr);
    // Tears down the former play and stops the process. An entry method therefore has to configure
    // the process after beginEntry and before finishEntry.
    reset();
}

// The order matters: reloadView makes the layer that reset dropped, the loading screen can be
// added only to an existing layer, and the process starts last so that its callbacks find both in
// place.
void NQMoviePlayerViewController::finishEntry() {
    reloadView();
    addPlayLoadingView();
    showPlayLoadingView();
    playProcess_->start();
}

void NQMoviePlayerViewController::refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
    int movieType, const std::string& movieId, const std::string& vid, int offset, const std::string& title,
    int playFrom) {
    // A play started with 2 closes the detail pop-up now and remembers to open it again when the
    // view disappears.
    if (playFrom == 2) {
        bNeedBackToMovieDetailView_ = true;
        closeDetailPopUp();
    }
    beginEntry(title, playFrom);
    post(kMoviePlayerDidPlayNotification);
    playProcess_->resetWithMovieTypeAndMovieIdAndVidAndOffset(movieType, movieId, vid, offset);
    finishEntry();
}

void NQMoviePlayerViewController::refreshWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(
    const std::string& url, const std::string& streamCode, const std::string& tm, const std::string& title,
    int playFrom) {
    streamCode_ = streamCode;
    tm_ = tm;
    beginEntry(title, playFrom);
    playProcess_->playingInfo()->setStreamCode(streamCode);
    playProcess_->playingInfo()->setTm(tm);
    playProcess_->resetWithLivingUrlPlayStatus(url, NQPlayingInfo::kStatusLivingSigned);
    finishEntry();
}

void NQMoviePlayerViewController::refreshWithLivingUrlAndTitleAndPlayFrom(const std::string& url,
                                                                          const std::string& title, int playFrom) {
    beginEntry(title, playFrom);
    playProcess_->resetWithLivingUrl(url);
    finishEntry();
}

void NQMoviePlayerViewController::refreshWithiTunesFilePathAndTitleAndPlayFrom(const std::string& path,
                                                                               const std::string& title, int playFrom) {
    beginEntry(title, playFrom);
    playProcess_->resetWithiTunesFilePath(path);
    finishEntry();
}

void NQMoviePlayerViewController::refreshWithDownloadedVidAndTitleAndPlayFrom(const std::string& vid,
                                                                              const std::string& title, int playFrom) {
    beginEntry(title, playFrom);
    playProcess_->resetWithDownloadedVid(vid);
    finishEntry();
}

// Drops every control view so that the next play builds fresh ones through the slot callbacks. The
// facade is released first because releaseMoviePlayer still resets the bars it finds.
void NQMoviePlayerViewController::reset() {
    releaseMoviePlayer();
    endStartLimit();
    seekingPastUnplayable_ = false;
    failedStream_.reset();
    streamHostProbe_.reset();
    if (viewPlayControl_) {
        // The layer's timer is stopped before the layer is let go, so it does not fire for a play
        // that has ended.
        viewPlayControl_->stopControlTimer();
        viewPlayControl_->removeFromSuperview();
    }
    viewPlayControl_.reset();
    viewPlayerContainer_.reset();
    viewBottomPlayControl_.reset();
    viewHSBottomPlayControl_.reset();
    viewCenterPlayControl_.reset();
    viewAdTopPlayControl_.reset();
    viewAdBottomPlayControl_.reset();
    viewTopPlayControl_.reset();
    viewBehindPlayControl_.reset();
    forgetEpisodePane();
    // The loading screen and the guide lived in the layer that just went.
    playLoadingView_.reset();
    stopGestureTimer();
    guideView_.reset();
    // By now the layer is gone and the flag for a user's pause has been cleared by the release, so
    // this returns to the unfloated state without a layout pass or a pause ad.
    updateFloating(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Slots

std::shared_ptr<ui::View> NQMoviePlayerViewController::NQPlayControlViewViewForLayout(NQPlayControlView* view,
                                                                                      int slot) {
    // Answers for the current layer alone, and null leaves a slot empty. Views are made on demand
    // here, so the layer can ask for a slot at any time after it exists.
    if (view != viewPlayControl_.get()) {
        return nullptr;
    }
    // The top bar, the episode pane and the panel behind the player are the controls' own; until they exist
    // their slots stay empty.
    if (slot == NQPlayControlView::kSlotTop && isFrontAdOn()) {
        loadPlayControlAdTopView();
        return viewAdTopPlayControl_;
    }
    if (slot == NQPlayControlView::kSlotTop) {
        return topBarForLayout();
    }
    if (slot == kSlotPlayer) {
        makePlayerContainer();
        return viewPlayerContainer_;
    }
    if (slot == kSlotBottom) {
        makeControlViews();
        // The cases are ranked: a front ad replaces the normal bar, a pause over 3G leaves the
        // slot empty, and only then does the style choose between the two bars.
        if (isFrontAdOn()) {
            loadPlayControlAdBottomView();
            return viewAdBottomPlayControl_;
        }
        if (hasPlayerFlag(kIsPauseVia3G)) {
            return nullptr;
        }
        if (playerStyle_ != 0) {
            return viewBottomPlayControl_;
        }
        return viewHSBottomPlayControl_;
    }
    if (slot == kSlotEpisode) {
        return episodePaneForLayout();
    }
    if (slot == kSlotCenter) {
        makeControlViews();
        // The centre view exists during a front ad but is held back, so it comes back in the first
        // layout after the ad.
        return isFrontAdOn() ? nullptr : viewCenterPlayControl_;
    }
    if (slot == kSlotBehind) {
        return viewForBehindSlot();
    }
    return nullptr;
}

void NQMoviePlayerViewController::makeControlViews() {
    const double W = screenW();
    const double H = screenH();
    // The controls get a weak pointer because this controller owns them; a strong one would form a
    // cycle and neither side would be freed.
    std::weak_ptr<NQPlayControlDelegate> me = ns::weakSelf<NQPlayControlDelegate>(this);
    if (!viewBottomPlayControl_) {
        viewBottomPlayControl_ =
            NQPlayControlBottomViewZAze::create(ui::Rect(0, 0, H, NQPlayControlBottomViewZAze::kBarHeight));
        viewBottomPlayControl_->setPlayControlDelegate(me);
        // The bar ignores its resolution switch, so the container (which may be making this controller right
        // now, under its creation lock) is not asked for its initial style.
    }
    if (!viewHSBottomPlayControl_) {
        viewHSBottomPlayControl_ = NQPlayControlHSBottomView::create(ui::Rect(0, 0, 320, 25));
        viewHSBottomPlayControl_->setPlayControlDelegate(me);
        // Its slot spans the box; the track stays under the picture's column.
        viewHSBottomPlayControl_->setTrackWidth(playerscreen::halfScreenColumnWidth());
    }
    if (!viewCenterPlayControl_) {
        viewCenterPlayControl_ = NQPlayControlCenterView::create(ui::Rect(0, 0, 697, W));
        viewCenterPlayControl_->setBackgroundColor(ui::Color::clearColor());
        viewCenterPlayControl_->setPlayControlDelegate(me);
        // Code 0 is the state without an error, which a new centre view has to start from.
        viewCenterPlayControl_->updateWithPlayErrorCode(0);
    }
}

// Feeds both bottom bars, whichever is on screen, so a switch of style finds the other one already
// up to date.
void NQMoviePlayerViewController::updateBarsDuration(double duration, double progress, double secProgress) {
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateDuration(duration);
        viewBottomPlayControl_->updateProgress(progress);
        viewBottomPlayControl_->updateSecProgress(secProgress);
    }
    if (viewHSBottomPlayControl_) {
        viewHSBottomPlayControl_->updateDuration(duration);
        viewHSBottomPlayControl_->updateProgress(progress);
        viewHSBottomPlayControl_->updateSecProgress(secProgress);
    }
}

void NQMoviePlayerViewController::updateBarsProgress(double progress, double secProgress) {
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateProgress(progress);
        viewBottomPlayControl_->updateSecProgress(secProgress);
    }
    if (viewHSBottomPlayControl_) {
        viewHSBottomPlayControl_->updateProgress(progress);
        viewHSBottomPlayControl_->updateSecProgress(secProgress);
    }
}

void NQMoviePlayerViewController::updatePauseStateOfBars(bool paused) {
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updatePauseState(paused);
    }
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->updatePauseState(paused);
    }
}

void NQMoviePlayerViewController::makePlayerContainer() {
    if (viewPlayerContainer_) {
        return;
    }
    // Starts with an empty frame; NQPlayControlRefreshLout and the layer's layout give it its
    // size.
    viewPlayerContainer_ = std::make_shared<ui::View>(ui::Rect());
    viewPlayerContainer_->setBackgroundColor(ui::Color::blackColor());
}

// Returns just what already exists, unlike the slot callback, which creates views. The result can
// be null before the first layout.
std::shared_ptr<ui::View> NQMoviePlayerViewController::getPlayControlViewForLayout(int slot) const {
    if (slot == kSlotBehind) {
        return viewBehindPlayControl_;
    }
    if (slot == kSlotBottom) {
        if (playerStyle_ != 0) {
            return viewBottomPlayControl_;
        }
        return viewHSBottomPlayControl_;
    }
    return nullptr;
}

void NQMoviePlayerViewController::setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate> delegate) {
    // Kept as well as passed on, because the panel behind the player may not exist yet and comes
    // back as a new object after a reset.
    playToolBarDelegate_ = std::move(delegate);
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->setPlayToolBarDeleate(playToolBarDelegate_);
    }
}

void NQMoviePlayerViewController::NQPlayControlViewDidTriggerGesture(NQPlayControlView* /*view*/, int gesture) {
    // In half screen gesture 0 toggles the thin progress bar and asks a floating film to grow
    // back. The ad check below runs for that gesture in every style.
    if (gesture == 0 && playerStyle_ == 0) {
        if (viewHSBottomPlayControl_) {
            viewHSBottomPlayControl_->switchProgressState();
        }
        NQPopMoviePlayerView::switchFloatingToZoomIn();
    }
    if (gesture == 0) {
        handleAdTap();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Styles and layout

void NQMoviePlayerViewController::resetPlayControlLayout() {
    if (!viewPlayControl_) {
        return;
    }
    // Every style is laid out in the landscape interface the user sees.
    const double W = playerscreen::interfaceW();
    const double H = playerscreen::interfaceH();
    // Style 1 is tested first, so a full-screen player is laid out across the whole interface even
    // when the floating flag is set.
    if (playerStyle_ == 1) {
        viewPlayControl_->updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(
            ui::Rect(0, 0, W, H), ui::Rect(0, 0, W, H), true, false);
    } else if (isFloating_) {
        // The layer covers the whole floating film, so a tap anywhere on the window reaches it.
        const ui::Rect floating = playerscreen::floatingFrame();
        const ui::Rect film(0, 0, floating.size.width, floating.size.height);
        viewPlayControl_->updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(film, film, false,
                                                                                                true);
        // The layer above gets the film at origin 0, in its own coordinates. This call needs the
        // frame with its place on the screen, because the vertical position decides how far the
        // panel has faded.
        NQPlayControlRefreshLout(floating);
    } else {
        viewPlayControl_->updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(
            ui::Rect(0, 0, W, H), ui::Rect(0, 0, W, playerscreen::halfScreenVideoHeight()), false, false);
        // The film and the panel behind it take their places in the column.
        NQPlayControlRefreshLout(ui::Rect(0, 0, W, H));
    }
    // The layout may have just added slot views above the loading screen, so it is raised again
    // after each pass.
    bringPlayLoadingViewToFront();
}

void NQMoviePlayerViewController::updateFloating(bool floating) {
    // The old value is kept because the pause ad must return only on a real change from floating
    // to normal. A repeated false, with the user's pause still on, prepares nothing.
    const bool was = isFloating_;
    isFloating_ = floating;
    if (floating && hasPlayerFlag(kIsPauseByUser)) {
        playProcess_->cancelAdPause();
    } else if (!floating && was && hasPlayerFlag(kIsPauseByUser)) {
        playProcess_->prepareAdPause();
    }
    resetPlayControlLayout();
    updateAdCombineCounter();
    if (viewAdTopPlayControl_) {
        loadPlayControlAdTopView(); // the mute button
    }
}

// Applies a style at once for full screen and inside an animation otherwise. It is also called
// with the current style when the view appears, so it must stay harmless when repeated.
void NQMoviePlayerViewController::NQPlayControlSwitchPlayerStyle(int style) {
    playerStyle_ = style;
    NQPlayControlScreenLocked(false);
    // Both styles span the landscape screen as the user sees it, so that touches anywhere on the layout layer
    // reach it.
    const double W = playerscreen::interfaceW();
    const double H = playerscreen::interfaceH();
    if (style == 1) {
        if (isViewLoaded()) {
            view()->setFrame(ui::Rect(0, 0, W, H));
        }
        resetPlayControlLayout();
        episodePaneDidSwitchPlayerStyle(style);
    } else {
        // Leaving full screen ends the download mode of the episode list before the pane is told
        // about the new style.
        NQPlayControlSwitchEpisodeType(1);
        episodePaneDidSwitchPlayerStyle(style);
        auto app = ui::Application::shared();
        // The platform's status-bar rotation takes 0.4 s.
        ui::View::animate(0.4, 0, ui::ViewAnimationOptionCurveLinear, [this, W, H] {
            if (isViewLoaded()) {
                // The transform goes back to identity before the frame is set, since a view's
                // frame is not meaningful while another transform is applied.
                view()->setTransform(ui::AffineTransform());
                view()->setFrame(ui::Rect(0, 0, W, H));
            }
            resetPlayControlLayout();
            // The platform keeps the interface landscape: the half screen stays in the orientation it has.
            setStatusBarOrientationAnimated(static_cast<int>(ui::Application::shared()->statusBarOrientation()), true);
            // Set once more because the orientation call in between may have moved or resized the
            // view.
            if (isViewLoaded()) {
                view()->setFrame(ui::Rect(0, 0, W, H));
            }
        });
        app->setStatusBarHidden(false);
    }
    if (viewAdPause_) {
        showPauseAd(viewAdPause_); // to the new centre
    }
    post(kGestureIsEnabledDidChangeResolution, ns::Value(style == 0));
}

void NQMoviePlayerViewController::setStatusBarOrientationAnimated(int orientation, bool animated) {
    ui::Application::shared()->setStatusBarOrientation(static_cast<ui::InterfaceOrientation>(orientation), animated);
    NQCustomActionSheet::resetViewTransform();
    NQCustomAlertView::resetViewTransform();
}

void NQMoviePlayerViewController::NQPlayControlRefreshLout(const ui::Rect& rect) {
    const double W = playerscreen::interfaceW();
    const double H = playerscreen::interfaceH();
    // The picture's height from its width (16:9); out of full screen no taller than the half-screen column's
    // film, so the panel below keeps the rest of the screen (a wider box shows the film centred in it).
    double e = rect.size.width * 9 / 16;
    if (playerStyle_ != 1) {
        e = std::min(e, playerscreen::halfScreenVideoHeight());
    }
    // From here y becomes a measure g from 0 at the top to 1 at the lowest place. With H 768 and a
    // film 180 high the range is 768 - 180 - 115 = 473, so y 0 gives 0 and y 473 gives 1.
    double y = rect.origin.y;
    // Keeps the film's bottom edge at least 115 above the screen's. In the same example y 600
    // would end at 780, past the limit of 653, so it becomes 473 and g is 1.
    if (y + e > H - 115) {
        y = H - e - 115;
    }
    const double range = H - e - 115;
    // A film so tall that no range is left counts as fully lowered, which also avoids dividing by
    // zero.
    const double g = range > 0 ? y / range : 1;
    if (moviePlayer_) {
        if (auto video = moviePlayer_->viewVideo()) {
            auto* layer = video->layer();
            layer->setBorderColor(ui::Color::whiteColor());
            // The white border grows with g: there is none while the film is at the top, and it is
            // one point wide at the bottom.
            layer->setBorderWidth(g);
            layer->setShadowColor(ui::Color::grayColor());
            layer->setShadowOffset(ui::Size{-0.5, -0.5});
            layer->setShadowOpacity(0.8);
        }
    }
    if (viewBehindPlayControl_) {
        const double column = playerscreen::halfScreenColumnWidth();
        // The panel starts right under the film, in a column centred on the interface, and fades
        // as g rises, so it is gone when the film has reached its lowest place.
        viewBehindPlayControl_->setFrame(ui::Rect((W - column) / 2, e, column, H - e));
        viewBehindPlayControl_->setAlpha(1 - g);
    }
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->setFrame(ui::Rect(0, 0, rect.size.width, e));
    }
    if (viewPlayerContainer_) {
        viewPlayerContainer_->setFrame(ui::Rect(0, 0, rect.size.width, e));
    }
    if (viewCenterPlayControl_) {
        // The exact comparison works because the half-screen caller passes the very value
        // interfaceW returned; a narrower floating box hides the tip.
        viewCenterPlayControl_->hideTipView(rect.size.width != W);
        viewCenterPlayControl_->showFloatingTipWithAlpha(g);
        // Comes after the new frame has been set above, so the centre view arranges its parts for
        // the current size.
        viewCenterPlayControl_->refreshLayout();
    }
}

// Loading views

void NQMoviePlayerViewController::addPlayLoadingView() {
    // Needs the control layer and keeps an existing screen, so finishEntry calls it after
    // reloadView.
    if (playLoadingView_ || !viewPlayControl_) {
        return;
    }
    // The top moves by 20 and the height shrinks by as much, so the bottom edge is at 646 in both
    // cases: 64 + 582 or 44 + 602.
    const double a = systemSevenOrLater() ? 20 : 0;
    playLoadingView_ = std::make_shared<NQPlayLoadingView>(ui::Rect(0, 44 + a, 1024, 602 - a));
    playLoadingView_->setLoadingType(1);
    playLoadingView_->setHidden(true);
    // Touches pass through to the controls beneath, so the user can still leave while the play is
    // being resolved.
    playLoadingView_->setUserInteractionEnabled(false);
    viewPlayControl_->addSubview(playLoadingView_);
}

void NQMoviePlayerViewController::showPlayLoadingView() {
    if (!playLoadingView_) {
        return;
    }
    // Buffering belongs to the failure handling; nothing of it is on screen here.
    playLoadingView_->setHidden(false);
    // Replaces the frame given at creation: the screen now runs from 64 to 768. Its parts keep
    // their places relative to its top left corner.
    playLoadingView_->setFrame(ui::Rect(0, 64, 1024, 704));
    bringPlayLoadingViewToFront();
    playLoadingView_->add();
}

void NQMoviePlayerViewController::hidePlayLoading() {
    if (playLoadingView_) {
        playLoadingView_->remove();
    }
}

void NQMoviePlayerViewController::bringPlayLoadingViewToFront() {
    if (playLoadingView_ && viewPlayControl_) {
        viewPlayControl_->bringSubviewToFront(playLoadingView_.get());
    }
}

void NQMoviePlayerViewController::addLoading() {
    // The box is made once and reused, and removeLoading closes it without dropping it.
    if (!ltloadingView_) {
        ltloadingView_ = std::make_shared<LoadingView>(ui::Rect());
        ltloadingView_->setFTopSpace(64);
        ltloadingView_->setFBottomSpace(50);
    }
    ltloadingView_->setLoadingType(0);
    ltloadingView_->show(false);
}

void NQMoviePlayerViewController::removeLoading() {
    if (ltloadingView_) {
        ltloadingView_->close(false);
    }
}

// Gesture guide

void NQMoviePlayerViewController::showGestureGuideByFirstPlay() {
    // The guide waits while a pin ad is configured. The first-play mark is not cleared in that
    // case, so the guide can still come with a later play.
    if (!SettingManager::isFirstPlay() || SettingManager::isAdvertisePinConfiged() || !viewPlayControl_) {
        return;
    }
    SettingManager::setFirstPlay(false);
    if (!guideView_) {
        const ui::Size layout = viewPlayControl_->frame().size;
        guideView_ = std::make_shared<ui::View>(ui::Rect(0, 0, layout.width, layout.height));
        guideView_->setBackgroundColor(ui::Color::clearColor());
        guideView_->setTag(kGuideViewTag);
        guideView_->setUserInteractionEnabled(false); // the controls under it keep working while it shows
        viewPlayControl_->addSubview(guideView_);
        viewPlayControl_->bringSubviewToFront(guideView_.get());

        // The hints keep clear of the controls they explain: the volume hint left of the episode pane's shown
        // column, the progress hint above the bottom bar.
        auto volume = std::make_shared<ui::ImageView>(ui::Image::imageNamed("guide_volumn.png"));
        const ui::Size v = volume->frame().size;
        ui::Rect volumeAt(layout.width - 35 - v.width, (layout.height - v.height) / 2, v.width, v.height);
        // Each visible column that touches the hint pushes it left. With a layout 1024 wide and a
        // hint 100 wide, x starts at 1024 - 35 - 100 = 889; a column beginning at 800 moves it to
        // 665. Bounds are converted first because the columns sit in the pane's own coordinates.
        if (const auto& pane = viewPlayControl_->viewRight(); pane && pane->superview()) {
            for (const auto& column : pane->subviews()) {
                const ui::Rect taken = column->convertRectToView(column->bounds(), guideView_.get());
                if (!column->isHidden() && taken.intersects(volumeAt)) {
                    volumeAt.origin.x = taken.minX() - 35 - v.width;
                }
            }
        }
        volume->setFrame(volumeAt);
        guideView_->addSubview(volume);

        auto progress = std::make_shared<ui::ImageView>(ui::Image::imageNamed("guide_progress.png"));
        const ui::Size p = progress->frame().size;
        // This is the hint's lower edge, the higher of two limits. In a layout 768 high it starts
        // at 748, and a bar whose top is at 700 raises it to 680.
        double progressBottom = layout.height - 20;
        if (const auto& bar = viewPlayControl_->viewBottom(); bar && bar->superview()) {
            progressBottom =
                std::min(progressBottom, bar->convertRectToView(bar->bounds(), guideView_.get()).minY() - 20);
        }
        progress->setFrame(
            ui::Rect((guideView_->frame().size.width - p.width) / 2, progressBottom - p.height, p.width, p.height));
        guideView_->addSubview(progress);
    }
    startGestureTimer();
}

void NQMoviePlayerViewController::startGestureTimer() {
    // A running timer is stopped first, otherwise the older one would hide the guide too early.
    stopGestureTimer();
    guideTimer_ =
        ns::Timer::scheduled(kGuideDuration, false, ns::guard(this, [this](ns::Timer&) { hideGestureTip(); }));
}

void NQMoviePlayerViewController::stopGestureTimer() {
    stopTimer(guideTimer_);
}

void NQMoviePlayerViewController::hideGestureTip() {
    hideGestureTipView(true);
    stopGestureTimer();
}

void NQMoviePlayerViewController::hideGestureTipView(bool hide) {
    if (!guideView_) {
        return;
    }
    guideView_->setHidden(hide);
    if (hide) {
        // The guide is thrown away when it is hidden, not kept for reuse, so a second hide returns
        // at the first test.
        guideView_->removeFromSuperview();
        guideView_.reset();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Process callbacks

void NQMoviePlayerViewController::NQPlayProcessUpdateUIDisplay() {
    resetPlayControlLayout();
}

void NQMoviePlayerViewController::NQPlayProcessMovieDetailDataPrepared(
    const std::shared_ptr<MovieDetailModel>& detail) {
    // The episode panel is made and laid out before the detail reaches it, so the data has a view
    // to go to.
    makeEpisodePanel();
    resetPlayControlLayout();
    episodePaneDidReceiveMovieDetail(detail);
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->refreshWithMovieDetail(detail);
    }
}

void NQMoviePlayerViewController::NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(
    const std::shared_ptr<VideoListModel>& list, int page, int totalNum, int showStyle) {
    episodePaneDidReceiveVideoList(list, page, totalNum, showStyle);
    if (viewBehindPlayControl_) {
        // The page is limited to 0 or more because the range is unsigned: -1 would become a huge
        // start. The range covers one page.
        viewBehindPlayControl_->updateVideoListAndPageRangeAndTotalNum(
            list, ns::Range{static_cast<std::size_t>(std::max(page, 0)), 1}, totalNum);
    }
}

void NQMoviePlayerViewController::NQPlayProcessVideoDataPrepared(const std::shared_ptr<VideoModel>& video) {
    // The top bar's title and the episode panes are fed here once they exist.
    if (!video) {
        return;
    }
    if (viewTopPlayControl_) {
        viewTopPlayControl_->updateTitle(video->nameCn().value_or(""));
    }
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateHeadTagAndTailTag(video->btime(), video->etime());
    }
    if (viewHSBottomPlayControl_) {
        viewHSBottomPlayControl_->updateHeadTagAndTailTag(video->btime(), video->etime());
    }
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->updatePlayingVid(video->id().value_or(""));
    }
    episodePaneDidReceivePlayingVid(video->id().value_or(""));
}

void NQMoviePlayerViewController::NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(const std::vector<int>& codeRates,
                                                                                     int current) {
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateValidVideoCodeListAndCurrentVideoCode(codeRates, current);
    }
}

std::optional<double> NQMoviePlayerViewController::NQPlayProcessVideoDuration() {
    // Without a facade the answer is 0 and not an empty optional, so the process reads it as an
    // unknown length.
    return moviePlayer_ ? moviePlayer_->duration() : 0.0;
}

// Takes what the process resolved, stores it for later steps, passes the trial state to the bars,
// works out where to start and makes the facade. Preparation is asynchronous: play begins in
// NQMoviePlayerPrepared. The initial time has to be set before prepareToPlay in both branches
// below.
bool NQMoviePlayerViewController::
    NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
        const ns::URL& url, const std::optional<ns::URL>& movieUrl, int offset, int pinAdDuration,
        int pinAdDurationExceptBrand, int trialState, int voucherCount, int mediaPlayerType, bool isPlayLocalFile) {
    playURL_ = url;
    movieURL_ = movieUrl;
    setPlayerFlag(kIsPlayLocalFile, isPlayLocalFile);
    if (viewTopPlayControl_) {
        viewTopPlayControl_->updateInfo(isPlayLocalFile ? "本地视频" : "");
    }
    playerFlag_.playTrialState = trialState;
    playerFlag_.voucherCount = voucherCount;
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateTrialState(trialState);
    }
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->refreshViewWithTrialState(trialState);
    }

    int start = offset;
    // In a trial the start must lie inside the preview. With a preview of 300, an offset of 400
    // goes back to kPreviewRestartLead before 300, while an offset of 200 stays; a very short
    // preview stops at 0.
    if (trialState != 0) {
        const int preview = SettingManager::getVideoTrialPlayTime();
        if (offset >= preview) {
            start = std::max(0, preview - kPreviewRestartLead);
        }
    }

    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateAirplaySupported(mediaPlayerType == 0);
    }
    durationOfPinAdFront_ = pinAdDuration;
    durationOfPinExceptBrandAdFront_ = pinAdDurationExceptBrand;

    // A local file is opened by its path; everything else by its address.
    const std::string address = isPlayLocalFile && url.scheme() == "file" ? url.decodedPath() : url.absoluteString();
    createFacade(address, mediaPlayerType, isPlayLocalFile ? 1 : 2, pinAdDuration);
    // The time limit for starting applies to online streams, and a local file needs none.
    // NQMoviePlayerPrepared ends it.
    if (!isPlayLocalFile && playProcess_->isPlayOnline()) {
        beginStartLimit();
        shareStartLimit();
    }
    if (!moviePlayer_) {
        // A back-end that cannot be made fails like a playback error.
        playStatisticsInfo_.readyTime = ns::clock().now();
        ns::dispatchAsyncMain(ns::guard(this, [this] { NQMoviePlayerPlayBackDidFinish(true); }));
        return true;
    }

    // Ads in front of the movie count as negative time: with 30 of ads the play starts at -30 and
    // the movie itself at 0.
    if (moviePlayer_->adduration() > 0) {
        startPosition_ = -moviePlayer_->adduration();
        moviePlayer_->setInitialPlaybackTime(startPosition_);
        moviePlayer_->prepareToPlay();
        startPinAds();
    } else {
        // The value -1 stands for no intro to skip. The callback writes to this local variable, so
        // it has to run before skipMovieHead returns. With an intro ending at 90, a start of 10
        // moves to 90 and a start of 200 stays.
        int introEnd = -1;
        playProcess_->skipMovieHead([&introEnd](int end) { introEnd = end; });
        if (introEnd > 0 && start < introEnd) {
            // Remembered for NQMovieDurationAvailable, which tells a full-screen user about the
            // skip.
            setPlayerFlag(kIsHeadSkipped, true);
            start = introEnd;
        }
        // Kept so that onTimerProgress can measure how much has been played since this start.
        startPosition_ = start;
        moviePlayer_->setInitialPlaybackTime(start);
        moviePlayer_->prepareToPlay();
    }
    playStatisticsInfo_.readyTime = ns::clock().now();
    return true;
}

void NQMoviePlayerViewController::createFacade(const std::string& url, int mediaPlayerType, int sourceType,
                                               double adDuration) {
    moviePlayer_ = NQMoviePlayerManager::create(url, mediaPlayerType, sourceType, adDuration);
    if (moviePlayer_) {
        moviePlayer_->setDelegate(ns::weakSelf<NQMoviePlayerManagerDelegate>(this));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Facade callbacks

void NQMoviePlayerViewController::NQMoviePlayerPrepared() {
    if (!moviePlayer_) {
        return;
    }
    // A stream that became ready ends the failure handling of earlier attempts: the noted address
    // and the start limit are both dropped.
    failedStream_.reset();
    endStartLimit();
    playProcess_->addPlayStatisticsAndErrorAndRetryCount(3, 0, 0);
    playProcess_->addPlayBufferTimeStatistics();
    playStatisticsInfo_.resourceLoadFinishTime = ns::clock().now();

    makePlayerContainer();
    if (auto video = moviePlayer_->viewVideo()) {
        video->setClipsToBounds(true);
        viewPlayerContainer_->addSubview(video);
    }
    // The layout runs here because the video is now in the container and the frames and layer
    // border have to follow the current style.
    resetPlayControlLayout();
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updateplayNextButtonEnable(playProcess_->hasNextEpisode());
        const int status = playStatus();
        if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusLivingSigned) {
            viewBottomPlayControl_->hideControlForLiving();
        }
    }
    updateTopBarForReadyStream();

    if (auto video = moviePlayer_->viewVideo()) {
        // Read after the layout above, since a new container has an empty frame until then. The
        // flexible mask makes the picture follow later changes of the container.
        const ui::Size size = viewPlayerContainer_->frame().size;
        video->setFrame(ui::Rect(0, 0, size.width, size.height));
        video->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    }
    const int scale = static_cast<int>(playProcess_->playingInfo()->scale());
    // The saved scale is applied to each new facade, so the user's picture size survives a retry
    // or a change of definition.
    moviePlayer_->refreshMoviePlayerViewWithScalePlayerStyle(scale, playerStyle_);

    moviePlayer_->play();
    startPlayTimers();

    removeLoading();
    if (viewCenterPlayControl_) {
        // Takes away the spinner that a retry or a switch of definition put there, along with any
        // error text.
        viewCenterPlayControl_->removeLoading();
        viewCenterPlayControl_->updateWithPlayErrorCode(0);
    }
    hidePlayLoading();
    showGestureGuideByFirstPlay();
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->updateWithPlayErrorCode(0);
        // While a pin ad plays the tool bar stays disabled, because pause and full screen are not
        // offered during it.
        if (!adFrontPlayFlag_.pin) {
            viewBehindPlayControl_->setToolBarEnabled(true);
        }
    }

    // An interruption that came during loading is applied now. The starting point is kept, and the
    // pause is marked as not the user's, so it neither sets the user's flag nor prepares a pause
    // ad.
    if (playInterruptFlag_ != 0) {
        offsetBeforeInterrupt_ = static_cast<int>(moviePlayer_->initialPlaybackTime());
        NQPlayControlPause(false);
    }
}

void NQMoviePlayerViewController::NQMovieDurationAvailable() {
    if (moviePlayer_) {
        updateBarsDuration(moviePlayer_->duration(), moviePlayer_->initialPlaybackTime(),
                           moviePlayer_->playableDuration());
    }
    // The message about the skipped intro is for full screen; in half screen the skip happens
    // without a word.
    if (hasPlayerFlag(kIsHeadSkipped) && playerStyle_ == 1) {
        post(kShowToastNotification, ns::Value("已跳过片头"));
    }
}

void NQMoviePlayerViewController::startPlayTimers() {
    if (!moviePlayer_) {
        return;
    }
    // Clears the timers of an earlier start, so that two sets never tick side by side.
    stopPlayTimers();
    timerProgress_ =
        ns::Timer::scheduled(kTimerInterval, true, ns::guard(this, [this](ns::Timer&) { onTimerProgress(); }));
    speedTimer_ =
        ns::Timer::scheduled(kTimerInterval, true, ns::guard(this, [this](ns::Timer&) { refreshSpeedLabel(); }));
}

void NQMoviePlayerViewController::stopPlayTimers() {
    stopTimer(timerProgress_);
    stopTimer(speedTimer_);
}

void NQMoviePlayerViewController::onTimerProgress() {
    // A tick can arrive after its timer was stopped or the facade released, so both are tested
    // before use.
    if (!moviePlayer_ || !timerProgress_ || !timerProgress_->isValid()) {
        return;
    }
    const double current = moviePlayer_->currentPlaybackTime();
    const double duration = moviePlayer_->duration();
    // Before a stream knows its times they may be NaN or infinite, and such a tick is skipped
    // whole.
    if (!isFinite(current) || !isFinite(duration)) {
        return;
    }
    // A second played: whatever failed before this play, this one started.
    if (current - startPosition_ >= 1) {
        seekingPastUnplayable_ = false;
    }
    if (duration > 0 && adFrontPlayFlag_.pin) {
        updatePinAdsOnTick();
    }
    playProcess_->onPlayProgressTimer();
    updateBarsProgress(current, moviePlayer_->playableDuration());
    // Ad time is not the viewer's place in the movie, so neither the history nor the preview limit
    // looks at it. The false argument keeps the frequent updates local; a pause and a release
    // submit to the cloud.
    if (!isFrontAdOn()) {
        playProcess_->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(current, duration, false);
        if (playerFlag_.playTrialState != 0 && checkPreviewOnTick(current)) {
            return;
        }
    }
    if (!hasPlayerFlag(kIsTailSkipDisabled)) {
        bool skip = false;
        bool aboutToSkip = false;
        // The two locals are filled through references, which requires the callback to run before
        // this call returns.
        playProcess_->skipMovieTailOnPlayBackTimeWithFinishBlock(static_cast<int>(current), [&](bool about, bool now) {
            aboutToSkip = about;
            skip = now;
        });
        if (aboutToSkip && playerStyle_ == 1) {
            post(kShowToastNotification, ns::Value("即将跳过片尾"));
        }
        if (skip) {
            // Set before the finish so that the tail cannot be skipped twice. The finish may
            // release the facade, which is why the tick ends right after it.
            setPlayerFlag(kIsTailSkipDisabled, true);
            NQMoviePlayerPlayBackDidFinish(false);
            return;
        }
    }
    refreshViewBuffer();
}

void NQMoviePlayerViewController::refreshSpeedLabel() {
    if (!moviePlayer_) {
        return;
    }
    // Bits become kilobytes: 8192000 / 1024 / 8 = 1000. Without a network the rate is 0, even if
    // the facade still reports its last measurement.
    double rate = NetworkReachability::connectedToNetwork() ? moviePlayer_->observedBitrate() / 1024 / 8 : 0;
    if (!isFinite(rate) || rate < 0.1) {
        rate = 0;
    }
    const int status = playStatus();
    // Plays from the device show a fixed text set by NQPlayControlPlay, which a speed must not
    // overwrite.
    if (status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.fKB/S", rate);
    playSpeedText_ = text;
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->updatePlaySpeed(playSpeedText_);
    }
}

// Decides between three outcomes: a stream that held no movie fails at once, one that failed or
// stopped early is retried, and one that reached its end leads to the next episode. The times are
// read at the top because each outcome releases the facade.
void NQMoviePlayerViewController::NQMoviePlayerPlayBackDidFinish(bool error) {
    if (!moviePlayer_) {
        return;
    }
    const auto& video = playProcess_->playingInfo()->video();
    const int E = video ? video->etime() : 0;
    const double T = moviePlayer_->currentPlaybackTime();
    const double D = moviePlayer_->duration();
    const long t = isFinite(T) ? static_cast<long>(T) : 0;
    const long d = isFinite(D) ? static_cast<long>(D) : 0;
    bool reached = false;
    // When skipping is allowed and the tail mark E lies inside the film, the end is measured from
    // E. With E 2600, t counts from 2600 - kEndReachedDistance on. Without a mark, t must be less
    // than kEndReachedDistance away from d. Whole seconds are compared.
    if (SettingManager::operatorMovieJumpHeadTipIsAllowed() && E > 0 && E < d) {
        reached = t - E > -(kEndReachedDistance + 1);
    } else {
        reached = std::labs(d - t) < kEndReachedDistance;
    }
    // A stream that never told a length (it could not be opened) has not played out, whatever its end says; a
    // film under a second long has one.
    if (!(D > 0)) {
        // The negated test also covers a NaN length, which compares false with everything.
        reached = false;
    }

    if (error && moviePlayer_->endedWithoutAMovie()) {
        // It opened and held no movie (a lone picture): every location and definition serves the same content,
        // so it fails once here rather than after trying each.
        addPlayStatisticsWithErrorCodeAndStatus(4, 0);
        releaseMoviePlayer();
        playProcess_->playFailedWithCode(NQPlayProcess::kFailureNotPlayable);
        return;
    }
    if (!reached || error) {
        // A stream that failed or stopped short of its end: its host may be the cause.
        if (playProcess_->isPlayOnline()) {
            // Noted before the release and the retry, which may change what the playing info
            // holds. Local plays have no host to examine.
            failedStream_ = playProcess_->playingInfo()->playUrl();
        }
        if (startLimitTimer_ && playLoadingView_) {
            playLoadingView_->setMessage(kStillTryingText); // the start goes on with the next address
        }
        addPlayStatisticsWithErrorCodeAndStatus(4, 0);
        releaseMoviePlayer();
        if (viewCenterPlayControl_) {
            viewCenterPlayControl_->addLoading();
        }
        // The retry comes after the release because releaseMoviePlayer stops the process and would
        // stop a new start as well.
        playProcess_->retryOnPlayBackDidFinishWithError();
        return;
    }
    seekingPastUnplayable_ = false;
    addPlayStatisticsWithErrorCodeAndStatus(0, 0);
    releaseMoviePlayer();
    hideTopBarControls();
    // The loading screen is up before the next episode is asked for, so the gap between two films
    // shows no empty picture.
    showPlayLoadingView();
    playProcess_->startWithNextWithFailureBlock(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Release and exit

void NQMoviePlayerViewController::releaseFacade() {
    // Moving the facade out first makes the member null, so callbacks that arrive while it shuts
    // down stop at their null tests. The local pointer keeps it alive until its view is removed,
    // its release has run on the main thread and its delegate is cleared.
    auto player = std::move(moviePlayer_);
    if (!player) {
        return;
    }
    if (auto video = player->viewVideo()) {
        video->removeFromSuperview();
    }
    ns::dispatchSyncMain([&player] { player->releasePlayer(); });
    player->setDelegate({});
}

// The common end of every play, run before a retry, a switch, an exit and in the destructor. It
// accepts a missing facade. The position is saved first, while the facade can still tell it.
void NQMoviePlayerViewController::releaseMoviePlayer() {
    if (!isFrontAdOn() && moviePlayer_) {
        const double current = moviePlayer_->currentPlaybackTime();
        const double duration = moviePlayer_->duration();
        playProcess_->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(isFinite(current) ? current : 0,
                                                                                duration, true);
    }
    playProcess_->stop();
    stopPlayTimers();
    adFrontPlayFlag_ = AdFrontPlayFlag{};
    // Keeps the screen lock alone. The other bits, such as the user's pause and the skip marks,
    // belong to the play that has just ended.
    playerFlag_.bits &= kIsScreenLocked;
    adFrontPauseObserver_.reset();
    removeBufferView();
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->reset();
    }
    if (viewHSBottomPlayControl_) {
        viewHSBottomPlayControl_->reset();
    }
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->updateWithPlayErrorCode(0);
    }
    if (viewBehindPlayControl_) {
        viewBehindPlayControl_->updatePauseState(false);
        // Disabled until the next stream is ready, so the buttons cannot command a facade that is
        // gone.
        viewBehindPlayControl_->setToolBarEnabled(false);
    }
    // The prompts close on their own buttons; the next play starts without them.
    loginPopView_.reset();
    vipPopView_.reset();
    finishVipView_.reset();
    releaseFacade();
    // Sent even when there was no facade, so a listener may hear it more than once for one play.
    post(kMoviePlayerDidFinishNotification);
}

void NQMoviePlayerViewController::exitPlayer() {
    // On the next turn: the close lets go of this controller and its process, and the call usually comes from
    // inside one of the process's own callbacks.
    ns::dispatchAsyncMain(ns::guard(this, [] { NQPopMoviePlayerView::dismiss(false); }));
}

// Writes two records in a fixed order, and the second alone carries the code: 4 for an unfinished
// or failed play, 0 for a normal end or a change made by the user. The status argument is not
// used.
void NQMoviePlayerViewController::addPlayStatisticsWithErrorCodeAndStatus(int code, int /*status*/) {
    playProcess_->addPlayStatisticsAndErrorAndRetryCount(4, 0, 0);
    playProcess_->addPlayStatisticsAndErrorAndRetryCount(6, code, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Interruptions

void NQMoviePlayerViewController::playInterrupt(std::uint32_t bits) {
    // Each cause of an interruption has its own bit, so several can overlap: with 4 set, adding 2
    // gives 6.
    updatePlayInterruptFlag(playInterruptFlag_ | bits);
}

// Removes the given causes and leaves the rest. Clearing 4 from 6 leaves 2, and a stream that
// becomes ready then is still paused.
void NQMoviePlayerViewController::playResume(std::uint32_t bits) {
    updatePlayInterruptFlag(playInterruptFlag_ & ~bits);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void NQMoviePlayerViewController::NQPlayControlBegin() {
    // The layer's timer rests while the user is busy with a control, and NQPlayControlEnd starts
    // it again. Commands that wait for a new stream, such as NQPlayControlRetry, do not restart it
    // themselves.
    if (viewPlayControl_) {
        viewPlayControl_->stopControlTimer();
    }
}

void NQMoviePlayerViewController::NQPlayControlEnd() {
    if (viewPlayControl_) {
        viewPlayControl_->startControlTimer();
    }
}

void NQMoviePlayerViewController::NQPlayControlPlay() {
    // When the process says to go on over 3G, the stream is started afresh and not resumed. The
    // flags need no care on this path, since the release has already cleared them.
    if (playProcess_->shouldKeepOnPlayingVia3G()) {
        releaseMoviePlayer();
        if (viewCenterPlayControl_) {
            viewCenterPlayControl_->addLoading();
        }
        playProcess_->retryStart();
        return;
    }
    setPlayerFlag(kIsPauseByUser, false);
    updatePauseStateOfBars(false);
    if (moviePlayer_) {
        moviePlayer_->play();
    }
    // Undoes the pause ad that a pause by the user prepares, so it does not appear over a running
    // film.
    playProcess_->cancelAdPause();
    if (playProcess_->isPlayOnline()) {
        NQPlayControlEnd();
    } else {
        playSpeedText_ = "本地播放";
        if (viewBottomPlayControl_) {
            viewBottomPlayControl_->updatePlaySpeed(playSpeedText_);
        }
    }
}

void NQMoviePlayerViewController::NQPlayControlPause() {
    NQPlayControlPause(true);
}

// Both kinds of pause update the bars and submit the position. Only a pause by the user sets the
// flag and prepares a pause ad; an interruption passes false.
void NQMoviePlayerViewController::NQPlayControlPause(bool byUser) {
    if (byUser) {
        setPlayerFlag(kIsPauseByUser, true);
    }
    updatePauseStateOfBars(true);
    if (!isFrontAdOn() && moviePlayer_) {
        const double current = moviePlayer_->currentPlaybackTime();
        playProcess_->updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(isFinite(current) ? current : 0,
                                                                                moviePlayer_->duration(), true);
    }
    if (moviePlayer_) {
        moviePlayer_->pause();
    }
    if (byUser) {
        playProcess_->prepareAdPause();
    }
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlChangePlaybacktime(int seconds) {
    if (!moviePlayer_) {
        return;
    }
    // Going back to the very start of a stream with ads in front opens the plain movie address
    // with no ad time, so the ads are not played again. Only the facade is replaced: the process,
    // the timers and the flags go on.
    if (seconds < 1 && moviePlayer_->adduration() > 0 && !hasPlayerFlag(kIsPlayLocalFile) && movieURL_) {
        releaseFacade();
        createFacade(movieURL_->absoluteString(), 0, 2, 0);
        if (moviePlayer_) {
            startPosition_ = 0;
            moviePlayer_->setInitialPlaybackTime(0);
            moviePlayer_->prepareToPlay();
        }
        return;
    }
    // Other negative positions are refused, but the control timer still restarts because the
    // user's action is over.
    if (seconds < 0) {
        NQPlayControlEnd();
        return;
    }
    // A jump into the tail turns tail skipping off, so the next tick does not throw the user out
    // of the part just chosen; a jump back before it turns skipping on again. This is settled
    // before the position changes.
    playProcess_->skipMovieTailOnPlayBackTimeWithFinishBlock(
        seconds, [this](bool, bool skip) { setPlayerFlag(kIsTailSkipDisabled, skip); });
    moviePlayer_->setCurrentPlaybackTime(seconds);
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlHorizonPanGestureMoved(bool towardsLeft) {
    if (isFrontAdOn()) {
        return;
    }
    // Repeated for each movement, which keeps the controls visible until
    // NQPlayControlHorizonPanGestureEnded restarts the timer.
    NQPlayControlBegin();
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->touchesMovingByPanGesture(towardsLeft);
    }
}

void NQMoviePlayerViewController::NQPlayControlHorizonPanGestureEnded() {
    if (isFrontAdOn()) {
        return;
    }
    if (viewBottomPlayControl_) {
        viewBottomPlayControl_->touchesEndMoveByPanGesture();
    }
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlSwitchCodeType(int codeRate) {
    NQPlayControlBegin();
    addPlayStatisticsWithErrorCodeAndStatus(0, 0);
    // Read before the release, which drops the facade, so that the new definition continues at the
    // same place. A missing facade or an unusable time starts at 0.
    const double T = moviePlayer_ ? moviePlayer_->currentPlaybackTime() : 0;
    releaseMoviePlayer();
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->addLoading();
    }
    playProcess_->switchVideoCodeTypeFromOffset(codeRate, isFinite(T) ? static_cast<int>(T) : 0);
    // The choice becomes the default for later plays as well, not just for this one.
    SettingManager::setDefaultBitrateOfPlay(codeRate);
}

void NQMoviePlayerViewController::NQPlayControlSwitchScalePlayerStyle(int percent, int /*playerStyle*/) {
    if (!moviePlayer_) {
        return;
    }
    // Stored in the playing info too, because NQMoviePlayerPrepared reads it back for the next
    // facade. The style argument is ignored and the full-screen style is used.
    playProcess_->playingInfo()->setScale(static_cast<float>(percent));
    moviePlayer_->refreshMoviePlayerViewWithScalePlayerStyle(percent, 1);
}

void NQMoviePlayerViewController::NQPlayControlSwitchPlayerScalingMode() {
    if (moviePlayer_) {
        moviePlayer_->changeMoviePlayScalingMode();
    }
}

void NQMoviePlayerViewController::NQPlayControlScreenLocked(bool locked) {
    // This bit outlives releaseMoviePlayer, so a locked screen stays locked across episodes until
    // a switch of style unlocks it.
    setPlayerFlag(kIsScreenLocked, locked);
}

// Ends the play without closing the player's window, which is left to the caller.
void NQMoviePlayerViewController::NQPlayControlExit() {
    addPlayStatisticsWithErrorCodeAndStatus(0, 0);
    post(kHideToastNotification);
    // A follow still registering keeps its box over the whole window; its answer finds no player to close it.
    removeLoading();
    releaseMoviePlayer();
    if (viewPlayControl_) {
        viewPlayControl_->stopControlTimer();
    }
    // Comes last, when the release has already handed the final position to the history, so
    // listeners that refresh can show it.
    post(kNQRefreshAfterPlayerBackNotification);
}

void NQMoviePlayerViewController::NQPlayControlRetry() {
    NQPlayControlBegin();
    releaseMoviePlayer();
    if (viewCenterPlayControl_) {
        viewCenterPlayControl_->addLoading();
    }
    // The process is asked again after the release has stopped it, as in the other commands that
    // start a stream anew.
    playProcess_->retryStart();
}

void NQMoviePlayerViewController::NQPlayControlPlayNextEpisode() {
    releaseMoviePlayer();
    hideTopBarControls();
    // Shown after the release so that it covers the container from which the picture has just been
    // removed.
    showPlayLoadingView();
    playProcess_->startWithNextWithFailureBlock(nullptr);
}

void NQMoviePlayerViewController::NQPlayControlSelectEpisodeWithPlayerStyle(const std::shared_ptr<VideoModel>& video,
                                                                            int playerStyle) {
    // In download mode a tap on an episode picks it for download and leaves the running play
    // alone.
    if (episodeType_ == 2) {
        selectEpisodeForDownload(video, playerStyle);
        return;
    }
    if (episodeType_ == 1 && video) {
        const std::string playing = playProcess_->playingInfo()->vid().value_or("");
        const std::string id = video->id().value_or("");
        // Tapping the episode that is already playing, or one that cannot be played, changes
        // nothing; only the control timer restarts. A video without an id counts as an empty
        // string and equals a play that has none.
        if (id != playing && video->isPlaySupported()) {
            seekingPastUnplayable_ = false; // the user's choice, not a skip past a failure
            addPlayStatisticsWithErrorCodeAndStatus(0, 0);
            releaseMoviePlayer();
            hideTopBarControls();
            showPlayLoadingView();
            playProcess_->switchEpisode(id);
        }
    }
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlSwitchEpisodePage(int page) {
    playProcess_->switchPage(page);
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlSwitchEpisodeType(int episodeType) {
    episodeType_ = episodeType;
    episodePaneDidSwitchEpisodeType(episodeType);
    if (viewBehindPlayControl_) {
        // Both the pane and the panel learn the new type, whichever is visible, so they agree
        // after a switch of style. The panel goes to its default tab before its episodes change
        // mode.
        viewBehindPlayControl_->slideToTabAtIndex(viewBehindPlayControl_->defaultTabIndex());
        viewBehindPlayControl_->updateEpisodeType(episodeType);
    }
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlSwitchDownloadCodeType(int /*codeRate*/) {
    if (viewBehindPlayControl_) {
        // The rate is ignored here because the tool bar keeps the choice itself. The current page
        // is laid out again so that its episodes follow the change.
        viewBehindPlayControl_->refreshLayout(playProcess_->currPage());
    }
    NQPlayControlEnd();
}

void NQMoviePlayerViewController::NQPlayControlGotoDownload() {
    // Nothing beyond stopping the control timer happens here; the tool bar reports the same tap to
    // its own delegate after this command returns.
    NQPlayControlBegin();
}
