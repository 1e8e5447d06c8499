#pragma once

// NQPlayControlHSBottomView: the half-screen player's progress strip, 320 x 25. Its bar lies as a thin line on
// the bottom edge; switchProgressState (a tap on the half-screen player) raises it into a draggable bar, which
// lowers itself 5 s after raising or after the last drag ended. A drag ends with a seek to the whole second;
// while a finger is on the bar the container's own drag gesture is switched off
// ("gestureIsEnabledDidChangeResolution" NO, YES after the drag).
//
// Owns its bar; playControlDelegate is weak. Thread: main thread only; the lowering is a loop timer.

#include "Player/code/PlayerControls/NQNProgressView.h"
#include "Player/code/PlayerControls/NQNProgressViewDelegate.h"
#include "platform/uikit/View.h"

#include <memory>

namespace ns {
class Timer;
}
class NQPlayControlDelegate;

class NQPlayControlHSBottomView : public ui::View, public NQNProgressViewDelegate {
public:
    static constexpr double kLowerDelay = 5.0;

    // Use create(): the bar holds the strip weakly as its delegate.
    static std::shared_ptr<NQPlayControlHSBottomView> create(const ui::Rect& frame);
    explicit NQPlayControlHSBottomView(const ui::Rect& frame);
    ~NQPlayControlHSBottomView() override;

    std::string className() const override { return "NQPlayControlHSBottomView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }
    const std::shared_ptr<NQNProgressView>& viewProgress() const { return viewProgress_; }

    void updateDuration(double duration);
    void updateProgress(double progress);
    void updateSecProgress(double secProgress);
    void updateHeadTagAndTailTag(double headTag, double tailTag);
    void reset();
    void switchProgressState();
    // The track spans at most this width, centred in the strip (0: the whole strip). The strip is laid across the
    // player's box; the track belongs under the picture, which is narrower.
    void setTrackWidth(double width);
    double trackWidth() const { return trackWidth_; }
    void layoutSubviews() override;

    void touchesBeganWithPoint(NQNProgressView* sender, double seconds) override;
    void touchesMovedWithPoint(NQNProgressView* sender, double seconds) override;
    void touchesEndedWithPoint(NQNProgressView* sender, double seconds) override;

private:
    void cancelLowering();
    void scheduleLowering();

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<NQNProgressView> viewProgress_;
    std::shared_ptr<ns::Timer> lowerTimer_;
    double trackWidth_ = 0;
};
