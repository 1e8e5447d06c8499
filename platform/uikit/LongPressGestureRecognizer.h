#pragma once

// ui::LongPressGestureRecognizer: continuous; begins when the fingers stayed down (moving at most 10 points)
// for the minimum duration on the loop clock, changes as they move, ends when they lift.
// Thread: main thread only (see GestureRecognizer.h).

#include "platform/uikit/GestureRecognizer.h"

#include <cstdint>

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    std::string className() const override { return "UILongPressGestureRecognizer"; }

    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void cancelTimer();

    double minimumDuration_ = 0.5;
    double allowableMovement_ = 10;
    int touchesRequired_ = 1;
    Point start_; // window space centroid
    std::uint64_t timer_ = 0;
};

} // namespace ui
