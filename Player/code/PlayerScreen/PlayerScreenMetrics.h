#pragma once

// What the player screen's frames are computed from: W and H, the main screen's bounds as the platform reports
// them (portrait, 768 x 1024 on the pad), read each time and taken as whole points; and the system version
// branch at 7. Main thread.

#include <cmath>

#include "Utility/DeviceManager.h"
#include "platform/uikit/Screen.h"

namespace playerscreen {

inline double screenW() {
    return std::trunc(ui::Screen::mainScreen()->bounds().size.width);
}

inline double screenH() {
    return std::trunc(ui::Screen::mainScreen()->bounds().size.height);
}

inline bool systemSevenOrLater() {
    return DeviceManager::sysVersionCompareWith("7.0") >= 0;
}

} // namespace playerscreen
