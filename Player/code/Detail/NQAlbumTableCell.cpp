/*
 * Builds a transparent row without selection highlight, its content view holding one outlined 583
 * by 43 button with grey text.
 */
#include "Player/code/Detail/NQAlbumTableCell.h"

#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "Player/code/Detail/NQMovieDownloadButton.h"

using namespace nq_episode_cell;

NQAlbumTableCell::NQAlbumTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    detailButton_ = ns::make<NQMovieDownloadButton>(ui::Rect(5, 0, 583, 43));
    detailButton_->setTitleColorForState(grey, ui::ControlStateNormal);
    outline(*detailButton_, lineGrey);
    // setDetailButton() swaps only the field; the view added here stays in the row.
    contentView()->addSubview(detailButton_);
}

NQAlbumTableCell::~NQAlbumTableCell() = default;
