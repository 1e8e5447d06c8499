/*
 * Keeps a root controller's view filling the window in the current interface orientation.
 * setRootViewController swaps roots and places the new view, while applyInterfaceOrientation turns
 * the root and the controllers presented from it inside one animation. The window itself stays
 * unrotated, so the two point functions convert between its coordinates and what the user sees.
 * visible_ decides whether a change of root brings appearance calls.
 */
#include "platform/uikit/Window.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {
InterfaceOrientation currentOrientation() {
    return Application::shared()->statusBarOrientation();
}

// The controllers whose views are turned with the interface: the root and the chain it presents.
std::vector<std::shared_ptr<ViewController>> turnedControllers(const std::shared_ptr<ViewController>& root) {
    // Ordered from the root to the topmost presented controller; empty for a null root.
    // canRotateToInterfaceOrientation relies on the last one being on top.
    std::vector<std::shared_ptr<ViewController>> result;
    for (auto vc = root; vc; vc = vc->presentedViewController()) {
        result.push_back(vc);
    }
    return result;
}
} // namespace

Window::Window() : Window(Screen::shared()->bounds()) {}

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() = default;

Responder* Window::nextResponder() const {
    if (auto owner = owningController()) {
        return owner.get();
    }
    return Application::shared().get();
}

std::shared_ptr<Window> Window::keyWindow() {
    return Application::shared()->keyWindow();
}

void Window::makeKeyWindow() {
    // A window not held by a shared_ptr cannot be the key window (the application holds it weakly).
    if (auto self = weak_from_this().lock()) {
        Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(self));
    }
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
    // Later calls still make the window key and unhide it, but do not repeat the root's appearance
    // calls.
    if (visible_) {
        return;
    }
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

// The old root finishes disappearing before the new one is installed, and the new view is placed
// and inserted before its controller is told it appears.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) {
        return;
    }
    auto old = root_;
    if (old) {
        if (visible_) {
            old->beginAppearanceTransition(false, false);
        }
        // A view that has since moved to another parent is left there.
        if (old->isViewLoaded() && old->view()->superviewPointer() == this) {
            old->view()->removeFromSuperview();
        }
        if (visible_) {
            old->endAppearanceTransition();
        }
    }
    root_ = std::move(controller);
    if (!root_) {
        return;
    }
    auto view = root_->view();
    // Remembered so that the next turn can tell the controllers which orientation they came from.
    applied_ = currentOrientation();
    placeFullScreen(*view);
    // Index 0 keeps views already in the window, such as pop-ups, above the new root view.
    insertSubviewAtIndex(view, 0);
    if (visible_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

AffineTransform Window::transformForOrientation(InterfaceOrientation orientation) {
    switch (orientation) {
    case InterfaceOrientation::LandscapeRight:
        return AffineTransform::rotation(std::numbers::pi / 2);
    case InterfaceOrientation::LandscapeLeft:
        return AffineTransform::rotation(-std::numbers::pi / 2);
    case InterfaceOrientation::PortraitUpsideDown:
        return AffineTransform::rotation(std::numbers::pi);
    case InterfaceOrientation::Portrait:
        break;
    }
    return AffineTransform::identity();
}

Size Window::presentationSize(InterfaceOrientation orientation) const {
    Size size = bounds().size;
    return isLandscape(orientation) ? Size{size.height, size.width} : size;
}

// Sets bounds and centre rather than the frame, which is only the bounding box once a view is
// rotated. In a 768 x 1024 window, landscape bounds of 1024 x 768 centred at (384, 512) and turned
// a quarter cover the window exactly. The bounds origin is kept, so a scrolled view keeps its
// offset.
void Window::placeFullScreen(View& view) const {
    InterfaceOrientation orientation = currentOrientation();
    view.setTransform(transformForOrientation(orientation));
    Size size = presentationSize(orientation);
    view.setBounds({view.bounds().origin, size});
    view.setCenter(bounds().center());
}

// The topmost presented controller alone decides; a window without a root accepts just the
// landscape orientations.
bool Window::canRotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    auto controllers = turnedControllers(root_);
    if (controllers.empty()) {
        return isLandscape(orientation);
    }
    return controllers.back()->allowsInterfaceOrientation(orientation);
}

void Window::applyInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    // Taken once and captured by the blocks below, so the same controllers get all three steps
    // even if one is presented or dismissed during the turn.
    auto controllers = turnedControllers(root_);
    InterfaceOrientation from = applied_;
    applied_ = orientation;
    for (auto& vc : controllers) {
        vc->rotationStep(ViewController::RotationStep::Will, orientation, duration);
    }
    // Uses the orientation passed in, not currentOrientation(), so the result does not depend on
    // when the application updates its own value.
    auto turn = [this, controllers, orientation] {
        Size size = presentationSize(orientation);
        for (auto& vc : controllers) {
            if (!vc->isViewLoaded()) {
                continue;
            }
            auto view = vc->view();
            view->setTransform(transformForOrientation(orientation));
            view->setBounds({view->bounds().origin, size});
            view->setCenter(bounds().center());
        }
    };
    View::animate(
        duration, 0, ViewAnimationOptionNone,
        [turn, controllers, orientation, duration] {
            // Turned before the hooks run, so they see the new bounds and their own changes fall
            // in the same animation.
            turn();
            for (auto& vc : controllers) {
                vc->rotationStep(ViewController::RotationStep::WillAnimate, orientation, duration);
            }
        },
        [controllers, from](bool) {
            for (auto& vc : controllers) {
                // This step receives the old orientation, unlike the two before it.
                vc->rotationStep(ViewController::RotationStep::Did, from, 0);
            }
        });
}

// For landscape right in a 768 x 1024 window, the user's top left (0, 0) is the window's top right
// (768, 0), and (100, 200) becomes (568, 100).
Point Window::pointFromPresentation(Point p) const {
    Rect b = bounds();
    double w = b.width(), h = b.height();
    switch (currentOrientation()) {
    case InterfaceOrientation::LandscapeRight:
        return {w - p.y, p.x};
    case InterfaceOrientation::LandscapeLeft:
        return {p.y, h - p.x};
    case InterfaceOrientation::PortraitUpsideDown:
        return {w - p.x, h - p.y};
    case InterfaceOrientation::Portrait:
        break;
    }
    return p;
}

// The exact inverse of pointFromPresentation, so change both together: for landscape right (568,
// 100) gives back (100, 200). Upside down uses the same formula both ways.
Point Window::pointToPresentation(Point p) const {
    Rect b = bounds();
    double w = b.width(), h = b.height();
    switch (currentOrientation()) {
    case InterfaceOrientation::LandscapeRight:
        return {p.y, w - p.x};
    case InterfaceOrientation::LandscapeLeft:
        return {h - p.y, p.x};
    case InterfaceOrientation::PortraitUpsideDown:
        return {w - p.x, h - p.y};
    case InterfaceOrientation::Portrait:
        break;
    }
    return p;
}

} // namespace ui
