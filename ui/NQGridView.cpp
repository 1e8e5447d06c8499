/*
 * Turns the vertical list into a grid by configuring its adapter. Column count and row margin are
 * kept here too, so values set before an adapter exists reach it in setAdapter.
 */
#include "ui/NQGridView.h"

#include "platform/uikit/Color.h"

NQGridView::NQGridView(int columnCount) : NQListView(1), columnCount_(columnCount) {
    setBackgroundColor(ui::Color::clearColor());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void NQGridView::setColumnCount(int columnCount) {
    columnCount_ = columnCount;
    if (adapter()) {
        adapter()->setGroupSize(columnCount);
    }
}

void NQGridView::setRowMargin(layout_margin margin) {
    rowMargin_ = margin;
    if (adapter()) {
        adapter()->setGridViewRowMargin(margin);
    }
    reloadData();
}

void NQGridView::setAdapter(std::shared_ptr<NQDataAdapter> adapter) {
    // A null adapter is ignored and the present one stays.
    if (!adapter) {
        return;
    }
    // Set up completely before it is attached and the reload asks for rows.
    adapter->setOrientation(1);
    adapter->setGroupSize(columnCount_);
    adapter->setView(weakTable());
    adapter->setIsGridViewAdapter(true);
    adapter->setGridViewRowMargin(rowMargin_);
    attachAdapter(std::move(adapter));
    reloadData();
}
