/*
 * Builds a cell from three views created once in the constructor, with fixed sizes and provisional
 * positions. The owner fills them through the getters and calls the layout method with the cell
 * width, which moves them to their places.
 */
#include "WeiBo/NQShareCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

NQShareCell::NQShareCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clearColor());
    contentView()->setBackgroundColor(ui::Color::clearColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    bgImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 72, 72));
    contentView()->addSubview(bgImageView_);
    // Added after the picture, so the badge lies over its corner where the two overlap.
    associateImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 31, 31));
    associateImageView_->setImage(ui::Image::imageNamed("share_associate.png"));
    associateImageView_->setHidden(true);
    contentView()->addSubview(associateImageView_);
    shareButton_ = std::make_shared<NQUIButton>(ui::Rect(0, 0, 72, 30));
    shareButton_->titleLabel()->setFont(ui::Font::systemFont(15));
    shareButton_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    shareButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    contentView()->addSubview(shareButton_);
}

// Centres the 72-point column. For a width of 120, x is 24 and the badge starts at 9, overlapping
// the picture's top left corner. The button ends at y 124, so the cell needs at least that height
// to show it whole.
void NQShareCell::resetWithSizeCell(double width) {
    const double x = (width - 72) / 2;
    bgImageView_->setFrame(ui::Rect(x, 10, 72, 72));
    associateImageView_->setFrame(ui::Rect(x - 15, 0, 31, 31));
    shareButton_->setFrame(ui::Rect(x, 94, 72, 30));
}
