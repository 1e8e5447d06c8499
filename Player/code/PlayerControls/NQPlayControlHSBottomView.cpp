/*
 * Feeds playback figures to a progress bar and turns drags on it into seeks. The bar is raised
 * exactly while its dragging is enabled; switchProgressState flips that and, on raising, starts a
 * one-shot timer that flips it back. Touches stop the timer and switch the container's gesture
 * off, and the end of a touch switches it on and starts the delay afresh.
 */
#include "Player/code/PlayerControls/NQPlayControlHSBottomView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace {

void postGestureEnabled(bool enabled) {
    ns::NotificationCenter::shared()->post(kGestureIsEnabledDidChangeResolution, nullptr, ns::Value(enabled));
}
} // namespace

std::shared_ptr<NQPlayControlHSBottomView> NQPlayControlHSBottomView::create(const ui::Rect& frame) {
    auto strip = std::make_shared<NQPlayControlHSBottomView>(frame);
    // The delegate is a weak reference to the strip, so it can be set only once a shared_ptr owns
    // the strip.
    strip->viewProgress_->setDelegate(std::weak_ptr<NQNProgressViewDelegate>(strip));
    return strip;
}

NQPlayControlHSBottomView::NQPlayControlHSBottomView(const ui::Rect& frame) : ui::View(frame) {
    viewProgress_ = std::make_shared<NQNProgressView>(ui::Rect(0, 0, frame.size.width, frame.size.height),
                                                      "mp_prg_down.png", "mp_prg_up.png", "mp_prg_back.png",
                                                      "mp_slip_blue.png", "mp_prg_down_point.png", 2, true);
    viewProgress_->setDragIsEnabled(false);
    addSubview(viewProgress_);
}

NQPlayControlHSBottomView::~NQPlayControlHSBottomView() {
    cancelLowering();
}

void NQPlayControlHSBottomView::updateDuration(double duration) {
    viewProgress_->updateDuration(duration);
}

void NQPlayControlHSBottomView::updateProgress(double progress) {
    viewProgress_->updateProgress(progress);
}

void NQPlayControlHSBottomView::updateSecProgress(double secProgress) {
    viewProgress_->updateSecProgress(secProgress);
}

void NQPlayControlHSBottomView::updateHeadTagAndTailTag(double headTag, double tailTag) {
    viewProgress_->updateHeadTagAndTailTag(headTag, tailTag);
}

// Clears the figures only; a raised bar stays raised and its timer keeps running.
void NQPlayControlHSBottomView::reset() {
    updateDuration(0);
    updateProgress(0);
    updateSecProgress(0);
    updateHeadTagAndTailTag(0, 0);
}

void NQPlayControlHSBottomView::setTrackWidth(double width) {
    trackWidth_ = width > 0 ? width : 0;
    setNeedsLayout();
}

void NQPlayControlHSBottomView::layoutSubviews() {
    const ui::Size size = bounds().size;
    // A track wider than the strip is cut to the strip. In a strip 320 wide, a track of 240 starts
    // at x 40 and one of 400 fills the strip from 0.
    const double track = trackWidth_ > 0 ? std::min(trackWidth_, size.width) : size.width;
    viewProgress_->setFrame(ui::Rect((size.width - track) / 2, 0, track, size.height));
}

void NQPlayControlHSBottomView::switchProgressState() {
    // A timer left over from the last raising would toggle the bar at the wrong moment, for
    // instance raising it again after a tap had lowered it.
    cancelLowering();
    viewProgress_->setDragIsEnabled(!viewProgress_->dragIsEnabled());
    if (viewProgress_->dragIsEnabled()) {
        scheduleLowering();
    }
}

void NQPlayControlHSBottomView::cancelLowering() {
    if (lowerTimer_) {
        lowerTimer_->invalidate();
    }
    lowerTimer_.reset();
}

void NQPlayControlHSBottomView::scheduleLowering() {
    cancelLowering();
    lowerTimer_ = ns::Timer::scheduled(kLowerDelay, false, ns::guard(this, [this](ns::Timer&) {
                                           // Dropped first, so that the cancelLowering inside
                                           // switchProgressState finds no timer to invalidate
                                           // while this one is firing. The call toggles, so it
                                           // counts on the bar being raised.
                                           lowerTimer_.reset();
                                           switchProgressState();
                                       }));
}

void NQPlayControlHSBottomView::touchesBeganWithPoint(NQNProgressView* /*sender*/, double /*seconds*/) {
    // Without this the bar could lower itself under the finger.
    cancelLowering();
    postGestureEnabled(false);
}

void NQPlayControlHSBottomView::touchesMovedWithPoint(NQNProgressView* /*sender*/, double /*seconds*/) {
    cancelLowering();
    postGestureEnabled(false);
}

void NQPlayControlHSBottomView::touchesEndedWithPoint(NQNProgressView* sender, double seconds) {
    if (sender == viewProgress_.get()) {
        if (auto d = playControlDelegate_.lock()) {
            // The fraction is cut, not rounded: a drag that ends at 83.9 seeks to 83.
            d->NQPlayControlChangePlaybacktime(static_cast<int>(std::trunc(seconds)));
        }
    }
    // Done whatever the sender and even when the delegate is gone, or the container's gesture
    // would stay off.
    postGestureEnabled(true);
    scheduleLowering();
}
