#pragma once

// ui::SwipeGestureRecognizer: discrete; recognizes when the fingers travel 50 points in one of the allowed
// directions within 0.5 s of touch-down, straying sideways at most half as far.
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

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    int touchesRequired_ = 1;
    bool started_ = false;
    Point start_; // centroid, window space
    double startTime_ = 0;
};

} // namespace ui
