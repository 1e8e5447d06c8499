/*
 * Draws a score by laying a filled picture over an empty one and narrowing the filled one's frame.
 * Both constructors build the two image views through commonInit. setRating then works from the
 * view's width at that moment, so a later change of frame needs another setRating to show.
 */
#include "ui/NQRatingView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <algorithm>

NQRatingView::NQRatingView(const ui::Rect& frame) : ui::View(frame) {
    commonInit({}, {}, ui::ContentMode::TopLeft);
}

NQRatingView::NQRatingView(const ui::Rect& frame, const std::string& backgroundImg, const std::string& foregroundImg,
                           ui::ContentMode imgContentMode)
    : ui::View(frame) {
    commonInit(backgroundImg, foregroundImg, imgContentMode);
}

void NQRatingView::commonInit(const std::string& backgroundImg, const std::string& foregroundImg,
                              ui::ContentMode mode) {
    maxRating_ = 100;
    // Both start at their pictures' own size; the first rating sizes them.
    backgroundImageView_ = std::make_shared<ui::ImageView>(
        ui::Image::imageNamed(isBlankString(backgroundImg) ? "star_1.png" : backgroundImg));
    backgroundImageView_->setContentMode(mode);
    foregroundImageView_ = std::make_shared<ui::ImageView>(
        ui::Image::imageNamed(isBlankString(foregroundImg) ? "star_2.png" : foregroundImg));
    foregroundImageView_->setContentMode(mode);
    // Without clipping, a picture that keeps its own size, as in the top-left mode, would draw
    // past the narrowed frame and look full at any rating.
    foregroundImageView_->setClipsToBounds(true);
    addSubview(backgroundImageView_);
    // Added second, so the filled picture covers the empty one.
    addSubview(foregroundImageView_);

    const ui::Size size = frame().size;
    backgroundImageView_->setFrame(ui::Rect(0, 0, size.width, size.height));
}

void NQRatingView::setRating(float rating) {
    rating_ = rating;
    const ui::Size size = frame().size;
    backgroundImageView_->setFrame(ui::Rect(0, 0, size.width, size.height));
    // A zero maximum fills nothing rather than dividing by zero; a negative score fills nothing rather than
    // drawing left of the view.
    const double share = maxRating_ != 0 ? double(rating) / double(maxRating_) : 0.0;
    // In a view 120 wide with a maximum of 100, a rating of 75 gives a width of 90, 150 gives 180
    // and -10 gives 0.
    foregroundImageView_->setFrame(ui::Rect(0, 0, std::max(0.0, size.width * share), size.height));
}
