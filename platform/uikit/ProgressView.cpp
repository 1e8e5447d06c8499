/*
 * Draws a horizontal bar in two layers: the track over the full bounds, then the progress part
 * over its left end. Each setter stores its value and calls noteVisualChange(), and drawContent()
 * reads the stored values when it runs.
 */
#include "platform/uikit/ProgressView.h"

#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

#include <algorithm>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect{0, 0, 150, 9}), style_(style) {
    setOpaque(false);
}

ProgressView::ProgressView(const Rect& frame) : View(frame) {
    setOpaque(false);
}

void ProgressView::setProgress(double progress, bool /*animated*/) {
    // Out-of-range values are pinned, so 1.2 is kept as 1 and the fill can't outgrow the track.
    progress_ = std::clamp(progress, 0.0, 1.0);
    noteVisualChange();
}

void ProgressView::setProgressViewStyle(ProgressViewStyle style) {
    style_ = style;
    noteVisualChange();
}

void ProgressView::setProgressTintColor(const Color& c) {
    progressTint_ = c;
    noteVisualChange();
}

void ProgressView::setTrackTintColor(const Color& c) {
    trackTint_ = c;
    noteVisualChange();
}

void ProgressView::setProgressImage(std::shared_ptr<Image> image) {
    progressImage_ = std::move(image);
    noteVisualChange();
}

void ProgressView::setTrackImage(std::shared_ptr<Image> image) {
    trackImage_ = std::move(image);
    noteVisualChange();
}

void ProgressView::drawContent(GraphicsContext& ctx, const Rect& b) {
    if (trackImage_) {
        ctx.drawImage(*trackImage_, b);
    } else {
        ctx.fillRect(b, trackTint_);
    }
    // At progress 0.4 a 150-point bar is filled for 60 points.
    Rect filled{b.origin.x, b.origin.y, b.size.width * progress_, b.size.height};
    if (progressImage_) {
        ctx.drawImage(*progressImage_, filled);
    } else {
        ctx.fillRect(filled, progressTint_);
    }
}

} // namespace ui
