/*
 * Reads size and scale from ns::DeviceFacts on each call and derives the pixel mode and the area
 * clear of the status bar from them. Brightness is the one value stored in the object itself.
 */
#include "platform/uikit/Screen.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/Application.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Screen> Screen::shared() {
    return ns::sharedInstance<Screen>().get();
}

std::shared_ptr<Screen> Screen::exchangeShared(std::shared_ptr<Screen> replacement) {
    return ns::sharedInstance<Screen>().exchange(std::move(replacement));
}

Rect Screen::bounds() const {
    auto facts = ns::DeviceFacts::shared();
    return {0, 0, facts->screenWidth(), facts->screenHeight()};
}

double Screen::scale() const {
    return ns::DeviceFacts::shared()->scale();
}

ScreenMode Screen::currentMode() const {
    Rect b = bounds();
    double s = scale();
    return {{b.width() * s, b.height() * s}};
}

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    auto app = Application::shared();
    if (app->isStatusBarHidden()) {
        return b;
    }
    // The bar is cut from a side of the unrotated portrait rectangle. With a bar of 20 on 768 x
    // 1024, LandscapeLeft gives (20, 0, 748, 1024) and PortraitUpsideDown gives (0, 0, 768, 1004).
    double bar = Application::statusBarHeight;
    switch (app->statusBarOrientation()) {
    case InterfaceOrientation::LandscapeRight:
        return {0, 0, b.width() - bar, b.height()};
    case InterfaceOrientation::LandscapeLeft:
        return {bar, 0, b.width() - bar, b.height()};
    case InterfaceOrientation::PortraitUpsideDown:
        return {0, 0, b.width(), b.height() - bar};
    case InterfaceOrientation::Portrait:
        break;
    }
    return {0, bar, b.width(), b.height() - bar};
}

// Out-of-range values are pulled in, so 1.4 is stored as 1.
void Screen::setBrightness(double value) {
    brightness_ = std::clamp(value, 0.0, 1.0);
}

} // namespace ui
