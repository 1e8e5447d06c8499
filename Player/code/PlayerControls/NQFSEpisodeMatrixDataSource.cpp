/*
 * Maps the videos of one page to cells for two kinds of table. The grid asks through the matrix
 * methods, where a section is a grid row and a row is a column; the list asks through the table
 * methods, where a row is the video's position. Both paths take a reused cell or make one, then go
 * through configure, which looks up the video and passes it to the callback with the stored type
 * and vid. Those values are read while cells load, so they must be updated before the table
 * reloads.
 */
#include "Player/code/PlayerControls/NQFSEpisodeMatrixDataSource.h"

#include "Player/code/Detail/Cells/NQFSEpisodeCell.h"
#include "Player/code/Detail/Cells/NQFSEpisodeMatrixCell.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "ui/NQMatrixView.h"

NQFSEpisodeMatrixDataSource::NQFSEpisodeMatrixDataSource(std::shared_ptr<VideoListModel> videoList,
                                                         ConfigureCellBlock configureCellBlock, int showStyle)
    : videoList_(std::move(videoList)),
      cellIdentifier_(showStyle == nq_episode::kShowStyleGrid ? kMatrixCellIdentifier : kTableCellIdentifier),
      configureCellBlock_(std::move(configureCellBlock)), movieShowStyle_(showStyle) {}

NQFSEpisodeMatrixDataSource::~NQFSEpisodeMatrixDataSource() = default;

std::shared_ptr<VideoModel> NQFSEpisodeMatrixDataSource::itemAtIndexPath(ns::IndexPath indexPath) const {
    if (movieShowStyle_ != nq_episode::kShowStyleGrid) {
        return nq_episode::videoAt(videoList_, indexPath.row);
    }
    // Without this check, column 4 of section 0 would yield index 4, the first video of the next
    // grid row. Section 2, column 1 gives 2 x 4 + 1 = 9.
    if (indexPath.row < 0 || indexPath.row >= kGridColumns) {
        return nullptr;
    }
    return nq_episode::videoAt(videoList_, indexPath.section * kGridColumns + indexPath.row);
}

void NQFSEpisodeMatrixDataSource::configure(const std::shared_ptr<ui::TableViewCell>& cell, ns::IndexPath indexPath) {
    if (configureCellBlock_) {
        configureCellBlock_(cell, itemAtIndexPath(indexPath), episodeType_, movieShowStyle_, playingVid_);
    }
}

int NQFSEpisodeMatrixDataSource::numberOfSectionsInMatrixView(NQMatrixView* /*matrixView*/) {
    const int n = nq_episode::videoCount(videoList_);
    // Rounds up: 10 videos take 3 grid rows, 8 take 2 and none take 0.
    return n / kGridColumns + (n % kGridColumns != 0 ? 1 : 0);
}

int NQFSEpisodeMatrixDataSource::matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) {
    const int n = nq_episode::videoCount(videoList_);
    const int sections = numberOfSectionsInMatrixView(matrixView);
    if (section < 0 || section >= sections) {
        return 0;
    }
    // Only a partly filled last row is shorter. With 10 videos section 2 has 2 cells; with 8 the
    // remainder is 0, so the last row keeps all four.
    if (section == sections - 1 && n % kGridColumns != 0) {
        return n % kGridColumns;
    }
    return kGridColumns;
}

std::shared_ptr<ui::TableViewCell> NQFSEpisodeMatrixDataSource::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* /*matrixView*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    std::shared_ptr<ui::TableViewCell> cell = sectionTableView->dequeueReusableCellWithIdentifier(cellIdentifier_);
    if (!cell) {
        cell = std::make_shared<NQFSEpisodeMatrixCell>(ui::TableViewCellStyle::Default, cellIdentifier_);
    }
    configure(cell, indexPath);
    return cell;
}

double NQFSEpisodeMatrixDataSource::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView,
                                                                          ns::IndexPath /*indexPath*/) {
    return matrixView->frame().size.width / kGridColumns;
}

double NQFSEpisodeMatrixDataSource::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                            ns::IndexPath /*indexPath*/) {
    return kGridCellHeight;
}

int NQFSEpisodeMatrixDataSource::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return nq_episode::videoCount(videoList_);
}

std::shared_ptr<ui::TableViewCell>
NQFSEpisodeMatrixDataSource::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    std::shared_ptr<ui::TableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(cellIdentifier_);
    if (!cell) {
        cell = std::make_shared<NQFSEpisodeCell>(ui::TableViewCellStyle::Default, cellIdentifier_);
        cell->setBackgroundColor(ui::Color::clearColor());
    }
    // Runs for reused cells too, since they still show the video of their earlier row.
    configure(cell, indexPath);
    return cell;
}
