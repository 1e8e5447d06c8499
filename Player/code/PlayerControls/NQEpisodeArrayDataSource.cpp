/*
 * Answers an episode view's questions from one loaded page of videos. The show style picks the
 * shape: the grid cuts the page into sections of six, the other styles put the whole page in one
 * section. Counts of sections and cells come from the loaded page, while the total passed through
 * to the view is the whole album's. The update methods only store values, so the view has to be
 * refreshed afterwards to ask again.
 */
#include "Player/code/PlayerControls/NQEpisodeArrayDataSource.h"

#include "Player/code/Detail/Cells/NQEpisodeMatrixCell.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "platform/uikit/CellFactory.h"
#include "platform/uikit/TableView.h"
#include "service/VideoListModel.h"

NQEpisodeArrayDataSource::NQEpisodeArrayDataSource(std::shared_ptr<VideoListModel> videoList, int totalNum,
                                                   ns::Range pageRange, std::string cellIdentifier, int showStyle,
                                                   std::string cellClass, ConfigureCellBlock configureCellBlock)
    : videoList_(std::move(videoList)), totalNumber_(totalNum), pageRange_(pageRange),
      cellIdentifier_(std::move(cellIdentifier)), cellClass_(std::move(cellClass)), movieShowStyle_(showStyle),
      configureCellBlock_(std::move(configureCellBlock)) {
    // The episode cells of the player's panes, for callers that name them as text.
    NQEpisodeMatrixCell::registerCellClass();
}

NQEpisodeArrayDataSource::~NQEpisodeArrayDataSource() = default;

// Page, range and total are replaced in one call so that the next refresh doesn't pair the videos
// of one page with the numbers of another.
void NQEpisodeArrayDataSource::updateVideoListAndPageRangeAndTotalNum(std::shared_ptr<VideoListModel> list,
                                                                      ns::Range pageRange, int totalNum) {
    videoList_ = std::move(list);
    pageRange_ = pageRange;
    totalNumber_ = totalNum;
}

std::shared_ptr<VideoModel> NQEpisodeArrayDataSource::itemAtIndexPath(ns::IndexPath indexPath) const {
    if (movieShowStyle_ == nq_episode::kShowStyleList) {
        return nq_episode::videoAt(videoList_, indexPath.row);
    }
    // A row outside 0 to 5 is refused because the formula below would slide into a neighbouring
    // section: section 0, row 6 would give index 6, which belongs to section 1, row 0.
    if (indexPath.row < 0 || indexPath.row >= kGridColumns) {
        return nullptr;
    }
    return nq_episode::videoAt(videoList_, indexPath.section * kGridColumns + indexPath.row);
}

int NQEpisodeArrayDataSource::pageSizeInEpisodeView(NQEpisodeView* /*view*/) {
    return nq_episode::kPageSize;
}

int NQEpisodeArrayDataSource::totalNumberInEpisodeView(NQEpisodeView* /*view*/) {
    return totalNumber_;
}

int NQEpisodeArrayDataSource::numberOfSectionsInEpisodeView(NQEpisodeView* /*view*/) {
    if (movieShowStyle_ != nq_episode::kShowStyleGrid) {
        return 1;
    }
    // Rounds up so that a partly filled last row gets its own section: 20 videos give 3 full rows
    // and one more, 4 in all; 18 give exactly 3.
    const int n = nq_episode::videoCount(videoList_);
    return n / kGridColumns + (n % kGridColumns != 0 ? 1 : 0);
}

int NQEpisodeArrayDataSource::episodeViewNumberOfCellsInSection(NQEpisodeView* /*view*/, int section) {
    const int n = nq_episode::videoCount(videoList_);
    if (movieShowStyle_ != nq_episode::kShowStyleGrid) {
        return n;
    }
    // A full page of 60 fills ten rows of six, so no section needs a shorter count.
    if (n >= nq_episode::kPageSize) {
        return kGridColumns;
    }
    // Index of the last row. With 20 videos it is 3, and that row holds 20 % 6 = 2 cells; with 18
    // it is 2, and the remainder of 0 stands for a full row of 6.
    const int lastRow = n % kGridColumns == 0 ? n / kGridColumns - 1 : n / kGridColumns;
    if (section == lastRow) {
        return n % kGridColumns == 0 ? kGridColumns : n % kGridColumns;
    }
    // Rows past the last (a stale question after a smaller page arrived) hold nothing.
    return section >= 0 && section < lastRow ? kGridColumns : 0;
}

std::shared_ptr<ui::TableViewCell> NQEpisodeArrayDataSource::episodeViewSectionTableViewEpisodeCellForIndexPath(
    NQEpisodeView* /*view*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    std::shared_ptr<ui::TableViewCell> cell;
    if (sectionTableView) {
        cell = sectionTableView->dequeueReusableCellWithIdentifier(cellIdentifier_);
    }
    if (!cell) {
        cell = ui::CellFactory::make(cellClass_, ui::TableViewCellStyle::Default, cellIdentifier_);
    }
    // Last resort when the class name yields no cell, so the callback and the view get a real cell
    // in every case.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, cellIdentifier_);
    }
    // Runs for reused cells as well as new ones, so the callback must set everything that can
    // differ between episodes. The video it receives is null when the index path lies outside the
    // loaded page.
    if (configureCellBlock_) {
        configureCellBlock_(cell, itemAtIndexPath(indexPath), episodeType_, movieShowStyle_, playingVid_, indexPath);
    }
    return cell;
}

// NQEpisodeView sizes its grid cells from its own kGridCellSide and doesn't ask here, so a change
// of size has to be made in both classes.
double NQEpisodeArrayDataSource::episodeCellWidthWidthForRowAtIndexPath(NQEpisodeView* /*view*/,
                                                                        ns::IndexPath /*indexPath*/) {
    return kCellSide;
}

double NQEpisodeArrayDataSource::episodeCellHeightHeightForRowAtIndexPath(NQEpisodeView* /*view*/,
                                                                          ns::IndexPath /*indexPath*/) {
    return kCellSide;
}
