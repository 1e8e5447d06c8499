/*
 * Turns sideways finger travel into steps through a numbered picture series. A touch sets an
 * anchor, and each move converts the distance from it into whole steps, moves the anchor by those
 * steps and shows the wrapped index through imageNamed.
 */
#include "platform/uikit/ImageSequenceView.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <cmath>

namespace ui {

ImageSequenceView::ImageSequenceView(const Rect& frame, std::string prefix, std::string extension, int count)
    : ImageView(frame), prefix_(std::move(prefix)), extension_(std::move(extension)), count_(count > 0 ? count : 0) {
    setUserInteractionEnabled(true);
    setCurrentIndex(0);
}

std::string ImageSequenceView::imageNameAtIndex(int index) const {
    return prefix_ + std::to_string(index) + (extension_.empty() ? "" : "." + extension_);
}

void ImageSequenceView::setCurrentIndex(int index) {
    if (count_ == 0) {
        return;
    }
    // The second modulo handles negatives: with 12 pictures, -1 gives -1, then 11, and 12 gives 0.
    index_ = ((index % count_) + count_) % count_;
    setImage(Image::imageNamed(imageNameAtIndex(index_)));
}

void ImageSequenceView::setStepDistance(double points) {
    // Smaller values are ignored, which keeps the division in touchesMoved away from zero.
    if (points >= 1) {
        stepDistance_ = points;
    }
}

void ImageSequenceView::touchesBegan(const TouchSet& touches, const Event* /*event*/) {
    if (auto touch = touches.anyObject()) {
        anchorX_ = touch->locationInView(this).x;
    }
}

void ImageSequenceView::touchesMoved(const TouchSet& touches, const Event* /*event*/) {
    auto touch = touches.anyObject();
    if (!touch || count_ == 0) {
        return;
    }
    const double x = touch->locationInView(this).x;
    // Only whole steps count and the rest carries over: at 30 points a step, 75 points gives 2
    // steps, moves the anchor by 60 and leaves 15.
    const double steps = std::trunc((x - anchorX_) / stepDistance_);
    if (steps == 0) {
        return;
    }
    anchorX_ += steps * stepDistance_;
    // Reducing by count_ first keeps the cast within int and lands on the same picture.
    setCurrentIndex(index_ + static_cast<int>(std::fmod(steps, count_)));
}

} // namespace ui
