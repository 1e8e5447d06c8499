#pragma once

// media::MovieView: the movie player's view. Shows the newest video frame its player rendered (opaque ARGB32),
// placed in its bounds by the scaling mode, over black. Each drawing tells the player's renderer the pixel size
// the picture fills there (bounds, device scale, mode), and the renderer converts the following frames to that
// size: a frame of that size is copied onto the device pixels, never resampled again (only a frame of another
// size, until the renderer follows a resize, is scaled here).
//
// Thread: main thread only, except frameReceiver()'s mailbox, which the player's render thread posts frames to
// and reads the shown size from (see VideoFrameMailbox). A view that is gone receives nothing.

#include "platform/media/VideoFrameMailbox.h"
#include "platform/uikit/View.h"

#include <cstdint>
#include <memory>

namespace ui {
class Image;
}

namespace media {

class MovieView : public ui::View {
public:
    MovieView();
    ~MovieView() override;

    std::string className() const override { return "MPMovieView"; }

    MovieScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MovieScalingMode mode);

    // The newest frame shown (null before the first one and after clearVideoFrame()); frameCount() counts frames
    // received since creation.
    std::shared_ptr<ui::Image> currentVideoFrame() const { return frame_; }
    std::uint64_t frameCount() const { return frameCount_; }
    void setVideoFrame(std::shared_ptr<ui::Image> frame);
    void clearVideoFrame();
    // Where the frame lands in the bounds under the scaling mode (zero rect without a frame).
    ui::Rect videoRect() const;

    // The mailbox a renderer posts to (see above); the same one for the view's life. Call it only after the view
    // is owned by a shared_ptr.
    std::shared_ptr<VideoFrameMailbox> frameReceiver();

    void drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) override;

private:
    std::shared_ptr<VideoFrameMailbox> mailbox_;
    std::shared_ptr<ui::Image> frame_;
    std::uint64_t frameCount_ = 0;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
};

} // namespace media
