/*
 * Models an on-screen keyboard as a visible flag, frames computed from the orientation, and
 * notifications. Text responders report gaining and losing focus; each change posts the will
 * notification at once and schedules the matching did on the main run loop. Only one did is
 * pending at a time, and the hand-over flag suppresses the hide while focus moves between text
 * responders.
 */
#include "platform/uikit/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

namespace ui {

namespace {
bool gVisible = false;         // main thread only
bool gHandingOver = false;     // main thread only
// Zero means nothing is scheduled.
ns::PerformId gPendingDid = 0; // the did-show/did-hide still to come

InterfaceOrientation currentOrientation() {
    auto app = Application::shared();
    return app ? app->statusBarOrientation() : InterfaceOrientation::LandscapeRight;
}

void post(const char* willName, const char* didName, const Rect& begin, const Rect& end) {
    auto info = ns::Value::dictionaryOf({{KeyboardFrameBeginUserInfoKey, Keyboard::valueFromRect(begin)},
                                         {KeyboardFrameEndUserInfoKey, Keyboard::valueFromRect(end)},
                                         {KeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration}});
    auto& loop = ns::RunLoop::main();
    // A did still waiting belongs to a superseded change. Without this, hiding within 0.25 s of
    // showing would deliver did-show after will-hide.
    if (gPendingDid != 0) {
        loop.cancelPerform(gPendingDid);
        gPendingDid = 0;
    }
    ns::NotificationCenter::shared()->post(willName, nullptr, {}, info);
    std::string did = didName;
    gPendingDid = loop.performAfter(
        Keyboard::kAnimationDuration,
        [did, info] {
            // Cleared before posting, so an observer that shows or hides the keyboard can store
            // its own pending id without losing it.
            gPendingDid = 0;
            ns::NotificationCenter::shared()->post(did, nullptr, {}, info);
        },
        ns::RunLoopMode::Common);
}
} // namespace

Rect Keyboard::frameForOrientation(InterfaceOrientation orientation) {
    // Portrait screen size. LandscapeLeft gives x = 768 - 352 = 416 with the full 1024 height;
    // portrait gives y = 1024 - 352 = 672 with the full 768 width.
    const double w = 768, h = 1024;
    switch (orientation) {
    case InterfaceOrientation::LandscapeRight: // the interface's bottom is the portrait left edge
        return {0, 0, kHeight, h};
    case InterfaceOrientation::LandscapeLeft:
        return {w - kHeight, 0, kHeight, h};
    case InterfaceOrientation::PortraitUpsideDown:
        return {0, 0, w, kHeight};
    default:
        return {0, h - kHeight, w, kHeight};
    }
}

Rect Keyboard::hiddenFrameForOrientation(InterfaceOrientation orientation) {
    // Only the origin changes on one axis, so the shown and hidden frames have the same size and
    // observers see a pure slide.
    Rect r = frameForOrientation(orientation);
    switch (orientation) {
    case InterfaceOrientation::LandscapeRight:
        r.origin.x = -kHeight;
        break;
    case InterfaceOrientation::LandscapeLeft:
        r.origin.x = 768;
        break;
    case InterfaceOrientation::PortraitUpsideDown:
        r.origin.y = -kHeight;
        break;
    default:
        r.origin.y = 1024;
        break;
    }
    return r;
}

bool Keyboard::isVisible() {
    return gVisible;
}

ns::Value Keyboard::valueFromRect(const Rect& r) {
    return ns::Value::dictionaryOf(
        {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}});
}

// Reads the same four keys that valueFromRect writes; keep the two in step.
Rect Keyboard::rectFromValue(const ns::Value& v) {
    return {v.value("x").doubleValue(), v.value("y").doubleValue(), v.value("width").doubleValue(),
            v.value("height").doubleValue()};
}

void Keyboard::textResponderDidBecomeFirst() {
    auto o = currentOrientation();
    // Must be read before the flag changes. When the keyboard is already up, begin equals end, so
    // observers see no movement.
    Rect begin = gVisible ? frameForOrientation(o) : hiddenFrameForOrientation(o);
    // Set before posting, so observers of will-show already find isVisible true.
    gVisible = true;
    post(KeyboardWillShowNotification, KeyboardDidShowNotification, begin, frameForOrientation(o));
}

void Keyboard::textResponderDidResign() {
    // During a hand-over the flag stays true, which makes the next responder start from the shown
    // frame. A resign with the keyboard already hidden posts nothing.
    if (gHandingOver || !gVisible) {
        return;
    }
    gVisible = false;
    auto o = currentOrientation();
    post(KeyboardWillHideNotification, KeyboardDidHideNotification, frameForOrientation(o),
         hiddenFrameForOrientation(o));
}

void Keyboard::setHandingOver(bool handingOver) {
    // The caller has to clear this after the move, or later resigns will leave the keyboard shown.
    gHandingOver = handingOver;
}

} // namespace ui
