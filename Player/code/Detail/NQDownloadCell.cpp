/*
 * Builds a transparent cell without selection highlight, turned a quarter turn, its content view
 * holding one outlined 82 by 46 button with dark grey text.
 */
#include "Player/code/Detail/NQDownloadCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "Player/code/Detail/NQMovieDownloadButton.h"

#include <numbers>

using namespace nq_episode_cell;

NQDownloadCell::NQDownloadCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    // The angle is in radians, so pi / 2 is 90 degrees; the button turns with the cell as its
    // subview.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    detailButton_ = ns::make<NQMovieDownloadButton>(ui::Rect(0, 0, 82, 46));
    detailButton_->setTitleColorForState(darkGrey, ui::ControlStateNormal);
    outline(*detailButton_, lineGrey);
    contentView()->addSubview(detailButton_);
}

NQDownloadCell::~NQDownloadCell() = default;
