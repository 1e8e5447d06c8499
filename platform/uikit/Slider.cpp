/*
 * Maps a value in a range to a thumb position along a track, and a finger position back to a
 * value. The two mappings are inverses built on the same track and thumb rectangles, so a change
 * to one needs the matching change in the other. Touch handling and the range setters store the
 * value through setValue, which keeps it in range; the actions are sent by the tracking methods.
 */
#include "platform/uikit/Slider.h"

#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <algorithm>

namespace ui {

Slider::Slider() : Slider(Rect{}) {}

Slider::Slider(const Rect& frame) : Control(frame) {
    setOpaque(false);
}

void Slider::setValue(double value, bool /*animated*/) {
    // std::clamp requires its lower bound not to exceed the upper one, which the std::max ensures.
    double v = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (v == value_) {
        return;
    }
    value_ = v;
    noteVisualChange();
}

void Slider::setMinimumValue(double v) {
    minimum_ = v;
    // The other bound is pushed along before the value is clamped again: on a 0 to 1 range, a
    // minimum of 5 makes both the maximum and the value 5.
    if (maximum_ < minimum_) {
        maximum_ = minimum_;
    }
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximum_ = v;
    if (minimum_ > maximum_) {
        minimum_ = maximum_;
    }
    setValue(value_);
}

void Slider::setMinimumTrackTintColor(const Color& c) {
    minTint_ = c;
    noteVisualChange();
}

// Looks for the exact state, then the normal state. A null stored for the exact state counts as
// found and ends the search, so the plain drawing is used.
std::shared_ptr<Image> Slider::lookup(const ImageMap& map, unsigned state) {
    if (auto it = map.find(state); it != map.end()) {
        return it->second;
    }
    if (auto it = map.find(ControlStateNormal); it != map.end()) {
        return it->second;
    }
    return nullptr;
}

void Slider::setThumbImageForState(std::shared_ptr<Image> image, unsigned state) {
    thumb_[state] = std::move(image);
    noteVisualChange();
}
std::shared_ptr<Image> Slider::thumbImageForState(unsigned state) const {
    return lookup(thumb_, state);
}
void Slider::setMinimumTrackImageForState(std::shared_ptr<Image> image, unsigned state) {
    minTrack_[state] = std::move(image);
    noteVisualChange();
}
std::shared_ptr<Image> Slider::minimumTrackImageForState(unsigned state) const {
    return lookup(minTrack_, state);
}
void Slider::setMaximumTrackImageForState(std::shared_ptr<Image> image, unsigned state) {
    maxTrack_[state] = std::move(image);
    noteVisualChange();
}
std::shared_ptr<Image> Slider::maximumTrackImageForState(unsigned state) const {
    return lookup(maxTrack_, state);
}

Rect Slider::trackRectForBounds(const Rect& b) const {
    double h = 4;
    return {b.origin.x + 2, b.origin.y + (b.size.height - h) / 2, std::max(0.0, b.size.width - 4), h};
}

Rect Slider::thumbRectForBoundsTrackRectValue(const Rect& b, const Rect& track, double value) const {
    Size s{kThumbSize, kThumbSize};
    if (auto img = thumbImageForState(state())) {
        s = img->size();
    }
    // An empty range puts the thumb at the start and avoids dividing by zero.
    double span = maximum_ > minimum_ ? (value - minimum_) / (maximum_ - minimum_) : 0;
    // The thumb travels the track width less its own width, so it stays within the track: a
    // 196-point track from x 2 with a 23-point thumb puts 0.5 at 2 + 0.5 * 173 = 88.5.
    double x = track.origin.x + span * std::max(0.0, track.size.width - s.width);
    return {x, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height};
}

void Slider::trackTo(const Touch& touch) {
    Rect track = trackRectForBounds(bounds());
    double thumb = thumbRectForBoundsTrackRectValue(bounds(), track, value_).size.width;
    // At least 1, so a track no wider than the thumb does not cause a division by zero.
    double usable = std::max(1.0, track.size.width - thumb);
    // Half the thumb is taken off so that its centre follows the finger: with that same track, a
    // touch at x 100 gives 86.5 of 173, or 0.5.
    double x = touch.locationInView(this).x - track.origin.x - thumb / 2;
    double old = value_;
    setValue(minimum_ + std::clamp(x / usable, 0.0, 1.0) * (maximum_ - minimum_));
    // Dragging on past either end leaves the clamped value as it was, so nothing more is sent.
    if (continuous_ && value_ != old) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event* /*event*/) {
    // Must be saved before trackTo, which may already move the value on touch-down.
    valueAtBegin_ = value_;
    trackTo(touch);
    return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event* /*event*/) {
    trackTo(touch);
    return true;
}

void Slider::endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {
    // Compares with the value at touch-down, so dragging away and back to the same value sends
    // nothing.
    if (!continuous_ && value_ != valueAtBegin_) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Slider::drawContent(GraphicsContext& ctx, const Rect& b) {
    Rect track = trackRectForBounds(b);
    Rect thumb = thumbRectForBoundsTrackRectValue(b, track, value_);
    // The two track parts meet under the thumb's centre; the thumb is drawn last and covers the
    // join.
    double split = thumb.origin.x + thumb.size.width / 2;
    Rect left{track.origin.x, track.origin.y, split - track.origin.x, track.size.height};
    Rect right{split, track.origin.y, track.origin.x + track.size.width - split, track.size.height};
    if (auto img = minimumTrackImageForState(state())) {
        ctx.drawImage(*img, left);
    } else {
        ctx.fillRoundedRect(left, 2, minTint_);
    }
    if (auto img = maximumTrackImageForState(state())) {
        ctx.drawImage(*img, right);
    } else {
        ctx.fillRoundedRect(right, 2, Color::lightGrayColor());
    }
    if (auto img = thumbImageForState(state())) {
        ctx.drawImage(*img, thumb);
    } else {
        ctx.fillEllipse(thumb, Color::whiteColor());
    }
}

} // namespace ui
