/*
 * Maps a flat vector of items onto rows of four cells and back. The counts and itemAtIndexPath
 * rest on the same arithmetic and have to change together. updateItems swaps the vector without
 * reloading the grid, so the owner must do that.
 */
#include "Player/code/PlayerControls/NQRelatedMatrixDataSource.h"

#include "ui/NQMatrixView.h"
#include "ui/NQNewMatrixCell.h"

NQRelatedMatrixDataSource::NQRelatedMatrixDataSource(Items items, ConfigureCellBlock configureCellBlock)
    : items_(std::move(items)), configureCellBlock_(std::move(configureCellBlock)) {}

std::shared_ptr<RecommendItem> NQRelatedMatrixDataSource::itemAtIndexPath(ns::IndexPath indexPath) const {
    // Without the upper bound on the row, section 0 row 4 would give the item of section 1 row 0.
    if (indexPath.section < 0 || indexPath.row < 0 || indexPath.row >= kCellsPerRow) {
        return nullptr;
    }
    const auto index =
        static_cast<std::size_t>(indexPath.section) * kCellsPerRow + static_cast<std::size_t>(indexPath.row);
    return index < items_.size() ? items_[index] : nullptr;
}

int NQRelatedMatrixDataSource::numberOfSectionsInMatrixView(NQMatrixView* /*matrixView*/) {
    // Rounds up: 9 items give (9 + 3) / 4 = 3 rows, and none give 0.
    return static_cast<int>((items_.size() + kCellsPerRow - 1) / kCellsPerRow);
}

int NQRelatedMatrixDataSource::matrixViewNumberOfCellsInSection(NQMatrixView* /*matrixView*/, int section) {
    const int count = static_cast<int>(items_.size());
    const int rows = (count + kCellsPerRow - 1) / kCellsPerRow;
    if (section < 0 || section >= rows) {
        return 0;
    }
    // With 9 items the last row holds 1 cell; with 8 the remainder is 0 and it holds 4.
    const int remainder = count % kCellsPerRow;
    return section == rows - 1 && remainder != 0 ? remainder : kCellsPerRow;
}

std::shared_ptr<ui::TableViewCell> NQRelatedMatrixDataSource::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* /*matrixView*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<NQNewMatrixCell>(
        sectionTableView->dequeueReusableCellWithIdentifier(cellIdentifier_));
    if (!cell) {
        cell = std::make_shared<NQNewMatrixCell>(ui::TableViewCellStyle::Default, cellIdentifier_, true);
        cell->setCellType(1);
    }
    // Runs for reused cells too, so the callback must overwrite old content even when the item is
    // null.
    if (configureCellBlock_) {
        configureCellBlock_(*cell, itemAtIndexPath(indexPath), indexPath);
    }
    return cell;
}

double NQRelatedMatrixDataSource::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView,
                                                                        ns::IndexPath /*indexPath*/) {
    // A grid 432 wide gives cells of 140.
    return (matrixView->frame().size.width - 12) / 3;
}

double NQRelatedMatrixDataSource::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                          ns::IndexPath /*indexPath*/) {
    return kCellHeight;
}
