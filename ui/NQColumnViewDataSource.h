#pragma once

// The columns of an NQColumnView; both questions are required. Called on the main thread during reloads and
// layout. A column view is best taken from dequeueReusableCellWithIdentifier before a new one is made.

#include <memory>

namespace ui {
class TableViewCell;
}
class NQColumnView;

class NQColumnViewDataSource {
public:
    virtual ~NQColumnViewDataSource() = default;
    virtual unsigned numberOfColumnsInColumnView(NQColumnView* columnView) = 0;
    virtual std::shared_ptr<ui::TableViewCell> columnViewViewForColumnAtIndex(NQColumnView* columnView,
                                                                              unsigned index) = 0;
};
