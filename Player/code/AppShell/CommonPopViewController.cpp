/*
 * Builds the title bar and scrolling content of a pop-up page and routes its two buttons. The
 * constructor creates the controls and their actions, viewDidLoad places them in the view, and the
 * destructor takes the actions off again. Back acts on the navigation controller directly, while
 * close leaves the decision to the delegate.
 */
#include "Player/code/AppShell/CommonPopViewController.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"

// The controls exist from construction on, so the accessors and enableClose work before the view
// is loaded.
CommonPopViewController::CommonPopViewController() {
    btnBack_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, kTitleBarHeight));
    btnBack_->setTitleForState("返回", ui::ControlStateNormal);
    btnClose_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, kTitleBarHeight));
    btnClose_->setTitleForState("关闭", ui::ControlStateNormal);
    lblTitle_ = std::make_shared<ui::Label>();
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    viewContent_ = std::make_shared<ui::ScrollView>();

    // The actions are keyed by this page and removed in the destructor, so a button kept elsewhere never
    // calls a dead page.
    btnBack_->addTarget(
        this,
        [this](ui::Control*, const ui::Event*) {
            // A page outside a navigation controller ignores the tap.
            if (auto nav = navigationController())
                nav->popViewControllerAnimated(true);
        },
        ui::ControlEventTouchUpInside);
    btnClose_->addTarget(
        this,
        [this](ui::Control*, const ui::Event*) {
            if (auto d = delegatePopController())
                d->commonPopViewControllerBtnCloseAction(this, btnClose_.get());
        },
        ui::ControlEventTouchUpInside);
}

CommonPopViewController::~CommonPopViewController() {
    btnBack_->removeTarget(this);
    btnClose_->removeTarget(this);
}

void CommonPopViewController::viewDidLoad() {
    auto root = view();
    const ui::Size size = root->bounds().size;
    btnBack_->setFrame(ui::Rect(0, 0, 60, kTitleBarHeight));
    btnBack_->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin);
    btnClose_->setFrame(ui::Rect(size.width - 60, 0, 60, kTitleBarHeight));
    btnClose_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    // The title takes what the two 60-point buttons leave: a width of 300 gives 180. Below 120 it
    // stays 0 instead of turning negative.
    lblTitle_->setFrame(ui::Rect(60, 0, std::max(0.0, size.width - 120), kTitleBarHeight));
    lblTitle_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    viewContent_->setFrame(ui::Rect(0, kTitleBarHeight, size.width, std::max(0.0, size.height - kTitleBarHeight)));
    viewContent_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // The content goes in first and so lies below the bar's controls.
    root->addSubview(viewContent_);
    root->addSubview(lblTitle_);
    root->addSubview(btnBack_);
    root->addSubview(btnClose_);
}

void CommonPopViewController::enableClose(bool enable) {
    btnClose_->setEnabled(enable);
    btnBack_->setEnabled(enable);
    // The delegate hears of the change after both buttons have it.
    if (auto d = delegatePopController())
        d->commonPopViewControllerEnableClose(this, enable);
}
