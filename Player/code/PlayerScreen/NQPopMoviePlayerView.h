#pragma once

// NQPopMoviePlayerView: the one container in which the app plays anything. A pop-up over the app window that
// hosts the player controller in a navigation controller with its bar hidden, above a full-screen black
// backdrop. Every play request takes the shared container (sharedPopMoviePlayer), calls one of the five play
// entries and then the class operation show(); every entry opens the player in full-screen style. Closing goes
// through dismiss() or the tool bar's back button. The container also shows the player's tips and 2G/3G
// warnings and forwards interruption bits to the controller.
//
// Ownership: the class-level reference owns the container; the container owns the navigation controller, the
// player controller (also held weakly as playControlDelegate, the receiver of its commands), the drag gesture
// and the backdrop. Observes "gestureIsEnabledDidChangeResolution" and becoming active from creation to
// destruction.
// Thread: main thread, except sharedPopMoviePlayer (creation is locked, so two callers make one container).

#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/Escape.h"
#include "ui/NQCustomPopView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ui {
class NavigationController;
class PanGestureRecognizer;
} // namespace ui
namespace ns {
struct Notification;
}
class NQMoviePlayerViewController;
class NQPlayControlDelegate;

inline constexpr const char* kNQPopMoviePlayerDismissNotification = "NQPopMoviePlayerDismissNotification";

class NQPopMoviePlayerView : public NQCustomPopView, public NQPlayerToolBarDelegate, public ui::Escapable {
public:
    // Use sharedPopMoviePlayer(); public for make_shared.
    NQPopMoviePlayerView();
    ~NQPopMoviePlayerView() override;

    std::string className() const override { return "NQPopMoviePlayerView"; }

    // --- Class operations ---
    // The shared container, made when there is none.
    static std::shared_ptr<NQPopMoviePlayerView> sharedPopMoviePlayer();
    // The shared container or null; never makes one.
    static std::shared_ptr<NQPopMoviePlayerView> sharedPopMoviePlayerIfExisted();
    // The shared container's initMoviePlayerStyle; 0 without a container.
    static int getInitialPlayerStyle();
    // A drag of the floating window is under way; NO without a container.
    static bool isTouchMoving();
    // Shows the backdrop and then the shared container (nothing without one).
    static void show();
    // Closes the player and lets the shared container go; without a container only the status bar style.
    static void dismiss(bool animated);
    // Kind 0 play, 1 download: the traffic warning on a cellular network; true when shown.
    static bool show3GTip(int kind);
    // Toasts in the player's current layout; nothing without a container.
    static void showTip(const std::string& text);
    static void showTipInCenter(const std::string& text);
    // Restores the floating window to the half-screen player (nothing unless floating).
    static void switchFloatingToZoomIn();
    // Fills the jump dispatcher's player targets (play an album or video, a live address, a signed live stream;
    // close; dismiss) with this container's entries. The app calls it once at launch.
    static void installNavigationEntries();

    // --- Play entries: each marks the request as opened in full screen and forwards it unchanged ---
    void refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(
        int movieType, const std::string& movieId, const std::string& vid, int offset, const std::string& title,
        int playFrom);
    void refreshPopMoviePlayerWithLivingUrlAndStreamCodeAndTmAndTitleAndPlayFrom(const std::string& url,
                                                                                 const std::string& streamCode,
                                                                                 const std::string& tm,
                                                                                 const std::string& title,
                                                                                 int playFrom);
    void refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(const std::string& url, const std::string& title,
                                                               int playFrom);
    void refreshPopMoviePlayerWithiTunesFilePathAndTitleAndPlayFrom(const std::string& path, const std::string& title,
                                                                    int playFrom);
    void refreshPopMoviePlayerWithDownloadedVidAndTitleAndPlayFrom(const std::string& vid, const std::string& title,
                                                                   int playFrom);

    // Lays the container out over the window in full-screen style (the argument is ignored).
    void show(bool animated) override;

    // Interruption bits, passed unchanged to the controller.
    void playInterrupt(std::uint32_t bits);
    void playResume(std::uint32_t bits);

    // Tool bar: only action 1 (back) closes the player, without the dismiss notification.
    void playerToolBarActionSelected(int action, bool selected) override;
    // Escape takes the back button's step (full screen: the top bar's back; half screen: the tool bar's). The
    // floating window covers little: Escape then belongs to the page under it.
    bool accessibilityPerformEscape() override;

    // Drag of the half-screen player towards the floating window: the zoom gesture's current event, or one
    // event given by its state (1 began, 2 changed, 3 ended; others are ignored) and the touch in the interface
    // as the user sees it (the landscape screen). Ignored in full-screen style.
    void handleZoomPan();
    void handleZoomPan(int state, const ui::Point& location);
    // Settles a drag that leaving the app cut off (no ended event came): to the half-screen player or the
    // floating window, by where the container's top edge is.
    void applicationDidBecomeActive();
    void gestureIsEnabled(const ns::Notification& notification);

    // --- State ---
    const std::shared_ptr<NQMoviePlayerViewController>& popMoivePlayer() const { return popMoivePlayer_; }
    const std::shared_ptr<ui::NavigationController>& rootController() const { return rootController_; }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    const std::shared_ptr<ui::PanGestureRecognizer>& zoomGesture() const { return zoomGesture_; }
    const std::shared_ptr<NQCustomPopView>& backgroundView() const { return backgroundView_; }
    bool isFloating() const { return isFloating_; }
    bool isSlideToFinish() const { return isSlideToFinish_; }
    // The container's frame in the interface as the user sees it (the landscape screen).
    ui::Rect interfaceFrame() const;
    bool is3GDownTipShowed() const { return is3GDownTipShowed_; }
    int initMoviePlayerStyle() const { return initMoviePlayerStyle_; }

    void didMoveToWindow() override;

    static constexpr double kCloseAnimationDuration = 0.25;

private:
    // The first call after construction, once a shared_ptr owns the container.
    void setUp();
    void showToast(const std::string& text, bool centered);
    void rewireController(bool withToolBar);
    void closeBackdrop();
    // The close under way: a second dismiss during the shrinking animation must not close (and notify) twice.
    std::function<void()> pendingClose_;
    // The steps both closes share after the player stopped: off the window, and the shared reference gone.
    static void releaseShared();
    // Floating window (NQPopMoviePlayerViewFloating.cpp).
    void setInterfaceFrame(const ui::Rect& frame);
    void dragMoved(const ui::Point& location);
    void finishSlide();
    // To the full frame (restore) or the floating window in one animation; a restore may show the backdrop when
    // it ends.
    void settleDrag(bool restore, bool showBackdrop);
    void resetDrag();

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<NQMoviePlayerViewController> popMoivePlayer_;
    bool isFloating_ = false;
    bool is3GDownTipShowed_ = false;
    std::shared_ptr<ui::NavigationController> rootController_;
    std::shared_ptr<ui::PanGestureRecognizer> zoomGesture_;
    bool isTouchMoving_ = false;
    ui::Point aTouchStartLocation_;
    ui::Point aTouchCurLocation_;
    bool isSlideToFinish_ = false;
    bool isStartFromZoomIn_ = false;
    bool isGestureConfiged_ = false;
    int initMoviePlayerStyle_ = 0;
    std::shared_ptr<NQCustomPopView> backgroundView_;
    ns::Subscription gestureObservation_;
    ns::Subscription activeObservation_;

    // The class-level reference. Never destroyed: a player still open when the process exits must not be torn
    // down after the notification centre and the run loop it reports to.
    static std::shared_ptr<NQPopMoviePlayerView>& shared();
    static std::mutex creationLock_;
};
