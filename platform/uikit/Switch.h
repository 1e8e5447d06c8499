#pragma once

// ui::Switch: an on/off control (79 x 27). A tap flips it and sends value-changed; setOn does not send.
// Thread: main thread only; actions run inside the touch dispatch.

#include "platform/uikit/Control.h"

namespace ui {

class Switch : public Control {
public:
    static constexpr double kWidth = 79;
    static constexpr double kHeight = 27;

    Switch();
    explicit Switch(const Rect& frame); // the size is fixed; only the origin is taken
    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color);

    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    Size sizeThatFits(Size) const override { return {kWidth, kHeight}; }

private:
    bool on_ = false;
    Color onTint_ = Color(0.3, 0.85, 0.39);
};

} // namespace ui
