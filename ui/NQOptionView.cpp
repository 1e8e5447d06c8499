/*
 * Builds a fixed-size panel, fades it in over the key window and out again, and tells the delegate
 * at each stage. Showing adds the panel to the window, turns it and blackens the root controller's
 * view; closing restores that view to dark grey. Turning has one implementation, used both when
 * the panel is shown and when setViewTransform is called later. The panel must be owned by a
 * shared pointer before it is shown.
 */
#include "ui/NQOptionView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <numbers>

namespace {

std::shared_ptr<ui::Window> keyWindow() {
    const auto app = ui::Application::shared();
    return app ? app->keyWindow() : nullptr;
}

// Null at any step, whether window, controller or view, gives null, which callers take as nothing
// to colour.
std::shared_ptr<ui::View> rootControllerView(const std::shared_ptr<ui::Window>& window) {
    const auto root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

} // namespace

NQOptionView::NQOptionView() : NQCustomPopView(ui::Rect(0, 0, kWidth, kHeight)) {
    backgroundImage_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kWidth, kHeight));
    backgroundImage_->setImage(ui::Image::imageNamed("popoption_background.png"));
    addSubview(backgroundImage_);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(20, 10, 100, 40));
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::systemFont(22));
    titleLabel_->setText("悦映视频");
    addSubview(titleLabel_);

    // The button ends at 680, leaving the same 20 points at the right that the title has at the
    // left.
    closeButton_ = std::make_shared<ui::Button>(ui::Rect(639, 10, 41, 40));
    const auto closeImage = ui::Image::imageNamed("popoption_closebutton.png");
    closeButton_->setBackgroundImageForState(closeImage, ui::ControlStateNormal);
    closeButton_->setBackgroundImageForState(closeImage, ui::ControlStateSelected);
    closeButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    closeButton_->titleLabel()->setFont(ui::Font::systemFont(27));
    addSubview(closeButton_);

    separetorlineView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 50, 680, 3));
    separetorlineView_->setImage(ui::Image::imageNamed("popoption_separetorline.png"));
    addSubview(separetorlineView_);

    // Starts 10 points below the separator, which ends at 53, and ends at 529, 10 points above the
    // panel's bottom edge.
    content_ = std::make_shared<ui::View>(ui::Rect(20, 63, 660, 466));
    content_->setBackgroundColor(ui::Color::clearColor());
    addSubview(content_);
}

// The handler needs a weak reference to the panel, which does not exist while the constructor
// runs, so it is attached here.
void NQOptionView::didMake() {
    closeButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { closeOptionView(); },
        ui::ControlEventTouchUpInside);
}

NQOptionView::~NQOptionView() {
    delegate_.reset();
    // The button is shared and can outlive the panel if a caller holds it; its handler must not
    // stay registered for a destroyed panel.
    closeButton_->removeTarget(this);
}

void NQOptionView::showOptionView() {
    const auto window = keyWindow();
    if (!window) {
        return;
    }
    const auto keepAlive = shared_from_this(); // the delegate may let the panel go while it is told
    // Invisible before it joins the window, so the fade starts from nothing.
    setAlpha(0);
    layer()->setCornerRadius(14);
    setClipsToBounds(true);
    setUserInteractionEnabled(true);
    setExclusiveTouch(true);
    viewWillAppear();
    window->addSubview(keepAlive);
    const auto root = window->rootViewController();
    // Without a root controller the value is 0, which centres and sizes the panel but leaves its
    // turn alone.
    willAnimateRotationToInterfaceOrientation(root ? static_cast<int>(root->interfaceOrientation()) : 0);
    const auto back = rootControllerView(window);
    ui::View::animate(kFadeDuration, 0, ui::ViewAnimationOptionCurveEaseIn, [this, back] {
        setAlpha(1);
        setOpaque(false);
        if (back) {
            back->setBackgroundColor(ui::Color::blackColor());
        }
    });
    // Called as soon as the animation call returns, not from a completion handler, so the delegate
    // must not take it as the end of the fade.
    viewDidAppear();
}

// Works without a key window too: the panel still fades and the delegate is still told, only the
// root view is left alone. The weak lookup gives null where shared_from_this would throw.
void NQOptionView::closeOptionView() {
    const auto keep = weak_from_this().lock();
    const auto super = superview();
    const auto back = rootControllerView(keyWindow());
    ui::View::animate(kFadeDuration, 0, ui::ViewAnimationOptionCurveEaseIn, [this, super, back] {
        setAlpha(0);
        if (super) {
            super->setAlpha(1);
        }
        if (back) {
            back->setAlpha(1);
            back->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(0.2, 0.2, 0.2, 1));
        }
    });
    viewDidDisAppear();
}

// Position and size are set through centre and bounds, because a view's frame is not meaningful
// once it is rotated. Bounds are measured before the turn, so they stay 700 x 539 even when the
// panel stands on its side.
void NQOptionView::willAnimateRotationToInterfaceOrientation(int orientation) {
    if (const auto window = keyWindow()) {
        setCenter(window->center());
    }
    double angle = 0;
    switch (orientation) {
    case 1:
        angle = 0;
        break;
    case 2:
        angle = std::numbers::pi;
        break;
    case 3:
        angle = std::numbers::pi / 2;
        break;
    case 4:
        angle = 3 * std::numbers::pi / 2;
        // Three quarters clockwise, 270 degrees, looks the same as one quarter anticlockwise.
        break;
    default:
        setBounds({0, 0, kWidth, kHeight});
        return;
    }
    setTransform(ui::AffineTransform::rotation(angle));
    setBounds({0, 0, kWidth, kHeight});
}

// This and the two calls below hold the delegate strongly while it is told; one that has gone is
// skipped.
void NQOptionView::viewWillAppear() {
    if (auto d = delegate()) {
        d->optionViewWillAppear();
    }
}

void NQOptionView::viewDidAppear() {
    if (auto d = delegate()) {
        d->optionViewDidAppear();
    }
}

void NQOptionView::viewDidDisAppear() {
    if (auto d = delegate()) {
        d->optionViewDidDisappear();
    }
}

// Acts only when the panel sits directly in a window. A closed panel is still there, so it goes on
// being turned while invisible.
void NQOptionView::setViewTransform() {
    const View* super = superviewPointer();
    if (!super || !super->isWindow()) {
        return;
    }
    const auto window = keyWindow();
    const auto root = window ? window->rootViewController() : nullptr;
    if (root) {
        willAnimateRotationToInterfaceOrientation(static_cast<int>(root->interfaceOrientation()));
    }
}
