/*
 * Forwards layout records to LayoutTools and scans a view's direct children for a tag.
 */
#include "Utility/Layout/UIViewExt.h"

#include "platform/uikit/View.h"

// The record is a by-value copy, so its address is never null and LayoutTools' null-record exit
// cannot apply here.
void applyLayoutProperty(const std::shared_ptr<ui::View>& view, layout_property property) {
    LayoutTools::viewLayoutProperty(view, &property);
}

void applyLayoutPropertyWithSuperSizeProperty(const std::shared_ptr<ui::View>& view, ui::Size superSize,
                                              layout_property property) {
    LayoutTools::viewSuperViewSizeLayoutProperty(view, superSize, &property);
}

std::shared_ptr<ui::View> findChildWithTag(const ui::View& view, int tag) {
    for (const auto& child : view.subviews()) {
        if (child->tag() == tag) {
            return child;
        }
    }
    return nullptr;
}
