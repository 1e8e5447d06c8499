#pragma once

// ui::PanGestureRecognizer: continuous; begins once the fingers' centroid moved 10 points from where it went
// down, changes with every move, ends when the fingers lift. Translation and velocity are measured in a
// given view's space.
// Thread: main thread only (see GestureRecognizer.h).

#include "platform/uikit/GestureRecognizer.h"

#include <climits>

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UIPanGestureRecognizer"; }

    int minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(int n) { minTouches_ = n; }
    int maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }

    // Movement of the centroid since the gesture started (or the last setTranslation), in view's space.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the latest moves, in view's space.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point deltaInView(Point fromWindow, Point toWindow, const View* view) const;
    void sample(double time);

    int minTouches_ = 1;
    int maxTouches_ = INT_MAX;
    Point origin_;   // window space: where translation counts from
    Point current_;  // window space centroid
    Point previous_; // window space centroid at the previous sample
    double previousTime_ = 0;
    Point velocity_; // window space, points per second
    Point offset_;   // set by setTranslation, window space
};

} // namespace ui
