/*
 * Shows a grid on top of a plain table: each table row is a cell holding one item view per column,
 * and the table's questions are answered by translating them for the collection data source. In an
 * item's index path, section is the grid row and row is the column, while the real section travels
 * as a separate argument. cellWidth_ and cellHeight_ hold the latest answers of the data source
 * and are reused when items are placed or their rectangles computed. Item views stay in their row
 * cell and are found again by tag.
 */
#include "ui/NQCollectionView.h"

#include "ui/NQSelfServedTable.h"

#include <algorithm>

namespace {

// Item views are direct subviews of their row cell; the data source's own views inside them may use any tag.
std::shared_ptr<ui::View> itemInRow(const ui::View& row, int column) {
    // Looks at direct children only, so an equal tag deeper inside an item can't be mistaken for a
    // column.
    for (const auto& child : row.subviews()) {
        if (child->tag() == NQCollectionView::kItemTagBase + column) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

NQCollectionView::NQCollectionView(const ui::Rect& frame) : NQTableView(frame) {
    nq_table::styleGridTable(*this, true);
}

void NQCollectionView::didMake() {
    NQTableView::didMake();
    nq_table::serveTable(*this, this);
}

// --- Items ---

std::shared_ptr<ui::View> NQCollectionView::collectionCellForRowAtSectionIndexPath(int section,
                                                                                   ns::IndexPath indexPath) const {
    // Section 2 with path {3, 1} reads table row 3 of section 2 and then the item tagged
    // kItemTagBase + 1. The result is null when the table gives no cell for that row.
    auto row = cellForRowAtIndexPath({section, indexPath.section});
    return row ? itemInRow(*row, indexPath.row) : nullptr;
}

std::vector<std::shared_ptr<ui::TableViewCell>> NQCollectionView::visibleCollectionCells() const {
    std::vector<std::shared_ptr<ui::TableViewCell>> items;
    auto ds = collectionDataSource();
    // The data source takes a non-const view, hence the cast in this const method.
    const int columns = ds ? ds->collectionViewColumnNumberInSection(const_cast<NQCollectionView*>(this), 0) : 0;
    for (const auto& row : visibleCells()) {
        for (int i = 0; i < columns; ++i) {
            auto item = std::dynamic_pointer_cast<ui::TableViewCell>(itemInRow(*row, i));
            // Hidden items are the unused places of a short last row, kept for reuse, so they
            // don't count as visible. Items that aren't table cells fail the cast and are left out
            // too.
            if (item && !item->isHidden()) {
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

ui::Rect NQCollectionView::rectForRowAtSectionIndexPath(int section, ns::IndexPath indexPath) const {
    const ui::Rect row = rectForRowAtIndexPath({section, indexPath.section});
    // The column gives x and the table gives y: with a cell width of 80, path {2, 1} starts at x =
    // 80 and at the top of grid row 2. The size is the one last obtained from the data source, so
    // it is only as fresh as the latest layout question.
    return ui::Rect(indexPath.row * cellWidth_, row.origin.y, cellWidth_, cellHeight_);
}

void NQCollectionView::collectionScrollToIndexPath(ns::IndexPath indexPath, bool animated) {
    if (auto ds = collectionDataSource()) {
        const int columns = ds->collectionViewColumnNumberInSection(this, indexPath.section);
        const ns::IndexPath asked{indexPath.row, columns};
        cellWidth_ = ds->collectionCellWidthWidthForRowAtSectionIndexPath(this, indexPath.section, asked);
        cellHeight_ = ds->collectionCellHeightHeightForRowAtSectionIndexPath(this, indexPath.section, asked);
    }
    scrollRectToVisible(ui::Rect(0, indexPath.section * cellHeight_, cellWidth_, cellHeight_), animated);
}

// --- The table's questions ---

int NQCollectionView::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    if (auto ds = collectionDataSource()) {
        sectionNumber_ = ds->numberOfSectionsInCollectionView(this);
    }
    // Without a data source the previous count stays in use; a negative answer becomes 0.
    sectionNumber_ = std::max(0, sectionNumber_);
    return sectionNumber_;
}

int NQCollectionView::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int section) {
    auto ds = collectionDataSource();
    if (!ds) {
        return 0;
    }
    const int columns = ds->collectionViewColumnNumberInSection(this, section);
    const int items = ds->collectionViewNumberOfCellsInSection(this, section);
    // Also keeps a column count of 0 out of the division below.
    if (columns <= 0 || items <= 0) {
        return 0;
    }
    // Rounds up so that a partly filled last row is counted: 7 items in 3 columns give 9 / 3 = 3
    // rows, 6 items give 8 / 3 = 2.
    return (items + columns - 1) / columns;
}

double NQCollectionView::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    if (auto ds = collectionDataSource()) {
        cellHeight_ = ds->collectionCellHeightHeightForRowAtSectionIndexPath(this, indexPath.section, indexPath);
    }
    // Clamped so that the table never receives a negative height.
    cellHeight_ = std::max(0.0, cellHeight_);
    return cellHeight_;
}

double NQCollectionView::tableViewHeightForHeaderInSection(ui::TableView* /*tableView*/, int section) {
    auto ds = collectionDataSource();
    return ds ? ds->collectionViewHeightForHeaderInSection(this, section) : 0;
}

std::shared_ptr<ui::View> NQCollectionView::tableViewViewForHeaderInSection(ui::TableView* /*tableView*/, int section) {
    auto ds = collectionDataSource();
    return ds ? ds->collectionViewViewForHeaderInSection(this, section) : nullptr;
}

void NQCollectionView::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath /*indexPath*/) {
    // Item views handle their own touches.
}

std::shared_ptr<ui::TableViewCell> NQCollectionView::tableViewCellForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                                    ns::IndexPath indexPath) {
    const int s = indexPath.section;
    const int a = indexPath.row;
    auto ds = collectionDataSource();
    int items = 0;
    int columns = 0;
    if (ds) {
        items = ds->collectionViewNumberOfCellsInSection(this, s);
        columns = ds->collectionViewColumnNumberInSection(this, s);
        // These two questions carry the column count as the index path's row.
        const ns::IndexPath asked{a, columns};
        // Both sizes are refreshed before the loop because new items are framed with them.
        cellWidth_ = ds->collectionCellWidthWidthForRowAtSectionIndexPath(this, s, asked);
        cellHeight_ = ds->collectionCellHeightHeightForRowAtSectionIndexPath(this, s, asked);
    }

    // A recycled row comes back with the item views of its earlier use, which the loop finds by
    // tag and refills instead of making new ones.
    auto row = dequeueReusableCellWithIdentifier(kRowIdentifier);
    if (!row) {
        row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kRowIdentifier);
        row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        row->setBackgroundColor(ui::Color::clearColor());
    }
    if (!ds || columns <= 0 || items <= 0) {
        return row;
    }
    for (int i = 0; i < columns; ++i) {
        auto item = itemInRow(*row, i);
        // Items are numbered row by row: with 7 items in 3 columns, row 2 shows number 6 in column
        // 0, while 7 and 8 don't exist. A leftover view in such a place is hidden, not removed, so
        // the row can use it again later.
        if (a * columns + i >= items) {
            if (item) {
                item->setHidden(true);
            }
            continue;
        }
        const ns::IndexPath path{a, i};
        if (item) {
            // An existing item is only refilled; it keeps the tag and frame it got when it was
            // made.
            ds->collectionViewUpdateCellForSectionIndexPath(this, item.get(), s, path);
        } else {
            item = ds->collectionViewCollectionCellForSectionIndexPath(this, s, path);
            // Without an item the place stays empty, and as no view carries its tag, the data
            // source is asked to make one again the next time.
            if (!item) {
                continue;
            }
            item->setFrame(ui::Rect(i * cellWidth_, 0, cellWidth_, cellHeight_));
            // itemInRow depends on this tag, so it replaces whatever tag the data source gave the
            // item's outer view; changing it later would make the item impossible to find.
            item->setTag(kItemTagBase + i);
            row->addSubview(item);
        }
        // Needed for refilled items, which may have been hidden while the row served as a short
        // last row.
        item->setHidden(false);
    }
    return row;
}

// --- Scrolling ---

void NQCollectionView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // Scroll events arrive at this view and are passed on unchanged to the separate scroll
    // delegate, if one is set.
    if (auto delegate = scrollDelegate()) {
        delegate->scrollViewDidScroll(scrollView);
    }
}

void NQCollectionView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) {
    if (auto delegate = scrollDelegate()) {
        // With decelerate false the scrolling has already stopped and, as in UIKit, no
        // end-decelerating call follows, so a delegate that waits for the view to come to rest has
        // to handle both events.
        delegate->scrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
    }
}

void NQCollectionView::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    if (auto delegate = scrollDelegate()) {
        delegate->scrollViewDidEndDecelerating(scrollView);
    }
}
