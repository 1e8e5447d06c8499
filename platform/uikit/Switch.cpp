/*
 * Draws a two-state switch and flips it when a touch ends inside. The state changes before the
 * action is sent, so handlers read the new value from isOn.
 */
#include "platform/uikit/Switch.h"

#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Touch.h"

namespace ui {

Switch::Switch() : Switch(Rect{}) {}

Switch::Switch(const Rect& frame) : Control(Rect{frame.origin.x, frame.origin.y, kWidth, kHeight}) {
    setOpaque(false);
}

void Switch::setOn(bool on, bool /*animated*/) {
    // Setting the current state again requests no redraw.
    if (on_ == on) {
        return;
    }
    on_ = on;
    noteVisualChange();
}

void Switch::setOnTintColor(const Color& color) {
    onTint_ = color;
    noteVisualChange();
}

void Switch::endTrackingWithTouch(const Touch* touch, const Event* /*event*/) {
    if (!touch || !isTouchInside()) {
        return;
    }
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawContent(GraphicsContext& ctx, const Rect& b) {
    double r = b.size.height / 2;
    ctx.fillRoundedRect(b, r, on_ ? onTint_ : Color::lightGrayColor());
    double d = b.size.height - 4;
    // At 79 x 27 the knob is 23 wide, with its left edge at 54 when on and 2 when off, a 2-point
    // margin either way.
    double x = on_ ? b.size.width - d - 2 : 2;
    ctx.fillEllipse({x, 2, d, d}, Color::whiteColor());
}

} // namespace ui
