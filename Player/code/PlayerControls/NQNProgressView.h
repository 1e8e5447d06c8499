#pragma once

// NQNProgressView: the player's progress bar - a track with the played and the buffered part, the intro-end and
// outro-start marks and a knob. It keeps its own duration and position (values outside 0..duration store 0),
// offers a precision drag (the farther the finger is above or below the bar, the finer: levels 1, 2, 4, 16 at
// 80-point bands) and 5-second swipe steps, and reports the chosen time to its delegate. It never seeks itself.
//
// In the bottom mode (the half-screen strip) a bar without its knob lies as a thin line on the bottom edge and
// lets touches pass; with the knob it rises, with a translucent backdrop below it.
//
// Owns its parts; the delegate is weak. Thread: main thread only.

#include "Player/code/PlayerControls/NQNProgressViewDelegate.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

class NQNProgressView : public ui::View {
public:
    static constexpr double kSwipeStep = 5;
    static constexpr double kLevelBand = 80;
    static constexpr double kStateAnimation = 0.2;

    NQNProgressView(const ui::Rect& frame, const std::string& durationImgName, const std::string& progressImgName,
                    const std::string& secProgressImgName, const std::string& sliderImgName,
                    const std::string& tagImgName, float barHeight, bool canDisplayAtBottom);

    std::string className() const override { return "NQNProgressView"; }

    std::shared_ptr<NQNProgressViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQNProgressViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void updateDuration(double duration);
    void updateProgress(double progress);
    void updateSecProgress(double secProgress);
    void updateHeadTagAndTailTag(double headTag, double tailTag);

    bool dragIsEnabled() const { return dragIsEnabled_; }
    void setDragIsEnabled(bool enabled);
    bool progessIsValid() const { return progessIsValid_; }
    void setProgessIsValid(bool valid);

    // Swipes over the player: YES steps back 5 s, NO forward; the end reports the time to seek to.
    void touchesBeginMoveByPanGesture();
    void touchesMovingByPanGesture(bool backward);
    void touchesEndMoveByPanGesture();

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

    double duration() const { return duration_; }
    double progress() const { return progress_; }
    double secProgress() const { return secProgress_; }
    double headTag() const { return headTag_; }
    double tailTag() const { return tailTag_; }
    double progressAtDragBegin() const { return progressAtDragBegin_; }
    double progressDragging() const { return progressDragging_; }
    int progressLevel() const { return progressLevel_; }
    bool isMovingStartByPanGesture() const { return isMovingStartByPanGesture_; }
    bool isDisplayAtBottomSupported() const { return isDisplayAtBottomSupported_; }
    float heightOfBar() const { return heightOfBar_; }

    const std::shared_ptr<ui::View>& viewDuration() const { return viewDuration_; }
    const std::shared_ptr<ui::View>& viewSecProgress() const { return viewSecProgress_; }
    const std::shared_ptr<ui::View>& viewProgress() const { return viewProgress_; }
    const std::shared_ptr<ui::ImageView>& viewHeadTag() const { return viewHeadTag_; }
    const std::shared_ptr<ui::ImageView>& viewTailTag() const { return viewTailTag_; }
    const std::shared_ptr<ui::ImageView>& viewSlider() const { return viewSlider_; }
    const std::shared_ptr<ui::View>& viewDragBack() const { return viewDragBack_; }
    void setViewDragBack(std::shared_ptr<ui::View> view) { viewDragBack_ = std::move(view); }

    // A new width (the strip laid out across its column) places the played part and the marks again.
    void layoutSubviews() override;

private:
    void layoutParts();
    void layoutState();
    double clampedX(const ui::TouchSet& touches) const;
    double draggedValueAt(double x) const;
    void endDrag();

    double duration_ = 0;
    double progress_ = 0;
    double secProgress_ = 0;
    double headTag_ = 0;
    double tailTag_ = 0;
    double progressAtDragBegin_ = -1;
    double progressDragging_ = -1;
    float heightOfBar_ = 0;
    int progressLevel_ = 1;
    bool isMovingStartByPanGesture_ = false;
    bool dragIsEnabled_ = false;
    bool progessIsValid_ = false;
    bool isDisplayAtBottomSupported_ = false;
    std::weak_ptr<NQNProgressViewDelegate> delegate_;

    std::shared_ptr<ui::View> viewDuration_;
    std::shared_ptr<ui::View> viewSecProgress_;
    std::shared_ptr<ui::View> viewProgress_;
    std::shared_ptr<ui::ImageView> viewHeadTag_;
    std::shared_ptr<ui::ImageView> viewTailTag_;
    std::shared_ptr<ui::ImageView> viewSlider_;
    std::shared_ptr<ui::View> viewDragBack_;
};
