/*
 * Places a view by computing one rectangle from a requested size, two alignment codes and four
 * margins, then assigning it as the view's frame. The record-based operations unpack their fields
 * and the superview-based one looks up the container size; these routes meet in one call, so the
 * placement arithmetic lives in frameForSuperViewSize alone. Nothing is remembered between calls:
 * when a container changes size, the operation has to be run again.
 */
#include "Utility/Layout/LayoutTools.h"

#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"

ui::Rect LayoutTools::frameForSuperViewSize(ui::Size superViewSize, float width, float height, int horizontalAlignment,
                                            int verticalAlignment, const layout_margin& margin) {
    const auto W = static_cast<float>(superViewSize.width);
    const auto H = static_cast<float>(superViewSize.height);
    float w = width;
    float h = height;
    // Exact comparison works because -1 has an exact float form; other negative sizes pass through
    // unchanged. Size is settled before position, since the centre and right/bottom formulas
    // subtract it.
    if (w == -1.0f) {
        w = W - margin.left - margin.right;
    }
    if (h == -1.0f) {
        h = H - margin.top - margin.bottom;
    }
    float x = -1;
    switch (horizontalAlignment) {
    case 0:
        // Centres between the margins, not in the whole container: W 320, w 100, left 10, right 20
        // gives 10 + 190 / 2 = 105, with 95 free on each side.
        x = margin.left + (W - w - margin.left - margin.right) / 2;
        break;
    case 1:
        x = margin.left;
        break;
    case 2:
        x = W - w - margin.right;
        break;
    default:
        break;
    }
    float y = -1;
    switch (verticalAlignment) {
    case 0:
        y = margin.top + (H - h - margin.top - margin.bottom) / 2;
        break;
    case 1:
        y = margin.top;
        break;
    case 2:
        y = H - h - margin.bottom;
        break;
    default:
        break;
    }
    return ui::Rect(x, y, w, h);
}

void LayoutTools::viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
    const std::shared_ptr<ui::View>& view, ui::Size superViewSize, float width, float height, int horizontalAlignment,
    int verticalAlignment, layout_margin margin) {
    if (!view) {
        return;
    }
    view->setFrame(frameForSuperViewSize(superViewSize, width, height, horizontalAlignment, verticalAlignment, margin));
}

void LayoutTools::viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(const std::shared_ptr<ui::View>& view,
                                                                            float width, float height,
                                                                            int horizontalAlignment,
                                                                            int verticalAlignment,
                                                                            layout_margin margin) {
    if (!view) {
        return;
    }
    ui::Size container;
    // The size is read once, so the superview needs its final frame before this runs.
    if (const auto super = view->superview()) {
        container = super->frame().size;
    }
    viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        view, container, width, height, horizontalAlignment, verticalAlignment, margin);
}

void LayoutTools::viewLayoutProperty(const std::shared_ptr<ui::View>& view, const layout_property* property) {
    if (!property) {
        return;
    }
    // Horizontal goes first although the record stores vertical first; both are int, so a swap
    // would compile unnoticed.
    viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(view, property->width, property->height,
                                                              property->horizontalAlignment,
                                                              property->verticalAlignment, property->margin);
}

void LayoutTools::viewSuperViewSizeLayoutProperty(const std::shared_ptr<ui::View>& view, ui::Size superViewSize,
                                                  const layout_property* property) {
    if (!property) {
        return;
    }
    viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        view, superViewSize, property->width, property->height, property->horizontalAlignment,
        property->verticalAlignment, property->margin);
}

void LayoutTools::initPageViewSizeHasSystemTitleHasNavigator(const std::shared_ptr<ui::View>& view, bool hasSystemTitle,
                                                             bool hasNavigator) {
    if (!view) {
        return;
    }
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    double height = screen.size.height;
    // The deductions add up: a height of 568 with both flags becomes 504, while the origin stays
    // 0, 0.
    if (hasSystemTitle) {
        height -= 20;
    }
    if (hasNavigator) {
        height -= 44;
    }
    view->setFrame(ui::Rect(0, 0, screen.size.width, height));
}
