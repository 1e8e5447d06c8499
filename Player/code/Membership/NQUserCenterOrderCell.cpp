#include "Player/code/Membership/NQUserCenterOrderCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"

NQUserCenterOrderCell::NQUserCenterOrderCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : NQTableViewCellWithCustomSeparator(style, reuseIdentifier) {
    for (auto* label : {&firstLabel_, &secondLabel_, &thirdLabel_, &fourthLabel_, &fifthLabel_}) {
        *label = std::make_shared<ui::Label>(ui::Rect());
        (*label)->setBackgroundColor(ui::Color::clearColor());
        (*label)->setTextColor(ui::Color::rgb255(57, 57, 57));
        (*label)->setFont(ui::Font::systemFont(14));
        (*label)->setTextAlignment(ui::TextAlignment::Left);
        addSubview(*label);
    }
    actionButton_ = std::make_shared<NQUIButton>(ui::Rect());
    actionButton_->setBackgroundColor(ui::Color::clearColor());
    addSubview(actionButton_);
}

void NQUserCenterOrderCell::layoutColumns(double w, double h) {
    firstLabel_->setFrame(ui::Rect(30, 0, 160, h));
    secondLabel_->setFrame(ui::Rect(190, 0, 87, h));
    thirdLabel_->setFrame(ui::Rect(277, 0, 190, h));
    fourthLabel_->setFrame(ui::Rect(467, 0, 81, h));
    fifthLabel_->setFrame(ui::Rect(548, 0, w - 548, h));
}
