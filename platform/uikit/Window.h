#pragma once

// ui::Window: the root of the view tree. Its frame is the portrait screen (768 x 1024); the root controller's
// view sits at the bottom carrying the interface orientation's rotation (+pi/2 for landscape right 3, -pi/2 for
// landscape left 4) with landscape bounds (1024 x 768); views added later (pop-ups) sit above it. The hosts
// show the window rotated into the 1024 x 768 landscape surface and map input back with
// pointFromPresentation. Main thread only.

#include "platform/uikit/Device.h"
#include "platform/uikit/View.h"

#include <memory>

namespace ui {

class ViewController;

class Window : public View {
public:
    Window(); // the screen's bounds
    explicit Window(const Rect& frame);
    ~Window() override;

    std::string className() const override { return "UIWindow"; }
    bool isWindow() const override { return true; }
    // Events nobody in the tree handled go on to the application.
    Responder* nextResponder() const override;

    // The application's key window, or null.
    static std::shared_ptr<Window> keyWindow();
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The old root's view leaves, the new one's enters at the bottom; appearance calls when visible.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // Geometry of a full-screen controller view for an interface orientation.
    static AffineTransform transformForOrientation(InterfaceOrientation orientation);
    Size presentationSize(InterfaceOrientation orientation) const; // 1024 x 768 for landscape
    // Gives view the current orientation's full-screen geometry (bounds, centre, rotation).
    void placeFullScreen(View& view) const;

    // Whether the root (or what it presents) allows the orientation.
    bool canRotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    // Turns the root and presented views, calling the controllers' rotation hooks.
    void applyInterfaceOrientation(InterfaceOrientation orientation, double duration);

    // A point of the landscape presentation (what the user sees, 1024 x 768) in window coordinates.
    Point pointFromPresentation(Point p) const;
    Point pointToPresentation(Point p) const;

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
    InterfaceOrientation applied_ = InterfaceOrientation::LandscapeRight; // of the root view
    double level_ = 0;
};

} // namespace ui
