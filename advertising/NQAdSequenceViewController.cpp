/*
 * Lays four pages side by side in one view and keeps the shown page's index in direction_. A
 * two-finger swipe changes that index, and handleSwipe then either slides the pages to the places
 * pageX gives or, when the index has run past an end, dismisses the controller. The sound player
 * and the tab bar follow the appear and disappear calls, while the pages are built once, at load.
 */
#include "advertising/NQAdSequenceViewController.h"

#include "Utility/GlobalInterface.h"
#include "advertising/NQAdCarView.h"
#include "advertising/NQAdRotateView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageSequenceView.h"
#include "platform/uikit/SwipeGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so the hider exists at first use. Until one is installed it is empty
// and hideTabBar does nothing.
std::function<void(bool)>& tabBarHider() {
    static std::function<void(bool)> hider;
    return hider;
}

void hideTabBar(bool hide) {
    if (tabBarHider()) {
        tabBarHider()(hide);
    }
}

} // namespace

void NQAdSequenceViewController::setTabBarHider(std::function<void(bool hide)> hider) {
    tabBarHider() = std::move(hider);
}

double NQAdSequenceViewController::pageX(int page, int direction) {
    // Pages already passed all wait one page width to the left, the others keep their distance.
    // With direction 2, pages 0 and 1 are at -1024, page 2 at 0 and page 3 at 1024.
    return page < direction ? -kPageWidth : (page - direction) * kPageWidth;
}

void NQAdSequenceViewController::viewDidLoad() {
    hideTabBar(true);
    const auto pageFrame = [](int page) { return ui::Rect(pageX(page, 0), 0, kPageWidth, kPageHeight); };

    imageSquence_ = std::make_shared<ui::ImageSequenceView>(pageFrame(0), "adcar", "png", 9);
    imageSquence_->setImage(ui::Image::imageNamed("adcar0.png"));
    imageSquence_->setUserInteractionEnabled(true);
    view()->addSubview(imageSquence_);

    colorView_ = ns::make<NQAdCarView>(pageFrame(1), NQAdCarView::kColourKind, 8);
    view()->addSubview(colorView_);
    innerView_ = ns::make<NQAdCarView>(pageFrame(2), 2, 5);
    view()->addSubview(innerView_);

    rotateView_ = std::make_shared<NQAdRotateView>(pageFrame(3));
    rotateView_->setImage(ui::Image::imageNamed("1_1.png"));
    rotateView_->setUserInteractionEnabled(true);
    view()->addSubview(rotateView_);

    addTwoFingerSwipes(view(), ns::guard(this, [this](bool toTheRight) {
                           // The index may become -1 or 4 here; handleSwipe reads that as a
                           // request to close, so it must run right after the change.
                           direction_ += toTheRight ? -1 : 1;
                           handleSwipe();
                       }));
}

void NQAdSequenceViewController::addTwoFingerSwipes(const std::shared_ptr<ui::View>& view,
                                                    std::function<void(bool toTheRight)> action) {
    // Swipes are measured in the window, which does not turn with the interface: each window direction is read
    // in the view's space when it is recognized, and only the sideways ones count.
    static constexpr struct {
        ui::SwipeGestureRecognizerDirection direction;
        ui::Point step; // in the window
    } kDirections[] = {{ui::SwipeGestureRecognizerDirectionRight, {100, 0}},
                       {ui::SwipeGestureRecognizerDirectionLeft, {-100, 0}},
                       {ui::SwipeGestureRecognizerDirectionUp, {0, -100}},
                       {ui::SwipeGestureRecognizerDirectionDown, {0, 100}}};
    for (const auto& entry : kDirections) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
            [action, step = entry.step](ui::GestureRecognizer& recognizer) {
                // The view is taken from the recognizer rather than captured: the view owns the
                // recognizer, and a strong capture would keep both alive.
                const auto target = recognizer.view();
                if (!target) {
                    return;
                }
                // Converting the window's origin as well as the step and subtracting cancels the
                // view's offset, leaving just its rotation. If the window step (0, 100) comes out
                // as (100, 0), dx is 100 and the swipe counts as one to the right.
                const ui::Point from = target->convertPointFromView({0, 0}, nullptr);
                const ui::Point to = target->convertPointFromView(step, nullptr);
                const double dx = to.x - from.x;
                if (std::fabs(dx) > std::fabs(to.y - from.y)) {
                    action(dx > 0);
                }
            });
        swipe->setDirection(entry.direction);
        swipe->setNumberOfTouchesRequired(2);
        view->addGestureRecognizer(swipe);
    }
}

void NQAdSequenceViewController::handleSwipe() {
    if (direction_ < 0 || direction_ >= kPageCount) {
        // Back on the page still shown, so a showcase opened again turns its pages from there.
        direction_ = std::clamp(direction_, 0, kPageCount - 1);
        GlobalInterface::QiroDismissPresentViewControllerAnimatedAnimated(shared_from_this(), true);
        return;
    }
    // The order must match the page numbers used in viewDidLoad, since the array index is what
    // pageX takes.
    const std::shared_ptr<ui::View> pages[kPageCount] = {imageSquence_, colorView_, innerView_, rotateView_};
    ui::View::animate(0.2, [this, &pages] {
        for (int page = 0; page < kPageCount; ++page) {
            ui::Rect frame = pages[page]->frame();
            frame.origin.x = pageX(page, direction_);
            pages[page]->setFrame(frame);
        }
    });
}

void NQAdSequenceViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Needed besides the call in viewDidLoad: viewWillDisappear shows the bar again, and the view
    // is not loaded anew for each appearance.
    hideTabBar(true);
    const std::string path = ns::Bundle::shared()->pathForResource("ad", "caf");
    std::string error;
    // A new player is made at each appearance. A missing file and a failed load both end as null,
    // and the showcase then runs silently.
    autdioPlayer_ = path.empty() ? nullptr : media::AudioPlayer::createWithContentsOfURL(path, &error);
    if (!autdioPlayer_) {
        ns::log::info("showcase sound: cannot load ad.caf" + (error.empty() ? std::string() : ": " + error));
        return;
    }
    autdioPlayer_->setNumberOfLoops(-1);
    autdioPlayer_->play();
}

void NQAdSequenceViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    hideTabBar(false);
    if (autdioPlayer_) {
        autdioPlayer_->stop();
    }
}
