#pragma once

// NQSelfServedTable: set-up shared by the grid views that are a table answering their own questions
// (NQMatrixView, NQMatrixViewEx, NQCollectionView).
//
// Thread: main thread only, like the views.

#include <memory>

#include "platform/foundation/Guard.h"
#include "platform/uikit/TableView.h"

namespace nq_table {

// No separators, no row selection of its own, no sideways indicator; the vertical one as asked.
inline void styleGridTable(ui::TableView& table, bool showsVerticalIndicator) {
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table.setAllowsSelection(false);
    table.setShowsVerticalScrollIndicator(showsVerticalIndicator);
    table.setShowsHorizontalScrollIndicator(false);
}

// Makes `owner` the data source and delegate of `table` for as long as `anchor` lives. The table holds them
// weakly, and a view cannot hand out a weak reference to itself while it is being made.
template <class Owner> void serveTable(ui::TableView& table, Owner& owner, const ns::Anchor& anchor) {
    table.setDataSource(anchor.lend<ui::TableViewDataSource>(&owner));
    table.setDelegate(anchor.lend<ui::TableViewDelegate>(&owner));
}

} // namespace nq_table
