/*
 * Walks a view tree recursively and restyles the labels it meets, leaving views of other types as
 * they are.
 */
#include "ui/RightView.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

RightView::RightView(const ui::Rect& frame) : ui::View(frame) {}

void RightView::changeSegmentFontWithSegmentWidth(ui::View* view, int width) {
    if (!view) {
        return;
    }
    if (auto* label = dynamic_cast<ui::Label*>(view)) {
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFrame(ui::Rect(0, 0, width, 40));
        label->setFont(ui::Font::systemFont(18));
    }
    // A label's own subviews are visited too, and the loop runs over a copy of the list.
    const auto children = view->subviews();
    for (const auto& child : children) {
        changeSegmentFontWithSegmentWidth(child.get(), width);
    }
}
