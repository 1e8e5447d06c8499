/*
 * Builds the shared look of a page and runs its flipping logo. loadView makes the bar, the logo
 * with a tap button over it and the player-exit observer, and reads logoInfo_, which the flip code
 * works from. startFlipLogo starts a repeating timer, and each flipLogo swaps the picture and
 * raises flipCount_. The parity of flipCount_ is the shared state: odd means the programme picture
 * is up, and enterMySinger relies on that to tell what was tapped. Leaving the page closes the
 * toast and the loading pop-up, but the flip timer runs on until stopTimer or destruction.
 */
#include "Player/code/PageBase/CommonViewController.h"

#include "Player/code/PageBase/NQWebViewController.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Toolbar.h"
#include "statistics/NQDataCenter.h"
#include "ui/LoadingView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/Palette.h"

namespace {

constexpr const char* kLogoImage = "qirologo.png";
constexpr const char* kProgrammeImage = "i_msinger";
// Equals the lower edge of the top bar where layoutTopBar puts it from system 7: 20 + 44.
constexpr double kLoadingTop = 64;
constexpr double kLoadingBottom = 50;

bool fromSystem7() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
}

} // namespace

CommonViewController::CommonViewController() = default;

CommonViewController::~CommonViewController() {
    stopTimer();
    ns::NotificationCenter::shared()->removeObserver(this);
    if (ltloadingView_) {
        ltloadingView_->close(false);
    }
}

void CommonViewController::loadView() {
    ui::ViewController::loadView();
    // These three layout setters exist only from system 7, so they must stay behind the version
    // check. With no extended edges, content is not laid out underneath bars.
    if (fromSystem7()) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setAutomaticallyAdjustsScrollViewInsets(true);
        setExtendedLayoutIncludesOpaqueBars(false);
    }
    auto root = view();
    root->setBackgroundColor(palette::paleBackground());

    topBar_ = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, kTopBarWidth, kTopBarHeight));
    if (fromSystem7()) {
        topBar_->setBarStyle(ui::BarStyle::Black);
        topBar_->setTranslucent(false);
        topBar_->setTintColor(palette::paleBackground());
    } else {
        topBar_->setBackgroundImageForToolbarPositionBarMetrics(ui::Image::imageNamed("default_titlebg.png"),
                                                                ui::ToolbarPosition::Top, 0);
        // The toolbar's shadow image can be set only from system 6; on system 5 the call has to be
        // skipped.
        if (ns::DeviceFacts::shared()->systemVersionAtLeast("6.0")) {
            topBar_->setShadowImageForToolbarPosition(ui::Image::imageWithColor(ui::Color()), ui::ToolbarPosition::Any);
        }
    }
    root->addSubview(topBar_);

    imageLogo_ = std::make_shared<ui::ImageView>(ui::Rect(20, 0, 60, 44));
    imageLogo_->setImage(ui::Image::imageNamed(kLogoImage));
    topBar_->addSubview(imageLogo_);

    // The button takes the logo's frame and is added after it to the same bar, so it lies exactly
    // over the picture and receives its taps. If the logo's frame changes, the button's must
    // change with it.
    logoBtn_ = std::make_shared<ui::Button>(imageLogo_->frame());
    logoBtn_->setBackgroundColor(ui::Color());
    logoBtn_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) { enterMySinger(dynamic_cast<ui::Button*>(sender)); },
        ui::ControlEventTouchUpInside);
    topBar_->addSubview(logoBtn_);

    // Read once, while the view loads. Until then logoInfo_ is empty, so startFlipLogo does
    // nothing when called before loadView.
    logoInfo_ = SettingManager::getLogoInfo();

    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), kExitMoviePlayerNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { exitMoviePlayerNotificationRecieved(); }));
}

void CommonViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Subclasses add their controls after the base loadView, so those would lie above the bar; it
    // is raised again at each appearance. Asking isViewLoaded first keeps view() from loading the
    // page here.
    if (topBar_ && isViewLoaded()) {
        view()->bringSubviewToFront(topBar_.get());
    }
}

void CommonViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The toast is one shared view, so a tip raised by this page would otherwise stay up over the
    // next one.
    NQAutocloseToastView::sharedView()->close(false);
    removeLoading();
}

bool CommonViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

void CommonViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                     double duration) {
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    layoutTopBar();
    if (ltloadingView_) {
        ltloadingView_->setViewTransform();
    }
    NQAutocloseToastView::sharedView()->setViewTransform();
}

// Reached only through willAnimateRotationToInterfaceOrientation, whether from a real rotation or
// from the player-exit handler. The bar can still be null when that comes before loadView.
void CommonViewController::layoutTopBar() {
    if (!topBar_) {
        return;
    }
    // From system 7 the page runs under the status bar, so the bar moves below it.
    double top = fromSystem7() ? 20 : 0;
    topBar_->setFrame(ui::Rect(0, top, kTopBarWidth, kTopBarHeight));
}

