#pragma once

// media::VideoFrameMailbox: the hand-over of a player's rendered pictures to its movie view, and back the size the
// view shows them at. The render thread posts each picture: only the newest is kept, and one delivery at a time is
// queued on the main loop (pictures the main loop had no time for are dropped). The view tells the pixel size
// its picture fills (from its bounds and the device scale it is drawn at) and its scaling mode, so the render
// thread converts each picture once, to the size it is shown at, instead of the main thread resampling a full
// frame every frame; a change of that size wakes the renderer, which converts the current picture again.
//
// Thread: post() and shown() from any thread; deliver-side members on the main thread; the wake is called on the
// main thread, under the mailbox's lock, so a renderer that clears it before it goes is never called after.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace ui {
class Image;
}

namespace media {

// As the platform numbers them.
enum class MovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Where the view shows its picture: its bounds in device pixels and the scaling mode. Empty until first drawn.
struct ShownArea {
    PixelSize box;
    MovieScalingMode mode = MovieScalingMode::AspectFit;
    bool operator==(const ShownArea&) const = default;
};

// The size a picture of `display` pixels is converted to so that it is shown without another scaling: the box
// by the mode (aspect kept but for Fill; filling the box, clipped, for AspectFill). Without a box, or with None
// (shown at its own size), the display size.
PixelSize pictureSizeFor(PixelSize display, const ShownArea& shown);

class VideoFrameMailbox {
public:
    // `deliver` runs on the main loop when pictures wait (it takes them with take()).
    explicit VideoFrameMailbox(std::function<void()> deliver) : deliver_(std::move(deliver)) {}

    // Render thread.
    void post(std::shared_ptr<ui::Image> picture);
    ShownArea shown() const;
    // The renderer to wake when the shown area changes, named by its owner; a later owner replaces it, and
    // clearRenderWake removes it only while it is the owner's.
    void setRenderWake(const void* owner, std::function<void()> wake);
    void clearRenderWake(const void* owner);

    // Main thread.
    std::shared_ptr<ui::Image> take();
    void setShown(const ShownArea& shown);

private:
    const std::function<void()> deliver_;
    mutable std::mutex mutex_;
    std::shared_ptr<ui::Image> newest_; // mutex_
    bool queued_ = false;               // mutex_
    ShownArea shown_;                   // mutex_
    const void* wakeOwner_ = nullptr;   // mutex_
    std::function<void()> wake_;        // mutex_
};

} // namespace media
