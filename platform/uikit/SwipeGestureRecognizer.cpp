/*
 * Recognizes a quick, mostly straight movement by comparing the fingers' current centroid with the
 * one recorded at touch-down. touchesBegan sets the starting point and time, and touchesMoved
 * decides on success or timeout, so a lifted finger never completes a swipe.
 */
#include "platform/uikit/SwipeGestureRecognizer.h"

#include "platform/uikit/Event.h"
#include "platform/uikit/View.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    const int down = int(touches().size());
    if (down > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    {
        // Measure from where all the required fingers are down (the centroid jumps as fingers land).
        started_ = true;
        // Runs again for each finger that lands, so the last landing sets both the origin and the
        // clock.
        start_ = centroid();
        startTime_ = event.timestamp();
    }
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    if (int(touches().size()) != touchesRequired_) {
        return;
    }
    // Tested before the distance, so a swipe that gets far enough too late still fails.
    if (event.timestamp() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    const Point c = centroid();
    const double dx = c.x - start_.x;
    const double dy = c.y - start_.y;
    // Sideways drift may be at most half the travel: 60 across allows 30 up or down, so 25 passes
    // and 35 does not.
    const bool right =
        (direction_ & SwipeGestureRecognizerDirectionRight) && dx >= kMinimumDistance && std::fabs(dy) <= dx / 2;
    const bool left =
        (direction_ & SwipeGestureRecognizerDirectionLeft) && -dx >= kMinimumDistance && std::fabs(dy) <= -dx / 2;
    const bool down =
        (direction_ & SwipeGestureRecognizerDirectionDown) && dy >= kMinimumDistance && std::fabs(dx) <= dy / 2;
    const bool up =
        (direction_ & SwipeGestureRecognizerDirectionUp) && -dy >= kMinimumDistance && std::fabs(dx) <= -dy / 2;
    if (right || left || down || up) {
        setState(State::Ended);
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    setState(State::Failed);
}

void SwipeGestureRecognizer::reset() {
    started_ = false;
}

Point SwipeGestureRecognizer::centroid() const {
    const auto attached = view();
    // Falls back to window axes when no view is attached.
    return inViewAxes_ && attached ? locationInView(attached.get()) : centroidInWindow();
}

} // namespace ui
