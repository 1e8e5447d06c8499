/*
 * Keeps a page count and a current page and draws them as a centred row of dots. New counts, taps
 * and direct sets go through setCurrentPage, whose clamp keeps the index in range; a tap that
 * moved the page also sends an action.
 */
#include "platform/uikit/PageControl.h"

#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Touch.h"

#include <algorithm>

namespace ui {

PageControl::PageControl() : PageControl(Rect{}) {}

PageControl::PageControl(const Rect& frame) : Control(frame) {
    setOpaque(false);
}

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Clamps the old index to the new count: index 4 of 5 pages becomes 2 when 3 remain.
    setCurrentPage(current_);
    updateHidden();
    noteVisualChange();
}

void PageControl::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 0 when there are no pages.
    int p = std::clamp(page, 0, std::max(0, pages_ - 1));
    if (p == current_) {
        return;
    }
    current_ = p;
    noteVisualChange();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateHidden();
}

void PageControl::updateHidden() {
    if (hidesForSinglePage_) {
        setHidden(pages_ <= 1);
    }
}

void PageControl::setPageIndicatorTintColor(const Color& c) {
    tint_ = c;
    noteVisualChange();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& c) {
    currentTint_ = c;
    noteVisualChange();
}

void PageControl::endTrackingWithTouch(const Touch* touch, const Event* /*event*/) {
    if (!touch || !isTouchInside()) {
        return;
    }
    Point p = touch->locationInView(this);
    int old = current_;
    setCurrentPage(p.x >= bounds().size.width / 2 ? current_ + 1 : current_ - 1);
    // At either end the clamp leaves the page unchanged, so no action goes out.
    if (current_ != old) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void PageControl::drawContent(GraphicsContext& ctx, const Rect& b) {
    // Three pages in a width of 100 take 48: x is 26 and the dots centre on 34, 50 and 66.
    double total = kDotSpacing * pages_;
    double x = b.origin.x + (b.size.width - total) / 2;
    double y = b.origin.y + b.size.height / 2;
    for (int i = 0; i < pages_; ++i) {
        double cx = x + kDotSpacing * i + kDotSpacing / 2;
        ctx.fillEllipse({cx - 3.5, y - 3.5, 7, 7}, i == current_ ? currentTint_ : tint_);
    }
}

} // namespace ui
