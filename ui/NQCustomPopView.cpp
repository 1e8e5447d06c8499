/*
 * Puts a view on the application delegate's window and lays it out by hand for the interface
 * orientation. Showing, changing a margin and an orientation notification all lead to
 * setViewTransform, which turns the view, sets its frame in window coordinates, and then sizes the
 * back view and places the content in the view's own turned coordinates. show and close both raise
 * presentation_, by which a finished closing fade learns whether a later call has overtaken it.
 * Without a window, show and layout do nothing.
 */
#include "ui/NQCustomPopView.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "ui/NQImageView.h"

#include <cmath>
#include <numbers>

namespace {

std::shared_ptr<ui::Window> appWindow() {
    const auto app = ui::Application::shared();
    const auto delegate = app ? app->delegate() : nullptr;
    return delegate ? delegate->window() : nullptr;
}

// The orientation the root controller (or what it presents) is in; 0 without a root controller, as asking
// nothing answers nothing.
int currentInterfaceOrientation(const ui::Window& window) {
    const auto root = window.rootViewController();
    if (!root) {
        return 0;
    }
    // A presented controller covers the root, so its orientation counts. Only this one level is
    // looked at.
    if (const auto presented = root->presentedViewController()) {
        return static_cast<int>(presented->interfaceOrientation());
    }
    return static_cast<int>(root->interfaceOrientation());
}

} // namespace

NQCustomPopView::NQCustomPopView(const ui::Rect& frame) : ui::View(frame) {
    viewBack_ = std::make_shared<NQImageView>();
    viewBack_->setBackgroundColor(ui::Color::clearColor());
    addSubview(viewBack_);
    viewContent_ = std::make_shared<ui::View>();
    viewContent_->setBackgroundColor(ui::Color::clearColor());
    addSubview(viewContent_);
    // The subscription ends in the destructor, before `this` goes.
    orientationObservation_ = ns::NotificationCenter::shared()->addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr,
        [this](const ns::Notification& notification) { deviceOrientationDidChange(notification); });
}

NQCustomPopView::~NQCustomPopView() {
    orientationObservation_.reset();
    viewContent_.reset();
}

void NQCustomPopView::adoptBackView() {
    // Before a shared_ptr owns the pop-up, as in a constructor, shared_from_this would throw. The
    // delegate is handed over as a weak reference because the pop-up owns the back view, and a
    // strong one would make a cycle.
    if (!viewBack_ || weak_from_this().expired()) {
        return;
    }
    auto self = std::static_pointer_cast<NQCustomPopView>(shared_from_this());
    viewBack_->setDelegate(std::weak_ptr<NQImageViewDelegate>(self));
}

void NQCustomPopView::didMoveToSuperview() {
    // The back view can only name us once a shared_ptr owns us; touches only come once we are in a tree.
    if (viewBack_ && !viewBack_->delegate()) {
        adoptBackView();
    }
}

void NQCustomPopView::setViewBack(std::shared_ptr<NQImageView> view) {
    if (viewBack_ && viewBack_ != view) {
        viewBack_->removeFromSuperview();
    }
    viewBack_ = std::move(view);
    if (!viewBack_) {
        return;
    }
    adoptBackView();
    addSubview(viewBack_);
}

void NQCustomPopView::setViewContent(std::shared_ptr<ui::View> view) {
    viewContent_ = std::move(view);
    if (viewContent_) {
        addSubview(viewContent_);
    }
}

void NQCustomPopView::setFTopSpace(float value) {
    fTopSpace_ = value;
    setViewTransform();
}

void NQCustomPopView::setFBottomSpace(float value) {
    fBottomSpace_ = value;
    setViewTransform();
}

void NQCustomPopView::setFLeftSpace(float value) {
    fLeftSpace_ = value;
    setViewTransform();
}

void NQCustomPopView::setFRightSpace(float value) {
    fRightSpace_ = value;
    setViewTransform();
}

void NQCustomPopView::show(bool animated) {
    const auto window = appWindow();
    if (!window) {
        return;
    }
    // Overtakes a close that is still fading. If that close took number 5, this makes it 6, and
    // its completion finds 6 instead of 5 and leaves the pop-up in place.
    ++presentation_;
    adoptBackView();
    View* super = superviewPointer();
    if (!super) {
        window->addSubview(shared_from_this());
    } else if (super == window.get()) {
        window->bringSubviewToFront(this);
    }
    setViewTransform();
    if (!animated) {
        return;
    }
    setAlpha(0.5);
    ui::View::animate(
        0.2, 0, ui::ViewAnimationOptionCurveEaseIn, [this] { setAlpha(1.0); },
        ns::guard(this, [this](bool) { showFinishedAction(); }));
}

void NQCustomPopView::close(bool animated) {
    const std::uint64_t closing = ++presentation_;
    if (!animated) {
        closeFinishedAction();
        return;
    }
    setAlpha(1.0);
    ui::View::animate(
        0.2, 0, ui::ViewAnimationOptionCurveEaseIn, [this] { setAlpha(0.1); }, ns::guard(this, [this, closing](bool) {
            // Shown (or closed) again during the fade: that call owns the pop-up now.
            if (presentation_ == closing) {
                closeFinishedAction();
            }
        }));
}

