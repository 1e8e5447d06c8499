/*
 * Shows an on/off switch by sliding one wide image under a clipping, rounded frame. A touch is
 * turned into an image position by track, a move shows that position, and a lift or cancel lets
 * snap choose the nearer end, store the new state and report a change. setOn takes the short way:
 * it stores the state and moves the image without an event.
 */
#include "ui/DGSwitch.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

DGSwitch::DGSwitch(const ui::Rect& frame) : ui::Control(ui::Rect(frame.origin.x, frame.origin.y, 90, 30)) {
    setClipsToBounds(true);
    layer()->setCornerRadius(switchHight_ / 2);
    setNeedsDisplay();
}

DGSwitch::~DGSwitch() = default;

// Call this before the first drawing, which loads the image by the name set then. The width should
// not exceed 90: the offset must stay at or below 0, as it is the lower bound of the clamp in
// track.
void DGSwitch::setSwitchBGImageNameAndSwitchHightAndSwitchWidth(const std::string& name, float height, float width) {
    imageBgName_ = name;
    switchHight_ = height;
    switchOffsetOff_ = width - 90;
    const ui::Point origin = frame().origin;
    setFrame({origin.x, origin.y, width, height});
    layer()->setCornerRadius(height / 2);
}

void DGSwitch::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::Control::drawRect(ctx, rect);
    // The platform drew a view once per display request; we are drawn every frame, so the image view is made
    // only once.
    if (viewWithTag(kImageTag)) {
        return;
    }
    auto image = std::make_shared<ui::ImageView>(ui::Image::imageNamed(imageBgName_));
    image->setTag(kImageTag);
    const ui::Size size = image->frame().size;
    image->setFrame({on_ ? 0.0 : switchOffsetOff_, 0, size.width, size.height});
    addSubview(image);
}

void DGSwitch::moveImageTo(double x) {
    // The tag lookup can return the switch itself if a caller gave it the same tag; moving that
    // would shift the whole control. Before the first drawing there is no image, and drawRect
    // later places it from on_.
    if (auto image = viewWithTag(kImageTag); image && image.get() != this) {
        ui::Rect f = image->frame();
        f.origin.x = x;
        image->setFrame(f);
    }
}

void DGSwitch::setOn(bool on) {
    on_ = on;
    moveImageTo(on ? 0 : switchOffsetOff_);
}

void DGSwitch::track(const ui::TouchSet& touches) {
    tapPt_ = ui::locationOfTouch(touches.anyObject(), this);
    // Places the image's left edge from the finger. With the offset at -60, a touch at x = 20
    // gives -40 and one at x = 75 gives 15, clamped to 0.
    xPos_ = static_cast<int>(std::trunc(tapPt_.x + switchOffsetOff_));
    xPos_ = std::clamp(xPos_, static_cast<int>(switchOffsetOff_), 0);
}

void DGSwitch::touchesBegan(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    track(touches);
}

void DGSwitch::touchesMoved(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    track(touches);
    moveImageTo(xPos_);
}

void DGSwitch::snap(const ui::Event* event) {
    // With the offset at -60 the border is -30: -40 goes to off, while -30 itself goes to on. A
    // tap without a move is judged the same way, so it sets the side touched and doesn't toggle.
    const double target = xPos_ < switchOffsetOff_ / 2 ? switchOffsetOff_ : 0;
    ui::View::animate(kSnapDuration, [this, target] { moveImageTo(target); });
    const bool wasOn = on_;
    on_ = target == 0;
    if (on_ != wasOn) {
        // Sent after on_ is updated, so a handler that reads isOn gets the new state.
        sendActionsForControlEvents(ui::ControlEventValueChanged, event);
    }
}

void DGSwitch::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event* event) {
    snap(event);
}

void DGSwitch::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event* event) {
    snap(event);
}
