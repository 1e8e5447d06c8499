/*
 * Builds the four layers of a channel cell once, at fixed places, and then turns the whole cell.
 */
#include "Player/code/Live/NQLiveCell.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

#include <numbers>

NQLiveCell::NQLiveCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // Subviews are drawn in the order they are added, so this square must come before the white
    // one that covers its middle.
    highlightImageView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 15, 110, 110));
    highlightImageView_->setBackgroundColor(palette::brandBlue());
    highlightImageView_->layer()->setCornerRadius(6);
    addSubview(highlightImageView_);

    // From (10, 15, 110, 110) the inset gives (12, 17, 106, 106), leaving 2 points of the blue
    // square on each side.
    normalImageView_ = std::make_shared<ui::ImageView>(highlightImageView_->frame().insetBy(2, 2));
    normalImageView_->setBackgroundColor(ui::Color::whiteColor());
    normalImageView_->layer()->setCornerRadius(6);
    addSubview(normalImageView_);

    liveIconView_ = std::make_shared<ui::ImageView>(ui::Rect(35, 40, 60, 60));
    addSubview(liveIconView_);

    liveLable_ = std::make_shared<ui::Label>(ui::Rect(10, 135, 110, 20));
    liveLable_->setBackgroundColor(ui::Color::clearColor());
    liveLable_->setFont(ui::Font::systemFont(18));
    liveLable_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(liveLable_);

    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
}
