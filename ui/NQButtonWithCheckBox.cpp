/*
 * Builds a check box from an always present empty box, a mark laid over it and a title to the
 * right. build makes the three views once, and from then on setSelected shows or hides the mark,
 * so the selected flag and the picture change together.
 */
#include "ui/NQButtonWithCheckBox.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

NQButtonWithCheckBox::NQButtonWithCheckBox() : NQButtonWithCheckBox(ui::Rect()) {}

NQButtonWithCheckBox::NQButtonWithCheckBox(const ui::Rect& frame) : ui::Button(frame) {
    build(frame);
}

NQButtonWithCheckBox::~NQButtonWithCheckBox() = default;

void NQButtonWithCheckBox::build(const ui::Rect& frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    // Centres the box vertically: a height of 40 gives y = 10. A height under 20 gives a negative
    // y, and the box sticks out equally above and below.
    const ui::Rect box(0, (h - kBoxSize) / 2, kBoxSize, kBoxSize);

    imgCheckOff_ = std::make_shared<ui::ImageView>(box);
    imgCheckOff_->layer()->setCornerRadius(5);
    imgCheckOff_->setBackgroundColor(palette::paleBackground());
    imgCheckOff_->layer()->setBorderColor(palette::lineGrey());
    imgCheckOff_->layer()->setBorderWidth(1);
    addSubview(imgCheckOff_);

    imgCheckOn_ = std::make_shared<ui::ImageView>(box);
    imgCheckOn_->setBackgroundColor(ui::Color::clearColor());
    imgCheckOn_->setImage(ui::Image::imageNamed("uc_check_on_btn.png"));
    // Takes the initial state from the button, so the mark agrees with the flag before any
    // setSelected call.
    imgCheckOn_->setHidden(!isSelected());
    addSubview(imgCheckOn_);

    // The title starts 5 after the 20 wide box and ends 5 before the right edge: a width of 120
    // gives a label from 25 to 115.
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(25, 0, w - 30, h));
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setTextColor(ui::Color::whiteColor());
    lblTitle_->setTextAlignment(ui::TextAlignment::Left);
    lblTitle_->setFont(ui::Font::systemFont(15));
    addSubview(lblTitle_);
}

void NQButtonWithCheckBox::setSelected(bool selected) {
    ui::Button::setSelected(selected);
    if (imgCheckOn_) {
        imgCheckOn_->setHidden(!selected);
    }
}

void NQButtonWithCheckBox::setTitleForState(const std::optional<std::string>& title, unsigned /*state*/) {
    if (lblTitle_) {
        // An absent title empties the label.
        lblTitle_->setText(title.value_or(std::string()));
    }
}
