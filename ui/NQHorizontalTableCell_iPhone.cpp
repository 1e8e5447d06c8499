/*
 * Gives the strip's table a clear background so that what lies behind shows through.
 */
#include "ui/NQHorizontalTableCell_iPhone.h"

NQHorizontalTableCell_iPhone::NQHorizontalTableCell_iPhone(const ui::Rect& frame) : ui::TableView(frame) {
    setBackgroundColor(ui::Color::clearColor());
}
