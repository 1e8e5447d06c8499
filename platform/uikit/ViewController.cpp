/*
 * Loads a controller's view on first use, steps the controller through its appearance states,
 * presents and dismisses other controllers, and keeps the parent links. An appearance change has
 * two halves: the begin call fires the "will" hook, the end call the matching "did" hook, and both
 * then go on to whatever appearanceChildren returns. Presenting and dismissing begin both
 * controllers' changes at once and leave the ends to a closure, run directly or, when animated,
 * from the main run loop after kTransitionDuration.
 */
#include "platform/uikit/ViewController.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace ui {

ViewController::ViewController() = default;

// Children may outlive this controller through other references, so their raw parent pointers are
// cleared here before they dangle.
ViewController::~ViewController() {
    for (auto& child : children_) {
        releaseChild(*child);
    }
}

std::shared_ptr<View> ViewController::view() {
    // The flag stops recursion: a loadView that calls view() gets the still empty pointer back. A
    // view given through setView beforehand skips this block, so viewDidLoad does not run for it.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        if (!view_) {
            view_ = std::make_shared<View>();
        }
        loadingView_ = false;
        attachOwner();
        viewDidLoad();
    }
    // Repeated on later calls because a view set while no shared_ptr held this controller, as in a
    // constructor, could not be linked then.
    attachOwner();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
    attachOwner();
}

void ViewController::attachOwner() {
    if (!view_) {
        return;
    }
    auto self = weak_from_this().lock();
    if (self && view_->owningController().get() != this) {
        view_->setOwningController(std::weak_ptr<Responder>(std::static_pointer_cast<Responder>(self)));
    }
}

void ViewController::loadView() {
    Rect screen = Screen::shared()->bounds();
    // Width and height are swapped to turn portrait bounds into a landscape view: 768 x 1024 gives
    // 1024 x 768.
    auto view = std::make_shared<View>(Rect(0, 0, screen.height(), screen.width()));
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setView(std::move(view));
}

void ViewController::didReceiveMemoryWarning() {
    // Below system 6 the platform released a view that was off screen.
    if (view_ && !view_->window() && ns::DeviceFacts::shared()->systemVersionBelow("6")) {
        // With the pointer empty, the next view() call loads again and runs viewDidLoad a second
        // time.
        view_.reset();
        viewDidUnload();
    }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // Repeated begins are dropped, but a reversal is not: a begin(false) while Appearing goes
        // straight to viewWillDisappear, and viewDidAppear is skipped.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) {
            return;
        }
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        // Forces loading first, so that viewDidLoad comes before viewWillAppear.
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The list is a copy holding references, so a hook may add or remove children during the loop.
    for (auto& child : appearanceChildren()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        ns::log::debug("page: " + className() + " appears");
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // Nothing was begun, so a stray end stops here and does not reach the children.
        return;
    }
    for (auto& child : appearanceChildren()) {
        child->endAppearanceTransition();
    }
}

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
    std::vector<std::shared_ptr<ViewController>> result;
    if (!view_) {
        return result;
    }
    for (auto& child : children_) {
        // Reads the child's view_ directly, since view() would load it just to find that it is not
        // shown.
        if (child->view_ && child->view_->isDescendantOfView(view_.get())) {
            result.push_back(child);
        }
    }
    return result;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return Application::shared()->statusBarOrientation();
}

bool ViewController::allowsInterfaceOrientation(InterfaceOrientation orientation) const {
    // Orientation 3 gives bit 8, which is in the default landscape mask 24 (8 + 16); orientation 1
    // gives 2, which is not.
    unsigned bit = 1u << static_cast<int>(orientation);
    return shouldAutorotateToInterfaceOrientation(orientation) && shouldAutorotate() &&
           (supportedInterfaceOrientations() & bit) != 0;
}

