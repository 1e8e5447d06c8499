#pragma once

// Declarative placement of a view inside a container: a record gives the view's size (-1 fills between the
// margins), one alignment per axis (0 centre, 1 left/top, 2 right/bottom, any other code puts that coordinate
// at -1) and four margins. LayoutTools turns a record and the container's size into the view's frame.
// Records are plain values (any thread); the LayoutTools operations touch views: main thread only.

#include "platform/uikit/Geometry.h"

#include <memory>

namespace ui {
class View;
}

struct layout_margin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// The vertical alignment is stored before the horizontal one; the maker and every operation take the
// horizontal one first.
struct layout_property {
    float width = 0;
    float height = 0;
    int verticalAlignment = 0;
    int horizontalAlignment = 0;
    layout_margin margin;
};

inline layout_property layout_property_make(float width, float height, int horizontalAlignment, int verticalAlignment,
                                            float left, float top, float right, float bottom) {
    return layout_property{width, height, verticalAlignment, horizontalAlignment, {left, top, right, bottom}};
}

inline layout_margin layout_margin_make_equal(float value) {
    return layout_margin{value, value, value, value};
}

inline layout_margin layout_margin_make(float left, float top, float right, float bottom) {
    return layout_margin{left, top, right, bottom};
}

class LayoutTools {
public:
    LayoutTools() = delete;

    // The frame the record gives inside a container of `superViewSize` (float arithmetic, not rounded).
    static ui::Rect frameForSuperViewSize(ui::Size superViewSize, float width, float height, int horizontalAlignment,
                                          int verticalAlignment, const layout_margin& margin);

    static void viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        const std::shared_ptr<ui::View>& view, ui::Size superViewSize, float width, float height,
        int horizontalAlignment, int verticalAlignment, layout_margin margin);
    // Against the superview's frame size (0 x 0 without a superview).
    static void viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(const std::shared_ptr<ui::View>& view,
                                                                          float width, float height,
                                                                          int horizontalAlignment,
                                                                          int verticalAlignment, layout_margin margin);
    static void viewLayoutProperty(const std::shared_ptr<ui::View>& view, const layout_property* property);
    static void viewSuperViewSizeLayoutProperty(const std::shared_ptr<ui::View>& view, ui::Size superViewSize,
                                                const layout_property* property);
    // Full screen width; the screen height less 20 for a system title bar and less 44 for a navigator.
    static void initPageViewSizeHasSystemTitleHasNavigator(const std::shared_ptr<ui::View>& view, bool hasSystemTitle,
                                                           bool hasNavigator);
};
