/*
 * Turns the gap between two touches, measured in window coordinates, into a scale and its rate of
 * change. A second touch records the current distance and scale as a base, each move is computed
 * from that base rather than from the previous move, and setScale takes a new base in mid-gesture.
 */
#include "platform/uikit/PinchGestureRecognizer.h"

#include "platform/uikit/Event.h"

#include <cmath>

namespace ui {

double PinchGestureRecognizer::distance() const {
    const auto& t = touches();
    if (t.size() < 2) {
        return 0;
    }
    const Point a = t[0]->windowLocation();
    const Point b = t[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    if (touches().size() > 2) {
        setState(state() == State::Possible ? State::Failed : State::Ended);
        return;
    }
    if (touches().size() == 2) {
        baseDistance_ = distance();
        baseScale_ = scale_;
        lastTime_ = event.timestamp();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    if (touches().size() < 2 || baseDistance_ <= 0) {
        return;
    }
    const double d = distance();
    // With a base distance of 100 and a base scale of 1, a move to 104 passes the 3-point
    // threshold and begins the gesture at 1.04.
    const double next = baseScale_ * d / baseDistance_;
    const double dt = event.timestamp() - lastTime_;
    if (state() == State::Possible) {
        if (std::fabs(d - baseDistance_) <= kHysteresis) {
            return;
        }
        velocity_ = dt > 0 ? (next - scale_) / dt : 0;
        scale_ = next;
        lastTime_ = event.timestamp();
        setState(State::Began);
        return;
    }
    if (dt > 0) {
        velocity_ = (next - scale_) / dt;
    }
    scale_ = next;
    lastTime_ = event.timestamp();
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PinchGestureRecognizer::setScale(double scale) {
    scale_ = scale;
    // Scale and distance must be rebased together: after setScale(1) at distance 150, a move to
    // 165 gives 1.1.
    baseScale_ = scale;
    if (touches().size() >= 2) {
        baseDistance_ = distance();
    }
}

void PinchGestureRecognizer::reset() {
    scale_ = 1;
    baseScale_ = 1;
    baseDistance_ = 0;
    velocity_ = 0;
}

} // namespace ui
