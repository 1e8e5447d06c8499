/*
 * Splits a number into decimal digits and shows each as an image over a badge. The constructor
 * adds the background first so the digits lie above it, then leaves images, frames and visibility
 * to setTextValue.
 */
#include "ui/StyleLabel.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <string>

namespace {

std::shared_ptr<ui::Image> digitImage(int digit) {
    return ui::Image::imageNamed("subject_num_" + std::to_string(digit) + ".png");
}

} // namespace

StyleLabel::StyleLabel(const ui::Rect& frame, int value) : ui::View(frame) {
    viewBg_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    viewBg_->setImage(ui::Image::imageNamed("chart_label_bg.png"));
    viewDecade_ = std::make_shared<ui::ImageView>(ui::Rect());
    viewDecade_->setBackgroundColor(ui::Color::clearColor());
    viewUnit_ = std::make_shared<ui::ImageView>(ui::Rect());
    viewUnit_->setBackgroundColor(ui::Color::clearColor());
    addSubview(viewBg_);
    addSubview(viewDecade_);
    addSubview(viewUnit_);
    setTextValue(value);
}

StyleLabel::~StyleLabel() {
    setTextValue(0);
}

void StyleLabel::setTextValue(int value) {
    if (value >= 100 || value < 0) {
        value = 0;
    }
    // Stored after the range check, so textValue() reports 0 for 100 or -5.
    textValue_ = value;
    // An earlier 0 may have hidden the view.
    setHidden(false);
    // 42 shows images 4 and 2 in touching frames from x 27 to 63; a single digit spans 36 to 54,
    // keeping the same centre, 45.
    if (value >= 10) {
        viewDecade_->setImage(digitImage(value / 10));
        viewDecade_->setFrame(ui::Rect(27, 37, 18, 26));
        viewUnit_->setImage(digitImage(value % 10));
        viewUnit_->setFrame(ui::Rect(45, 37, 18, 26));
    } else if (value >= 1) {
        viewDecade_->setImage(nullptr);
        viewDecade_->setFrame(ui::Rect());
        viewUnit_->setImage(digitImage(value));
        viewUnit_->setFrame(ui::Rect(36, 37, 18, 26));
    } else {
        viewDecade_->setImage(nullptr);
        viewDecade_->setFrame(ui::Rect());
        setHidden(true);
        viewUnit_->setImage(nullptr);
        viewUnit_->setFrame(ui::Rect());
    }
}
