/*
 * Tracks a finger's current and previous position in window coordinates and converts them only
 * when asked, so one touch can be read from several views. TouchSet gathers touches by identity.
 */
#include "platform/uikit/Touch.h"

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

#include <algorithm>

namespace ui {

Touch::Touch(Point windowLocation, double timestamp, int tapCount)
    : location_(windowLocation), previous_(windowLocation), timestamp_(timestamp), tapCount_(tapCount) {}

Point Touch::convert(Point windowPoint, const View* view) const {
    if (!view) {
        return windowPoint;
    }
    // The null source view stands for the window's space.
    return view->convertPointFromView(windowPoint, nullptr);
}

Point Touch::locationInView(const View* view) const {
    return convert(location_, view);
}

Point Touch::previousLocationInView(const View* view) const {
    return convert(previous_, view);
}

void Touch::moveTo(Point windowLocation, double timestamp) {
    // Must come before the next line, or both positions would be the new one and movement would
    // read as zero.
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = timestamp;
}

void Touch::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    recognizers_.push_back(recognizer);
}

Point locationOfTouch(const std::shared_ptr<Touch>& touch, const View* view) {
    return touch ? touch->locationInView(view) : Point{};
}

bool TouchSet::contains(const Touch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.get() == touch; });
}

void TouchSet::add(const std::shared_ptr<Touch>& touch) {
    // Null and repeated touches are ignored, so adding a touch twice leaves count unchanged.
    if (touch && !contains(touch.get())) {
        touches_.push_back(touch);
    }
}

} // namespace ui
