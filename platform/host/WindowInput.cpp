/*
 * Turns desktop input that is not a plain touch into actions on the view tree, and computes how
 * the stage sits in a window. Wheel and two-finger input arrive in presentation points, are
 * converted by the window, and go to scroll views or to touch dispatch. Keys pass through a fixed
 * chain: the first responder, then going back for Escape, then the installed handler unless text
 * input is active. The stage fit is pure arithmetic and touches no shared state. The one piece of
 * state kept here is the key handler.
 */
#include "platform/host/WindowInput.h"

#include "platform/render/Renderer.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// A content range must exceed half a point to count as scrollable, so rounding in layout does not
// make a view swallow the wheel.
constexpr double kEpsilon = 0.5;

// A presentation vector in view's own coordinates (its rotation and scale, not its position).
ui::Point vectorInView(const ui::Window& window, const ui::View& view, ui::Point at, ui::Point delta) {
    // Both ends of the vector are converted and then subtracted, so the view's position cancels
    // out and only its rotation and scale remain.
    ui::Point a = view.convertPointFromView(window.pointFromPresentation(at), &window);
    ui::Point b = view.convertPointFromView(window.pointFromPresentation({at.x + delta.x, at.y + delta.y}), &window);
    return {b.x - a.x, b.y - a.y};
}

bool scrollsAlong(const ui::ScrollView& view, bool horizontal) {
    if (!view.isScrollEnabled()) {
        return false;
    }
    ui::Point low = view.minimumContentOffset();
    ui::Point high = view.maximumContentOffset();
    return horizontal ? high.x - low.x > kEpsilon : high.y - low.y > kEpsilon;
}

// One axis of the wheel: to the nearest ancestor of hit that scrolls along the vector's main axis in its own
// coordinates.
bool scrollAxis(const ui::Window& window, const std::shared_ptr<ui::View>& hit, ui::Point at, ui::Point delta) {
    // A zero vector has to stop here: it would count as vertical below, and the first vertical
    // scroll view would claim it.
    if (std::abs(delta.x) < 1e-9 && std::abs(delta.y) < 1e-9) {
        return false;
    }
    for (auto view = hit; view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
        if (!scroll) {
            continue;
        }
        ui::Point local = vectorInView(window, *scroll, at, delta);
        // The axis is chosen after conversion, so a view turned by 90 degrees gets a vertical
        // wheel step as a horizontal one. A tie counts as vertical.
        bool horizontal = std::abs(local.x) > std::abs(local.y);
        if (!scrollsAlong(*scroll, horizontal)) {
            continue;
        }
        ui::Point offset = scroll->contentOffset();
        ui::Point low = scroll->minimumContentOffset();
        ui::Point high = scroll->maximumContentOffset();
        if (horizontal) {
            // With an offset of 90, a step of 30 and a range of 0 to 100, the result is 100. The
            // inner max keeps the bounds in the order std::clamp requires.
            offset.x = std::clamp(offset.x + local.x, low.x, std::max(low.x, high.x));
        } else {
            offset.y = std::clamp(offset.y + local.y, low.y, std::max(low.y, high.y));
        }
        if (offset.x != scroll->contentOffset().x || offset.y != scroll->contentOffset().y) {
            scroll->setContentOffset(offset);
        }
        // A view already at its limit still claims the step, so an outer scroll view does not
        // start moving when the inner one reaches its end.
        return true;
    }
    return false;
}

bool shown(const ui::View& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

// Depth first from the top of the drawing order: a modal view that takes the escape itself (before anything it
// holds), else the innermost, topmost navigation stack that can go back.
bool escape(ui::View& view) {
    if (!shown(view)) {
        return false;
    }
    // Holds the view for the whole call, since dismissing or popping may drop it from its parent.
    const auto keep = view.shared_from_this();
    if (auto* modal = dynamic_cast<ui::Escapable*>(&view); modal && modal->accessibilityPerformEscape()) {
        return true;
    }
    // The walk uses its own copy of the list, as an escape may change the view's children. Later
    // children are drawn on top, hence the reverse order.
    const auto children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (escape(**it)) {
            return true;
        }
    }
    // The controller is recognised at its own root view only. Children were tried first, so an
    // inner stack goes back before an outer one, and a stack's last page is not popped.
    auto* navigation = dynamic_cast<ui::NavigationController*>(view.nextResponder());
    if (navigation && navigation->view().get() == &view && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
        return true;
    }
    return false;
}

} // namespace

