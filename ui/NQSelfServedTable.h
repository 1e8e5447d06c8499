#pragma once

// NQSelfServedTable: set-up shared by the grid views that are a table answering their own questions
// (NQMatrixView, NQMatrixViewEx, NQCollectionView).
//
// Thread: main thread only, like the views.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>

namespace nq_table {

// No separators, no row selection of its own, no sideways indicator; the vertical one as asked.
inline void styleGridTable(ui::TableView& table, bool showsVerticalIndicator) {
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table.setAllowsSelection(false);
    table.setShowsVerticalScrollIndicator(showsVerticalIndicator);
    table.setShowsHorizontalScrollIndicator(false);
}

// Makes `owner` (already made) the data source and delegate of `table`, which holds them weakly.
template <class Owner> void serveTable(ui::TableView& table, Owner* owner) {
    table.setDataSource(ns::weakSelf<ui::TableViewDataSource>(owner));
    table.setDelegate(ns::weakSelf<ui::TableViewDelegate>(owner));
}

} // namespace nq_table
