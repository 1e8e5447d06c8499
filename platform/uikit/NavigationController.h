#pragma once

// ui::NavigationController: a stack of controllers showing the top one's view under a 44-point bar (hideable).
// A change of the top, while the container is on screen, runs: delegate will-show, old top will-disappear,
// new top will-appear, then after the transition (0.35 s on the loop clock when animated, at once otherwise)
// the old view leaves, old did-disappear, new did-appear, delegate did-show. A change started while another
// transition runs finishes that one first. Main thread only.

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;
class View;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    std::string className() const override { return "UINavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // What the user sees: what the top presents, else the top.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A controller already in the stack, or null, is ignored.
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The root is never popped: null.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Empty when the controller is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // A plain 44-point strip across the top ("UINavigationBar"); made with the view.
    std::shared_ptr<View> navigationBar();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    static constexpr double kBarHeight = 44;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // Moves the shown controller from `from` to the current top.
    void transition(std::shared_ptr<ViewController> from, bool animated,
                    std::vector<std::shared_ptr<ViewController>> leaving);
    void finishPending();
    void layoutContent();
    Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> bar_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> pending_; // the end of a running transition
    ns::PerformId pendingId_ = 0;
};

} // namespace ui