void NQCustomPopView::closeFinishedAction() {
    // The window was given a shared_ptr in show, and this makes it let go. That may be the last
    // one, so an override that goes on using the pop-up after calling the base must hold its own.
    removeFromSuperview();
}

void NQCustomPopView::setViewTransform() {
    const auto window = appWindow();
    if (!window) {
        return;
    }
    const double W = window->frame().size.width;
    const double H = window->frame().size.height;
    const int O = currentInterfaceOrientation(*window);

    // The transform is rebuilt only on a change: 4 and 3 are opposite quarter turns, 1 is upright,
    // anything else is a half turn. lastOrientation_ starts at 0, so a first layout without a root
    // controller makes no turn.
    if (O != lastOrientation_) {
        setTransform(ui::AffineTransform());
        if (O == 4) {
            setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
        } else if (O == 3) {
            setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        } else if (O != 1) {
            setTransform(ui::AffineTransform::rotation(-std::numbers::pi));
        }
    }

    // The margins follow the user's edges, so each orientation maps them to other window edges. In
    // a 320 by 480 window with a top margin of 20, orientation 4 gives the frame (20, 0, 300,
    // 480), and the user sees 480 across and 300 along.
    const double T = fTopSpace_, B = fBottomSpace_, L = fLeftSpace_, R = fRightSpace_;
    ui::Rect frame;
    double across = 0; // width as the user sees it
    double along = 0;  // height as the user sees it
    switch (O) {
    case 1:
        frame = ui::Rect(L, T, W - L - R, H - T - B);
        across = W - L - R;
        along = H - T - B;
        break;
    case 4:
        frame = ui::Rect(T, R, W - T - B, H - L - R);
        across = H - L - R;
        along = W - T - B;
        break;
    case 3:
        frame = ui::Rect(B, L, W - T - B, H - L - R);
        across = H - L - R;
        along = W - T - B;
        break;
    default:
        frame = ui::Rect(R, B, W - L - R, H - T - B);
        across = W - L - R;
        along = H - T - B;
        break;
    }
    setFrame(frame);
    if (viewBack_) {
        // Set in the turned view's own coordinates, hence across and along instead of the frame's
        // width and height.
        viewBack_->setFrame(ui::Rect(0, 0, across, along));
    }

    if (viewContent_ && !isPauseClickedAdWebView) {
        const ui::Rect back = viewBack_ ? viewBack_->frame() : ui::Rect(0, 0, across, along);
        const ui::Size c = viewContent_->frame().size;
        const ui::Point backCenter{back.origin.x + back.size.width / 2, back.origin.y + back.size.height / 2};
        // bShowAtCenter starts as 1, so another placement takes effect only once it is cleared.
        // The size pairs are gaps from the named edges: with a back view 320 wide, a gap of 10 and
        // content 100 wide, the right-top centre is at x = 320 - 10 - 50 = 260. With no flag set
        // the content stays where it is, bar the rounding below.
        if (bShowAtCenter) {
            viewContent_->setCenter(backCenter);
        } else if (bShowAtBottom) {
            viewContent_->setCenter({backCenter.x, back.origin.y + back.size.height - c.height / 2});
        } else if (bShowAtRightTop) {
            viewContent_->setCenter(
                {back.size.width - sizeRightTop.width - c.width / 2, sizeRightTop.height + c.height / 2});
        } else if (bShowAtTop) {
            viewContent_->setCenter({backCenter.x, back.origin.y + c.height / 2});
        } else if (bShowAtLeftBottom) {
            viewContent_->setCenter(
                {sizeLeftBottom.width + c.width / 2, back.size.height - sizeLeftBottom.height - c.height / 2});
        } else if (bShowAtRightBottom) {
            viewContent_->setCenter({back.size.width - sizeRightBottom.width - c.width / 2,
                                     back.size.height - sizeRightBottom.height - c.height / 2});
        }
        // Centring can land on half points: content 101 wide in 320 gives x = 109.5, cut to 109 so
        // that the origin falls on whole points.
        ui::Rect f = viewContent_->frame();
        f.origin.x = std::trunc(f.origin.x);
        f.origin.y = std::trunc(f.origin.y);
        viewContent_->setFrame(f);
    }
    lastOrientation_ = O;
}

void NQCustomPopView::deviceOrientationDidChange(const ns::Notification& /*notification*/) {
    const View* super = superviewPointer();
    if (super && super->isWindow()) {
        // The orientation is read afresh from the controller, not from the notification, so a
        // device turn the interface doesn't follow yields the same layout.
        setViewTransform();
    }
}

void NQCustomPopView::NQImageViewTouchBegin(NQImageView* /*view*/) {}

void NQCustomPopView::NQImageViewTouchEnd(NQImageView* view) {
    if (bCloseWhenClickBack && viewBack_ && view == viewBack_.get()) {
        close(true);
    }
}
