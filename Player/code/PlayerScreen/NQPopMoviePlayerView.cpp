/*
 * Runs the life of the one player container, from creation to release. A play request fetches the
 * shared container, hands the media to the player controller through a play entry, and then show()
 * puts up the backdrop and lays out the container, navigation view and player. Two paths end it,
 * dismiss() and the tool bar's back action: both tell the controller to exit, take the views off
 * the window and drop the shared reference only if it still points at the same container. The
 * shared reference is read and changed under creationLock_, and callers work on their own strong
 * copy, so a container outlives its release until the running call is done.
 */
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQPlayerBackStep.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/PlayerScreenMetrics.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "ui/NQImageView.h"
#include "ui/NQToastView.h"

std::mutex NQPopMoviePlayerView::creationLock_;

// Returns a reference to the slot itself, so callers can fill or empty it. Every caller here holds
// creationLock_ while using that reference.
std::shared_ptr<NQPopMoviePlayerView>& NQPopMoviePlayerView::shared() {
    static auto* holder = new std::shared_ptr<NQPopMoviePlayerView>();
    return *holder;
}

namespace {

using playerscreen::screenH;
using playerscreen::screenW;

// Undoes the light style that show(bool) sets; both closing paths call it.
void restoreStatusBarStyle() {
    ui::Application::shared()->setStatusBarStyle(playerscreen::systemSevenOrLater() ? ui::StatusBarStyle::Default
                                                                                    : ui::StatusBarStyle::BlackOpaque);
}

} // namespace

// Only builds what needs no shared_ptr to this object. The controller, gesture and observers wait
// for setUp(), because shared_from_this() throws std::bad_weak_ptr until an owner exists.
NQPopMoviePlayerView::NQPopMoviePlayerView() : NQCustomPopView(ui::Rect()) {
    viewBack()->setBackgroundColor(ui::Color::clearColor());
    viewContent()->setFrame(ui::Rect(0, 0, screenW(), screenH()));
    viewContent()->setBackgroundColor(ui::Color::clearColor());
    viewContent()->setClipsToBounds(true);
    bCloseWhenClickBack = 0;
    bShowAtCenter = 0;
}

// Takes the backdrop down as well, for a container that goes without passing through dismiss() or
// the tool bar. After either of those the call finds no backdrop and does nothing.
NQPopMoviePlayerView::~NQPopMoviePlayerView() {
    closeBackdrop();
    gestureObservation_.reset();
    activeObservation_.reset();
}

// Builds the chain view content, navigation controller, player controller, then connects commands
// and reports. The player controller comes first because the navigation controller takes it as its
// root.
void NQPopMoviePlayerView::setUp() {
    auto me = std::static_pointer_cast<NQPopMoviePlayerView>(shared_from_this());

    popMoivePlayer_ = NQMoviePlayerViewController::create();
    // The container lies turned to the interface orientation: its own bounds are the screen as the user sees it.
    popMoivePlayer_->view()->setFrame(ui::Rect(0, 0, screenH(), screenW()));
    popMoivePlayer_->setWantsFullScreenLayout(true);
    popMoivePlayer_->updateFloating(false);

    rootController_ = std::make_shared<ui::NavigationController>(popMoivePlayer_);
    rootController_->setNavigationBarHidden(true);
    // Width and height are swapped against the constructor's frame: with screenW() 320 and
    // screenH() 568 the content becomes 568 wide and 320 high.
    viewContent()->setFrame(ui::Rect(0, 0, screenH(), screenW()));
    rootController_->view()->setFrame(ui::Rect(0, 0, screenH(), screenW()));
    viewContent()->addSubview(rootController_->view());

    setFBottomSpace(0);

    // Both directions between container and player are weak here. The container already owns the
    // controller through popMoivePlayer_, so a strong reference back would keep the two alive
    // forever.
    playControlDelegate_ = std::weak_ptr<NQPlayControlDelegate>(popMoivePlayer_);
    popMoivePlayer_->setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate>(me));

    zoomGesture_ = std::make_shared<ui::PanGestureRecognizer>(
        ns::guard(this, [this](ui::GestureRecognizer&) { handleZoomPan(); }));
    addGestureRecognizer(zoomGesture_);

    auto center = ns::NotificationCenter::shared();
    gestureObservation_ =
        center->addObserver(kGestureIsEnabledDidChangeResolution, nullptr,
                            ns::guard(this, [this](const ns::Notification& n) { gestureIsEnabled(n); }));
    activeObservation_ =
        center->addObserver(ui::ApplicationDidBecomeActiveNotification, nullptr,
                            ns::guard(this, [this](const ns::Notification&) { applicationDidBecomeActive(); }));
}

