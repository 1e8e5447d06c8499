#pragma once

// Draws a window's view tree into a 1024 x 768 ARGB32 landscape surface (one point = one pixel): the
// portrait window tree is turned by the interface orientation (landscape right 3: +pi/2, landscape left 4:
// -pi/2; portrait 1 and upside-down 2 are drawn as they are, clipped). Per view, back to front: shadow (following
// the alpha of what the view and its children draw; the box's over an opaque background), background, content
// (View::drawContent through a ui::GraphicsContext), children, then the border; honours
// center/bounds/transform, bounds origin, alpha (a group painted with alpha), hidden, corner radius and
// clipping. Running view animations and layer animation records are interpolated on the loop clock. Main thread only.

#include "platform/uikit/AffineTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;

namespace ui {
class View;
class Image;
} // namespace ui

namespace render {

class Renderer {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    explicit Renderer(int width = kWidth, int height = kHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The tree drawn (held weakly) and the interface orientation (3: landscape right, the app's default).
    void setRoot(const std::shared_ptr<ui::View>& window);
    void setInterfaceOrientation(int orientation);
    int interfaceOrientation() const { return orientation_; }

    // Draws when the tree changed since the last frame, while animations run, or on first use; true when it
    // drew.
    bool renderIfNeeded();
    // Whether renderIfNeeded would draw: the tree changed since the last frame, or something moves.
    bool needsRender() const;
    // Draws now: the whole surface on first use (and after a new root or orientation), else only where views
    // changed since the last frame (where a changed, moved, added or removed view was and is, and where content
    // reaches), culling views outside it.
    void render();
    // Draws the whole surface now.
    void redrawAll();
    std::uint64_t framesDrawn() const { return frames_; }

    // Where the surface's pixels changed since the last call (or since the renderer was made: the whole surface),
    // for a host that keeps a copy of them; the call empties it. Rectangles of whole pixels, not overlapping.
    struct PixelRect {
        int x, y, width, height;
    };
    std::vector<PixelRect> takeChangedRects();
    bool hasChangedRects() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const;
    const std::uint8_t* pixels() const;        // premultiplied ARGB32, native byte order
    std::uint32_t pixelAt(int x, int y) const; // 0 outside
    cairo_surface_t* surface() const { return surface_; }

    // Renders if needed and writes the surface as PNG; false on failure.
    bool snapshot(const std::string& path);
    // A copy of the current surface.
    std::shared_ptr<ui::Image> image() const;

    // One view and its subtree at its own bounds size (transparent background), as an image at scale 1.
    static std::shared_ptr<ui::Image> renderView(ui::View& view);

    // Window (portrait) coordinates to surface (landscape) coordinates for an orientation; its inverse maps
    // host input back into the window.
    static ui::AffineTransform presentationTransform(int orientation, int width = kWidth, int height = kHeight);

    struct Retained; // what the last frame drew, per view

private:
    int width_;
    int height_;
    int orientation_ = 3;
    std::weak_ptr<ui::View> root_;
    cairo_surface_t* surface_ = nullptr;
    std::uint64_t frames_ = 0;
    std::uint64_t drawnGeneration_ = 0;
    bool drawnOnce_ = false;
    bool lastFrameAnimated_ = false; // an animation was in flight: the next frame differs
    std::unique_ptr<Retained> kept_;
    cairo_region_t* changed_ = nullptr; // drawn since takeChangedRects
};

} // namespace render
