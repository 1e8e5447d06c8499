#pragma once

// media::MovieView: the movie player's view. Shows the newest video frame its player rendered (opaque ARGB32,
// at the video's display size), scaled into its bounds by the scaling mode, over black.
//
// Thread: main thread only, except frameReceiver()'s callable, which the player's render thread calls: it keeps
// only the newest frame and hands it to the view on the main run loop (frames the main loop had no time for are
// dropped). A view that is gone receives nothing.

#include "platform/uikit/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {
class Image;
}

namespace media {

// As the platform numbers them.
enum class MovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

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

    // A callable for another thread (see above). Call it only after the view is owned by a shared_ptr.
    std::function<void(std::shared_ptr<ui::Image>)> frameReceiver();

    void drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) override;

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<ui::Image> frame_;
    std::uint64_t frameCount_ = 0;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
};

} // namespace media