// ---------------------------------------------------------------------------------------------------------------
// Class operations

std::shared_ptr<NQPopMoviePlayerView> NQPopMoviePlayerView::sharedPopMoviePlayer() {
    // The lock stays held through setUp(), so two threads cannot build two containers. The mutex
    // is not recursive: nothing reached from setUp() may call sharedPopMoviePlayer(),
    // sharedPopMoviePlayerIfExisted() or a class operation that uses them.
    std::lock_guard lock(creationLock_);
    auto& current = shared();
    if (!current) {
        auto container = std::make_shared<NQPopMoviePlayerView>();
        container->setUp();
        container->initMoviePlayerStyle_ = 0;
        container->isFloating_ = false;
        container->is3GDownTipShowed_ = false;
        // Stored last, after setUp() and the initial state, so an exception on the way leaves the
        // slot empty and the next call starts anew.
        current = container;
    }
    return current;
}

std::shared_ptr<NQPopMoviePlayerView> NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted() {
    std::lock_guard lock(creationLock_);
    // Returns a copy, so the caller's container stays alive even if releaseShared() runs in the
    // meantime.
    return shared();
}

int NQPopMoviePlayerView::getInitialPlayerStyle() {
    auto container = sharedPopMoviePlayerIfExisted();
    // 0 until a play entry has run on the container, 1 afterwards. The back step from full screen
    // asks for this value.
    return container ? container->initMoviePlayerStyle_ : 0;
}

bool NQPopMoviePlayerView::isTouchMoving() {
    auto container = sharedPopMoviePlayerIfExisted();
    return container && container->isTouchMoving_;
}

void NQPopMoviePlayerView::show() {
    auto container = sharedPopMoviePlayerIfExisted();
    if (!container) {
        return;
    }
    // Made once per container and shown before it, so the backdrop lies underneath. A later show()
    // reuses it and only makes it visible again.
    if (!container->backgroundView_) {
        container->backgroundView_ = std::make_shared<NQCustomPopView>(ui::Rect(0, 0, screenW(), screenH()));
        container->backgroundView_->setBackgroundColor(ui::Color::blackColor());
        container->backgroundView_->bCloseWhenClickBack = 0;
        container->backgroundView_->show(false);
    }
    container->backgroundView_->setHidden(false);
    container->show(false);
}

void NQPopMoviePlayerView::releaseShared() {
    // Declared outside the locked block so that the last reference may drop after the mutex is
    // free. A destructor running under the lock would block as soon as anything it reaches asks
    // for the shared container.
    std::shared_ptr<NQPopMoviePlayerView> gone;
    {
        std::lock_guard lock(creationLock_);
        gone = std::move(shared());
    }
    // The controller goes with the container, after it left the window.
}

void NQPopMoviePlayerView::dismiss(bool animated) {
    auto container = sharedPopMoviePlayerIfExisted();
    if (container && container->pendingClose_) {
        // Already closing: an immediate close (the player exiting on a failure) ends it now; another animated one
        // changes nothing.
        if (!animated) {
            // A copy is called because the closing steps set pendingClose_ to null. Calling the
            // field directly would destroy the function, with its captured container and flag,
            // while it is still running.
            auto pending = container->pendingClose_;
            pending();
        }
        return;
    }
    if (container) {
        // The backdrop goes before the animation starts, so the page below is uncovered while the
        // player shrinks.
        container->closeBackdrop();
    }
    // Stands before the null check so that the style is restored even when there is no container
    // to close.
    restoreStatusBarStyle();
    if (!container) {
        return;
    }
    // The closing steps can be called twice: by an immediate dismiss during the animation and
    // again by the animation's completion. The flag lives in a shared_ptr because the lambda is
    // copied into pendingClose_ and into the completion, and all copies must see the same value.
    auto done = std::make_shared<bool>(false);
    auto finish = [container, done] {
        if (*done) {
            return;
        }
        *done = true;
        // Breaks the cycle in which the container holds a function that holds the container; left
        // in place, it would keep the container from being destroyed.
        container->pendingClose_ = nullptr;
        // The player is told to exit while its view is still on the window and the container still
        // shared; only then do close() and releaseShared() follow.
        if (auto delegate = container->playControlDelegate()) {
            delegate->NQPlayControlExit();
        }
        container->close(false);
        // Only the container that is still the shared one is let go: a new request may already have made another.
        if (sharedPopMoviePlayerIfExisted() == container) {
            releaseShared();
        }
        ui::Application::shared()->setStatusBarHidden(false);
        // Posted last, so an observer that asks for the shared container gets null or a newer one,
        // not the container just closed.
        ns::NotificationCenter::shared()->post(kNQPopMoviePlayerDismissNotification);
    };
    if (!animated) {
        finish();
        return;
    }
    // Set before the animation starts, so a second dismiss arriving at any time during it finds
    // the close under way.
    container->pendingClose_ = finish;
    const double W = screenW();
    const double H = screenH();
    ui::View::animate(
        kCloseAnimationDuration, 0, ui::ViewAnimationOptionNone,
        [container, W, H] {
            // Shrinks towards the bottom right corner: on a 320 by 568 screen the frame ends as
            // (320, 568, 0, 0). The player gets an empty layout in the same block, so its views
            // shrink along with the container.
            container->setFrame(ui::Rect(W, H, 0, 0));
            if (auto delegate = container->playControlDelegate()) {
                delegate->NQPlayControlRefreshLout(ui::Rect());
            }
        },
        [container, finish, W, H](bool) {
            // The completion ignores whether the animation finished, so an interrupted one closes
            // too. If an immediate dismiss already closed the player, only the two spaces are set
            // and finish() returns at its flag.
            container->setFLeftSpace(static_cast<float>(W));
            container->setFTopSpace(static_cast<float>(H));
            finish();
        });
}