void ViewController::rotationStep(RotationStep step, InterfaceOrientation orientation, double duration) {
    switch (step) {
    case RotationStep::Will:
        willRotateToInterfaceOrientation(orientation, duration);
        break;
    case RotationStep::WillAnimate:
        willAnimateRotationToInterfaceOrientation(orientation, duration);
        break;
    case RotationStep::Did:
        didRotateFromInterfaceOrientation(orientation); // here: the orientation rotated from
        break;
    }
    for (auto& child : appearanceChildren()) {
        child->rotationStep(step, orientation, duration);
    }
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    // A refused presentation returns without running the completion.
    if (!controller || controller.get() == this || presented_ || controller->presenting_.lock()) {
        return;
    }
    presented_ = controller;
    controller->presenting_ = weak_from_this();
    auto presentedView = controller->view();
    auto window = Window::keyWindow();
    if (!window && view_) {
        window = std::dynamic_pointer_cast<Window>(view_->window());
    }
    if (window) {
        window->placeFullScreen(*presentedView);
        window->addSubview(presentedView);
    }
    // Taken before the begin call below changes the state. covered_ keeps it for the dismissal, so
    // a controller that was not showing when it presented is not made to appear afterwards.
    bool covers = appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
    covered_ = covers;
    if (covers) {
        beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);
    // Held for the transition; a controller not made with make_shared has no handle and is not called back.
    auto self = weak_from_this().lock();
    auto finish = [self, controller, covers, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        if (covers && self) {
            self->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (animated) {
        ns::RunLoop::main().performAfter(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // With nothing presented, the request goes to the presenter, which then dismisses this
    // controller; with no presenter either, the completion runs at once.
    if (!presented_) {
        if (auto presenter = presenting_.lock()) {
            presenter->dismissViewController(animated, std::move(completion));
        } else if (completion) {
            completion();
        }
        return;
    }
    // This copy keeps the controller alive once presented_ is reset.
    auto controller = presented_;
    // What the presented controller presents goes with it.
    if (controller->presented_) {
        // Unanimated, so it finishes before this call goes on. If A presents B and B presents C,
        // dismissing from A removes C first; B, if C had covered it, hears that it appears again
        // and then disappears.
        controller->dismissViewController(false);
    }
    presented_.reset();
    controller->presenting_.reset();
    bool uncovers = covered_;
    covered_ = false;
    controller->beginAppearanceTransition(false, animated);
    if (uncovers) {
        beginAppearanceTransition(true, animated);
    }
    auto self = weak_from_this().lock();
    auto finish = [self, controller, uncovers, completion = std::move(completion)] {
        // The view stays in the window until the transition ends. If the controller was presented
        // again in the meantime, presenting_ is set once more and the view must stay.
        if (controller->view_ && !controller->presenting_.lock()) {
            controller->view_->removeFromSuperview();
        }
        controller->endAppearanceTransition();
        if (uncovers && self) {
            self->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (animated) {
        ns::RunLoop::main().performAfter(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) {
        return;
    }
    if (child->parent_ == this) {
        return;
    }
    if (child->parent_) {
        // Leaves the old parent first, so the child is never in two lists; its
        // didMoveToParentViewController(nullptr) runs before the new parent's will hook.
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (!parent) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the parent's list may hold the last reference
    auto& list = parent->children_;
    // A child linked through adoptChild is not in this list; the erase then removes nothing and
    // the link is still cleared below.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& child) { return child.get() == this; }),
               list.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) {
            // The handle comes back typed as ViewController, and the dynamic_cast above has
            // already proved the type, so a static cast is enough.
            return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
        }
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tab = dynamic_cast<TabBarController*>(p)) {
            return std::static_pointer_cast<TabBarController>(tab->weak_from_this().lock());
        }
    }
    return nullptr;
}

Responder* ViewController::nextResponder() const {
    // Skips the controller's own view, which passes events to this controller and would otherwise
    // form a loop. Reads view_ so that asking does not load the view.
    return view_ ? view_->superviewPointer() : nullptr;
}

} // namespace ui