void CommonViewController::addLoading() {
    if (!ltloadingView_) {
        ltloadingView_ = std::make_shared<LoadingView>(ui::Rect());
        ltloadingView_->setFTopSpace(kLoadingTop);
        ltloadingView_->setFBottomSpace(kLoadingBottom);
    }
    // The view is reused, so the type left by an earlier addLoading(type) has to be set back to 0
    // each time.
    ltloadingView_->setLoadingType(0);
    ltloadingView_->show(false);
}

void CommonViewController::addLoading(int loadingType) {
    // The type is set after this call because addLoading() resets it to 0. An override of
    // addLoading() must call the base, which makes the private ltloadingView_ used below.
    addLoading();
    ltloadingView_->setLoadingType(loadingType);
    ltloadingView_->setFTopSpace(kLoadingTop);
    ltloadingView_->setFBottomSpace(kLoadingBottom);
}

void CommonViewController::removeLoading() {
    if (ltloadingView_) {
        // The view is closed but kept, so the next addLoading shows the same object again.
        ltloadingView_->close(false);
    }
}

void CommonViewController::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

void CommonViewController::startFlipLogo() {
    if (isEmpty(logoInfo_)) {
        return;
    }
    // Only the text "1" turns the flipping on; a missing status or another value leaves the plain
    // logo.
    if (logoInfo_.text("status") != "1") {
        return;
    }
    startTimer();
    // If the timer was already running, startTimer left it alone, but the count still restarts:
    // the service logo shows now and the next tick, at count 0, brings the programme picture.
    flipCount_ = 0;
    if (imageLogo_) {
        imageLogo_->setImage(ui::Image::imageNamed(kLogoImage));
    }
}

void CommonViewController::startTimer() {
    if (logoFlipTimer_) {
        return; // the running timer keeps its phase
    }
    // The first flip comes one full interval after the start, not at once.
    logoFlipTimer_ = ns::Timer::scheduled(kFlipInterval, true, ns::guard(this, [this] { flipLogo(); }));
}

void CommonViewController::stopTimer() {
    if (!logoFlipTimer_) {
        return;
    }
    logoFlipTimer_->invalidate();
    logoFlipTimer_ = nullptr;
}

void CommonViewController::flipLogo() {
    if (!imageLogo_) {
        return;
    }
    auto logo = imageLogo_;
    // Even counts turn to the programme picture, odd ones back to the logo: 0 shows the programme
    // and leaves 1, 1 shows the logo and leaves 2. Both this and the icon are captured by value,
    // so the transition block needs neither the page nor the count, which moves on below.
    const bool special = flipCount_ % 2 == 0;
    const std::string icon = logoInfo_.text("padicon");
    ui::View::transition(logo, kFlipDuration,
                         ui::ViewAnimationOptionCurveEaseOut | ui::ViewAnimationOptionTransitionFlipFromLeft,
                         [logo, special, icon] {
                             if (!special) {
                                 logo->setImage(ui::Image::imageNamed(kLogoImage));
                             } else if (!icon.empty()) {
                                 // The bundled programme picture stands in until the one from the
                                 // address has loaded.
                                 logo->setImageWithURL(icon, ui::Image::imageNamed(kProgrammeImage));
                             } else {
                                 logo->setImage(ui::Image::imageNamed(kProgrammeImage));
                             }
                         });
    ++flipCount_;
}

void CommonViewController::enterMySinger(ui::Button*) {
    // An odd count means the programme picture is showing, so the tap opens its page. On an even
    // count the service logo is up, and the tap only turns to the programme.
    if (flipCount_ % 2 == 1 && !logoInfo_.isAbsentOrNull()) {
        std::string url = logoInfo_.text("padurl") + "?ref=ipad";
        // The programme page loads only http(s); anything else is refused by the page itself.
        auto page = std::make_shared<NQWebViewController>(url, kProgrammePageTitle);
        page->setIsShowImSinger(true);
        if (auto navigator = navigationController()) {
            navigator->pushViewController(page, true);
        }
        // The action is reported and the notification posted even when there is no navigator to
        // push the page onto.
        NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kProgrammeActionCategory, 1, "", -1, url, true);
        ns::NotificationCenter::shared()->post(kHideVIPExpirePromptViewNotification);
        return;
    }
    if (isEmpty(logoInfo_)) {
        return;
    }
    // Puts the count where a flip to the programme would have left it: a second tap now opens the
    // page, and the next tick returns to the logo.
    flipCount_ = 1;
    if (imageLogo_) {
        imageLogo_->setImage(ui::Image::imageNamed(kProgrammeImage));
    }
    // startTimer alone would keep the old phase, so a tap 9 s into the interval would show the
    // programme for just 1 s. Stopping first gives it the full 10 s.
    stopTimer();
    startTimer();
}

void CommonViewController::exitMoviePlayerNotificationRecieved() {
    if (auto application = ui::Application::shared()) {
        application->setStatusBarHidden(false);
    }
    // Runs the rotation handler with the present orientation and no duration. As it is virtual, a
    // subclass's own layout is redone along with the bar, the loading pop-up and the toast.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}