bool NQPopMoviePlayerView::show3GTip(int kind) {
    // An exact comparison: any network type other than "3G" gives no warning.
    if (NetworkReachability::currentNetType() != "3G") {
        return false;
    }
    auto container = sharedPopMoviePlayerIfExisted();
    if (!container) {
        return false;
    }
    if (kind == 1) {
        // The download warning appears once per container: the first download returns true, a
        // second returns false, and a new container starts over. The viewing warning (kind 0) has
        // no such memory and is shown on each call.
        if (container->is3GDownTipShowed_) {
            return false;
        }
        container->is3GDownTipShowed_ = true;
        showTip("您使用2G/3G网络下载会消耗流量");
        return true;
    }
    if (kind == 0) {
        showTip("您使用2G/3G网络观看会消耗流量");
        return true;
    }
    return false;
}

void NQPopMoviePlayerView::showTip(const std::string& text) {
    if (auto container = sharedPopMoviePlayerIfExisted()) {
        container->showToast(text, false);
    }
}

void NQPopMoviePlayerView::showTipInCenter(const std::string& text) {
    if (auto container = sharedPopMoviePlayerIfExisted()) {
        container->showToast(text, true);
    }
}

void NQPopMoviePlayerView::showToast(const std::string& text, bool centered) {
    // Only style 1 counts as full screen; any other style, or no controller, takes the half-screen
    // toasts.
    const bool full = popMoivePlayer_ && popMoivePlayer_->playerStyle() == 1;
    auto toast = NQToastView::sharedView();
    if (centered) {
        if (full) {
            toast->showInFullAndCenterWithText(true, text);
        } else {
            toast->showInHalfAndCenterWithText(true, text);
        }
    } else if (full) {
        toast->showInFullScreenWithText(true, text);
    } else {
        toast->showInHalfScreenWithText(true, text);
    }
}

void NQPopMoviePlayerView::installNavigationEntries() {
    // The targets hold no container: each one looks up the shared container when it runs, so they
    // remain valid after a player was dismissed. The play targets create it if needed, call the
    // entry and then show(), in that order, so the controller has its media before it is laid out.
    auto& targets = ViewControllerNavManager::targets();
    targets.playMovie = [](int albumType, const std::string& albumId, const std::string& vid, int offset,
                           const std::string& title, int playFrom) {
        sharedPopMoviePlayer()->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
            albumType, albumId, vid, offset, title, playFrom);
        show();
    };
    targets.playLivingUrl = [](const std::string& url, const std::string& title, int playFrom) {
        sharedPopMoviePlayer()->refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(url, title, playFrom);
        show();
    };
    targets.playLivingStream = [](const std::string& url, const std::string& streamCode, const std::string& tm,
                                  const std::string& title, int playFrom) {
        sharedPopMoviePlayer()->refreshPopMoviePlayerWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(
            url, streamCode, tm, title, playFrom);
        show();
    };
    targets.playDownloaded = [](const std::string& vid, const std::string& title, int playFrom) {
        sharedPopMoviePlayer()->refreshPopMoviePlayerWithDownloadedVidAndTitleAndPlayFrom(vid, title, playFrom);
        show();
    };
    targets.playImportedFile = [](const std::string& path, const std::string& title, int playFrom) {
        sharedPopMoviePlayer()->refreshPopMoviePlayerWithiTunesFilePathAndTitleAndPlayFrom(path, title, playFrom);
        show();
    };
    targets.closePlayer = [](bool animated) {
        if (auto container = sharedPopMoviePlayerIfExisted()) {
            // Closes only the view of an existing container. The exit command, the release of the
            // shared reference and the notification belong to dismissPlayer below.
            container->close(animated);
        }
    };
    targets.dismissPlayer = [](bool animated) { dismiss(animated); };
}

