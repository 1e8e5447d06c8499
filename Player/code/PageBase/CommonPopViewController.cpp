/*
 * Builds the title bar, buttons and content area in the constructor and arranges them over a card
 * picture in loadView. The back button acts on the navigation controller, while the close button
 * only reports to the weakly held delegate, which decides what happens. All loading calls share
 * one view that is made on first use and closed with the page. Tips go through a toast shared
 * beyond this page, so leaving the page closes it.
 */
#include "Player/code/PageBase/CommonPopViewController.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

constexpr double kLoadingTop = 127;
constexpr double kLoadingBottom = 122;
constexpr double kLoadingSide = 163;
// With the 603-point page the content is 518 high; starting at 45 it ends at 563, which leaves 40
// points free at the bottom.
constexpr double kContentCut = 85; // title bar and the card's lower edge

} // namespace

CommonPopViewController::CommonPopViewController() {
    viewTitle_ = std::make_shared<ui::View>(ui::Rect(0, 0, kPageWidth, kTitleBarHeight));
    btnBack_ = std::make_shared<ui::Button>(ui::Rect(15, 0, 44, 44));
    btnClose_ = std::make_shared<ui::Button>(ui::Rect(kPageWidth - 60, 0, 44, 44));
    lblTitle_ = std::make_shared<ui::Label>();
    viewContent_ = std::make_shared<ui::ScrollView>();
}

// The buttons are handed out as shared pointers and may outlive the page, while their handlers
// hold a plain pointer to it, so the targets are removed here. The loading view is closed so that
// it does not stay up without its page.
CommonPopViewController::~CommonPopViewController() {
    btnBack_->removeTarget(this);
    btnClose_->removeTarget(this);
    if (ltloadingView_) {
        ltloadingView_->close(false);
    }
}

