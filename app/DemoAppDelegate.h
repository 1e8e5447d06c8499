#pragma once

// A stand-in application delegate until the app's own delegate exists: one page with a label and a button that
// counts its taps, and a button that covers the page with a demo poster matrix and shows a toast; enough to drive
// the hosts and scripted runs. Main thread only.

#include "platform/uikit/ApplicationDelegate.h"

#include <memory>

namespace ui {
class Window;
}

class DemoAppDelegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) override;
    std::shared_ptr<ui::Window> window() const override { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
};
