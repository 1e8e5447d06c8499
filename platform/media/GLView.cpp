#include "platform/media/GLView.h"

#include "platform/media/GLLayer.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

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
    if (auto frame = glLayer().newestFrame()) {
        ctx.drawImage(*frame, bounds, ui::ContentMode::ScaleToFill);
    }
}

} // namespace media
