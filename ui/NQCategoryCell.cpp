/*
 * Prepares a table cell that holds one fixed 88 x 40 button and is itself rotated, for use in a
 * table laid on its side. Only the fixed styling is set here.
 */
#include "ui/NQCategoryCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <numbers>

NQCategoryCell::NQCategoryCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());

    contentButton_ = std::make_shared<NQUIButton>(ui::Rect(0, 0, 88, 40));
    contentButton_->setBackgroundColor(ui::Color::clearColor());
    contentButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    contentButton_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    contentButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    // With touches off, a tap on the button falls to the cell and can select the row.
    contentButton_->setUserInteractionEnabled(false);
    contentButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    contentView()->addSubview(contentButton_);

    // A turn of +90 degrees cancels a table turned by -90 degrees, so the text reads level.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
}
