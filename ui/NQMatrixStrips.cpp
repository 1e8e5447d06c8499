/*
 * Translates between matrix positions (section = strip, row = column) and the two levels of tables
 * that show them: row 0 of an outer section, and within its strip section 0 with one row per
 * column. Lookups go down from the outer table through the row to the tagged strip, or climb from
 * a cell through its superviews. They rest on cells that are loaded at the moment, so a strip that
 * is off screen counts as absent. Nothing is stored here; the caller passes in the remembered
 * selection.
 */
#include "ui/NQMatrixStrips.h"

namespace nq_matrix {

// Both the tag and the type must match, so other subviews of the row are passed over. The first
// match wins.
std::shared_ptr<NQHorizontalTableCell_iPhone> stripInRow(const ui::TableViewCell& row) {
    for (const auto& child : row.subviews()) {
        if (child->tag() == NQHorizontalTableCell_iPhone::kStripTag) {
            if (auto strip = std::dynamic_pointer_cast<NQHorizontalTableCell_iPhone>(child)) {
                return strip;
            }
        }
    }
    return nullptr;
}

// Also null for a table that is no strip, so callers treat such a table like the outer one. The
// pointer is not owning.
NQHorizontalTableCell_iPhone* stripOf(const ui::TableView& outer, ui::TableView* tableView) {
    if (tableView == &outer) {
        return nullptr;
    }
    return dynamic_cast<NQHorizontalTableCell_iPhone*>(tableView);
}

std::shared_ptr<NQHorizontalTableCell_iPhone> sectionTableAtSection(const ui::TableView& outer, int section) {
    auto row = outer.cellForRowAtIndexPath({section, 0});
    return row ? stripInRow(*row) : nullptr;
}

// 0 means an empty strip or one without a loaded row; callers cannot tell the two apart.
int numberOfColumnsInSection(const ui::TableView& outer, int section) {
    auto strip = sectionTableAtSection(outer, section);
    return strip ? strip->numberOfRowsInSection(0) : 0;
}

std::shared_ptr<ui::TableViewCell> matrixCellForRowAtIndexPath(const ui::TableView& outer, ns::IndexPath indexPath) {
    auto strip = sectionTableAtSection(outer, indexPath.section);
    if (!strip || indexPath.row < 0 || indexPath.row >= strip->numberOfRowsInSection(0)) {
        return nullptr;
    }
    // The column becomes the strip's row: matrix position (2, 5) is path (0, 5) in the strip of
    // section 2.
    return strip->cellForRowAtIndexPath({0, indexPath.row});
}

// The reverse of the lookup above. The cell must sit directly in a strip and the strip directly in
// an outer row: row 5 of the strip in outer section 2 gives (2, 5). Any broken link, or a cell
// either table does not know, gives no value.
std::optional<ns::IndexPath> indexPathForMatrixCell(const ui::TableView& outer, const ui::TableViewCell* cell) {
    if (!cell) {
        return std::nullopt;
    }
    auto* strip = dynamic_cast<NQHorizontalTableCell_iPhone*>(cell->superviewPointer());
    auto* row = strip ? dynamic_cast<ui::TableViewCell*>(strip->superviewPointer()) : nullptr;
    if (!row) {
        return std::nullopt;
    }
    auto position = strip->indexPathForCell(cell);
    auto outerPath = outer.indexPathForCell(row);
    if (!position || !outerPath) {
        return std::nullopt;
    }
    return ns::IndexPath{outerPath->section, position->row};
}

// Ordered strip by strip, in the order the tables report their visible cells.
std::vector<std::shared_ptr<ui::TableViewCell>> visibleMatrixCells(const ui::TableView& outer) {
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    for (const auto& row : outer.visibleCells()) {
        if (auto strip = stripInRow(*row)) {
            auto inStrip = strip->visibleCells();
            cells.insert(cells.end(), inStrip.begin(), inStrip.end());
        }
    }
    return cells;
}

void scrollToMatrixCellAtIndexPath(ui::TableView& outer, int sectionCount, ns::IndexPath indexPath,
                                   ui::TableViewScrollPosition sectionPosition, ui::TableViewScrollPosition rowPosition,
                                   bool animated) {
    if (indexPath.section < 0 || indexPath.section >= sectionCount) {
        return;
    }
    // A strip that is not loaded reports 0 columns, so this check turns away every position in it.
    if (indexPath.row < 0 || indexPath.row >= numberOfColumnsInSection(outer, indexPath.section)) {
        return;
    }
    auto strip = sectionTableAtSection(outer, indexPath.section);
    if (!strip) {
        return;
    }
    // Two scrolls make one move: the outer table brings the strip into place, then the strip
    // brings the column. The strip is held by its shared_ptr meanwhile.
    outer.scrollToRowAtIndexPath({indexPath.section, 0}, sectionPosition, animated);
    strip->scrollToRowAtIndexPath({0, indexPath.row}, rowPosition, animated);
}

// Blank cells are reused through the strip's own pool, so the identifier must differ from those
// the data source uses there.
std::shared_ptr<ui::TableViewCell> blankCell(ui::TableView& strip, const char* identifier) {
    auto cell = strip.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    return cell;
}

// The last two arguments are read as the old selection and overwritten with the new one. From (1,
// 3) to (2, 0), row 3 is deselected in section 1 and (2, 0) is remembered. If the old row is not
// loaded, nothing is deselected but the memory still moves on.
void moveSelection(const ui::TableView& outer, int section, int row, int& selectedSection, int& selectedRow) {
    if (section == selectedSection && row == selectedRow) {
        return;
    }
    if (auto previous = outer.cellForRowAtIndexPath({selectedSection, 0})) {
        for (const auto& child : previous->subviews()) {
            if (auto table = std::dynamic_pointer_cast<ui::TableView>(child)) {
                table->deselectRowAtIndexPath({0, selectedRow}, false);
            }
        }
    }
    selectedRow = row;
    selectedSection = section;
}

// This and the three functions below drop the event when there is no delegate.
void forwardWillBeginDragging(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView) {
    if (sd) {
        sd->scrollViewWillBeginDragging(scrollView);
    }
}

void forwardDidEndDragging(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView,
                           bool decelerate) {
    if (sd) {
        sd->scrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
    }
}

void forwardWillBeginDecelerating(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView) {
    if (sd) {
        sd->scrollViewWillBeginDecelerating(scrollView);
    }
}

void forwardDidEndDecelerating(const std::shared_ptr<ui::ScrollViewDelegate>& sd, ui::ScrollView* scrollView) {
    if (sd) {
        sd->scrollViewDidEndDecelerating(scrollView);
    }
}

} // namespace nq_matrix