// ---------------------------------------------------------------------------------------------------------------
// Play entries

void NQPopMoviePlayerView::rewireController(bool withToolBar) {
    // Points the command receiver at the current controller again after a refresh. Without
    // withToolBar, the tool bar delegate stays as setUp() or an earlier call left it.
    playControlDelegate_ = std::weak_ptr<NQPlayControlDelegate>(popMoivePlayer_);
    if (withToolBar) {
        auto me = std::static_pointer_cast<NQPopMoviePlayerView>(shared_from_this());
        popMoivePlayer_->setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate>(me));
    }
}

void NQPopMoviePlayerView::refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
    int movieType, const std::string& movieId, const std::string& vid, int offset, const std::string& title,
    int playFrom) {
    // The floating flag and the style are set before the controller is called, so code that asks
    // getInitialPlayerStyle() during the refresh already gets 1. The other four entries keep the
    // same order.
    isFloating_ = false;
    initMoviePlayerStyle_ = 1;
    popMoivePlayer_->refreshWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(movieType, movieId, vid, offset,
                                                                                      title, playFrom);
    rewireController(true);
}

void NQPopMoviePlayerView::refreshPopMoviePlayerWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(
    const std::string& url, const std::string& streamCode, const std::string& tm, const std::string& title,
    int playFrom) {
    isFloating_ = false;
    initMoviePlayerStyle_ = 1;
    popMoivePlayer_->refreshWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(url, streamCode, tm, title, playFrom);
    rewireController(false);
}

void NQPopMoviePlayerView::refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(const std::string& url,
                                                                                 const std::string& title,
                                                                                 int playFrom) {
    isFloating_ = false;
    initMoviePlayerStyle_ = 1;
    popMoivePlayer_->refreshWithLivingUrlAndTitleAndPlayFrom(url, title, playFrom);
    rewireController(false);
}

void NQPopMoviePlayerView::refreshPopMoviePlayerWithiTunesFilePathAndTitleAndPlayFrom(const std::string& path,
                                                                                      const std::string& title,
                                                                                      int playFrom) {
    // Local playback, here and in the downloaded entry below, does no rewiring and relies on the
    // links made in setUp().
    isFloating_ = false;
    initMoviePlayerStyle_ = 1;
    popMoivePlayer_->refreshWithiTunesFilePathAndTitleAndPlayFrom(path, title, playFrom);
}

void NQPopMoviePlayerView::refreshPopMoviePlayerWithDownloadedVidAndTitleAndPlayFrom(const std::string& vid,
                                                                                     const std::string& title,
                                                                                     int playFrom) {
    isFloating_ = false;
    initMoviePlayerStyle_ = 1;
    popMoivePlayer_->refreshWithDownloadedVidAndTitleAndPlayFrom(vid, title, playFrom);
}

// ---------------------------------------------------------------------------------------------------------------
// Showing