bool scrollWheel(const std::shared_ptr<ui::Window>& window, ui::Point at, ui::Point delta) {
    if (!window) {
        return false;
    }
    auto hit = window->hitTest(window->pointFromPresentation(at), nullptr);
    // The axes are handled apart, so one diagonal step can move a horizontal strip and the
    // vertical list around it.
    bool x = scrollAxis(*window, hit, at, {delta.x, 0});
    bool y = scrollAxis(*window, hit, at, {0, delta.y});
    return x || y;
}

void twoFingerTouch(const std::shared_ptr<ui::Window>& window, ui::TouchPhase phase, ui::Point at) {
    if (!window) {
        return;
    }
    // Both fingers travel in one dispatch, with identifiers 0 and 1 that must stay the same across
    // phases. A centre at x = 100 gives touches at 80 and 120.
    ui::dispatchTouches(window, {{0, phase, window->pointFromPresentation({at.x - kFingerGap / 2, at.y})},
                                 {1, phase, window->pointFromPresentation({at.x + kFingerGap / 2, at.y})}});
}

bool goBack(const std::shared_ptr<ui::Window>& window) {
    return window && escape(*window);
}

namespace {
std::function<bool(ui::Key)>& keyHandler() {
    // Built on first use, so a handler can be installed whatever the order of static
    // initialisation.
    static std::function<bool(ui::Key)> handler;
    return handler;
}
} // namespace

void setKeyHandler(std::function<bool(ui::Key)> handler) {
    keyHandler() = std::move(handler);
}

bool pressKey(const std::shared_ptr<ui::Window>& window, ui::Key key) {
    if (ui::sendKey(key)) {
        return true;
    }
    if (key == ui::Key::Escape) {
        return goBack(window);
    }
    // An active editor keeps keys it did not use, so a space or an arrow does not also trigger an
    // app control.
    if (ui::textInputActive()) {
        return false;
    }
    const auto& handler = keyHandler();
    return window && handler && handler(key);
}

StageFit StageFit::fit(double width, double height, double forcedScale) {
    const double w = render::Renderer::kWidth;
    const double h = render::Renderer::kHeight;
    StageFit f;
    // The smaller ratio makes both sides fit. The lower bound keeps the scale above zero for an
    // empty window, because toStage divides by it.
    f.scale = forcedScale > 0 ? forcedScale : std::max(1e-3, std::min(width / w, height / h));
    // Within a hundredth of a whole scale, snap to it: a window a pixel off 2x stays sharp.
    if (double whole = std::round(f.scale); whole >= 1 && std::abs(f.scale - whole) < 0.01 && forcedScale <= 0 &&
                                            whole * w <= width + 0.5 && whole * h <= height + 0.5) {
        f.scale = whole;
    }
    f.sharp = std::abs(f.scale - std::round(f.scale)) < 1e-9 && f.scale >= 1;
    f.rect.size = {std::round(w * f.scale), std::round(h * f.scale)};
    // Whole-pixel origins keep a sharp stage sharp. A 2050 x 1540 window snaps to scale 2, giving
    // 2048 x 1536 at (1, 2). A forced scale larger than the window gives a negative origin,
    // cutting the edges evenly.
    f.rect.origin = {std::floor((width - f.rect.size.width) / 2), std::floor((height - f.rect.size.height) / 2)};
    return f;
}

ui::Point StageFit::toStage(ui::Point pixel) const {
    return {(pixel.x - rect.origin.x) / scale, (pixel.y - rect.origin.y) / scale};
}

// Rounds down so the result never exceeds the given area: 1920 x 1080 gives a scale of 1.40625 and
// a size of 1440 x 1080.
ui::Size StageFit::fittingSize(double width, double height) {
    const double w = render::Renderer::kWidth;
    const double h = render::Renderer::kHeight;
    double scale = std::min(width / w, height / h);
    return {std::floor(w * scale), std::floor(h * scale)};
}

} // namespace host
