#pragma once

// The app's own colours, each named once: pages take them from here rather than writing their components.

#include "platform/uikit/Color.h"

namespace palette {

// Highlights, chosen tabs, links and the main buttons.
inline ui::Color brandBlue(double alpha = 1.0) {
    return ui::Color::rgb255(0, 160, 233, alpha);
}
// Warnings, prices and the live mark.
inline ui::Color brandRed(double alpha = 1.0) {
    return ui::Color::rgb255(230, 0, 18, alpha);
}
// Titles and body text.
inline ui::Color darkText() {
    return ui::Color::rgb255(57, 57, 57);
}
// Secondary text: captions, counts, hints.
inline ui::Color greyText() {
    return ui::Color::rgb255(161, 161, 161);
}
// Separator lines and borders.
inline ui::Color lineGrey() {
    return ui::Color::rgb255(223, 223, 223);
}
// The pale page and panel background.
inline ui::Color paleBackground() {
    return ui::Color::rgb255(246, 246, 246);
}

} // namespace palette