void NQPopMoviePlayerView::show(bool /*animated*/) {
    // The base class shows the view first; the frames set below then override whatever position it
    // chose.
    NQCustomPopView::show(false);
    const double W = screenW();
    const double H = screenH();
    setFrame(ui::Rect(W, H, 0, 0));
    // Must come before the bounds are read: after the zero-size frame above they would be empty.
    // With W 320 and H 568 the bounds then read 568 by 320, and the content, player and navigation
    // views all receive that same rectangle.
    setFrame(ui::Rect(0, 0, W, H));
    // Inside, the container's bounds are the screen as the user sees it (H wide, W high).
    const ui::Rect inside(0, 0, bounds().size.width, bounds().size.height);
    viewContent()->setFrame(inside);
    if (auto delegate = playControlDelegate()) {
        // The layout is sent before the switch to style 1 (full screen), so the controller already
        // knows its rectangle when it changes style.
        delegate->NQPlayControlRefreshLout(inside);
        delegate->NQPlayControlSwitchPlayerStyle(1);
    }
    if (popMoivePlayer_) {
        // Brings slot 6, the panel below the player, back to full opacity and slot 2, the bottom
        // bar, back to visible, in case an earlier layout had faded or hidden them. A slot without
        // a view is skipped.
        if (auto behind = popMoivePlayer_->getPlayControlViewForLayout(6)) {
            behind->setAlpha(1.0);
        }
        if (auto bottom = popMoivePlayer_->getPlayControlViewForLayout(2)) {
            bottom->setHidden(false);
        }
        popMoivePlayer_->view()->setFrame(inside);
    }
    if (rootController_) {
        rootController_->view()->setFrame(inside);
    }
    ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void NQPopMoviePlayerView::didMoveToWindow() {
    // The navigation controller's view sits in a plain view, not under a parent controller: nobody else tells it
    // that it appears or goes.
    if (!rootController_) {
        return;
    }
    // Called on entering and on leaving a window, so the current window tells which of the two
    // happened.
    const bool onWindow = window() != nullptr;
    // Testing both appeared and appearing keeps the calls balanced: a repeated move onto a window
    // starts no second appearance, and a container that was not shown gets no disappearance. Each
    // begin is ended at once because nothing is animated here.
    if (onWindow && !rootController_->isAppeared() && !rootController_->isAppearing()) {
        rootController_->beginAppearanceTransition(true, false);
        rootController_->endAppearanceTransition();
    } else if (!onWindow && (rootController_->isAppeared() || rootController_->isAppearing())) {
        rootController_->beginAppearanceTransition(false, false);
        rootController_->endAppearanceTransition();
    }
}

void NQPopMoviePlayerView::closeBackdrop() {
    if (!backgroundView_) {
        return;
    }
    backgroundView_->close(false);
    // Clearing the field makes a second call do nothing and lets the next show() build a new
    // backdrop.
    backgroundView_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Interruptions, tool bar, gestures

void NQPopMoviePlayerView::playInterrupt(std::uint32_t bits) {
    if (popMoivePlayer_) {
        popMoivePlayer_->playInterrupt(bits);
    }
}

void NQPopMoviePlayerView::playResume(std::uint32_t bits) {
    if (popMoivePlayer_) {
        popMoivePlayer_->playResume(bits);
    }
}

bool NQPopMoviePlayerView::accessibilityPerformEscape() {
    if (isFloating_) {
        return false;
    }
    // The back step can release the shared reference, which may be the last one. This copy keeps
    // the object alive until the method returns.
    const auto keep = weak_from_this().lock();
    const auto delegate = playControlDelegate();
    // A delegate that is gone, or is not the player controller, yields null here and leads to the
    // tool bar's step.
    const auto controller = std::dynamic_pointer_cast<NQMoviePlayerViewController>(delegate);
    if (controller && controller->playerStyle() == 1) {
        // Passes the style query as a function instead of a value. In full screen the step is
        // shared with the top bar's back and need not close the player.
        playerBackFromFullScreen([] { return getInitialPlayerStyle(); }, delegate, true);
    } else {
        // Runs the same code as a tap on the tool bar's back button, so the player closes at once.
        playerToolBarActionSelected(1, false);
    }
    return true;
}

void NQPopMoviePlayerView::playerToolBarActionSelected(int action, bool /*selected*/) {
    if (action != 1) {
        return;
    }
    // Keeps the container alive to the end of this method, since releaseShared() below may drop
    // the only other reference.
    auto me = std::static_pointer_cast<NQPopMoviePlayerView>(shared_from_this());
    restoreStatusBarStyle();
    setFLeftSpace(static_cast<float>(screenW()));
    setFTopSpace(static_cast<float>(screenH()));
    if (auto delegate = playControlDelegate()) {
        // Same order as in dismiss(): exit the player, remove the views, then let go of the shared
        // reference. There is no animation, so pendingClose_ is not involved.
        delegate->NQPlayControlExit();
    }
    closeBackdrop();
    close(false);
    // If a new request has already replaced the shared container, that one must stay.
    if (sharedPopMoviePlayerIfExisted() == me) {
        releaseShared();
    }
}

void NQPopMoviePlayerView::gestureIsEnabled(const ns::Notification& notification) {
    if (!zoomGesture_) {
        return;
    }
    // Removing first makes repeated notifications harmless: two "true" in a row still leave the
    // gesture attached once. The field keeps the recognizer alive while it is detached, so a later
    // "true" can attach the same one again.
    removeGestureRecognizer(zoomGesture_.get());
    if (notification.object.boolValue()) {
        addGestureRecognizer(zoomGesture_);
    }
}
