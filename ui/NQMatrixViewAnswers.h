#pragma once

// The answers NQMatrixView and NQMatrixViewEx give their tables alike (View is either view), for their table
// overrides; only their two sources include this. Main thread only, like the views.

#include "platform/uikit/TableView.h"
#include "ui/NQMatrixStrips.h"

#include <algorithm>
#include <memory>
#include <string>

namespace nq_matrix {

// One row per outer section while there are strips; in a strip, its cells.
template <class View> int rowsOfTable(View& view, ui::TableView* tableView) {
    auto* strip = stripOf(view, tableView);
    if (!strip) {
        return view.rowNumber() > 0 ? 1 : 0;
    }
    auto ds = view.matrixDataSource();
    return ds ? std::max(0, ds->matrixViewNumberOfCellsInSection(&view, strip->horizontalRowNumber())) : 0;
}

// Section headers belong to the outer table only.
template <class View> double headerHeight(View& view, ui::TableView* tableView, int section) {
    auto ds = view.matrixDataSource();
    return !stripOf(view, tableView) && ds ? ds->matrixViewHeightForHeaderInSection(&view, section) : 0;
}

template <class View> std::shared_ptr<ui::View> headerView(View& view, ui::TableView* tableView, int section) {
    auto ds = view.matrixDataSource();
    return !stripOf(view, tableView) && ds ? ds->matrixViewViewForHeaderInSection(&view, section) : nullptr;
}

// A scroll of any table, told to the delegate and then the scroll delegate (either may let go of the view).
template <class View> void reportScroll(View& view, ui::ScrollView* scrollView) {
    auto self = view.weak_from_this().lock();
    if (auto dg = view.matrixDelegate()) {
        dg->matrixViewDidScroll(scrollView);
    }
    if (auto sd = view.scrollDelegate()) {
        sd->scrollViewDidScroll(scrollView);
    }
}

// The section's outer row for reuse: the identifier the delegate names (kept in `shared` for the rows after it)
// and the row's strip width from the data source. Nullptr when no row of that identifier is pooled.
template <class View>
std::shared_ptr<ui::TableViewCell> dequeueOuterRow(View& view, std::string& shared, int section,
                                                   std::string& identifier) {
    if (auto dg = view.matrixDelegate()) {
        if (auto named = dg->matrixViewSectionIndentifierIndexPath(&view, {section, 0})) {
            shared = *named;
        }
    }
    identifier = shared;
    auto row = view.dequeueReusableCellWithIdentifier(identifier);
    if (auto ds = view.matrixDataSource()) {
        view.setCellWidth(std::max(0.0, ds->matrixCellWidthWidthForRowAtIndexPath(&view, {section, 0})));
    }
    return row;
}

} // namespace nq_matrix
