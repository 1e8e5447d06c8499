/*
 * Builds a clear table cell from two stacked image views and sets neither frame nor picture on
 * them, so the code that fills the row has to supply both.
 */
#include "Player/code/MyPage/NQMasterCell.h"

#include "platform/uikit/ImageView.h"

NQMasterCell::NQMasterCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clearColor());
    contentView()->setBackgroundColor(ui::Color::clearColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    highlightView_ = std::make_shared<ui::ImageView>();
    highlightView_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(highlightView_);
    // Added after the highlight view, so the icon is drawn on top of it.
    itemView_ = std::make_shared<ui::ImageView>();
    itemView_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(itemView_);
}

void NQMasterCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
}
