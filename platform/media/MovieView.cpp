#include "platform/media/MovieView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

#include <mutex>

namespace media {

// The hand-over between the render thread and the main thread: one slot for the newest frame and whether a
// delivery is already queued.
struct MovieView::Mailbox {
    std::mutex mutex;
    std::shared_ptr<ui::Image> newest; // mutex
    bool queued = false;               // mutex
};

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
    return ui::ContentMode::Center;
}

} // namespace

MovieView::MovieView() : mailbox_(std::make_shared<Mailbox>()) {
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
    return ui::rectForContentMode(contentModeFor(scalingMode_), bounds(), frame_->size());
}

std::function<void(std::shared_ptr<ui::Image>)> MovieView::frameReceiver() {
    std::function<void()> show = ns::guard(this, [this, mailbox = mailbox_] {
        std::shared_ptr<ui::Image> frame;
        {
            std::lock_guard lock(mailbox->mutex);
            frame = std::move(mailbox->newest);
            mailbox->queued = false;
        }
        if (frame) {
            setVideoFrame(std::move(frame));
        }
    });
    return [mailbox = mailbox_, show](std::shared_ptr<ui::Image> image) {
        {
            std::lock_guard lock(mailbox->mutex);
            mailbox->newest = std::move(image);
            if (mailbox->queued) {
                return;
            }
            mailbox->queued = true;
        }
        ns::dispatchAsyncMain(show);
    };
}

void MovieView::drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) {
    if (!frame_) {
        return;
    }
    ctx.save();
    ctx.clipToRect(bounds);
    ctx.drawImage(*frame_, bounds, contentModeFor(scalingMode_));
    ctx.restore();
}

} // namespace media
