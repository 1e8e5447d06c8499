#pragma once

// ui::TestDriver: plays touch sequences into a window's tree for tests and scripted runs, moving the main run
// loop's clock between events (install ns::ManualClock first: ns::ManualClockScope), so timers, multi-tap
// windows and long presses elapse exactly. Points are in the window's coordinates unless a view is given.
// Thread: main thread only.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

#include <memory>
#include <string>

namespace ui {

class View;

class TestDriver {
public:
    static constexpr double kStepInterval = 1.0 / 60; // between moves of a drag
    static constexpr double kTapHold = 0.05;          // finger down time of a tap
    static constexpr double kDoubleTapGap = 0.15;     // lift to next touch-down of a double tap

    explicit TestDriver(std::shared_ptr<View> window);

    // Single fingers.
    void touchDown(Point p, int finger = 0);
    void touchMove(Point p, int finger = 0);
    void touchUp(Point p, int finger = 0);
    void touchCancel(int finger = 0);
    // Advances the loop clock (firing what falls due).
    void wait(double seconds);

    // Gestures; each leaves the clock just after its last event (nothing further elapses).
    void tap(Point p);
    // At the centre of view's bounds, or at a point of view's space.
    void tap(const View& view);
    void tap(const View& view, Point inView);
    void doubleTap(Point p);
    // Moves in `steps` moves kStepInterval apart; the last move is timed so the finger leaves at
    // releaseVelocity points per second (0: it rests 0.1 s first, so it leaves at rest).
    void drag(Point from, Point to, int steps = 10, double releaseVelocity = 0);
    void drag(const View& view, Point from, Point to, int steps = 10, double releaseVelocity = 0);
    void longPress(Point p, double seconds = 1.0);
    // Two fingers on either side of center, horizontally, from startDistance apart to endDistance apart.
    void pinch(Point center, double startDistance, double endDistance, int steps = 10);
    // Two fingers 40 points apart moving together from -> to in 0.1 s.
    void twoFingerSwipe(Point from, Point to, int steps = 5);
    // One finger from -> to in 0.1 s.
    void swipe(Point from, Point to, int steps = 5);
    void shake();

    Point windowPoint(const View& view, Point inView) const;
    const std::shared_ptr<View>& window() const { return window_; }

    // One line a view, indented by depth: class, frame, hidden, alpha, tag, shown texts.
    static std::string dumpTree(const View& root);

private:
    std::shared_ptr<View> window_;
};

} // namespace ui
