/*
 * Turns touches into a volume and draws it as a filled track with a knob. The three touch
 * overrides funnel into handleTouch, which updates the volume through setVolume and then tells the
 * delegate which step took place. setVolume moves fill and knob together, so a value set by code
 * looks the same as one set by a finger.
 */
#include "ui/NQVolumeBar.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <cmath>

NQVolumeBar::NQVolumeBar(const ui::Rect& frame) : ui::View(frame) {
    setUserInteractionEnabled(true);
    setBackgroundColor(ui::Color::clearColor());
    const double w = frame.size.width;
    const double h = frame.size.height;
    // Truncating keeps the track on a whole point: a height of 40 gives (40 - 9) * 0.5 = 15.5, so
    // y is 15.
    ratingView_ = std::make_shared<NQRatingView>(
        ui::Rect(kTrackInset, std::trunc((h - kTrackHeight) * 0.5), w - 2 * kTrackInset, kTrackHeight),
        "mp_vol_down.png", "mp_vol_up.png", ui::ContentMode::Left);
    ratingView_->setMaxRating(1.0f);
    ratingView_->setRating(0);
    addSubview(ratingView_);

    switchView_ = std::make_shared<ui::ImageView>(ui::Rect(0, std::trunc((h - kKnobSide) * 0.5), kKnobSide, kKnobSide));
    switchView_->setImage(ui::Image::imageNamed("mp_volume_slip.png"));
    addSubview(switchView_);
    switchView_->setCenter(ui::Point{kTrackInset, h * 0.5});
}

void NQVolumeBar::setVolume(float volume) {
    // NaN fails both comparisons: the negated range test refuses it too.
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        return;
    }
    volume_ = volume;
    ratingView_->setRating(volume);
    const ui::Rect track = ratingView_->frame();
    // The knob's centre runs along the inset track, not the whole bar: at width 220 the track
    // spans 10 to 210, so volume 0.25 puts it at 10 + 200 * 0.25 = 60.
    switchView_->setCenter(ui::Point{track.origin.x + track.size.width * volume, bounds().size.height * 0.5});
}

void NQVolumeBar::handleTouch(const ui::TouchSet& touches, Step step) {
    const ui::Point p = ui::locationOfTouch(touches.anyObject(), this);
    const double w = bounds().size.width;
    // A bar without width has no scale to divide by; the volume stays as it was and the touch is
    // still reported.
    if (w > 0) {
        setVolume(static_cast<float>(p.x / w));
    }
    auto delegate = delegate_.lock();
    if (!delegate || volume_ < 0.0f || volume_ > 1.0f) {
        return;
    }
    switch (step) {
    case Step::Began:
        delegate->beginChangeVolumeWithPoint(this, p);
        break;
    case Step::Moved:
        delegate->changeVolumeWithPoint(this, p);
        break;
    case Step::Ended:
        delegate->endChangeVolumeWithPoint(this, p);
        break;
    }
}

void NQVolumeBar::touchesBegan(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    handleTouch(touches, Step::Began);
}

void NQVolumeBar::touchesMoved(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    handleTouch(touches, Step::Moved);
}

void NQVolumeBar::touchesEnded(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    handleTouch(touches, Step::Ended);
}
