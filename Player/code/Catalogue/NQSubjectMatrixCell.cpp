/*
 * Builds the cell once in its constructor and leaves the poster, texts and badge to be filled
 * through the getters. The views sit at fixed coordinates and are added back to front, so the
 * order of the addSubview calls decides what covers what.
 */
#include "Player/code/Catalogue/NQSubjectMatrixCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQStyleLabel.h"

#include <numbers>

NQSubjectMatrixCell::NQSubjectMatrixCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    playBillView_ = std::make_shared<ui::ImageView>(ui::Rect{7, 13, 150, 200});
    contentView()->addSubview(playBillView_);
    // Added after the poster, so it is drawn over it. It spans x 4 to 160 and y 10 to 224 around a
    // poster at 7 to 157 and 13 to 213: a margin of 3 points, 11 at the bottom.
    frameView_ = std::make_shared<ui::ImageView>(ui::Rect{4, 10, 156, 214});
    frameView_->setImage(ui::Image::imageNamed("default_photo_framebg.png"));
    contentView()->addSubview(frameView_);
    titleLabel_ = std::make_shared<NQAutoResizeLabel>(ui::Rect{7, 225, 150, 50});
    titleLabel_->setNMaxLines(2); // the height follows the text up to this limit
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setFont(ui::Font::systemFont(16));
    titleLabel_->setTextColor(ui::Color::rgb255(39, 39, 39));
    contentView()->addSubview(titleLabel_);
    subTitleLabel_ = std::make_shared<ui::Label>(ui::Rect{7, 250, 150, 20});
    subTitleLabel_->setNumberOfLines(1);
    subTitleLabel_->setBackgroundColor(ui::Color::clearColor());
    subTitleLabel_->setFont(ui::Font::systemFont(15));
    subTitleLabel_->setTextAlignment(ui::TextAlignment::Left);
    subTitleLabel_->setTextColor(ui::Color::rgb255(148, 148, 148));
    contentView()->addSubview(subTitleLabel_);
    const ui::Rect bill = playBillView_->frame();
    // The right edge lines up with the poster's (7 + 150 - 70 = 87) and the top overlaps the
    // poster by 5 points above the title (225 - 5 = 220).
    indexLabel_ = std::make_shared<NQStyleLabel>(
        ui::Rect{bill.origin.x + bill.size.width - 70, titleLabel_->frame().origin.y - 5, 70, 30}, 0);
    contentView()->addSubview(indexLabel_);
}
