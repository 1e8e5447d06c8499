#pragma once

// NQMatrixStrips: the strip bookkeeping shared by NQMatrixView and NQMatrixViewEx. Both are a table whose every
// section holds one row carrying a turned strip (tag kStripTag); these functions find strips and cells in such a
// table and move the selection between strips. The two views keep their own data-source and delegate calls.
//
// Thread: main thread only, like the views.

#include "platform/uikit/TableView.h"
#include "ui/NQHorizontalTableCell_iPhone.h"

#include <memory>
#include <optional>
#include <vector>

namespace nq_matrix {

// The strip carried by an outer row, if any.
std::shared_ptr<NQHorizontalTableCell_iPhone> stripInRow(const ui::TableViewCell& row);
// The strip asking, or null when the outer table itself asks.
NQHorizontalTableCell_iPhone* stripOf(const ui::TableView& outer, ui::TableView* tableView);

std::shared_ptr<NQHorizontalTableCell_iPhone> sectionTableAtSection(const ui::TableView& outer, int section);
int numberOfColumnsInSection(const ui::TableView& outer, int section);
std::shared_ptr<ui::TableViewCell> matrixCellForRowAtIndexPath(const ui::TableView& outer, ns::IndexPath indexPath);
std::optional<ns::IndexPath> indexPathForMatrixCell(const ui::TableView& outer, const ui::TableViewCell* cell);
std::vector<std::shared_ptr<ui::TableViewCell>> visibleMatrixCells(const ui::TableView& outer);

// Nothing for a strip at or beyond sectionCount or off screen, or a position beyond its strip.
void scrollToMatrixCellAtIndexPath(ui::TableView& outer, int sectionCount, ns::IndexPath indexPath,
                                   ui::TableViewScrollPosition sectionPosition, ui::TableViewScrollPosition rowPosition,
                                   bool animated);

// A blank cell for a strip row the data source left without one: a table must get a cell for every row it has.
std::shared_ptr<ui::TableViewCell> blankCell(ui::TableView& strip, const char* identifier);

// When (section, row) differs from the remembered selection, deselects the remembered cell in its strip and
// remembers (section, row) instead.
void moveSelection(const ui::TableView& outer, int section, int row, int& selectedSection, int& selectedRow);

// Sends a scroll event of any table of the matrix on to the scroll delegate.
void forwardWillBeginDragging(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView);
void forwardDidEndDragging(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView,
                           bool decelerate);
void forwardWillBeginDecelerating(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView);
void forwardDidEndDecelerating(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView);

} // namespace nq_matrix
