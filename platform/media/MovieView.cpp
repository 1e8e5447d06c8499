/*
 * Keeps the newest video frame and paints it where the scaling mode puts it. A frame arrives
 * through the mailbox's callback or a direct setVideoFrame call, and either way replaces the held
 * one and requests a redraw. Each drawing first reports the pixel size it fills, then paints the
 * frame, so the size of later frames depends on earlier drawings.
 */
#include "platform/media/MovieView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

#include <cmath>

namespace media {

namespace {

ui::ContentMode contentModeFor(MovieScalingMode mode) {
    switch (mode) {
    case MovieScalingMode::AspectFit:
        return ui::ContentMode::ScaleAspectFit;
    case MovieScalingMode::AspectFill:
        return ui::ContentMode::ScaleAspectFill;
    case MovieScalingMode::Fill:
        return ui::ContentMode::ScaleToFill;
    case MovieScalingMode::None:
        break;
    }
    // None lands here: the frame is centred at its own size, unscaled.
    return ui::ContentMode::Center;
}

} // namespace

MovieView::MovieView() {
    setBackgroundColor(ui::Color::blackColor());
    setClipsToBounds(true);
}

MovieView::~MovieView() = default;

void MovieView::setScalingMode(MovieScalingMode mode) {
    if (mode != scalingMode_) {
        scalingMode_ = mode;
        setNeedsDisplay();
    }
}

void MovieView::setVideoFrame(std::shared_ptr<ui::Image> frame) {
    if (!frame_ && frame) {
        ns::log::debug("movie: first frame shown"); // --verbose: how long a play took to show itself
    }
    frame_ = std::move(frame);
    ++frameCount_;
    setNeedsDisplay();
}

void MovieView::clearVideoFrame() {
    if (frame_) {
        frame_.reset();
        setNeedsDisplay();
    }
}

ui::Rect MovieView::videoRect() const {
    if (!frame_) {
        return {};
    }
    // Not snapped to whole pixels, so it can differ by a fraction of a pixel from where
    // drawContent puts the frame.
    return ui::rectForContentMode(contentModeFor(scalingMode_), bounds(), frame_->size());
}

std::shared_ptr<VideoFrameMailbox> MovieView::frameReceiver() {
    if (!mailbox_) {
        mailbox_ = std::make_shared<VideoFrameMailbox>(ns::guard(this, [this] {
            // An empty mailbox leaves the current frame showing; passing null on would blank the
            // view.
            if (auto frame = mailbox_->take()) {
                setVideoFrame(std::move(frame));
            }
        }));
    }
    return mailbox_;
}

void MovieView::drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) {
    // A tilted drawing has no pixel size to convert to: it is scaled here.
    const auto scale = ctx.pixelsPerPoint();
    // Comes before the no-frame return, so the renderer learns the size before the first frame
    // exists. Bounds of 1024 x 768 points at scale 2 report 2048 x 1536.
    if (mailbox_ && scale) {
        mailbox_->setShown({{static_cast<int>(std::lround(bounds.size.width * scale->width)),
                             static_cast<int>(std::lround(bounds.size.height * scale->height))},
                            scalingMode_});
    }
    if (!frame_) {
        return;
    }
    ui::Rect rect = ui::rectForContentMode(contentModeFor(scalingMode_), bounds, frame_->size());
    // A frame converted to the size it fills (to a pixel's rounding) is put on whole pixels at its own size: copied,
    // not resampled.
    const double width = frame_->pixelWidth(), height = frame_->pixelHeight();
    if (scale && std::abs(rect.size.width * scale->width - width) <= 1 &&
        std::abs(rect.size.height * scale->height - height) <= 1) {
        const double sx = scale->width, sy = scale->height;
        // A 600 x 337 frame centred in 300 x 200 points at scale 2 would start at pixel 31.5;
        // rounding moves it to 32, which is 16 points.
        rect = {std::round((rect.midX() - width / sx / 2) * sx) / sx,
                std::round((rect.midY() - height / sy / 2) * sy) / sy, width / sx, height / sy};
    }
    ctx.save();
    // AspectFill and None can give a rect larger than the bounds.
    ctx.clipToRect(bounds);
    ctx.drawImage(*frame_, rect, ui::ContentMode::ScaleToFill);
    ctx.restore();
}

} // namespace media
