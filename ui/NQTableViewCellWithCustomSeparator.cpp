/*
 * Builds a cell whose separator is a subview of the cell itself, measured once from the frame that
 * the base constructor leaves.
 */
#include "ui/NQTableViewCellWithCustomSeparator.h"

#include "ui/Palette.h"

NQTableViewCellWithCustomSeparator::NQTableViewCellWithCustomSeparator(ui::TableViewCellStyle style,
                                                                       std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const ui::Rect f = frame();
    viewSeparator_ = std::make_shared<ui::View>(ui::Rect(0, f.size.height - 1, f.size.width, 1));
    viewSeparator_->setBackgroundColor(palette::lineGrey());
    addSubview(viewSeparator_);
}
