/*
 * Shows a rank in a single label, whose colour, font and frame are chosen anew from the value on
 * each accepted call.
 */
#include "ui/NQStyleLabel.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/Palette.h"

#include <string>

NQStyleLabel::NQStyleLabel() : NQStyleLabel(ui::Rect()) {}

NQStyleLabel::NQStyleLabel(const ui::Rect& frame) : ui::View(frame) {
    styleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    styleLabel_->setBackgroundColor(ui::Color::clearColor());
    styleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(styleLabel_);
}

NQStyleLabel::NQStyleLabel(const ui::Rect& frame, int value) : NQStyleLabel(frame) {
    indexValue_ = 0;
    setIndexValue(value);
}

void NQStyleLabel::setIndexValue(int value) {
    // The rank shown before stays as it was.
    if (value < 1) {
        return;
    }
    indexValue_ = value;
    styleLabel_->setText(std::to_string(value));
    styleLabel_->setTextColor(palette::greyText());
    styleLabel_->setFont(ui::Font::italicSystemFont(30));
    if (value <= 3) {
        styleLabel_->setTextColor(palette::brandBlue());
        if (value == 1) {
            styleLabel_->setFont(ui::Font::italicSystemFont(60));
            return; // the first keeps its frame
        }
    }
    const ui::Size size = frame().size;
    // In a view 90 wide, one digit gets x 60 and width 30, two digits x 40 and width 50. From 100
    // on neither branch applies and the label keeps the frame it had.
    if (value <= 9) {
        styleLabel_->setFrame(ui::Rect(size.width * 2 / 3, 0, size.width / 3, size.height));
    } else if (value <= 99) {
        styleLabel_->setFrame(ui::Rect(size.width / 3 + 10, 0, size.width * 2 / 3 - 10, size.height));
    }
}
