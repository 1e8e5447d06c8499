#pragma once

// NQRelatedMatrixDataSource: the data source of the related-videos grid behind the half-screen player. Rows of
// four posters (the last row the remainder); three fill the grid's width and the fourth is reached by scrolling
// the row sideways. A cell is a reused or new NQNewMatrixCell, filled by the creator's configure callback.
//
// Owns its items. Thread: main thread only (the grid asks while it loads).

#include "Player/code/Detail/Cells/RecommendItem.h"
#include "ui/NQMatrixViewDataSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NQNewMatrixCell;

class NQRelatedMatrixDataSource : public NQMatrixViewDataSource {
public:
    using Items = std::vector<std::shared_ptr<RecommendItem>>;
    // The cell, the item it shows (null for an entry that did not fit the model) and its index path.
    using ConfigureCellBlock =
        std::function<void(NQNewMatrixCell& cell, const std::shared_ptr<RecommendItem>& item, ns::IndexPath)>;

    static constexpr const char* kCellIdentifier = "NQRelatedMatrixCellIdentifier";
    static constexpr int kCellsPerRow = 4;
    static constexpr double kCellHeight = 102;

    NQRelatedMatrixDataSource(Items items, ConfigureCellBlock configureCellBlock);

    const Items& items() const { return items_; }
    const std::string& cellIdentifier() const { return cellIdentifier_; }
    void updateItems(Items items) { items_ = std::move(items); }
    // The item of a cell (row × 4 + position), or null beyond the items.
    std::shared_ptr<RecommendItem> itemAtIndexPath(ns::IndexPath indexPath) const;

    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;

private:
    Items items_;
    std::string cellIdentifier_ = kCellIdentifier;
    ConfigureCellBlock configureCellBlock_;
};
