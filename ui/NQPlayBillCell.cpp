/*
 * Builds a cell from a poster tile and a hidden close button in one of two fixed layouts, then
 * turns the whole cell.
 */
#include "ui/NQPlayBillCell.h"

#include "platform/uikit/Image.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"

NQPlayBillCell::NQPlayBillCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagBigSize)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // On the cell itself, not its content view.
    simpleView_ = std::make_shared<NQSimpleView>(flagBigSize ? ui::Point{8, 10} : ui::Point{20, 15}, "", flagBigSize);
    addSubview(simpleView_);

    editButton_ = std::make_shared<NQUIButton>(flagBigSize ? ui::Rect(176, -2, 29, 29) : ui::Rect(130, 2, 29, 29));
    auto close = ui::Image::imageNamed("close_popDownload.png");
    editButton_->setBackgroundImageForState(close, ui::ControlStateNormal);
    editButton_->setBackgroundImageForState(close, ui::ControlStateSelected);
    editButton_->setHidden(true);
    // Added after the tile, so it is drawn over it.
    addSubview(editButton_);

    // Half of pi, in radians. The positions above are in the cell's own unturned coordinates, and
    // both subviews turn with it.
    setTransform(ui::AffineTransform::rotation(1.5707964));
}
