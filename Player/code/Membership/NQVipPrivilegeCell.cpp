/*
 * Builds a fixed card layout once in the constructor, all measures multiplied by the given scale,
 * and later only swaps the icon and text in it. The cell is turned by a quarter to stand upright
 * in a table that is itself turned the other way.
 */
#include "Player/code/Membership/NQVipPrivilegeCell.h"

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

#include <numbers>

NQVipPrivilegeCell::NQVipPrivilegeCell(const ui::Rect& frame, double scale)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    const double s = scale;
    const double w = frame.width();
    const double h = frame.height();
    // The frame is set before the turn, while width and height still mean those of the upright
    // card.
    setFrame(frame);
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    auto card = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer()->setBorderWidth(0.5);
    card->layer()->setBorderColor(ui::Color::rgb255(226, 226, 226));
    contentView()->addSubview(card);
    // Icon, gap and text are stacked near the card's middle. At scale 1 on a card of 150 by 112,
    // the icon sits at x = 42, y = 18 and ends at 74; the text then runs from 82 to 102.
    privilegeImageView_ =
        std::make_shared<ui::ImageView>(ui::Rect((w - 66 * s) / 2, (h - 56 * s - 20 * s) / 2, 66 * s, 56 * s));
    contentView()->addSubview(privilegeImageView_);
    privilegeTextLabel_ =
        std::make_shared<ui::Label>(ui::Rect(0, privilegeImageView_->frame().maxY() + 8 * s, w, 20 * s));
    privilegeTextLabel_->setBackgroundColor(ui::Color::clearColor());
    privilegeTextLabel_->setTextAlignment(ui::TextAlignment::Center);
    privilegeTextLabel_->setFont(ui::Font::systemFont(15 * s));
    privilegeTextLabel_->setTextColor(palette::greyText());
    contentView()->addSubview(privilegeTextLabel_);
}

void NQVipPrivilegeCell::setCellWithImageText(const std::string& imageName, const std::string& text) {
    privilegeImageView_->setImage(ui::Image::imageNamed(imageName));
    privilegeTextLabel_->setText(text);
}
