/*
 * Checks how a window of 768 by 1024 holds a root view of 1024 by 768 turned by a quarter, and how
 * points map between the landscape presentation and the window. The turn follows the orientation
 * held by the shared Application, which is replaced for each test so that no orientation carries
 * over. Further tests cover the responder chain, the order of subviews and the replacement of the
 * root controller.
 */
#include "platform/uikit/Window.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;

namespace {

class WindowTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
    ns::ScopedOverride<Application> app{std::make_shared<Application>()};

    // Hands the new controller back through root, dropping whatever root held. The controller is
    // set before the window is made key and visible.
    std::shared_ptr<Window> windowWithRoot(std::shared_ptr<ViewController>& root) {
        auto window = std::make_shared<Window>();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return window;
    }
};

} // namespace

TEST_F(WindowTest, PortraitWindowWithALandscapeRoot) {
    std::shared_ptr<ViewController> root;
    auto window = windowWithRoot(root);
    EXPECT_EQ(window->frame(), Rect(0, 0, 768, 1024));
    EXPECT_TRUE(window->isWindow());
    auto view = root->view();
    EXPECT_EQ(view->bounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(view->transform(), AffineTransform::rotation(std::numbers::pi / 2));
    // The turn is about the centre (384, 512): half sizes 512 and 384 trade places, so the frame
    // starts at (0, 0) and fills the window.
    EXPECT_EQ(view->frame(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(view->window(), window);
    EXPECT_EQ(Window::keyWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());
    // The chain: root view -> its controller -> window -> application.
    EXPECT_EQ(view->nextResponder(), root.get());
    EXPECT_EQ(root->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), Application::shared().get());
}

TEST_F(WindowTest, OrientationGeometryTable) {
    struct Case {
        InterfaceOrientation orientation;
        double angle;
        // For a turn of +90 degrees a point (x, y) lands at (768 - y, x), so (0, 0) gives (768,
        // 0). For -90 degrees it lands at (y, 1024 - x), so (0, 0) gives (0, 1024).
        Point landscapeTopLeftInWindow;     // presentation (0, 0)
        Point landscapeBottomRightInWindow; // presentation (1024, 768)
    } cases[] = {
        {InterfaceOrientation::LandscapeRight, std::numbers::pi / 2, {768, 0}, {0, 1024}},
        {InterfaceOrientation::LandscapeLeft, -std::numbers::pi / 2, {0, 1024}, {768, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        ns::ScopedOverride<Application> fresh(std::make_shared<Application>());
        // Set before the window is built, so the first layout is tested here and not a later
        // rotation.
        Application::shared()->setStatusBarOrientation(c.orientation);
        std::shared_ptr<ViewController> root;
        auto window = windowWithRoot(root);
        auto view = root->view();
        EXPECT_EQ(view->transform(), AffineTransform::rotation(c.angle));
        EXPECT_EQ(view->bounds().size, (Size{1024, 768}));
        EXPECT_EQ(window->pointFromPresentation({0, 0}), c.landscapeTopLeftInWindow);
        EXPECT_EQ(window->pointFromPresentation({1024, 768}), c.landscapeBottomRightInWindow);
        // The host's mapping agrees with the tree's own conversion from the root view.
        for (Point p : {Point{0, 0}, Point{100, 50}, Point{1000, 700}}) {
            // The null target gives window coordinates. With LandscapeRight, (100, 50) becomes
            // (718, 100) by both routes.
            EXPECT_EQ(view->convertPointToView(p, nullptr), window->pointFromPresentation(p));
            EXPECT_EQ(window->pointToPresentation(window->pointFromPresentation(p)), p);
        }
    }
}

TEST_F(WindowTest, RotatingTurnsTheRootView) {
    std::shared_ptr<ViewController> root;
    auto window = windowWithRoot(root);
    // Device and interface orientations are named from opposite sides: the device's LandscapeRight
    // gives the angle that the table above lists for the interface's LandscapeLeft. The new
    // geometry is expected at once, before the clock moves.
    Application::shared()->deviceOrientationDidChange(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(root->view()->transform(), AffineTransform::rotation(-std::numbers::pi / 2));
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(window->pointFromPresentation({0, 0}), (Point{0, 1024}));
    clock.advance(1); // the rotation's animation completes
}

TEST_F(WindowTest, ViewsAddedLaterStayAboveTheRoot) {
    std::shared_ptr<ViewController> root;
    auto window = windowWithRoot(root);
    auto popup = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(popup);
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews()[0], root->view());
    EXPECT_EQ(window->subviews()[1], popup);

    // Taking the root away and setting it again would leave it above the popup if its view were
    // simply appended; it has to go back in at the bottom.
    window->setRootViewController(nullptr);
    window->setRootViewController(root);
    EXPECT_EQ(window->subviews().front(), root->view());
    EXPECT_EQ(window->subviews().back(), popup);
}

TEST_F(WindowTest, ReplacingTheRootSwapsViews) {
    std::shared_ptr<ViewController> root;
    auto window = windowWithRoot(root);
    auto other = std::make_shared<ViewController>();
    window->setRootViewController(other);
    // The test still holds the old controller, so its view can be checked after the swap. View and
    // appearance state both change within the call, as the window is already visible.
    EXPECT_FALSE(root->view()->superview());
    EXPECT_EQ(other->view()->superview(), window);
    EXPECT_TRUE(other->isAppeared());
    EXPECT_FALSE(root->isAppeared());
}
