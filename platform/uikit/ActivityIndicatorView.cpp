/*
 * Draws a ring of twelve spokes that fade around the circle and turns it with the main run loop's
 * clock. Starting and stopping only change a flag and the view's visibility. There is no timer:
 * while animating, each drawing pass reports a visual change, which leads to the next pass. The
 * style sets both size and default colour, and a new view begins stopped and hidden.
 */
#include "platform/uikit/ActivityIndicatorView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {
Color defaultColor(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect{{0, 0}, sizeForStyle(style)}), style_(style), color_(defaultColor(style)) {
    setOpaque(false);
    setHidden(true);
}

Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    // Replaces a colour given through setColor, so a custom colour has to be set after the style.
    color_ = defaultColor(style);
    Size s = sizeForStyle(style);
    setBounds({bounds().origin, s});
    noteVisualChange();
}

void ActivityIndicatorView::setColor(const Color& color) {
    color_ = color;
    noteVisualChange();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A turning spinner stays visible; stopAnimating reads the new value later.
    if (!animating_) {
        setHidden(hides);
    }
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    noteVisualChange();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) {
        setHidden(true);
    }
    noteVisualChange();
}

void ActivityIndicatorView::drawContent(GraphicsContext& ctx, const Rect& b) {
    const int spokes = 12;
    double phase = 0;
    if (animating_) {
        auto clock = ns::RunLoop::main().currentClock();
        // One turn a second in twelve steps: at 2.5 s the fraction 0.5 gives phase 6, half a turn.
        // Without a clock the ring stands still.
        phase = clock ? std::floor(std::fmod(clock->monotonic(), 1.0) * spokes) : 0;
        // The phase follows the clock, not a property: turning, it is drawn again with every frame.
        noteVisualChange();
    }
    Point c{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    double r = b.size.width / 2;
    for (int i = 0; i < spokes; ++i) {
        double a = 2 * std::numbers::pi * (i + phase) / spokes;
        // Opacity runs from a quarter at spoke 0 to the colour's full alpha at spoke 11, hence the
        // division by spokes - 1.
        Color col = color_.colorWithAlphaComponent(color_.alpha() * (0.25 + 0.75 * i / (spokes - 1)));
        ctx.drawLine({c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5},
                     {c.x + std::cos(a) * r * 0.95, c.y + std::sin(a) * r * 0.95}, col, r * 0.18);
    }
}

} // namespace ui
