#pragma once

// What a concrete item template provides: a fresh cell, and the filling of a cell with one data item.
// Called on the main thread.

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

#include <memory>

namespace ui {
class TableViewCell;
}

class NQItemTemplate {
public:
    virtual ~NQItemTemplate() = default;
    virtual std::shared_ptr<ui::TableViewCell> createItemWithCellSize(ui::Size cellSize) = 0;
    virtual void initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell, const ns::Value& data,
                                          ui::Size cellSize) = 0;
};
