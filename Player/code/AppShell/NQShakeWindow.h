#pragma once
// The app's window: a shake that reaches it posts "MotionShake" (object: the window) while the shake feature is
// switched on ("shakeConfiged"); the root tab bar observes it.
//
// Thread: main thread.
#include "platform/uikit/Window.h"

class NQShakeWindow : public ui::Window {
public:
    static constexpr const char* kMotionShakeNotification = "MotionShake";

    using ui::Window::Window;
    void motionEnded(ui::EventSubtype motion, const ui::Event* event) override;
};
