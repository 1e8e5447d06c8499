/*
 * Builds the preview prompt bar from a kind (trialState_) and two phase flags, and holds the
 * spinner and the tip image beside it. Codes passed to updateWithPlayErrorCode move the flags;
 * clearSubviews then empties the bar and refreshSubviews lays it out again, so the flags must be
 * set before a rebuild. The labels are made anew each time, while the three buttons are made once
 * and reused. Taps leave through the weak delegate, chosen by the button's tag.
 */
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <cstdio>

namespace {

constexpr double kSpinnerSide = 32;
constexpr double kTipSide = 70;
constexpr double kTextX = 36;
constexpr double kButtonGap = 24;

// Size 74 x 27 also counts in the bar widths worked out in refreshSubviews. The fill is an image
// per state so that it darkens while pressed, and the clipping cuts that image to the rounded
// corners.
std::shared_ptr<NQUIButton> orangeButton(const std::string& title, int tag) {
    auto button = std::make_shared<NQUIButton>(ui::Rect(0, 0, 74, 27));
    button->setTag(tag);
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->layer()->setCornerRadius(5);
    button->layer()->setMasksToBounds(true);
    button->setClipsToBounds(true);
    const ui::Size size{74, 27};
    button->setBackgroundImageForState(ui::Image::imageWithColor(ui::Color::rgb255(246, 135, 3), size),
                                       ui::ControlStateNormal);
    button->setBackgroundImageForState(ui::Image::imageWithColor(ui::Color::rgb255(210, 110, 4), size),
                                       ui::ControlStateHighlighted);
    return button;
}

void moveTo(ui::View& view, double x, double y) {
    const ui::Size size = view.frame().size;
    view.setFrame(ui::Rect(x, y, size.width, size.height));
}

} // namespace

// An ended preview wins over one about to end. Kinds 1 to 4 stop at "请" because a button completes
// the sentence; kind 5 while ending gives "试看即将结束,观看全片请使用1张观影券".
std::string NQPlayControlCenterView::promptText(int trialState, bool ended, bool finishing) {
    std::string head;
    if (ended) {
        head = "试看已经结束";
    } else if (finishing) {
        head = "试看即将结束";
    } else {
        head = "试看" + SettingManager::getVideoTrialPlayTimeLenInfo();
    }
    switch (trialState) {
    case 1:
    case 2:
    case 3:
    case 4:
        return head + ",观看全片请";
    case 5:
        return head + ",观看全片请使用1张观影券";
    case 6:
        return head + ",观影券已用完,观看全片请到网页版购买影片";
    default:
        return "";
    }
}

std::shared_ptr<NQPlayControlCenterView> NQPlayControlCenterView::create(const ui::Rect& frame) {
    auto view = std::make_shared<NQPlayControlCenterView>(frame);
    // Wiring waits until the shared pointer exists, since wireButtons takes a weak reference to
    // the view, which the constructor can't supply.
    view->wireButtons();
    return view;
}

NQPlayControlCenterView::NQPlayControlCenterView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
    const double W = frame.size.width;
    const double H = frame.size.height;
    const unsigned flexibleMargins = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                     ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;

    // In a 1024 x 768 frame the spinner lands at x (1024 - 32) / 2 = 496 and y 368 + 260 = 628.
    viewLoading_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    viewLoading_->setFrame(
        ui::Rect((W - kSpinnerSide) / 2, (H - kSpinnerSide) / 2 + kSpinnerBelowMiddle, kSpinnerSide, kSpinnerSide));
    viewLoading_->setAutoresizingMask(flexibleMargins);
    viewLoading_->setHidden(true);
    addSubview(viewLoading_);

    floatingTip_ =
        std::make_shared<ui::ImageView>(ui::Rect((W - kTipSide) / 2, (H - kTipSide) / 2, kTipSide, kTipSide));
    floatingTip_->setImage(ui::Image::imageNamed("mp_err_network.png"));
    floatingTip_->setBackgroundColor(ui::Color::clearColor());
    floatingTip_->setAutoresizingMask(flexibleMargins);
    floatingTip_->setHidden(true);
    addSubview(floatingTip_);

    viewBackgroundForVipTips_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, H));
    viewBackgroundForVipTips_->setBackgroundColor(ui::Color::clearColor());
    viewBackgroundForVipTips_->setHidden(true);
    addSubview(viewBackgroundForVipTips_);

    // Zero width until refreshSubviews measures the text. The bar shows only when both it and its
    // container are unhidden: setHidden works on the bar, hideTipView on the container.
    backgroundView_ = std::make_shared<ui::View>(ui::Rect(0, kBarTop, 0, kBarHeight));
    backgroundView_->setHidden(true);
    viewBackgroundForVipTips_->addSubview(backgroundView_);

    // Held by members, so clearSubviews only detaches the buttons and their targets stay wired for
    // the next rebuild.
    vipButton_ = orangeButton("开通会员", kVipTag);
    useVoucherButton_ = orangeButton("立即使用", kVoucherTag);
    loginButton_ = std::make_shared<NQUIButton>(ui::Rect(0, 0, 52, 28));
    loginButton_->setTag(kLoginTag);
    loginButton_->setBackgroundColor(ui::Color::clearColor());
    loginButton_->setTitleForState(std::string("登录"), ui::ControlStateNormal);
    loginButton_->titleLabel()->setFont(ui::Font::systemFont(14));
    loginButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    loginButton_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
}

