#pragma once

// The base of the form-like pages that run inside the navigator pop-up (login, registration, the web page in a
// pop-up, membership and detail pages): a 697 x 603 card with a title bar (centred title, back button that pops
// one page, close button reported to delegatePopController), a vertically scrolling content area below it, a
// loading pop-up over the card, self-closing tips, one-button alerts by text or alert message id, and the close
// lock (enableClose) that keeps a busy flow from being closed. Subclasses call the base loadView first, set
// lblTitle's text and add their controls to viewContent.
//
// The host (the navigator pop view) is held weakly and sets itself when it shows the page. Main thread only; the
// reports are made inside the button's touch dispatch.

#include "Player/code/PageBase/CommonPopViewControllerDelegate.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class ScrollView;
class View;
} // namespace ui
class LoadingView;

class CommonPopViewController : public ui::ViewController {
public:
    static constexpr double kPageWidth = 697;
    static constexpr double kPageHeight = 603;
    static constexpr double kTitleBarHeight = 45;

    CommonPopViewController();
    ~CommonPopViewController() override;
    std::string className() const override { return "CommonPopViewController"; }

    std::shared_ptr<CommonPopViewControllerDelegate> delegatePopController() const { return delegate_.lock(); }
    void setDelegatePopController(std::weak_ptr<CommonPopViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The bar and its buttons exist from construction (the host may hide the back button before the view loads);
    // loadView places them.
    const std::shared_ptr<ui::View>& viewTitle() const { return viewTitle_; }
    const std::shared_ptr<ui::Button>& btnBack() const { return btnBack_; }
    const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::ScrollView>& viewContent() const { return viewContent_; }
    // Made on the first addLoading and kept.
    const std::shared_ptr<LoadingView>& ltloadingView() const { return ltloadingView_; }

    void loadView() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    void btnBackClicked(ui::Button* sender);
    // Reports the close button to the host; subclasses may take it over.
    virtual void btnCloseClicked(ui::Button* sender);

    // The loading pop-up over the card (after addScreenLoading, over the whole window for good).
    virtual void addLoading();
    virtual void addLoading(int loadingType);
    void addScreenLoading(int loadingType);
    virtual void removeLoading();
    void showTip(const std::string& text);
    void closeTip();
    // A one-button alert: "取消" with the flag, else "确定"; no delegate.
    void showAlertTipWithCancelFlag(const std::string& text, bool cancelFlag);
    // The same with the alert texts of the id; nothing when the id has no text.
    void showAlertTipWithIdentifierWithCancelFlag(int alertId, bool cancelFlag);

    // Enables or disables the page's own close and back buttons, then tells the host.
    void enableClose(bool enable);

private:
    std::weak_ptr<CommonPopViewControllerDelegate> delegate_;
    std::shared_ptr<ui::View> viewTitle_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::Button> btnClose_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ScrollView> viewContent_;
    std::shared_ptr<LoadingView> ltloadingView_;
};
