/*
 * Creates a Cairo image surface scaled so that callers draw in points, and keeps a GraphicsContext
 * over it current until destruction. Taking an image copies the pixels, so drawing can go on
 * without changing it. Contexts are pushed and popped, so nested ones must end in reverse order of
 * creation.
 */
#include "platform/uikit/ImageContext.h"

#include "platform/uikit/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

ImageContext::ImageContext(Size size, bool opaque, double scale) : size_(size), scale_(scale > 0 ? scale : 1.0) {
    // Part pixels round up: 10.2 points at scale 2 is 20.4, so 21 pixels. An empty size still gets
    // one pixel.
    int w = std::clamp(static_cast<int>(std::ceil(size.width * scale_)), 1, 16384);
    int h = std::clamp(static_cast<int>(std::ceil(size.height * scale_)), 1, 16384);
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface_);
    cairo_scale(cr, scale_, scale_);
    context_ = std::make_unique<GraphicsContext>(cr);
    cairo_destroy(cr); // the context holds its own reference
    GraphicsContext::pushCurrent(context_.get());
}

ImageContext::~ImageContext() {
    // Popped before it is freed, so the current context does not dangle.
    GraphicsContext::popCurrent();
    context_.reset();
    cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> ImageContext::image() const {
    cairo_surface_flush(surface_);
    int w = cairo_image_surface_get_width(surface_);
    int h = cairo_image_surface_get_height(surface_);
    auto image = Image::fromARGB32(w, h, cairo_image_surface_get_stride(surface_),
                                   cairo_image_surface_get_data(surface_), scale_);
    if (image && cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24) {
        // RGB24 leaves the top byte undefined; the copy is opaque.
        auto* px = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(image->pixels()));
        // Pixels are otherwise immutable; this happens before the copy is shared.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                px[static_cast<std::ptrdiff_t>(y) * (image->stride() / 4) + x] |= 0xff000000u;
            }
        }
    }
    return image;
}

} // namespace ui
