#pragma once

// Draws into a new bitmap (transparent, or black when opaque) of a size in points, scale 1 by default, and
// makes images of it. While it lives its context is GraphicsContext::current(). Main thread only.

#include "platform/uikit/GraphicsContext.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class ImageContext {
public:
    explicit ImageContext(Size size, bool opaque = false, double scale = 1.0);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    GraphicsContext& context() { return *context_; }
    Size size() const { return size_; }
    // A copy of what has been drawn so far.
    std::shared_ptr<Image> image() const;

private:
    Size size_;
    double scale_ = 1.0;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<GraphicsContext> context_;
};

} // namespace ui
