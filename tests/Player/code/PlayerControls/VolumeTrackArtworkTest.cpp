// The volume slider's track pictures are drawn at their own size from the left: each must be as wide as the
// track the bottom bar gives the slider, or the filled part stops short of the knob and the empty part shows
// nothing past the picture's edge.

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "ui/NQVolumeBar.h"

#include <gtest/gtest.h>

#include <memory>

TEST(VolumeTrackArtwork, TrackPicturesSpanTheWholeTrack) {
    // The bottom bar's slider size.
    auto slider = std::make_shared<NQVolumeBar>(ui::Rect(0, 0, 230, 60));
    slider->setVolume(1.0f);
    const double track = slider->ratingView()->frame().size.width;
    ASSERT_EQ(track, 210);
    const struct {
        const char* part;
        std::shared_ptr<ui::ImageView> view;
    } parts[] = {{"empty", slider->ratingView()->backgroundImageView()},
                 {"filled", slider->ratingView()->foregroundImageView()}};
    for (const auto& p : parts) {
        ASSERT_TRUE(p.view->image()) << p.part;
        EXPECT_GE(p.view->image()->size().width, track) << p.part;
        EXPECT_EQ(p.view->frame().size.width, track) << p.part;
    }
}
