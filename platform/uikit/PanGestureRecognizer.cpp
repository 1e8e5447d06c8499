/*
 * Turns the centroid of the touching fingers into a translation and a velocity. The touch
 * callbacks update the window-space points and drive the state, sample derives the velocity from
 * them, and the getters convert to a view's space only when asked. A new gesture takes its origin
 * from touchesBegan, while reset clears what could leak from the last one.
 */
#include "platform/uikit/PanGestureRecognizer.h"

#include "platform/uikit/Event.h"
#include "platform/uikit/View.h"

#include <cmath>

namespace ui {

namespace {

Point add(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point sub(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

// A window-space vector seen in view's space (its linear part only).
Point vectorInView(Point v, const View* view) {
    if (!view) {
        return v;
    }
    // Subtracting the converted zero point cancels the view's position: with the view at (100,
    // 50), (10, 0) maps to (-90, -50) and zero to (-100, -50), leaving (10, 0).
    return sub(view->convertPointFromView(v, nullptr), view->convertPointFromView({0, 0}, nullptr));
}

Point vectorToWindow(Point v, const View* view) {
    if (!view) {
        return v;
    }
    return sub(view->convertPointToView(v, nullptr), view->convertPointToView({0, 0}, nullptr));
}

bool active(GestureRecognizerState s) {
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

} // namespace

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    const int down = int(touches().size());
    const Point c = centroidInWindow();
    if (down > maxTouches_) {
        setState(active(state()) ? State::Ended : State::Failed);
        return;
    }
    if (active(state())) {
        // Another finger joined: keep the translation continuous across the centroid's jump.
        origin_ = add(origin_, sub(c, current_));
    } else {
        origin_ = c;
    }
    // Moving previous_ along with current_ keeps the centroid's jump out of the next velocity.
    current_ = previous_ = c;
    previousTime_ = event.timestamp();
}

void PanGestureRecognizer::sample(double time) {
    const double dt = time - previousTime_;
    // Events with equal timestamps would divide by zero; previous_ stays put then, so the next
    // later sample covers the whole distance.
    if (dt > 0) {
        velocity_ = {(current_.x - previous_.x) / dt, (current_.y - previous_.y) / dt};
        previous_ = current_;
        previousTime_ = time;
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    current_ = centroidInWindow();
    sample(event.timestamp());
    if (state() == State::Possible) {
        const int down = int(touches().size());
        // Exactly 10 points, such as a move of (6, 8), does not begin yet. The origin stays, so
        // the first translation includes this distance.
        if (down >= minTouches_ && std::hypot(current_.x - origin_.x, current_.y - origin_.y) > kHysteresis) {
            setState(State::Began);
        }
    } else if (active(state())) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    int remaining = 0;
    for (const auto& t : this->touches()) {
        if (!touches.contains(t.get())) {
            ++remaining;
        }
    }
    // The second test matters when the minimum is 0: without it the gesture would go on with no
    // finger down.
    if (remaining >= minTouches_ && remaining > 0) {
        return;
    }
    current_ = centroidInWindow();
    sample(event.timestamp());
    setState(active(state()) ? State::Ended : State::Failed);
}

void PanGestureRecognizer::reset() {
    velocity_ = {};
    offset_ = {};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorInView(add(sub(current_, origin_), offset_), view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // Restarting at the current centroid makes translationInView return the given value until the
    // next move.
    origin_ = current_;
    offset_ = vectorToWindow(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return vectorInView(velocity_, view);
}

Point PanGestureRecognizer::deltaInView(Point fromWindow, Point toWindow, const View* view) const {
    return vectorInView(sub(toWindow, fromWindow), view);
}

} // namespace ui
