/*
 * Works out the pixel size a picture is converted to, and moves pictures and the shown area
 * between threads under one mutex. post() fills the slot and queues a delivery when none is
 * outstanding; take() empties the slot and reopens the queue.
 */
#include "platform/media/VideoFrameMailbox.h"

#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <cmath>

namespace media {

PixelSize pictureSizeFor(PixelSize display, const ShownArea& shown) {
    if (display.isEmpty() || shown.box.isEmpty() || shown.mode == MovieScalingMode::None) {
        return display;
    }
    if (shown.mode == MovieScalingMode::Fill) {
        return shown.box;
    }
    // A 1920x1080 picture in a 1024x768 box gives sx 0.533 and sy 0.711. AspectFit takes 0.533 and
    // returns 1024x576; AspectFill takes 0.711 and returns 1365x768.
    const double sx = static_cast<double>(shown.box.width) / display.width;
    const double sy = static_cast<double>(shown.box.height) / display.height;
    const double s = shown.mode == MovieScalingMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
    // The side that fits is the box's own, exactly; the other is rounded.
    auto side = [&](int own, int boxSide, double scale) {
        // The exact comparison holds because s is a copy of sx or sy. The floor of 1 keeps a very
        // thin picture from rounding to an empty size.
        return scale == s ? boxSide : std::max(1, static_cast<int>(std::lround(own * s)));
    };
    return {side(display.width, shown.box.width, sx), side(display.height, shown.box.height, sy)};
}

void VideoFrameMailbox::post(std::shared_ptr<ui::Image> picture) {
    {
        std::lock_guard lock(mutex_);
        newest_ = std::move(picture);
        if (queued_) {
            return;
        }
        queued_ = true;
    }
    ns::dispatchAsyncMain(deliver_);
}

ShownArea VideoFrameMailbox::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void VideoFrameMailbox::setRenderWake(const void* owner, std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wakeOwner_ = owner;
    wake_ = std::move(wake);
}

void VideoFrameMailbox::clearRenderWake(const void* owner) {
    std::lock_guard lock(mutex_);
    if (wakeOwner_ == owner) {
        wakeOwner_ = nullptr;
        wake_ = nullptr;
    }
}

std::shared_ptr<ui::Image> VideoFrameMailbox::take() {
    std::lock_guard lock(mutex_);
    // Cleared under the same lock that empties the slot; if it stayed true, post() would store
    // pictures without queuing another delivery.
    queued_ = false;
    return std::move(newest_);
}

void VideoFrameMailbox::setShown(const ShownArea& shown) {
    std::lock_guard lock(mutex_);
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (wake_) {
        // The mutex is not recursive, so the wake must not call back into this mailbox, not even
        // shown().
        wake_();
    }
}

} // namespace media
