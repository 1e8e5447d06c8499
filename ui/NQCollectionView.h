#pragma once

// NQCollectionView: a grid of fixed columns built from the table base, without a platform grid class. Each
// table row holds up to column-count item views side by side; item n of a section lies in table row
// n / columns, column n % columns. Item views are table cells used as plain views, placed directly on the row
// cell (not its content view) with the tags 1000 + column. Row cells are reused together with their item
// views: a reused item view is refilled through the data source's update message rather than made again
// (and keeps the frame it was made with), and places a shorter row does not need are hidden, not removed.
//
// Ownership: the data source, delegate and scroll delegate are held weakly (the collection delegate is sent
// nothing; the scroll delegate hears the scrolling, the drag's end and the deceleration's end). Thread: main thread
// only; data-source calls run inside the table's loading, layout and scrolling.

#include "platform/foundation/Object.h"
#include "ui/NQCollectionViewDataSource.h"
#include "ui/NQCollectionViewDelegate.h"
#include "ui/NQTableView.h"

#include <memory>
#include <vector>

class NQCollectionView : public NQTableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr int kItemTagBase = 1000;
    static constexpr const char* kRowIdentifier = "collectionRowTableCell";

    explicit NQCollectionView(const ui::Rect& frame = {});

    std::string className() const override { return "NQCollectionView"; }

    std::shared_ptr<NQCollectionViewDataSource> collectionDataSource() const { return collectionDataSource_.lock(); }
    void setCollectionDataSource(std::weak_ptr<NQCollectionViewDataSource> ds) {
        collectionDataSource_ = std::move(ds);
    }
    std::shared_ptr<NQCollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
    void setCollectionDelegate(std::weak_ptr<NQCollectionViewDelegate> dg) { collectionDelegate_ = std::move(dg); }
    std::shared_ptr<ui::ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }
    void setScrollDelegate(std::weak_ptr<ui::ScrollViewDelegate> dg) { scrollDelegate_ = std::move(dg); }

    // Caches of the latest answers of the data source.
    int sectionNumber() const { return sectionNumber_; }
    void setSectionNumber(int n) { sectionNumber_ = n; }
    double cellWidth() const { return cellWidth_; }
    void setCellWidth(double w) { cellWidth_ = w; }
    double cellHeight() const { return cellHeight_; }
    void setCellHeight(double h) { cellHeight_ = h; }

    // The item view at (column indexPath.row, table row indexPath.section) of a section; null when that row is
    // not on screen or has no such view.
    std::shared_ptr<ui::View> collectionCellForRowAtSectionIndexPath(int section, ns::IndexPath indexPath) const;
    // The shown item views of the visible rows, row by row, column by column; columns are counted with the
    // column count of section 0.
    std::vector<std::shared_ptr<ui::TableViewCell>> visibleCollectionCells() const;
    // In content coordinates, from the sizes last asked (not necessarily those of this item's section).
    ui::Rect rectForRowAtSectionIndexPath(int section, ns::IndexPath indexPath) const;
    // Refreshes the sizes for section indexPath.section, then brings table row indexPath.section (counted at
    // that height from the top of the content) into view.
    void collectionScrollToIndexPath(ns::IndexPath indexPath, bool animated);

    // --- The table's questions ---
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    // --- Scrolling, passed to the scroll delegate ---
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;

protected:
    void didMake() override;

private:
    std::weak_ptr<NQCollectionViewDataSource> collectionDataSource_;
    std::weak_ptr<NQCollectionViewDelegate> collectionDelegate_;
    std::weak_ptr<ui::ScrollViewDelegate> scrollDelegate_;
    int sectionNumber_ = 0;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
};
