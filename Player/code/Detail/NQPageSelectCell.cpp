/*
 * Builds one cell of a page selector in its constructor: a clear button with a blue bar inside it,
 * and a triangle below it. The bar and the triangle start hidden, and nothing here shows them
 * again, so that is left to whoever holds the cell.
 */
#include "Player/code/Detail/NQPageSelectCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"

#include <numbers>

using namespace nq_episode_cell;

NQPageSelectCell::NQPageSelectCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    // The whole cell is turned by 90 degrees, so the frames below are in the cell's own, unturned
    // coordinates.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    detailButton_ = std::make_shared<NQUIButton>(ui::Rect(0, 8, 80, 30));
    detailButton_->setBackgroundColor(ui::Color::clearColor());
    detailButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    detailButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(detailButton_);
    // In the button's coordinates: 26 + 4 = 30 puts the bar on the button's bottom edge.
    indicatorSeg_ = std::make_shared<ui::ImageView>(ui::Rect(0, 26, 76, 4));
    indicatorSeg_->setBackgroundColor(blue);
    indicatorSeg_->setHidden(true);
    detailButton_->addSubview(indicatorSeg_);
    imgCurPos_ = std::make_shared<ui::ImageView>(ui::Rect(30, 46, 19, 9));
    imgCurPos_->setImage(ui::Image::imageNamed("md_juji_triangle.png"));
    imgCurPos_->setHidden(true);
    contentView()->addSubview(imgCurPos_);
}

NQPageSelectCell::~NQPageSelectCell() = default;