void CommonPopViewController::loadView() {
    // The base call comes first because view() is used right after it.
    ui::ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color());
    root->setFrame(ui::Rect(0, 0, kPageWidth, kPageHeight));
    root->setClipsToBounds(true);
    const double width = root->bounds().width();
    const double height = root->bounds().height();

    // Added first, so the picture lies behind the bar and the content.
    auto card = std::make_shared<ui::ImageView>(root->bounds());
    card->setImage(ui::Image::imageNamed("md_bg.png"));
    card->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(card);

    viewTitle_->setFrame(ui::Rect(0, 0, width, kTitleBarHeight));
    viewTitle_->setBackgroundColor(ui::Color());
    root->addSubview(viewTitle_);

    const double barWidth = viewTitle_->bounds().width();
    // Leaves 100 points free on both sides, which keeps a long title clear of the buttons: at 697
    // wide the label covers 100 to 597, the back button ends at 59 and the close button starts at
    // 637. The lower limit of 0 prevents a negative width.
    lblTitle_->setFrame(ui::Rect(100, 0, std::max(0.0, barWidth - 200), kTitleBarHeight));
    lblTitle_->setBackgroundColor(ui::Color());
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setTextColor(palette::darkText());
    lblTitle_->setFont(ui::Font::systemFont(22));
    viewTitle_->addSubview(lblTitle_);

    btnBack_->setFrame(ui::Rect(15, 0, 44, 44));
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    viewTitle_->addSubview(btnBack_);

    btnClose_->setFrame(ui::Rect(barWidth - 60, 0, 44, 44));
    btnClose_->setBackgroundImageForState(ui::Image::imageNamed("md_title_close.png"), ui::ControlStateNormal);
    btnClose_->setBackgroundImageForState(ui::Image::imageNamed("md_title_close_click.png"),
                                          ui::ControlStateHighlighted);
    viewTitle_->addSubview(btnClose_);
    // Wired here, where the page is owned; a view loaded again keeps them.
    if (!btnBack_->hasTarget(this)) {
        // The two buttons are always wired together, so the test on the back button answers for
        // both. A second target would make one tap pop two pages.
        btnBack_->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { btnBackClicked(dynamic_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
        btnClose_->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { btnCloseClicked(dynamic_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
    }

    const double titleBottom = viewTitle_->frame().origin.y + viewTitle_->frame().height();
    // Starts where the bar ends and follows the card's size through the flexible mask set below.
    viewContent_->setFrame(ui::Rect(0, titleBottom, width, std::max(0.0, height - kContentCut)));
    viewContent_->setBackgroundColor(ui::Color());
    viewContent_->setAlwaysBounceVertical(true);
    viewContent_->setShowsVerticalScrollIndicator(true);
    viewContent_->setShowsHorizontalScrollIndicator(false);
    viewContent_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(viewContent_);
}

void CommonPopViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    closeTip();
}

bool CommonPopViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// Without a navigation controller the tap does nothing.
void CommonPopViewController::btnBackClicked(ui::Button*) {
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

// Only the page's own close button is reported; a null sender, as from a failed cast in the
// handler, is dropped too.
void CommonPopViewController::btnCloseClicked(ui::Button* sender) {
    if (sender != btnClose_.get()) {
        return;
    }
    if (auto d = delegatePopController()) {
        d->commonPopViewControllerBtnCloseAction(this, sender);
    }
}

// The margins are set only when the view is made, so later calls keep whatever addScreenLoading
// put there. The type, in contrast, goes back to 0 on each call.
void CommonPopViewController::addLoading() {
    if (!ltloadingView_) {
        ltloadingView_ = std::make_shared<LoadingView>(ui::Rect());
        ltloadingView_->setFTopSpace(kLoadingTop);
        ltloadingView_->setFBottomSpace(kLoadingBottom);
        ltloadingView_->setFLeftSpace(kLoadingSide);
        ltloadingView_->setFRightSpace(kLoadingSide);
    }
    ltloadingView_->setLoadingType(0);
    ltloadingView_->show(false);
}

// The type has to follow the plain call, which would reset it to 0. That call is virtual: an
// override must reach the base version, because the view is used here without a null check.
void CommonPopViewController::addLoading(int loadingType) {
    addLoading();
    ltloadingView_->setLoadingType(loadingType);
}

// The loading call goes first because it makes the view whose margins are then cleared.
void CommonPopViewController::addScreenLoading(int loadingType) {
    addLoading(loadingType);
    // Kept for the page's later loadings too.
    ltloadingView_->setFTopSpace(0);
    ltloadingView_->setFBottomSpace(0);
    ltloadingView_->setFLeftSpace(0);
    ltloadingView_->setFRightSpace(0);
}

// Closes the view but keeps the object for the next loading; before the first loading there is
// nothing to do.
void CommonPopViewController::removeLoading() {
    if (ltloadingView_) {
        ltloadingView_->close(false);
    }
}

void CommonPopViewController::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

// Closes the shared toast whoever showed it, not just a tip of this page.
void CommonPopViewController::closeTip() {
    NQAutocloseToastView::sharedView()->close(false);
}

// The flag changes nothing but the button's label. With an empty delegate, the press is reported
// to nobody.
void CommonPopViewController::showAlertTipWithCancelFlag(const std::string& text, bool cancelFlag) {
    auto alert = std::make_shared<NQAlertView>("", text, std::weak_ptr<ui::AlertViewDelegate>(),
                                               std::string(cancelFlag ? "取消" : "确定"), std::vector<std::string>{});
    alert->show();
}

void CommonPopViewController::showAlertTipWithIdentifierWithCancelFlag(int alertId, bool cancelFlag) {
    auto alert = NQAlertView::alertWithIdentifier(alertId, {}, std::string(cancelFlag ? "取消" : "确定"), {});
    if (alert) {
        alert->show();
    }
}

// The back button is locked as well, since popping would also leave the busy page. Calls are not
// counted: one call with true undoes any number with false. If the host is gone, only the page's
// own buttons change.
void CommonPopViewController::enableClose(bool enable) {
    btnClose_->setEnabled(enable);
    btnBack_->setEnabled(enable);
    if (auto d = delegatePopController()) {
        d->commonPopViewControllerEnableClose(this, enable);
    }
}
