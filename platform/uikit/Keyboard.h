#pragma once

// ui::Keyboard: the on-screen keyboard as the rest of the app sees it: notifications only (nothing is drawn).
// A text responder that becomes first responder shows it (will-show now, did-show 0.25 s later on the loop
// clock); resigning hides it the same way. Moving from one text responder to another keeps it shown and posts
// will/did-show again, as the platform did. The frame is a 352-point strip on the bottom side of the interface
// orientation, in portrait screen coordinates (its width is the landscape height).
// Thread: main thread only; notifications are posted on the shared centre on the main thread, sender null.

#include "platform/foundation/Value.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Geometry.h"

namespace ui {

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// userInfo keys: frames are {x, y, width, height} dictionaries (read them with Keyboard::rectFromValue).
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class Keyboard {
public:
    static constexpr double kHeight = 352;
    static constexpr double kAnimationDuration = 0.25;

    // The shown frame for an interface orientation, in portrait screen coordinates.
    static Rect frameForOrientation(InterfaceOrientation orientation);
    // The hidden frame: the same strip just off the screen's edge.
    static Rect hiddenFrameForOrientation(InterfaceOrientation orientation);
    static bool isVisible();

    static ns::Value valueFromRect(const Rect& r);
    static Rect rectFromValue(const ns::Value& v);

    // Called by text responders.
    static void textResponderDidBecomeFirst();
    static void textResponderDidResign();
    // While set, a resign that hands over to another text responder does not hide the keyboard.
    static void setHandingOver(bool handingOver);
};

} // namespace ui
