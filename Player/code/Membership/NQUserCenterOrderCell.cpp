/*
 * Builds a row of five like-styled labels and a button, then places the labels by one of two
 * column schemes and fills them from a list of texts.
 */
#include "Player/code/Membership/NQUserCenterOrderCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <cmath>

NQUserCenterOrderCell::NQUserCenterOrderCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : NQTableViewCellWithCustomSeparator(style, reuseIdentifier) {
    for (auto* label : {&firstLabel_, &secondLabel_, &thirdLabel_, &fourthLabel_, &fifthLabel_}) {
        *label = std::make_shared<ui::Label>(ui::Rect());
        (*label)->setBackgroundColor(ui::Color::clearColor());
        (*label)->setTextColor(palette::darkText());
        (*label)->setFont(ui::Font::systemFont(14));
        (*label)->setTextAlignment(ui::TextAlignment::Left);
        addSubview(*label);
    }
    actionButton_ = std::make_shared<NQUIButton>(ui::Rect());
    actionButton_->setBackgroundColor(ui::Color::clearColor());
    addSubview(actionButton_);
}

void NQUserCenterOrderCell::layoutColumns(double w, double h) {
    // Each column starts where the last ends: 30 + 160 = 190, then 277, 467 and 548. The fifth
    // takes the rest, so w must exceed 548.
    firstLabel_->setFrame(ui::Rect(30, 0, 160, h));
    secondLabel_->setFrame(ui::Rect(190, 0, 87, h));
    thirdLabel_->setFrame(ui::Rect(277, 0, 190, h));
    fourthLabel_->setFrame(ui::Rect(467, 0, 81, h));
    fifthLabel_->setFrame(ui::Rect(548, 0, w - 548, h));
}

void NQUserCenterOrderCell::layoutEvenColumns(double c, double h) {
    const double e = std::floor((c - 90) / 5);
    // Starts are rounded from running totals, so errors do not add up. For c = 700, e is 122:
    // starts 10, 132, 223, 406 and 498, widths 122, 91, 183, 91 and 122.
    const auto quarters = [e](int n) { return std::floor(n * e / 4); };
    firstLabel_->setFrame(ui::Rect(10, 0, e, h));
    secondLabel_->setFrame(ui::Rect(e + 10, 0, quarters(3), h));
    thirdLabel_->setFrame(ui::Rect(quarters(7) + 10, 0, quarters(6), h));
    fourthLabel_->setFrame(ui::Rect(quarters(13) + 10, 0, quarters(3), h));
    fifthLabel_->setFrame(ui::Rect(4 * e + 10, 0, e, h));
    for (const auto& label : {firstLabel_, secondLabel_, thirdLabel_, fourthLabel_, fifthLabel_}) {
        label->setHidden(false);
    }
}

void NQUserCenterOrderCell::setTexts(const std::vector<std::string>& texts) {
    const std::shared_ptr<ui::Label>* labels[] = {&firstLabel_, &secondLabel_, &thirdLabel_, &fourthLabel_,
                                                  &fifthLabel_};
    // Missing texts become empty, so a reused cell keeps nothing old; texts past the fifth are
    // ignored.
    for (std::size_t i = 0; i < 5; ++i) {
        (*labels[i])->setText(i < texts.size() ? texts[i] : std::string());
    }
}
