/*
 * Draws a progress bar with two marks and a knob, and turns finger drags and swipe steps into
 * positions reported to a delegate. Each update method stores its value and calls layoutParts,
 * which rechecks validity, has layoutState set the vertical arrangement, and places the parts as
 * shares of duration_. progressAtDragBegin_ >= 0 marks a drag; while it lasts, progressDragging_
 * is shown instead of progress_, and -1 in both means no drag. The duration has to be set before
 * the progress, which is checked against it.
 */
#include "Player/code/PlayerControls/NQNProgressView.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

// Stores negative and non-numbers as 0.
double nonNegative(double v) {
    return v >= 0 ? v : 0;
}

// Keeps a part wholly on the track: half width 10 on a track of 300 limits the centre to 10
// through 290. If the track is narrower than the part, the outer max wins and the result is
// halfWidth.
double clampCentre(double x, double halfWidth, double trackWidth) {
    return std::max(halfWidth, std::min(x, trackWidth - halfWidth));
}

void setWidth(ui::View& view, double width) {
    ui::Rect f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

void setCentreX(ui::View& view, double x) {
    view.setCenter(ui::Point{x, view.center().y});
}

} // namespace

NQNProgressView::NQNProgressView(const ui::Rect& frame, const std::string& durationImgName,
                                 const std::string& progressImgName, const std::string& secProgressImgName,
                                 const std::string& sliderImgName, const std::string& tagImgName, float barHeight,
                                 bool canDisplayAtBottom)
    : ui::View(frame) {
    isDisplayAtBottomSupported_ = canDisplayAtBottom;
    heightOfBar_ = barHeight;
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::clearColor());
    const double W = frame.size.width;
    const double H = frame.size.height;

    viewDuration_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, barHeight));
    viewDuration_->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed(durationImgName)));
    viewDuration_->setClipsToBounds(true);
    viewDuration_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(viewDuration_);

    const double trackBottom = viewDuration_->frame().maxY();
    viewDragBack_ = std::make_shared<ui::View>(ui::Rect(0, trackBottom, W, H - trackBottom));
    viewDragBack_->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    viewDragBack_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(viewDragBack_);

    viewSecProgress_ = std::make_shared<ui::View>(ui::Rect(0, 0, 0, barHeight));
    viewSecProgress_->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed(secProgressImgName)));
    viewSecProgress_->setClipsToBounds(true);
    viewDuration_->addSubview(viewSecProgress_);
    // Added after viewSecProgress_, so it draws over it; the two marks come later still and lie on
    // top of both.
    viewProgress_ = std::make_shared<ui::View>(ui::Rect(0, 0, 0, barHeight));
    viewProgress_->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed(progressImgName)));
    viewProgress_->setClipsToBounds(true);
    viewDuration_->addSubview(viewProgress_);

    auto mark = ui::Image::imageNamed(tagImgName);
    // An image that cannot be loaded gives marks of width 0.
    const double markWidth = mark ? mark->size().width : 0;
    viewHeadTag_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, markWidth, barHeight));
    viewHeadTag_->setImage(mark);
    viewHeadTag_->setHidden(true);
    viewDuration_->addSubview(viewHeadTag_);
    viewTailTag_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, markWidth, barHeight));
    viewTailTag_->setImage(mark);
    viewTailTag_->setHidden(true);
    viewDuration_->addSubview(viewTailTag_);

    auto knob = ui::Image::imageNamed(sliderImgName);
    const ui::Size knobSize = knob ? knob->size() : ui::Size();
    viewSlider_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, knobSize.width, knobSize.height));
    viewSlider_->setImage(knob);
    // A child of the view itself, not of viewDuration_, which clips its content and would cut off
    // a knob taller than the bar.
    addSubview(viewSlider_);

    progressLevel_ = 1;
    // Both setters run layoutState, which uses the bar, the knob and the back, so they can only be
    // called once all three exist.
    setDragIsEnabled(false);
    setProgessIsValid(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Values

void NQNProgressView::updateDuration(double duration) {
    duration_ = nonNegative(duration);
    layoutParts();
}

// A value out of range becomes 0 and is not clamped: with a duration of 100, 120 is stored as 0.
// While the duration is still 0, only 0 passes.
void NQNProgressView::updateProgress(double progress) {
    progress_ = progress >= 0 && progress <= duration_ ? progress : 0;
    layoutParts();
}

void NQNProgressView::updateSecProgress(double secProgress) {
    secProgress_ = secProgress >= 0 && secProgress <= duration_ ? secProgress : 0;
    layoutParts();
}

// The tags are not checked against the duration: layoutParts hides a mark whose tag is 0 and holds
// one past the end at the right end of the track.
void NQNProgressView::updateHeadTagAndTailTag(double headTag, double tailTag) {
    headTag_ = nonNegative(headTag);
    tailTag_ = nonNegative(tailTag);
    layoutParts();
}

void NQNProgressView::setDragIsEnabled(bool enabled) {
    dragIsEnabled_ = enabled;
    layoutState();
}

// layoutParts calls this with a value of its own, so a flag set here lasts only until the next
// layoutParts.
void NQNProgressView::setProgessIsValid(bool valid) {
    progessIsValid_ = valid;
    layoutState();
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

void NQNProgressView::layoutSubviews() {
    layoutParts(); // the track took a new width
}

void NQNProgressView::layoutParts() {
    setProgessIsValid(duration_ > 0 && progress_ >= 0);
    const bool shown = duration_ > 0;
    viewProgress_->setHidden(!shown);
    viewSecProgress_->setHidden(!shown);
    viewHeadTag_->setHidden(!shown);
    viewTailTag_->setHidden(!shown);
    // Leaves before the divisions below, which need a duration above 0.
    if (!shown) {
        return;
    }

    // A position that updateProgress stores during a drag is not shown until the drag ends, so the
    // knob stays with the dragged value.
    double c = progressAtDragBegin_ >= 0 ? progressDragging_ : progress_;
    if (!(c >= 0)) {
        c = 0;
    }
    const double track = viewDuration_->frame().size.width;
    // With a track of 300, a duration of 100 and c at 25, the filled part is 75 wide and the knob
    // is centred at 75.
    setWidth(*viewProgress_, c * track / duration_);
    setWidth(*viewSecProgress_, track * secProgress_ / duration_);
    setCentreX(*viewSlider_, clampCentre(c * track / duration_, viewSlider_->frame().size.width / 2, track));

    // Both marks were made with the same width, so one half serves for the two.
    const double markHalf = viewHeadTag_->frame().size.width / 2;
    viewHeadTag_->setHidden(headTag_ <= 0);
    if (headTag_ > 0) {
        setCentreX(*viewHeadTag_, clampCentre(track * headTag_ / duration_, markHalf, track));
    }
    viewTailTag_->setHidden(tailTag_ <= 0);
    if (tailTag_ > 0) {
        setCentreX(*viewTailTag_, clampCentre(track * tailTag_ / duration_, markHalf, track));
    }
}

// Chooses between two arrangements: a bare bar at the bottom edge, or a bar through the knob's
// middle with the back below it. The knob shows only when dragging is enabled and the progress is
// valid.
void NQNProgressView::layoutState() {
    const bool knobHidden = !(dragIsEnabled_ && progessIsValid_);
    viewSlider_->setHidden(knobHidden);
    viewDragBack_->setHidden(!isDisplayAtBottomSupported_);

    const double H = frame().size.height;
    const double knobHeight = viewSlider_->frame().size.height;
    const double trackHeight = viewDuration_->frame().size.height;
    double centreY = 0;
    double alpha = 1;
    ui::Rect back = viewDragBack_->frame();
    if (isDisplayAtBottomSupported_ && knobHidden) {
        // With H 40 and a bar of 4 the centre is at 38, so the bar rests on the bottom edge; the
        // back shrinks to nothing at y 40.
        centreY = H - heightOfBar_ / 2.0;
        back.origin.y = H;
        back.size.height = 0;
        alpha = 0;
    } else {
        // With H 40, a knob of 20 and a bar of 4 the centre is at 10, and the back fills the 28
        // points from the bar's lower edge at 12.
        centreY = knobHeight / 2;
        back.origin.y = knobHeight / 2 + trackHeight / 2;
        back.size.height = H - back.origin.y;
    }

    // Changes only the vertical placement and reads each x when it runs, because layoutParts sets
    // the knob's x separately.
    auto apply = [this, centreY, alpha, back] {
        viewDuration_->setCenter(ui::Point{viewDuration_->center().x, centreY});
        viewSlider_->setCenter(ui::Point{viewSlider_->center().x, centreY});
        viewSlider_->setAlpha(alpha);
        viewDragBack_->setFrame(back);
    };
    if (weak_from_this().expired()) {
        // Still being made: nothing is on screen to animate, and nobody can touch it yet.
        apply();
        setUserInteractionEnabled(!knobHidden);
        return;
    }
    ui::View::animate(kStateAnimation, apply, ns::guard(this, [this](bool) {
                          // The state may have changed again while animating: the knob as it is now decides.
                          setUserInteractionEnabled(!viewSlider_->isHidden());
                      }));
}

// ---------------------------------------------------------------------------------------------------------------
// Finger drag

double NQNProgressView::clampedX(const ui::TouchSet& touches) const {
    // A finger beyond either side counts as being at that edge, which keeps the dragged value
    // within 0 and the duration.
    const double W = frame().size.width;
    const double x = ui::locationOfTouch(touches.anyObject(), this).x;
    return std::max(0.0, std::min(x, W));
}

// Divides the finger's distance from the anchor by the level, for finer control. With W 300, a
// duration of 100 and a drag begun at 50, the anchor is 150; a finger at 210 gives 70 at level 1,
// but 150 + 60 / 2 = 180, so 60, at level 2. Callers check progessIsValid_ first, as this divides
// by duration_.
double NQNProgressView::draggedValueAt(double x) const {
    const double W = frame().size.width;
    if (W <= 0) {
        return progressDragging_;
    }
    const double anchor = progressAtDragBegin_ * W / duration_;
    return duration_ * (anchor + (x - anchor) / progressLevel_) / W;
}

void NQNProgressView::touchesBegan(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    // Checked in the handlers too, because layoutState updates the interaction flag only when its
    // animation ends.
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    progressLevel_ = 1;
    const double W = frame().size.width;
    const double x = clampedX(touches);
    // The drag starts at the finger, not at the old position: x 150 of 300 with a duration of 100
    // gives 50 at once.
    progressAtDragBegin_ = progressDragging_ = W > 0 ? x * duration_ / W : 0;
    layoutParts();
    if (auto d = delegate_.lock()) {
        d->touchesBeganWithPoint(this, progressDragging_);
    }
}

void NQNProgressView::touchesMoved(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    auto touch = touches.anyObject();
    // Distance from the view's top edge, upwards or downwards alike. At two and a half bands the
    // level is 4; without a touch it is 1.
    const double d = touch ? std::fabs(touch->locationInView(this).y) : 0;
    int level = 1;
    if (d >= 3 * kLevelBand) {
        level = 16;
    } else if (d >= 2 * kLevelBand) {
        level = 4;
    } else if (d >= kLevelBand) {
        level = 2;
    }
    if (level != progressLevel_) {
        progressLevel_ = level;
        if (progressDragging_ >= 0) {
            // Moves the anchor to the value just shown. Going from level 1 to 2 at x 210 of 300
            // keeps 70 of 100; with the old anchor at 50 the value would jump back to 60.
            progressAtDragBegin_ = progressDragging_;
        }
    }
    progressDragging_ = draggedValueAt(clampedX(touches));
    layoutParts();
    if (auto del = delegate_.lock()) {
        del->touchesMovedWithPoint(this, progressDragging_);
    }
}

void NQNProgressView::touchesEnded(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    // Must come before endDrag, which resets the anchor and the level this calculation uses.
    progress_ = draggedValueAt(clampedX(touches));
    endDrag();
    if (auto d = delegate_.lock()) {
        d->touchesEndedWithPoint(this, progress_);
    }
}

// Drops the dragged value and leaves progress_ unchanged. The delegate still gets an end call,
// carrying that position, so it learns that the drag is over.
void NQNProgressView::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event* /*event*/) {
    endDrag();
    if (auto d = delegate_.lock()) {
        d->touchesEndedWithPoint(this, progress_);
    }
}

// Clears the drag first and lays out afterwards, so that the bar and knob go back to showing
// progress_.
void NQNProgressView::endDrag() {
    progressAtDragBegin_ = progressDragging_ = -1;
    progressLevel_ = 1;
    layoutParts();
}

// ---------------------------------------------------------------------------------------------------------------
// Swipe steps

void NQNProgressView::touchesBeginMoveByPanGesture() {
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    // A swipe starts from the stored position, as it has no finger position to map. The shown
    // value stays the same, so no layout is needed yet.
    progressAtDragBegin_ = progressDragging_ = progress_;
    isMovingStartByPanGesture_ = true;
    if (auto d = delegate_.lock()) {
        d->touchesBeganWithPoint(this, 0);
    }
}

void NQNProgressView::touchesMovingByPanGesture(bool backward) {
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    // A step can come without a begin call; the swipe is then started here, so the delegate still
    // hears of the beginning first.
    if (!isMovingStartByPanGesture_) {
        touchesBeginMoveByPanGesture();
    }
    // A level other than 1 was left by a finger drag. Swipe steps are not scaled, so the level is
    // reset and the swipe goes on from progress_.
    if (progressLevel_ != 1) {
        progressLevel_ = 1;
        if (progressDragging_ >= 0) {
            progressAtDragBegin_ = progressDragging_ = progress_;
        }
    }
    // Each call moves by one fixed step and stops at the ends: with a duration of 100, a result of
    // 103 becomes 100 and one of -2 becomes 0.
    double v = progressDragging_ + (backward ? -kSwipeStep : kSwipeStep);
    if (v < 0) {
        v = 0;
    }
    if (v >= duration_) {
        v = duration_;
    }
    progressDragging_ = v;
    layoutParts();
    if (auto d = delegate_.lock()) {
        d->touchesMovedWithPoint(this, progressDragging_);
    }
}

// Makes the swiped value the position, then clears the drag state before layoutParts, which would
// otherwise go on showing progressDragging_. If no swipe was begun, progressDragging_ is -1 and
// the position stays as it is.
void NQNProgressView::touchesEndMoveByPanGesture() {
    if (!dragIsEnabled_ || !progessIsValid_) {
        return;
    }
    // A swipe that ends at 0 keeps the position from before it.
    if (progressDragging_ > 0) {
        progress_ = progressDragging_;
    }
    isMovingStartByPanGesture_ = false;
    progressAtDragBegin_ = progressDragging_ = -1;
    progressLevel_ = 1;
    layoutParts();
    if (progress_ >= 0) {
        if (auto d = delegate_.lock()) {
            d->touchesEndedWithPoint(this, progress_);
        }
    }
}
