/*
 * Passes each new alpha to the base button, then publishes the value read back.
 */
#include "platform/media/RouteButton.h"

namespace media {

RouteButton::RouteButton() : ui::Button(ui::Rect{0, 0, 40, 39}, ui::ButtonType::Custom) {
    ui::Button::setAlpha(0.0);
}

void RouteButton::setAlpha(double alpha) {
    ui::Button::setAlpha(alpha);
    alpha_.set(this->alpha());
}

} // namespace media
