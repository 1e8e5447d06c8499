/*
 * Keeps a stack of child view controllers and shows the top one's view beneath a navigation bar.
 * Push, pop and setViewControllers first complete any running transition, then change stack_, then
 * hand the previous top to transition(), which takes the new top from the stack. That method
 * installs the new view at once and leaves the rest to pending_: removing the old view, ending the
 * appearance calls and releasing departed children. pending_ runs immediately or, when animated,
 * from a timer. Before the view is loaded only the stack and the child links change, and loadView
 * installs whichever controller is then on top.
 */
#include "platform/uikit/NavigationController.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"

#include <algorithm>

namespace ui {

namespace {
// A plain view that reports the navigation bar's class name; it has no item stack, title or
// buttons of its own.
class NavigationBarView : public View {
public:
    using View::View;
    std::string className() const override { return "UINavigationBar"; }
};

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* vc) {
    return std::any_of(list.begin(), list.end(), [vc](const auto& item) { return item.get() == vc; });
}
} // namespace

// The root becomes a child without its view being touched, so nothing is loaded yet.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        addChildViewController(root);
        stack_.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    // Only the timer is cancelled; the unfinished transition work is dropped, not run.
    if (pendingId_ != 0) {
        ns::RunLoop::main().cancelPerform(pendingId_);
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // Looks one level deep: a controller presented by the presented one is not followed.
    if (top && top->presentedViewController()) {
        return top->presentedViewController();
    }
    return top;
}

Rect NavigationController::contentFrame() const {
    if (!isViewLoaded()) {
        return {};
    }
    // view() is not const, hence the cast; the check above ensures that this query does not
    // trigger loading.
    Rect b = const_cast<NavigationController*>(this)->view()->bounds();
    if (barHidden_) {
        return b;
    }
    // The content starts below the bar, and its height stops at zero when the container is shorter
    // than the bar.
    return {b.minX(), b.minY() + kBarHeight, b.width(), std::max(0.0, b.height() - kBarHeight)};
}

void NavigationController::loadView() {
    ViewController::loadView();
    auto container = view();
    Rect b = container->bounds();
    bar_ = std::make_shared<NavigationBarView>(Rect(0, 0, b.width(), kBarHeight));
    bar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    bar_->setBackgroundColor(Color::rgb255(247, 247, 247));
    bar_->setHidden(barHidden_);
    container->addSubview(bar_);
    if (auto top = topViewController()) {
        auto v = top->view();
        v->setFrame(contentFrame());
        v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        // Inserted below the bar so the bar stays in front of the content.
        container->insertSubviewBelowSubview(v, bar_.get());
    }
}

std::shared_ptr<View> NavigationController::navigationBar() {
    // Called for its side effect: loading the view is what creates bar_.
    view();
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    barHidden_ = hidden;
    layoutContent();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) {
        return;
    }
    if (bar_) {
        bar_->setHidden(barHidden_);
    }
    // Checks that the top view is loaded because view() would otherwise load it merely to set a
    // frame.
    if (auto top = topViewController(); top && top->isViewLoaded()) {
        top->view()->setFrame(contentFrame());
    }
}

// Only the top controller takes part in appearance changes, and only once its view is loaded;
// those further down are off screen.
std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    auto top = topViewController();
    if (top && top->isViewLoaded()) {
        return {top};
    }
    return {};
}

void NavigationController::finishPending() {
    if (pendingId_ != 0) {
        ns::RunLoop::main().cancelPerform(pendingId_);
        pendingId_ = 0;
    }
    // Moved out and cleared before it runs, because its callbacks may push or pop and so come back
    // here; the nested call then finds nothing pending and the work runs once.
    auto fn = std::move(pending_);
    pending_ = nullptr;
    if (fn) {
        fn();
    }
}

