/*
 * Builds each gesture out of timed touch events: press, let the run loop's clock advance, move,
 * lift, then drain with runUntilIdle what the lift left ready to run. One-finger gestures go
 * through touchDown, touchMove and touchUp, while two-finger ones hand both fingers to
 * dispatchTouches in one batch so that they change together. The drags, pinches and swipes
 * interpolate their path in at least one step, and time passes between events through wait. The
 * tree dump stands apart from this and only reads the views.
 */
#include "platform/uikit/TestDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/View.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ui {

namespace {

// Linear and not clamped: t = 0 gives a and t = 1 gives b, so x from 10 to 30 at t = 0.25 is 15.
Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Default stream formatting keeps six significant digits and drops trailing zeros, so 100.0 prints
// as 100 and 0.5 as 0.5.
std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Writes the view's own line before recursing, so a parent precedes its subviews and these keep
// their order. Depth 2 indents by four spaces. Hidden, alpha and tag appear only when they differ
// from false, 1 and 0.
void dumpView(const View& view, int depth, std::ostringstream& out) {
    const Rect f = view.frame();
    out << std::string(std::size_t(depth) * 2, ' ') << view.className() << " (" << number(f.origin.x) << ", "
        << number(f.origin.y) << ", " << number(f.size.width) << ", " << number(f.size.height) << ")";
    if (view.isHidden()) {
        out << " hidden";
    }
    if (view.alpha() != 1) {
        out << " alpha=" << number(view.alpha());
    }
    if (view.tag() != 0) {
        out << " tag=" << view.tag();
    }
    for (const auto& text : view.displayedTexts()) {
        out << " \"" << text << "\"";
    }
    out << "\n";
    for (const auto& child : view.subviews()) {
        dumpView(*child, depth + 1, out);
    }
}

} // namespace

TestDriver::TestDriver(std::shared_ptr<View> window) : window_(std::move(window)) {}

void TestDriver::touchDown(Point p, int finger) {
    dispatchTouch(window_, finger, TouchPhase::Began, p);
}

void TestDriver::touchMove(Point p, int finger) {
    dispatchTouch(window_, finger, TouchPhase::Moved, p);
}

void TestDriver::touchUp(Point p, int finger) {
    dispatchTouch(window_, finger, TouchPhase::Ended, p);
}

void TestDriver::touchCancel(int finger) {
    dispatchTouch(window_, finger, TouchPhase::Cancelled, {});
}

void TestDriver::wait(double seconds) {
    // Zero or negative seconds do not move the clock by an amount; they only run what is ready.
    if (seconds > 0) {
        ns::RunLoop::main().advance(seconds);
    } else {
        ns::RunLoop::main().runUntilIdle();
    }
}