void NQPlayControlCenterView::wireButtons() {
    for (const auto& button : {vipButton_, loginButton_, useVoucherButton_}) {
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { btnActionClicked(sender); },
            ui::ControlEventTouchUpInside);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Spinner and tip

void NQPlayControlCenterView::addLoading() {
    // Repeated calls leave a visible, running spinner alone instead of starting its animation
    // again.
    if (viewLoading_->isHidden() || !viewLoading_->isAnimating()) {
        viewLoading_->setHidden(false);
        viewLoading_->startAnimating();
    }
}

void NQPlayControlCenterView::removeLoading() {
    viewLoading_->stopAnimating();
    viewLoading_->setHidden(true);
}

bool NQPlayControlCenterView::isLoading() const {
    return !viewLoading_->isHidden() && viewLoading_->isAnimating();
}

void NQPlayControlCenterView::hideTipView(bool hide) {
    viewBackgroundForVipTips_->setHidden(hide);
}

// Changes only the opacity; whether the tip is hidden is decided by updateWithPlayErrorCode.
void NQPlayControlCenterView::showFloatingTipWithAlpha(double alpha) {
    floatingTip_->setAlpha(alpha);
}

bool NQPlayControlCenterView::pointInside(ui::Point p, const ui::Event* event) const {
    if (!ui::View::pointInside(p, event)) {
        return false;
    }
    for (const auto& child : subviews()) {
        // A child that is hidden, takes no touches or is nearly transparent must not claim the
        // point.
        if (child->isHidden() || !child->isUserInteractionEnabled() || child->alpha() < 0.01) {
            continue;
        }
        // The inverse transform brings the point into the child's own coordinates: for a child
        // placed at (496, 628), the point (500, 630) becomes (4, 2).
        if (child->pointInside(child->toSuperview().inverted().apply(p), event)) {
            return true;
        }
    }
    return false;
}

void NQPlayControlCenterView::refreshLayout() {
    // The spinner and the tip keep their places by their margins; the bar keeps the place of its last rebuild.
    setNeedsLayout();
}

void NQPlayControlCenterView::setHidden(bool hidden) {
    // Without a preview kind there is no bar to show, so the call is dropped.
    if (trialState_ == 0) {
        return;
    }
    if (backgroundView_->isHidden() != hidden) {
        backgroundView_->setHidden(hidden);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Preview prompt

void NQPlayControlCenterView::refreshViewWithTrialState(int trialState) {
    // Unhidden before the rebuild because refreshSubviews hides the bar again for kinds outside 1
    // to 6. The phase flags are left alone, so a new kind is drawn in the current phase.
    backgroundView_->setHidden(false);
    trialState_ = trialState;
    clearSubviews();
    refreshSubviews();
}

// isCompleteViewHidden_ true means the preview hasn't ended. Each phase case tests its flag first,
// so repeated codes cost nothing. From a fresh view, 11 does nothing, the first 10 rebuilds, the
// first 9 rebuilds and reports, and further 9s are ignored.
void NQPlayControlCenterView::updateWithPlayErrorCode(int code) {
    floatingTip_->setHidden(false);
    switch (code) {
    case 0:
        floatingTip_->setHidden(true);
        // Arms case 9 again. The bar's contents stay as they are until another code or kind
        // rebuilds them.
        isCompleteViewHidden_ = true;
        bringSubviewToFront(viewBackgroundForVipTips_.get());
        break;
    case 9:
        if (isCompleteViewHidden_) {
            clearSubviews();
            // Lowered before the rebuild, which reads it for text and colour, and before the
            // delegate call, so a 9 sent from within that call does nothing.
            isCompleteViewHidden_ = false;
            refreshSubviews();
            if (auto d = playControlDelegate_.lock()) {
                d->NQPlayControlFinishVipPreView(trialState_);
            }
            bringSubviewToFront(viewBackgroundForVipTips_.get());
        }
        break;
    case 10:
        if (!isVipFinishing_) {
            isVipFinishing_ = true;
            clearSubviews();
            refreshSubviews();
            bringSubviewToFront(viewBackgroundForVipTips_.get());
        }
        break;
    case 11:
        // Acts only after a 10, as when playback moves back out of the closing seconds. It also
        // lifts the ended state, so reaching the end later reports again.
        if (isVipFinishing_) {
            isVipFinishing_ = false;
            isCompleteViewHidden_ = true;
            clearSubviews();
            refreshSubviews();
            bringSubviewToFront(viewBackgroundForVipTips_.get());
        }
        break;
    default:
        break;
    }
    refreshLayout();
}

void NQPlayControlCenterView::clearSubviews() {
    if (!backgroundView_ || backgroundView_->superview().get() != viewBackgroundForVipTips_.get()) {
        return;
    }
    // A copy of the list, because removing a child changes the original while the loop runs.
    const auto children = backgroundView_->subviews();
    for (const auto& child : children) {
        child->removeFromSuperview();
    }
}

// The label is exactly as large as its text, so callers can place the next part from its right
// edge. A 17-point line sits at y (42 - 17) / 2 = 12.5. White marks the running phase, red the
// ending and ended ones.
std::shared_ptr<ui::Label> NQPlayControlCenterView::createLabel(const std::string& text) {
    const ui::Font font = ui::Font::systemFont(14);
    const ui::Size size = ui::TextMeasurer::shared()->sizeOfLine(text, font);
    auto label = std::make_shared<ui::Label>(ui::Rect(0, (kBarHeight - size.height) / 2, size.width, size.height));
    label->setText(text);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(font);
    label->setTextAlignment(ui::TextAlignment::Left);
    const bool running = isCompleteViewHidden_ && !isVipFinishing_;
    label->setTextColor(running ? ui::Color::whiteColor() : palette::brandRed());
    return label;
}

// Only adds parts, so callers clear the bar first. Parts go left to right, each placed from the
// right edge of the one before.
void NQPlayControlCenterView::refreshSubviews() {
    const int kind = trialState_ >= 1 && trialState_ <= 6 ? trialState_ : 0;
    if (kind == 0) {
        clearSubviews();
        backgroundView_->setHidden(true);
        return;
    }
    const double W = frame().size.width;
    backgroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.2));
    backgroundView_->layer()->setCornerRadius(5);
    backgroundView_->setClipsToBounds(true);

    auto text = createLabel(promptText(kind, !isCompleteViewHidden_, isVipFinishing_));
    moveTo(*text, kTextX, text->frame().origin.y);
    backgroundView_->addSubview(text);
    const double textRight = text->frame().maxX();
    double width = 0;
    if (kind == 1 || kind == 2) {
        // Fixed width with clipping on: the login button ends at 250 plus both label widths, so
        // the labels may take 260 points together before it is cut.
        width = 510;
        moveTo(*vipButton_, textRight + kButtonGap, 7);
        backgroundView_->addSubview(vipButton_);
        auto member = createLabel("已是会员请");
        moveTo(*member, vipButton_->frame().maxX() + 40, member->frame().origin.y);
        backgroundView_->addSubview(member);
        moveTo(*loginButton_, member->frame().maxX() + kButtonGap, 7);
        backgroundView_->addSubview(loginButton_);
    } else if (kind == 6) {
        // 72 is the 36-point margin on both sides of the text.
        width = text->frame().size.width + 72;
    } else {
        auto& button = kind == 5 ? useVoucherButton_ : vipButton_;
        moveTo(*button, textRight + kButtonGap, 7);
        backgroundView_->addSubview(button);
        // 170 is margin 36, gap 24, button 74 and margin 36; a 200-point text gives a bar of 370.
        width = text->frame().size.width + 170;
    }
    // Centred on the current width: 510 in 1024 starts at x 257.
    backgroundView_->setFrame(ui::Rect((W - width) / 2, kBarTop, width, kBarHeight));
}

void NQPlayControlCenterView::btnActionClicked(ui::Control* sender) {
    // The locked pointer keeps the delegate alive through the call; once it is gone, taps do
    // nothing.
    auto d = playControlDelegate_.lock();
    if (!d || !sender) {
        return;
    }
    switch (sender->tag()) {
    case kLoginTag:
        d->NQPlayControlLogin();
        break;
    case kVipTag:
        d->NQPlayControlPay(0);
        break;
    case kVoucherTag:
        d->NQPlayControlUseVoucher();
        break;
    default:
        break;
    }
}
