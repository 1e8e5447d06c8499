#pragma once

// NQVolumeBar: a horizontal volume slider, 0 to 1, drawn as a filled track with a knob. Touches map their x
// over the whole width (margins included) to a volume and report each step to the delegate; the slider never
// changes the system volume itself. A value outside 0..1 (or not a number) is refused: nothing changes, so a
// finger beyond either edge leaves the last value in place while the reports go on.
//
// Owns its track and knob; the delegate is weak. Thread: main thread only.

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "ui/NQRatingView.h"
#include "ui/NQVolumeBarDelegate.h"

#include <memory>

class NQVolumeBar : public ui::View {
public:
    static constexpr double kTrackInset = 10;
    static constexpr double kTrackHeight = 9;
    static constexpr double kKnobSide = 20;

    explicit NQVolumeBar(const ui::Rect& frame);

    std::string className() const override { return "NQVolumeBar"; }

    float volume() const { return volume_; }
    void setVolume(float volume);

    std::shared_ptr<NQVolumeBarDelegate> delegateVolumeBar() const { return delegate_.lock(); }
    void setDelegateVolumeBar(std::weak_ptr<NQVolumeBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<NQRatingView>& ratingView() const { return ratingView_; }
    const std::shared_ptr<ui::ImageView>& switchView() const { return switchView_; }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    enum class Step { Began, Moved, Ended };
    void handleTouch(const ui::TouchSet& touches, Step step);

    float volume_ = 0;
    std::weak_ptr<NQVolumeBarDelegate> delegate_;
    std::shared_ptr<NQRatingView> ratingView_;
    std::shared_ptr<ui::ImageView> switchView_;
};
