/*
 * Builds the whole cell in its constructor, leaving the title's text to the caller. The frames
 * assume a height of 70 and are given in the cell's own, unturned coordinates.
 */
#include "ui/NQOdumCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

#include <numbers>

NQOdumCell::NQOdumCell(ui::TableViewCellStyle style, std::string reuseIdentifier, bool odumStyle)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    titleLabel_ = std::make_shared<ui::Label>(odumStyle ? ui::Rect(1, 0, 92, 70) : ui::Rect(1, 0, 126, 70));
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::systemFont(20));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel_);

    // In the narrow form the line covers the label's last point (92 to 93); in the wide form it
    // starts where the label ends, at 127.
    sepratorLine_ = std::make_shared<ui::ImageView>(odumStyle ? ui::Rect(92, 0, 2, 70) : ui::Rect(127, 0, 1, 70));
    sepratorLine_->setBackgroundColor(ui::Color::whiteColor());
    addSubview(sepratorLine_);

    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
}
