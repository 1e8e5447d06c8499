/*
 * Keeps the pixels a GL context has finished and turns the newest into an image when asked. Both
 * present() forms end in the static one, which copies into the back buffer, swaps and queues
 * redraw() on the main loop to mark the view as needing display. newestFrame() converts the front
 * buffer and caches the image by present count. The buffers live in a shared Frames object, so a
 * context or a queued redraw holding it weakly can tell when it has gone.
 */
#include "platform/media/GLLayer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace media {

struct GLLayer::Frames {
    std::mutex mutex;
    std::vector<std::uint8_t> buffers[2]; // mutex; buffers[front] is the newest
    int width = 0, height = 0;            // mutex; of the front buffer
    int front = 0;                        // mutex
    std::uint64_t presents = 0;           // mutex
    GLLayer* layer = nullptr;             // main; cleared when the layer goes
    bool redrawQueued = false;            // mutex
};

GLLayer::GLLayer() : frames_(std::make_shared<Frames>()) {
    frames_->layer = this;
}

GLLayer::~GLLayer() {
    // A caller of the static present() may hold the frames a little longer than the layer lives;
    // the null pointer keeps redraw() from using a destroyed layer.
    frames_->layer = nullptr;
}

ui::Size GLLayer::boundsSize() const {
    return view() ? view()->bounds().size : ui::Size{};
}

int GLLayer::drawableWidth() const {
    // Rounds to the nearest pixel: 100.3 points at scale 2 are 200.6, so 201, where a plain cast
    // would give 200.
    return static_cast<int>(std::lround(boundsSize().width * contentsScale_));
}

int GLLayer::drawableHeight() const {
    return static_cast<int>(std::lround(boundsSize().height * contentsScale_));
}

namespace {

void redraw(const std::weak_ptr<GLLayer::Frames>& weak);

} // namespace

void GLLayer::present(const std::uint8_t* rgba, int width, int height) {
    present(frames_, rgba, width, height);
}

void GLLayer::present(const std::shared_ptr<Frames>& frames, const std::uint8_t* rgba, int width, int height) {
    if (!frames || !rgba || width <= 0 || height <= 0) {
        return;
    }
    auto& f = *frames;
    std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    bool queue = false;
    {
        std::lock_guard lock(f.mutex);
        auto& back = f.buffers[1 - f.front];
        back.assign(rgba, rgba + bytes);
        f.front = 1 - f.front;
        f.width = width;
        f.height = height;
        ++f.presents;
        // Three presents before the main loop runs queue one redraw, which then finds the third
        // frame.
        queue = !f.redrawQueued;
        f.redrawQueued = true;
    }
    if (queue) {
        std::weak_ptr<Frames> weak = frames;
        ns::dispatchAsyncMain([weak] { redraw(weak); });
    }
}

namespace {

void redraw(const std::weak_ptr<GLLayer::Frames>& weak) {
    auto frames = weak.lock();
    if (!frames) {
        return;
    }
    {
        std::lock_guard lock(frames->mutex);
        // Cleared before the view is marked, so a present that arrives from here on queues a
        // redraw of its own.
        frames->redrawQueued = false;
    }
    if (frames->layer && frames->layer->view()) {
        frames->layer->view()->setNeedsDisplay();
    }
}

} // namespace

std::shared_ptr<ui::Image> GLLayer::newestFrame() const {
    auto& f = *frames_;
    std::lock_guard lock(f.mutex);
    if (f.presents == 0) {
        return nullptr;
    }
    if (!image_ || imagePresent_ != f.presents) {
        const auto& rgba = f.buffers[f.front];
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
        for (std::size_t i = 0; i < argb.size(); ++i) {
            const std::uint8_t* p = rgba.data() + i * 4;
            // Each colour is scaled by alpha / 255 and rounded: 200 at alpha 128 is (25600 + 127)
            // / 255 = 100. At alpha 255 it stays unchanged.
            std::uint32_t alpha = opaque_ ? 255u : p[3];
            // Cairo wants premultiplied ARGB; GL output of an opaque layer has alpha 255 anyway.
            auto mul = [alpha](std::uint8_t c) { return static_cast<std::uint32_t>((c * alpha + 127) / 255); };
            argb[i] = (alpha << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
        }
        image_ = ui::Image::fromARGB32(f.width, f.height, f.width * 4,
                                       reinterpret_cast<const std::uint8_t*>(argb.data()), contentsScale_);
        imagePresent_ = f.presents;
    }
    return image_;
}

std::vector<std::uint8_t> GLLayer::newestRGBA(int* width, int* height) const {
    auto& f = *frames_;
    std::lock_guard lock(f.mutex);
    if (width) {
        *width = f.width;
    }
    if (height) {
        *height = f.height;
    }
    // Copied while the lock is held, so a present on another thread cannot change the bytes or
    // make them disagree with the size given above.
    return f.presents ? f.buffers[f.front] : std::vector<std::uint8_t>{};
}

std::uint64_t GLLayer::presentCount() const {
    std::lock_guard lock(frames_->mutex);
    return frames_->presents;
}

} // namespace media
