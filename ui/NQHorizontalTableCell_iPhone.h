#pragma once

// NQHorizontalTableCell_iPhone: one strip of the matrix view. Despite its name it is a table, turned a quarter
// turn anticlockwise inside its outer row so that its rows run left to right; it remembers which matrix
// section (strip number) it shows. The matrix view is its data source and delegate.
// Thread: main thread only; table callbacks run on the main thread.

#include "platform/uikit/TableView.h"

class NQHorizontalTableCell_iPhone : public ui::TableView {
public:
    // Carried by a strip inside its outer row.
    static constexpr int kStripTag = 1000;

    explicit NQHorizontalTableCell_iPhone(const ui::Rect& frame = {});

    std::string className() const override { return "NQHorizontalTableCell_iPhone"; }

    int horizontalRowNumber() const { return horizontalRowNumber_; }
    void setHorizontalRowNumber(int section) { horizontalRowNumber_ = section; }

private:
    int horizontalRowNumber_ = 0;
};
