#pragma once

// ui::TapGestureRecognizer: discrete; recognizes when the required number of fingers went down and up the
// required number of times, each next tap within 0.4 s of the last lift, no finger moving more than 10 points.
// Thread: main thread only (see GestureRecognizer.h).

#include "platform/uikit/GestureRecognizer.h"

#include <cstdint>

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMultiTapInterval = 0.4;
    static constexpr double kAllowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;
    std::string className() const override { return "UITapGestureRecognizer"; }

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void armTimeout();
    void cancelTimeout();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsDone_ = 0;
    int fingersThisTap_ = 0;    // most fingers down at once in the current tap
    Point start_;               // window space, where the current tap went down
    Point firstTap_;            // window space, where the first tap went down
    std::uint64_t timeout_ = 0; // pending delayed call
};

} // namespace ui
