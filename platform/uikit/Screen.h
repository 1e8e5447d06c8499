#pragma once

// ui::Screen: the pad's screen, portrait-native in points whatever the interface orientation (the landscape
// interface is the root view rotated inside it). Bounds and scale come from ns::DeviceFacts.
// Main thread only.

#include "platform/uikit/Geometry.h"

#include <memory>

namespace ui {

struct ScreenMode {
    Size size; // pixels
};

class Screen {
public:
    static std::shared_ptr<Screen> mainScreen() { return shared(); }
    static std::shared_ptr<Screen> shared();
    static std::shared_ptr<Screen> exchangeShared(std::shared_ptr<Screen> replacement);

    Rect bounds() const;            // (0, 0, 768, 1024)
    double scale() const;           // 2
    ScreenMode currentMode() const; // 1536 x 2048
    // Bounds less the status bar on the side that is the top of the current interface orientation.
    Rect applicationFrame() const;

    double brightness() const { return brightness_; }
    void setBrightness(double value);

private:
    double brightness_ = 0.5;
};

} // namespace ui
