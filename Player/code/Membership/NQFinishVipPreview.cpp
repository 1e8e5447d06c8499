#include "Player/code/Membership/NQFinishVipPreview.h"

NQFinishVipPreview::NQFinishVipPreview(int trialState) : NQCustomPopView(ui::Rect()), trialState_(trialState) {
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 420, 170));
    content->setBackgroundColor(ui::Color::whiteColor());
    setViewContent(content);
    message_ = std::make_shared<ui::Label>(ui::Rect(20, 30, 380, 40));
    message_->setTextAlignment(ui::TextAlignment::Center);
    message_->setText(trialState == 5 ? "试看已经结束,观看全片请使用1张观影券"
                                      : "试看已经结束,观影券已用完,观看全片请到网页版购买影片");
    content->addSubview(message_);
    leaveButton_ = addButton("离开", 30, &NQFinishVipPreviewDelegate::closeVipPreviewAndPlayer, true);
    closeButton_ = addButton("关闭", 160, &NQFinishVipPreviewDelegate::closeViewWithNothing, true);
    // The voucher's answer decides whether the prompt goes: the player closes it on success.
    voucherButton_ = addButton("使用观影券", 290, &NQFinishVipPreviewDelegate::useVoucher, false);
    voucherButton_->setHidden(trialState != 5);
}

std::shared_ptr<ui::Button> NQFinishVipPreview::addButton(const char* title, double x,
                                                          void (NQFinishVipPreviewDelegate::*tell)(), bool closes) {
    auto button = std::make_shared<ui::Button>(ui::Rect(x, 110, 100, 36));
    button->setTitleForState(std::string(title), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::rgb255(246, 135, 3), ui::ControlStateNormal);
    button->addTarget(
        this,
        [this, tell, closes](ui::Control*, const ui::Event*) {
            if (closes && superview())
                close(true);
            if (auto d = delegate_.lock())
                ((*d).*tell)();
        },
        ui::ControlEventTouchUpInside);
    viewContent()->addSubview(button);
    return button;
}

void NQFinishVipPreview::updateVoucherCount(int count) {
    voucherCount_ = count;
    voucherButton_->setHidden(trialState_ != 5 || count <= 0);
}
