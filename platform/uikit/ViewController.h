#pragma once

// ui::ViewController: owns one view, made on first use (loadView, then viewDidLoad), and hears when it appears
// and disappears, rotates (landscape only: orientations 3 and 4), presents another controller modally and
// holds child controllers. Containers (navigation, tab bar) and the window drive the appearance calls through
// beginAppearanceTransition / endAppearanceTransition, which keep each controller's calls paired.
//
// Ownership: a controller owns its view, its children and the controller it presents; its parent and its
// presenting controller are held weakly (the parent as a raw pointer it clears when it lets the child go).
// Controllers are made with std::make_shared. Main thread only; every hook runs on the main thread, transition
// completions on the main run loop.

#include "platform/uikit/Device.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class TabBarController;
class View;

// Bit masks of supportedInterfaceOrientations, the platform's numbers.
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4),
};

// Rectangle edges for edgesForExtendedLayout.
enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1,
    RectEdgeLeft = 2,
    RectEdgeBottom = 4,
    RectEdgeRight = 8,
    RectEdgeAll = 15
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string className() const { return "UIViewController"; }

    // --- View ---
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view; the default is a plain view of the landscape screen (1024 x 768).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Below system 6 only, after a memory warning released the view.
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning();
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title) { title_ = title; }

    // --- Appearance (containers, the window and presentations call these) ---
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    bool isAppearing() const { return appearance_ == Appearance::Appearing; }

    // --- Rotation: landscape only ---
    InterfaceOrientation interfaceOrientation() const; // the application's
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return isLandscape(orientation);
    }
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskLandscape; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
        return InterfaceOrientation::LandscapeRight;
    }
    // Both the older question and the newer mask must allow it.
    bool allowsInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
    // The window's rotation: this controller's hook, then the same step for the children shown inside it (a
    // container's visible child).
    enum class RotationStep { Will, WillAnimate, Did };
    void rotationStep(RotationStep step, InterfaceOrientation orientation, double duration);

    // --- Modal presentation (full screen over the window) ---
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what this controller presents, or, when it presents nothing, itself from its presenter.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    // The older pair (system versions below 6 use these).
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
        presentViewController(controller, animated);
    }
    void dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated); }
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> modalViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // --- Children ---
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    ViewController* parentViewController() const { return parent_; }
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The nearest container above this controller (itself excluded), or null.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- Flags read by containers and the status bar ---
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { extendedLayoutIncludesOpaqueBars_ = includes; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual int preferredStatusBarStyle() const { return 0; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // The view's superview, as the platform chains a controller.
    Responder* nextResponder() const override;

    // Transitions of this controller and the containers take this long when animated.
    static constexpr double kTransitionDuration = 0.35;

protected:
    // The children whose appearance follows this controller's (default: those whose views are inside mine).
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
    // Sets the parent link only (containers keep their own lists).
    void adoptChild(ViewController& child) { child.parent_ = this; }
    void releaseChild(ViewController& child) {
        if (child.parent_ == this) {
            child.parent_ = nullptr;
        }
    }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void attachOwner(); // the view's owning controller, once this controller is shared

    std::shared_ptr<View> view_;
    std::string title_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool loadingView_ = false;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool covered_ = false; // this controller disappeared under what it presents
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* parent_ = nullptr;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
    unsigned edgesForExtendedLayout_ = RectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool adjustsScrollViewInsets_ = true;
};

} // namespace ui
