#pragma once
// The full-screen boot screen shown over the window at launch and again after a long stay in the background. It
// shows the booting ad's picture (ads on and the picture cached) or else the next cached boot picture in
// rotation, counts down (the ad's duration, or 3 s for a boot picture: N + 1 ticks of 1 s), and then posts
// "BootingShowFinishedNotification" with object "1"; with nothing to show it posts "0" at once, inside show().
// A tap or an upward swipe on the bent corner at the bottom right curls the page away (0.5 s) and ends it early.
//
// A cached picture that is missing, truncated or no image counts as not cached: it is skipped (and fetched again
// for a later launch) and the countdown still ends.
//
// Ownership: ns::make before show(); the window holds it while shown. Timer, ad notifications and the curl's
// completion reach it through ns::guard. Thread: main thread only.
#include "Utility/NotificationNames.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>

namespace ns {
class Timer;
struct Notification;
} // namespace ns
namespace ui {
class Button;
class GestureRecognizer;
class SwipeGestureRecognizer;
class ImageView;
} // namespace ui

class NQAdView;

class NQBootingView : public NQCustomPopView, public ns::Object {
public:
    static constexpr int kBootAdType = 10;
    static constexpr int kAdImageCacheType = 2;
    static constexpr int kBootPictureSeconds = 3;
    static constexpr double kCurlSeconds = 0.5;
    static constexpr double kCornerCycleSeconds = 1.5;

    explicit NQBootingView(const ui::Rect& frame = ui::Rect(0, 0, 0, 0));
    ~NQBootingView() override;
    std::string className() const override { return "NQBootingView"; }

    void show(bool animated) override;
    void onBootingShowFinished(const std::string& finished);
    void startCloseViewTimer();
    void stopCloseViewTimer();

    const std::shared_ptr<ui::ImageView>& viewImgAdvertise() const { return viewImgAdvertise_; }
    const std::shared_ptr<ui::View>& backView() const { return backView_; }
    const std::shared_ptr<ui::View>& recognizerView() const { return recognizerView_; }
    const std::shared_ptr<ui::ImageView>& bendingAngleView() const { return bendingAngleView_; }
    const std::shared_ptr<ns::Timer>& closeTimer() const { return closeTimer_; }
    const std::shared_ptr<NQAdView>& adViewBooting() const { return adViewBooting_; }
    const std::shared_ptr<ui::Button>& btnCounter() const { return btnCounter_; }
    int counter() const { return counter_; }
    void setCounter(int counter) { counter_ = counter; }

    // The picture rules, also for tests: each puts its picture into viewImgAdvertise when it answers YES.
    bool shouldShowAdBooting();
    bool shouldShowCMSBooting();
    // The corner rectangle that ends the screen, in recognizerView's space.
    static ui::Rect cornerHitArea();
    // A page-curl exit is running (process-wide: gestures of every boot screen are ignored meanwhile).
    static bool isCurling();

protected:
    void didMake() override;

private:
    void onCloseViewTimerFun();
    void cornerGesture(ui::GestureRecognizer& recognizer);
    void onBootingViewJump();
    void adDidLoadNotification(const ns::Notification& notification);
    // Swipes are measured in the window, which does not turn with the interface: "up" as the user sees the
    // screen is whichever window direction the screen's up maps to.
    void updateSwipeDirection();
    // The cached picture of `url`, or null when missing or unreadable (an unreadable file is dropped).
    static std::shared_ptr<ui::Image> cachedPicture(const std::string& url);

    std::shared_ptr<ui::ImageView> viewImgAdvertise_;
    std::shared_ptr<ui::View> backView_;
    std::shared_ptr<ui::View> recognizerView_;
    std::shared_ptr<ui::ImageView> bendingAngleView_;
    std::shared_ptr<ns::Timer> closeTimer_;
    std::shared_ptr<NQAdView> adViewBooting_;
    std::shared_ptr<ui::Button> btnCounter_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipe_;
    int counter_ = 0;
    ns::Subscription adLoadObservation_;
    ns::Subscription adFinishObservation_;
};
