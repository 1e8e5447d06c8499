/*
 * Computes how long an animation stays active and passes its end to a still-living delegate, then
 * to the stop function.
 */
#include "platform/uikit/Animation.h"

#include <algorithm>

namespace ui {

double Animation::activeDuration() const {
    if (repeatCount_ >= kRepeatForever || !std::isfinite(repeatCount_)) {
        return HUGE_VAL;
    }
    const double cycle = duration_ * (autoreverses_ ? 2 : 1);
    // A count below 1 still gives one cycle: 0.25 s, reversing, count 0 lasts 0.5 s.
    return cycle * std::max(1.0, repeatCount_);
}

void Animation::notifyStop(bool finished) {
    if (auto delegate = delegate_.lock()) {
        delegate->animationDidStop(this, finished);
    }
    if (didStop_) {
        didStop_(finished);
    }
}

} // namespace ui
