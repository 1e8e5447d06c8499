#pragma once

// The text field of the login, registration and search forms: its placeholder is drawn in a light grey and,
// from system 7 on, lowered so it sits on the line of typed text in the app's 46-point-high fields.
// Main thread only; makes no callbacks of its own.

#include "platform/uikit/TextField.h"

class NQTextField : public ui::TextField {
public:
    using ui::TextField::TextField;

    std::string className() const override { return "NQTextField"; }

    // (x, y + d, w - 10, h) with d = trunc(h - 46 + 15) from system 7 on, else 0.
    ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const override;
    void drawPlaceholderInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
};
