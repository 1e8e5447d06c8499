#include "ui/NQItemTemplateBase.h"

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/TableViewCell.h"

#include <numbers>

std::shared_ptr<ui::TableViewCell>
NQItemTemplateBase::getItemWithOldItemDataCellPaddingCellSize(std::shared_ptr<ui::TableViewCell> oldItem,
                                                              const ns::Value& data, layout_margin /*cellPadding*/,
                                                              ui::Size cellSize) {
    auto cell = std::move(oldItem);
    if (!cell) {
        cell = createItemWithCellSize(cellSize);
        if (!cell) {
            return nullptr;
        }
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const bool vertical = orientation_ != 0;
    const auto& content = cell->contentView();
    content->setTransform(vertical ? ui::AffineTransform::identity()
                                   : ui::AffineTransform::rotation(std::numbers::pi / 2));
    // Frames are in the turned table's own space: a horizontal cell's on-screen width runs along its y axis,
    // and the turned-back content view then gets cellSize as its bounds.
    const ui::Rect frame =
        vertical ? ui::Rect(0, 0, cellSize.width, cellSize.height) : ui::Rect(0, 0, cellSize.height, cellSize.width);
    content->setFrame(frame);
    cell->setFrame(frame);
    initItemWithDataCellSize(cell, data, cellSize);
    return cell;
}
