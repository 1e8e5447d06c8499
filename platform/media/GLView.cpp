#include "platform/media/GLView.h"

#include "platform/media/GLLayer.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

#include <cmath>

namespace media {

GLView::GLView(const ui::Rect& frame) : ui::View(frame, std::make_unique<GLLayer>()) {
    setBackgroundColor(ui::Color::blackColor());
    setOpaque(true);
}

GLView::~GLView() = default;

GLLayer& GLView::glLayer() const {
    return static_cast<GLLayer&>(*layer());
}

void GLView::drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) {
    // The layer's pixels follow those it is shown at (the window's scale, not the screen's nominal 2): a video
    // renderer then scales each picture once, into its renderbuffer, and the frame is copied here instead of
    // being resampled from four times the pixels every frame. The new size comes with the next layout.
    if (const auto scale = ctx.pixelsPerPoint();
        scale && std::abs(scale->width - scale->height) < 1e-9 && scale->width != glLayer().contentsScale()) {
        glLayer().setContentsScale(scale->width);
        setNeedsLayout();
    }
    if (auto frame = glLayer().newestFrame()) {
        ctx.drawImage(*frame, bounds, ui::ContentMode::ScaleToFill);
    }
}

} // namespace media
