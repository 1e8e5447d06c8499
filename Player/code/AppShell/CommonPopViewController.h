#pragma once

// The base of the pages shown inside the navigator pop-up: a title bar with a back button (pops this page's
// navigation controller one page), a title label and a close button (reported to delegatePopController), and
// a scrolling content area below the bar. The delegate is held weakly. Main thread only; the reports are made
// inside the button's touch dispatch.
//
// Only the part the pop-up toolkit needs is here; loading views and tips come with the toast views.

#include <memory>

#include "Player/code/AppShell/CommonPopViewControllerDelegate.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class Button;
class Label;
class ScrollView;
} // namespace ui

class CommonPopViewController : public ui::ViewController {
public:
    static constexpr double kTitleBarHeight = 50;

    CommonPopViewController();
    ~CommonPopViewController() override;

    std::shared_ptr<CommonPopViewControllerDelegate> delegatePopController() const { return delegate_.lock(); }
    void setDelegatePopController(std::weak_ptr<CommonPopViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::Button>& btnBack() const { return btnBack_; }
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::ScrollView>& viewContent() const { return viewContent_; }

    // Enables or disables the page's own close and back buttons, then tells the delegate.
    void enableClose(bool enable);

    void viewDidLoad() override;

private:
    std::weak_ptr<CommonPopViewControllerDelegate> delegate_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::Button> btnClose_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ScrollView> viewContent_;
};
