#pragma once

// ui::SwipeGestureRecognizer: discrete; recognizes when the fingers travel 50 points in one of the allowed
// directions within 0.5 s of touch-down, straying sideways at most half as far (in the window's axes, or the
// view's).
// Thread: main thread only (see GestureRecognizer.h).

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1u << 0,
    SwipeGestureRecognizerDirectionLeft = 1u << 1,
    SwipeGestureRecognizerDirectionUp = 1u << 2,
    SwipeGestureRecognizerDirectionDown = 1u << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UISwipeGestureRecognizer"; }

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }
    // The directions are the window's own (portrait) axes by default; with this set, those of the view the
    // recognizer is attached to (a view turned with the interface: its left is the screen's left).
    bool measuresInViewAxes() const { return inViewAxes_; }
    void setMeasuresInViewAxes(bool inView) { inViewAxes_ = inView; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    int touchesRequired_ = 1;
    Point centroid() const; // in the axes the directions are measured in

    bool inViewAxes_ = false;
    bool started_ = false;
    Point start_; // centroid, in the measuring axes
    double startTime_ = 0;
};

} // namespace ui
