#pragma once

// ui::PinchGestureRecognizer: continuous, two fingers; begins once their distance changed by 3 points, scale
// is the distance over the starting distance (times a scale set meanwhile), velocity is scale per second.
// Thread: main thread only (see GestureRecognizer.h).

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 3;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UIPinchGestureRecognizer"; }

    double scale() const { return scale_; }
    // Restarts measuring from the current distance with this scale (often 1 after applying it).
    void setScale(double scale);
    double velocity() const { return velocity_; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;

    double scale_ = 1;
    double baseScale_ = 1;
    double baseDistance_ = 0;
    double velocity_ = 0;
    double lastTime_ = 0;
};

} // namespace ui
