#pragma once

// What the player screen's frames are computed from: W and H, the main screen's bounds as the platform reports
// them (portrait, 768 x 1024 on the pad), read each time and taken as whole points; the landscape interface
// measured from them; and the system version branch at 7. Main thread.

#include "Utility/DeviceManager.h"
#include "platform/uikit/Screen.h"

#include <cmath>

namespace playerscreen {

inline double screenW() {
    return std::trunc(ui::Screen::mainScreen()->bounds().size.width);
}

inline double screenH() {
    return std::trunc(ui::Screen::mainScreen()->bounds().size.height);
}

// The interface the user sees is landscape: the portrait bounds turned, W x H read as long x short side.
inline double interfaceW() {
    return screenH();
}

inline double interfaceH() {
    return screenW();
}

// The half-screen player is a column of the short side's width (the panel behind the player lays itself out for
// it), centred on the landscape screen: the film on top at the column's 16:9 height, the panel below.
inline double halfScreenColumnWidth() {
    return screenW();
}

inline double halfScreenVideoHeight() {
    return halfScreenColumnWidth() * 9 / 16;
}

// The floating window holds the whole film: half the interface's width, its height from that width (16:9), 5
// points from the right and bottom edges.
inline ui::Rect floatingFrame() {
    const double w = interfaceW() / 2;
    const double h = w * 9 / 16;
    return {interfaceW() - 5 - w, interfaceH() - 5 - h, w, h};
}

inline bool systemSevenOrLater() {
    return DeviceManager::sysVersionCompareWith("7.0") >= 0;
}

} // namespace playerscreen
