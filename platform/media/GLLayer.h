#pragma once

// media::GLLayer: the layer of a GL view. A GLContext gives a renderbuffer storage from it (the view's bounds x
// contentsScale pixels) and presents into it: each present fills the back one of two RGBA frames and swaps, so the
// renderer always reads a whole frame. Opaque, colour format RGBA8, no retained backing, scale 2 (the screen's) until
// its view is drawn: then that of the pixels it is drawn at.
//
// Thread: properties on the main thread. present() from the thread the context is current on (main in practice);
// newestFrame() on the main thread. A present asks the view to redraw on the main loop.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Layer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace media {

struct DrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = "RGBA8";
};

class GLLayer : public ui::Layer {
public:
    // The two frames and their swap, shared with the contexts that present into this layer (they hold it weakly,
    // since the view owns the layer).
    struct Frames;

    GLLayer();
    ~GLLayer() override;

    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    const DrawableProperties& drawableProperties() const { return drawable_; }
    void setDrawableProperties(DrawableProperties properties) { drawable_ = std::move(properties); }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale) { contentsScale_ = scale > 0 ? scale : 1.0; }

    // The view's bounds size in points (zero without a view).
    ui::Size boundsSize() const;
    // Bounds x contentsScale, rounded: what a renderbuffer made from this layer holds.
    int drawableWidth() const;
    int drawableHeight() const;

    // Takes rows of RGBA8 pixels, top row first, width x height, and makes them the newest frame.
    void present(const std::uint8_t* rgba, int width, int height);
    // The same for a context holding the layer's frames weakly.
    static void present(const std::shared_ptr<Frames>& frames, const std::uint8_t* rgba, int width, int height);
    // The newest presented frame as an opaque image of contentsScale (null before the first present).
    std::shared_ptr<ui::Image> newestFrame() const;
    // A copy of the newest frame's RGBA bytes and its size (tests, thumbnails).
    std::vector<std::uint8_t> newestRGBA(int* width, int* height) const;
    std::uint64_t presentCount() const;
    std::weak_ptr<Frames> frames() const { return frames_; }

private:
    bool opaque_ = true;
    DrawableProperties drawable_;
    double contentsScale_ = 2.0;

    std::shared_ptr<Frames> frames_;
    mutable std::shared_ptr<ui::Image> image_; // main; the front frame as an image
    mutable std::uint64_t imagePresent_ = 0;   // main; the present count when image_ was made
};

} // namespace media
