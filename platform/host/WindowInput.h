#pragma once

// What a desktop's pointer and keyboard do beyond touches: the wheel scrolls, Escape goes back, other keys no editor
// takes go to the app's key handler (the player's controls), and the stage
// (the 1024 x 768 landscape presentation) is fitted into a window of any size. Used by SdlHost and the script
// runner alike. Main thread only.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Touch.h"

#include <functional>
#include <memory>

namespace ui {
class Window;
}

namespace host {

// A wheel step at `at` (presentation points): `delta` is how far the content should move under the pointer,
// in presentation points (x to the right, y downwards). Each axis goes to the nearest scroll view under the
// pointer that scrolls along it in its own coordinates (a poster strip turned or not), clamped to its range;
// answers whether anything scrolled.
bool scrollWheel(const std::shared_ptr<ui::Window>& window, ui::Point at, ui::Point delta);

// The platform's back, from the top of the drawing order: the topmost visible modal view that takes the escape
// (a pop-up, an alert, a sheet or a pop-over: ui::Escapable) dismisses itself, else the
// topmost visible navigation stack with a page to go back to pops it. Answers whether anything went back.
bool goBack(const std::shared_ptr<ui::Window>& window);

// Two fingers side by side (kFingerGap points apart across the screen) centred on `at` (presentation points), in
// one event: how a mouse (a right-button drag) or a script (drag2) makes a two-finger gesture.
inline constexpr double kFingerGap = 40;
void twoFingerTouch(const std::shared_ptr<ui::Window>& window, ui::TouchPhase phase, ui::Point at);

// A key pressed in the window: to the first responder when it takes it; an editor owns every other key too but
// Escape, which goes back when unused; with no editor the key handler gets it. Answers whether anything took it.
bool pressKey(const std::shared_ptr<ui::Window>& window, ui::Key key);
// Keys of the app over every page (the player's space, arrows): answers whether it used the key. Installed at
// launch; none by default (an empty function removes it).
void setKeyHandler(std::function<bool(ui::Key)> handler);

// Where the stage sits in a window's drawable area of width x height pixels: scaled to fit with its aspect
// kept and centred (or at `forcedScale` when > 0). `sharp` when the scale is whole, so pixels are repeated
// rather than blurred.
struct StageFit {
    double scale = 1;
    ui::Rect rect; // in drawable pixels
    bool sharp = true;

    static StageFit fit(double width, double height, double forcedScale = 0);
    // A drawable pixel in stage points (may lie outside the stage).
    ui::Point toStage(ui::Point pixel) const;
    // The largest window of the stage's aspect that fits in width x height.
    static ui::Size fittingSize(double width, double height);
};

} // namespace host