void TestDriver::tap(Point p) {
    touchDown(p);
    wait(kTapHold);
    touchUp(p);
    // Drains work the lift queued without waiting longer, so a delayed call such as a multi-tap
    // timeout may still be pending; call wait to let it elapse.
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::tap(const View& view) {
    // Bounds, not frame, because the point is converted from the view's own space: bounds of 100
    // by 40 at the origin give (50, 20).
    const Rect b = view.bounds();
    tap(view, Point{b.midX(), b.midY()});
}

void TestDriver::tap(const View& view, Point inView) {
    tap(windowPoint(view, inView));
}

void TestDriver::doubleTap(Point p) {
    touchDown(p);
    wait(kTapHold);
    touchUp(p);
    // The gap of 0.15 s stays under TapGestureRecognizer's 0.4 s limit between a lift and the next
    // tap.
    wait(kDoubleTapGap);
    touchDown(p);
    wait(kTapHold);
    touchUp(p);
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::drag(Point from, Point to, int steps, double releaseVelocity) {
    steps = std::max(1, steps);
    touchDown(from);
    // Length of one move: 100 points in 10 steps is 10 points each. A releaseVelocity of 500 then
    // makes the last move take 10 / 500 = 0.02 s.
    const double stepLength = std::hypot(to.x - from.x, to.y - from.y) / steps;
    for (int i = 1; i <= steps; ++i) {
        double dt = kStepInterval;
        // When from equals to, stepLength is 0 and the normal interval is kept, as the division
        // would give no time at all.
        if (i == steps && releaseVelocity > 0 && stepLength > 0) {
            dt = stepLength / releaseVelocity; // the last move sets the speed the finger leaves with
        }
        wait(dt);
        touchMove(lerp(from, to, double(i) / steps));
    }
    // The extra move covers no distance in 0.1 s, so the latest motion has zero speed. With a
    // positive velocity the lift follows the last move at once, which keeps that speed.
    if (releaseVelocity <= 0) {
        wait(0.1);
        touchMove(to); // at rest before lifting
    }
    touchUp(to);
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::drag(const View& view, Point from, Point to, int steps, double releaseVelocity) {
    // Both ends are converted before the first touch, so a view that moves or scrolls during the
    // drag does not bend the path.
    drag(windowPoint(view, from), windowPoint(view, to), steps, releaseVelocity);
}

void TestDriver::longPress(Point p, double seconds) {
    touchDown(p);
    wait(seconds);
    touchUp(p);
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::pinch(Point center, double startDistance, double endDistance, int steps) {
    steps = std::max(1, steps);
    // Places the fingers half the distance to each side: center x 100 and d 40 give 80 and 120.
    // The phase is Moved; the first and last batches overwrite it.
    auto fingers = [&](double d) {
        return std::vector<TouchInput>{{0, TouchPhase::Moved, {center.x - d / 2, center.y}},
                                       {1, TouchPhase::Moved, {center.x + d / 2, center.y}}};
    };
    auto start = fingers(startDistance);
    start[0].phase = start[1].phase = TouchPhase::Began;
    dispatchTouches(window_, start);
    for (int i = 1; i <= steps; ++i) {
        wait(kStepInterval);
        // The distance grows evenly: from 100 to 200 in 10 steps, the third move is at 130.
        dispatchTouches(window_, fingers(startDistance + (endDistance - startDistance) * i / steps));
    }
    auto end = fingers(endDistance);
    end[0].phase = end[1].phase = TouchPhase::Ended;
    dispatchTouches(window_, end);
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::twoFingerSwipe(Point from, Point to, int steps) {
    steps = std::max(1, steps);
    auto fingers = [&](Point c, TouchPhase phase) {
        return std::vector<TouchInput>{{0, phase, {c.x - 20, c.y}}, {1, phase, {c.x + 20, c.y}}};
    };
    dispatchTouches(window_, fingers(from, TouchPhase::Began));
    for (int i = 1; i <= steps; ++i) {
        // Splits 0.1 s over the moves, so 5 steps are 0.02 s apart and more steps do not make the
        // swipe slower.
        wait(0.1 / steps);
        dispatchTouches(window_, fingers(lerp(from, to, double(i) / steps), TouchPhase::Moved));
    }
    dispatchTouches(window_, fingers(to, TouchPhase::Ended));
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::swipe(Point from, Point to, int steps) {
    steps = std::max(1, steps);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        wait(0.1 / steps);
        touchMove(lerp(from, to, double(i) / steps));
    }
    // Lifts without a rest, so the finger leaves moving: 100 points in 5 steps is 20 points per
    // 0.02 s, or 1000 points per second.
    touchUp(to);
    ns::RunLoop::main().runUntilIdle();
}

void TestDriver::shake() {
    dispatchMotion(window_, EventSubtype::MotionShake);
    ns::RunLoop::main().runUntilIdle();
}

Point TestDriver::windowPoint(const View& view, Point inView) const {
    // A null target view stands for the window, whose coordinates the touch methods take.
    return view.convertPointToView(inView, nullptr);
}

std::string TestDriver::dumpTree(const View& root) {
    std::ostringstream out;
    dumpView(root, 0, out);
    return out.str();
}

} // namespace ui
