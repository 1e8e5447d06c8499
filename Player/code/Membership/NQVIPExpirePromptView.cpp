#include "Player/code/Membership/NQVIPExpirePromptView.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

NQVIPExpirePromptView::NQVIPExpirePromptView(const ui::Rect& frame, const std::string& title, bool isLogin)
    : ui::View(frame), isLogin_(isLogin) {
    setBackgroundColor(ui::Color::rgb255(255, 250, 230));
    setClipsToBounds(true);
    const double w = frame.size.width;
    const double h = frame.size.height;
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 0, w - 110, h});
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setFont(ui::Font::systemFont(14));
    titleLabel_->setTextColor(ui::Color::rgb255(57, 57, 57));
    titleLabel_->setText(title);
    addSubview(titleLabel_);
    actionButton_ = std::make_shared<ui::Button>(ui::Rect{w - 100, (h - 26) / 2, 56, 26});
    actionButton_->setTitleForState(std::string(isLogin ? "续费" : "登录"), ui::ControlStateNormal);
    actionButton_->setTitleColorForState(ui::Color::rgb255(246, 135, 3), ui::ControlStateNormal);
    addSubview(actionButton_);
    closeButton_ = std::make_shared<ui::Button>(ui::Rect{w - 36, (h - 26) / 2, 26, 26});
    closeButton_->setTitleForState(std::string("×"), ui::ControlStateNormal);
    closeButton_->setTitleColorForState(ui::Color::rgb255(161, 161, 161), ui::ControlStateNormal);
    addSubview(closeButton_);
}

void NQVIPExpirePromptView::didMake() {
    actionButton_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            if (auto owner = delegate())
                owner->renewButtonClicked(this);
        },
        ui::ControlEventTouchUpInside);
    closeButton_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            if (auto owner = delegate())
                owner->closeVIPExpirePromptViewButtonClicked(this);
        },
        ui::ControlEventTouchUpInside);
}
