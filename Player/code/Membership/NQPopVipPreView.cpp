#include "Player/code/Membership/NQPopVipPreView.h"

#include "platform/foundation/Log.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

NQPopVipPreView::NQPopVipPreView() : NQCustomPopView(ui::Rect()) {
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 360, 160));
    content->setBackgroundColor(ui::Color::whiteColor());
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 30, 320, 40));
    label->setText(kNotAvailableText);
    label->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(label);
    auto button = std::make_shared<ui::Button>(ui::Rect(130, 100, 100, 36));
    button->setTitleForState(std::string("关闭"), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::rgb255(0, 160, 233), ui::ControlStateNormal);
    button->addTarget(
        this,
        [this](ui::Control*, const ui::Event*) {
            if (superview())
                close(true);
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(button);
    setViewContent(content);
}

void NQPopVipPreView::updateTrialStateAndDelegate(int trialState, std::weak_ptr<NQPopVipPreViewDelegate> d) {
    trialState_ = trialState;
    delegate_ = std::move(d);
    ns::log::info("membership: buying a membership is not available here; the pop-up only closes");
}

void NQPopVipPreView::closeFinishedAction() {
    NQCustomPopView::closeFinishedAction();
    if (auto d = delegate_.lock())
        d->closePopVipPreView(false);
}
