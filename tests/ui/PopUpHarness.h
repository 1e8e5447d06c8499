#pragma once

// A headless app for pop-up tests: a manual clock, a fresh application whose delegate answers a visible
// window with a root controller, and a touch driver on that window.

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <memory>

class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ui::Window> window_;
};

struct PopUpHarness {
    ns::ManualClockScope clock;
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    ui::TestDriver driver{window};

    PopUpHarness() {
        ui::Application::shared()->setDelegate(delegate);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        delegate->window_ = window;
    }
    ~PopUpHarness() { ui::Application::shared()->setDelegate(nullptr); }

    // A point as the user sees the landscape screen, in window coordinates.
    ui::Point screen(double x, double y) const { return window->pointFromPresentation({x, y}); }
};
