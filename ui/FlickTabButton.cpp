/*
 * Puts a centred label over a clear button and routes the text and font through that label instead
 * of the button's own title. The selected look is therefore not automatic: markSelected and
 * markUnselected change the label's colour and the button's selected flag together.
 */
#include "ui/FlickTabButton.h"

#include "platform/uikit/Label.h"
#include "ui/Palette.h"

FlickTabButton::FlickTabButton(const ui::Rect& frame) : ui::Button(frame) {
    label_ = std::make_shared<ui::Label>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    label_->setTextAlignment(ui::TextAlignment::Center);
    // Only the width follows the button; the label keeps the height it was made with.
    label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label_->setBackgroundColor(ui::Color::clearColor());
    label_->setFont(ui::Font::systemFont(16));
    addSubview(label_);
    setBackgroundColor(ui::Color::clearColor());
}

std::string FlickTabButton::text() const {
    return label_->text();
}

void FlickTabButton::setText(const std::string& text) {
    label_->setText(text);
}

ui::Font FlickTabButton::font() const {
    return label_->font();
}

void FlickTabButton::markSelected() {
    // Calling setSelected alone would leave the label in its old colour.
    label_->setTextColor(palette::brandBlue());
    setSelected(true);
}

void FlickTabButton::markUnselected() {
    label_->setTextColor(palette::darkText());
    setSelected(false);
}
