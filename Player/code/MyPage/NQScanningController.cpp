/*
 * Adds a back button, an overlay and a restart after movie playback to the platform's scanning
 * controller. The constructors only pass on and store settings; didMake then creates the overlay
 * and registers the observer, and both refer back to the controller weakly. On a phone loadView
 * adds that overlay to the view, so didMake has to run first. When a movie ends,
 * moviePlayerDidFinish restarts the capture and puts the overlay back if it was detached.
 */
#include "Player/code/MyPage/NQScanningController.h"

#include "Utility/DeviceManager.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"

namespace {

bool isPhone() {
    return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone;
}

} // namespace

// Callers of this shorter form get showLicense as true.
NQScanningController::NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                                           std::int32_t scanType)
    : NQScanningController(std::move(delegate), showCancel, oneDMode, true, scanType) {}

NQScanningController::NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                                           bool showLicense, std::int32_t scanType)
    : ZXingWidgetController(std::move(delegate), showCancel, oneDMode, showLicense), scanType_(scanType),
      showLicense_(showLicense) {
    setTitle(kTitle);
}

void NQScanningController::didMake() {
    addBackLeftBarButtonItem();
    ui::Rect frame = ui::Screen::mainScreen()->bounds();
    // The scan type is read here once, so a later setScanType does not move the overlay. Only the
    // origin changes; the size stays that of the whole screen.
    if (scanType_ == 1) {
        frame.origin = {0, DeviceManager::sysVersionCompareWith("7.0") >= 0 ? 64.0 : 44.0};
    }
    overlay_ = ns::make<OverlayView>(frame, showsCancel(), isOneDMode(), showLicense_);
    overlay_->setDelegate(ns::weakSelf<CancelDelegate>(this));
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), kMoviePlayerDidFinishNotification, nullptr,
        [this](const ns::Notification& notification) { moviePlayerDidFinish(notification); });
}

void NQScanningController::loadView() {
    ZXingWidgetController::loadView();
    view()->setBackgroundColor(ui::Color::whiteColor());
    if (isPhone()) {
        view()->addSubview(overlay_);
    }
}

void NQScanningController::addBackLeftBarButtonItem() {
    auto normal = ui::Image::imageNamed("nav_back_normal");
    // Without the picture the button still gets a 44 by 44 area to touch.
    auto button = std::make_shared<ui::Button>(ui::Rect({0, 0}, normal ? normal->size() : ui::Size{44, 44}));
    button->setImageForState(normal, ui::ControlStateNormal);
    button->setImageForState(ui::Image::imageNamed("nav_back_select"), ui::ControlStateHighlighted);
    button->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            // Outside a navigation controller a tap does nothing.
            if (auto navigator = navigationController()) {
                navigator->popViewControllerAnimated(true);
            }
        },
        ui::ControlEventTouchUpInside);
    navigationItem_.setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

bool NQScanningController::isOnScreen() {
    // The loaded test comes first, so view() is asked only for a view that already exists.
    return isViewLoaded() && view()->window() != nullptr;
}

void NQScanningController::moviePlayerDidFinish(const ns::Notification& /*notification*/) {
    // A movie ending elsewhere must not turn the camera on behind the user's back.
    if (!isOnScreen()) {
        return;
    }
    // Stopped without a cancel: the page embedding the scanner would take a cancel for the end of scanning.
    stopCapture();
    startCapture();
    // The superview test avoids adding an overlay that is still in place a second time.
    if (isPhone() && overlay_->superview() == nullptr) {
        view()->addSubview(overlay_);
    }
    // The new capture starts with no result points left on the overlay.
    overlay_->setPoints({});
}
