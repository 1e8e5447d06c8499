/*
 * Builds the label and underline of a programme cell once, leaving text, frames and colours to be
 * set at each fill.
 */
#include "Player/code/Live/NQLiveBillCell.h"

#include "platform/uikit/Label.h"
#include "ui/Palette.h"

#include <numbers>

NQLiveBillCell::NQLiveBillCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // Empty frame: the width depends on the programme's text, which the page measures.
    billLabel_ = std::make_shared<ui::Label>(ui::Rect());
    billLabel_->setBackgroundColor(ui::Color::clearColor());
    billLabel_->setFont(ui::Font::systemFont(18));
    billLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(billLabel_);

    underLine_ = std::make_shared<ui::View>(ui::Rect());
    underLine_->setBackgroundColor(palette::brandBlue());
    underLine_->setHidden(true);
    addSubview(underLine_);

    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
}
