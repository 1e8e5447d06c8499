#pragma once

// NQPlayControlCenterView: the transparent layer over the middle of the picture. It shows the player's
// spinner while the controller waits for the stream (switches, retries, stalls), and, while a paid film plays
// as a preview, the prompt bar: how long the preview lasts (then that it ends soon, then that it ended) with
// the membership, login or voucher button the preview kind calls for. When told the preview time is reached it
// asks the controller, once per preview, to show the preview-finished prompt. A small tip image follows the
// player's shrink towards the floating window.
//
// It never decides when the preview ends: the controller passes the preview's progress as codes 11 (more than
// 15 s left), 10 (15 s or less) and 9 (reached), and 0 to reset. The bar is rebuilt only when the phase changes.
// The overlay itself never hides: setHidden hides only the prompt bar (with the other controls), so the spinner
// stays visible.
//
// Owns its parts and buttons; playControlDelegate is weak. Made with create(). Thread: main thread only.

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

class NQPlayControlDelegate;
class NQUIButton;

class NQPlayControlCenterView : public ui::View {
public:
    static constexpr int kLoginTag = 101;
    static constexpr int kVipTag = 102;
    static constexpr int kVoucherTag = 106;
    static constexpr double kBarTop = 69;
    static constexpr double kBarHeight = 42;
    static constexpr double kSpinnerBelowMiddle = 260;

    static std::shared_ptr<NQPlayControlCenterView> create(const ui::Rect& frame);
    explicit NQPlayControlCenterView(const ui::Rect& frame); // use create()

    std::string className() const override { return "NQPlayControlCenterView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }

    void addLoading();
    void removeLoading();
    bool isLoading() const;
    void refreshViewWithTrialState(int trialState);
    void updateWithPlayErrorCode(int code);
    void updateVoucherNumber(int number) { voucherNumber_ = number; }
    void hideTipView(bool hide);
    void showFloatingTipWithAlpha(double alpha);
    void refreshLayout();
    void setHidden(bool hidden) override;
    // Only what the overlay shows takes touches; its clear rest lets them through to the controls behind it (the
    // folded episode pane at the right edge lies behind it).
    bool pointInside(ui::Point p, const ui::Event* event) const override;

    void btnActionClicked(ui::Control* sender);

    // The bar's text for a kind and phase ("" for kinds without a bar).
    static std::string promptText(int trialState, bool ended, bool finishing);

    const std::shared_ptr<ui::ActivityIndicatorView>& viewLoading() const { return viewLoading_; }
    const std::shared_ptr<ui::ImageView>& floatingTip() const { return floatingTip_; }
    const std::shared_ptr<ui::View>& viewBackgroundForVipTips() const { return viewBackgroundForVipTips_; }
    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<NQUIButton>& vipButton() const { return vipButton_; }
    const std::shared_ptr<NQUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<NQUIButton>& useVoucherButton() const { return useVoucherButton_; }
    int trialState() const { return trialState_; }
    int voucherNumber() const { return voucherNumber_; }
    bool isCompleteViewHidden() const { return isCompleteViewHidden_; }
    bool isVipFinishing() const { return isVipFinishing_; }

private:
    void wireButtons();
    void refreshSubviews();
    void clearSubviews();
    std::shared_ptr<ui::Label> createLabel(const std::string& text);

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<ui::ActivityIndicatorView> viewLoading_;
    std::shared_ptr<ui::ImageView> floatingTip_;
    std::shared_ptr<ui::View> viewBackgroundForVipTips_;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<NQUIButton> vipButton_;
    std::shared_ptr<NQUIButton> loginButton_;
    std::shared_ptr<NQUIButton> useVoucherButton_;
    int trialState_ = 0;
    int voucherNumber_ = 0;
    bool isCompleteViewHidden_ = true;
    bool isVipFinishing_ = false;
};