void NavigationController::transition(std::shared_ptr<ViewController> from, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> leaving) {
    // If C is pushed while the push of B is still animating, B's transition is completed here
    // first, so its end calls precede C's begin calls.
    finishPending();
    auto to = topViewController();
    auto release = [this, leaving] {
        for (auto& vc : leaving) {
            // Checked when the transition ends, not when it starts: a controller that is back in
            // the stack by then, or that has another parent, is left alone.
            if (!contains(stack_, vc.get()) && vc->parentViewController() == this) {
                vc->removeFromParentViewController();
            }
        }
    };
    // The same top before and after means only controllers beneath it changed, so no view is
    // swapped, but the departed ones are still released.
    if (!isViewLoaded() || from == to) {
        if (isViewLoaded() && from && from != to && from->isViewLoaded() &&
            from->view()->superviewPointer() == view().get()) {
            from->view()->removeFromSuperview();
        }
        release();
        return;
    }
    auto container = view();
    if (to) {
        auto v = to->view();
        v->setFrame(contentFrame());
        v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        if (bar_) {
            container->insertSubviewBelowSubview(v, bar_.get());
        } else {
            container->addSubview(v);
        }
    }
    // Captured once for both halves of the transition, so each begin call gets its matching end
    // call even if the container appears or disappears in between.
    bool onScreen = isAppeared() || isAppearing();
    auto d = delegate();
    if (onScreen) {
        if (d && to) {
            d->navigationControllerWillShowViewControllerAnimated(*this, *to, animated);
        }
        if (from) {
            from->beginAppearanceTransition(false, animated);
        }
        if (to) {
            to->beginAppearanceTransition(true, animated);
        }
    }
    std::weak_ptr<NavigationControllerDelegate> weakDelegate = delegate_;
    // Holds both controllers strongly, so a popped one outlives the animation even if the caller
    // drops it. The delegate is held weakly and is skipped if it has gone.
    pending_ = [this, from, to, onScreen, animated, release, weakDelegate] {
        if (from && from->isViewLoaded() && from->view()->superviewPointer() == view().get() && from != to) {
            from->view()->removeFromSuperview();
        }
        if (onScreen) {
            if (from) {
                from->endAppearanceTransition();
            }
            if (to) {
                to->endAppearanceTransition();
            }
            if (auto d = weakDelegate.lock(); d && to) {
                d->navigationControllerDidShowViewControllerAnimated(*this, *to, animated);
            }
        }
        // Comes last so that a departing controller is still a child while it receives its
        // end-of-appearance call.
        release();
    };
    if (animated) {
        pendingId_ = ns::RunLoop::main().performAfter(kTransitionDuration, ns::guard(this, [this] {
                                                          // Zeroed because this timer has already fired and
                                                          // finishPending must not try to cancel it.
                                                          pendingId_ = 0;
                                                          finishPending();
                                                      }));
    } else {
        finishPending();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A controller can be in the stack only once; pushing it again is ignored.
    if (!controller || contains(stack_, controller.get())) {
        return;
    }
    finishPending();
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    // Nothing is leaving: the covered controller stays in the stack and remains a child, and only
    // its view is removed.
    transition(from, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root cannot be popped this way; the caller gets null.
    if (stack_.size() < 2) {
        return nullptr;
    }
    finishPending();
    auto from = stack_.back();
    stack_.pop_back();
    transition(from, animated, {from});
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) {
        return {};
    }
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [controller](auto& vc) { return vc.get() == controller; });
    if (it == stack_.end()) {
        return {};
    }
    finishPending();
    // With the stack A, B, C and A as the target, popped becomes B, C from bottom to top. C is the
    // one transitioned from, and B is released along with it.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    // The target is already on top, so there is nothing to pop.
    if (popped.empty()) {
        return {};
    }
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, animated, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    finishPending();
    // Null entries are dropped first because the loops below dereference each controller.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& vc : stack_) {
        // Going from A, B to A, C leaves B as the only one departing. A keeps its child link and C
        // gains one below, before stack_ is replaced.
        if (!contains(controllers, vc.get())) {
            leaving.push_back(vc);
        }
    }
    for (auto& vc : controllers) {
        if (vc->parentViewController() != this) {
            addChildViewController(vc);
        }
    }
    stack_ = std::move(controllers);
    transition(from, animated, std::move(leaving));
}

} // namespace ui
