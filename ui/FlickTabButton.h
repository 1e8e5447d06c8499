#pragma once

// FlickTabButton: a tab button that shows its text in a label of its own (centred, 16 points) and marks the
// selection by the label's colour. Kept beside FlickTabView for callers; the strip makes plain buttons.
// Thread: main thread only.

#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

class FlickTabButton : public ui::Button {
public:
    explicit FlickTabButton(const ui::Rect& frame = {});

    std::string className() const override { return "FlickTabButton"; }

    std::string text() const;
    void setText(const std::string& text);
    ui::Font font() const;
    bool bOrder() const { return bOrder_; }
    void setBOrder(bool order) { bOrder_ = order; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

    // Accent blue and selected; dark text and not selected.
    void markSelected();
    void markUnselected();

private:
    std::shared_ptr<ui::Label> label_;
    bool bOrder_ = false;
};
