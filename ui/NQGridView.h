#pragma once

// A vertical list whose every row is a horizontal inner list of columnCount items, each row one group of the
// adapter's source (the last row holds the rest). Taps report the item and its column index.
// Thread: main thread only.

#include "ui/NQListView.h"

class NQGridView : public NQListView {
public:
    explicit NQGridView(int columnCount);

    std::string className() const override { return "NQGridView"; }
    int columnCount() const { return columnCount_; }
    // Passed to the adapter as its group size; no reload.
    void setColumnCount(int columnCount);
    layout_margin rowMargin() const { return rowMargin_; }
    // Margins of the inner list in each row; reloads.
    void setRowMargin(layout_margin margin);
    void setAdapter(std::shared_ptr<NQDataAdapter> adapter) override;

private:
    int columnCount_ = 0;
    layout_margin rowMargin_;
};
