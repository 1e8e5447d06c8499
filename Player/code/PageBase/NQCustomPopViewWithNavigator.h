#pragma once

// The pop-up in which form-like flows run: it hosts a navigation controller (bar hidden) whose pages are
// CommonPopViewControllers, over a backdrop dimmed to black at 0.7. Each showWithRootViewControllerWithAnimated
// restarts the flow at its root; close empties the stack and tells the delegate (held weakly). A busy page
// can switch off closing by a tap on the backdrop through its enableClose.
//
// Owns the navigation controller and the flow's root page. Main thread only; the delegate hears
// closeCustomPopViewWithNavigator inside close.

#include "Player/code/PageBase/CommonPopViewControllerDelegate.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigatorDelegate.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/NavigationController.h"
#include "ui/NQCustomPopView.h"

#include <memory>

class NQCustomPopViewWithNavigator : public NQCustomPopView,
                                     public ui::Escapable,
                                     public ui::NavigationControllerDelegate,
                                     public CommonPopViewControllerDelegate {
public:
    explicit NQCustomPopViewWithNavigator(const ui::Rect& frame);
    ~NQCustomPopViewWithNavigator() override;

    const std::shared_ptr<ui::NavigationController>& navController() const { return navController_; }
    const std::shared_ptr<ui::ViewController>& contentViewController() const { return contentViewController_; }
    void setContentViewController(std::shared_ptr<ui::ViewController> controller) {
        contentViewController_ = std::move(controller);
    }
    std::shared_ptr<NQCustomPopViewWithNavigatorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQCustomPopViewWithNavigatorDelegate> delegate) { delegate_ = std::move(delegate); }

    // The stack becomes exactly this root (pages pushed in an earlier showing are dropped), then show:.
    void showWithRootViewControllerWithAnimated(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    void close(bool animated) override;
    // Escape presses the shown page's back button (a page behind it) or its close button, as a tap would: a page
    // that switched closing off keeps the pop-up open.
    bool accessibilityPerformEscape() override;

    void commonPopViewControllerBtnCloseAction(CommonPopViewController* page, ui::Button* button) override;
    void commonPopViewControllerEnableClose(CommonPopViewController* page, bool enable) override;
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController& navigationController,
                                                            ui::ViewController& viewController, bool animated) override;

    void didMoveToSuperview() override;
    // The hosted controller appears and disappears with the pop-up on the window.
    void didMoveToWindow() override;

private:
    void adoptNavController();

    std::shared_ptr<ui::NavigationController> navController_;
    std::shared_ptr<ui::ViewController> contentViewController_;
    std::weak_ptr<NQCustomPopViewWithNavigatorDelegate> delegate_;
};
