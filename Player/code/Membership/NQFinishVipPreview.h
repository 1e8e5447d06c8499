#pragma once

// NQFinishVipPreview: the voucher card over the player when the preview of a film sold singly has ended for a
// member: a 400 x 200 white card in the middle of the screen. Trial state 5 (vouchers left) offers to spend one
// ("立即使用", which only tells the delegate useVoucher: the player closes the card once the voucher is spent);
// state 6 (none left) only says so ("我知道了" closes the card). The cross in the corner closes it too; closing
// tells nobody. The card's texts are rebuilt on every show.
//
// Owns its content; the delegate is weak. Made with ns::make before show. Thread: main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Escape.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>

class NQUIButton;

class NQFinishVipPreviewDelegate {
public:
    virtual ~NQFinishVipPreviewDelegate() = default;
    virtual void closeViewWithNothing() {}
    virtual void closeVipPreviewAndPlayer() {}
    virtual void useVoucher() {}
    virtual void becomeVip() {}
};

class NQFinishVipPreview : public NQCustomPopView, public ns::Object, public ui::Escapable {
public:
    static constexpr double kCardWidth = 400;
    static constexpr double kCardHeight = 200;
    static constexpr int kUseButtonTag = 100;
    static constexpr int kKnownButtonTag = 101;
    static constexpr int kCloseButtonTag = 102;

    explicit NQFinishVipPreview(int trialState);
    std::string className() const override { return "NQFinishVipPreview"; }

    std::shared_ptr<NQFinishVipPreviewDelegate> finishDelegate() const { return delegate_.lock(); }
    void setFinishDelegate(std::weak_ptr<NQFinishVipPreviewDelegate> d) { delegate_ = std::move(d); }
    void setBCloseWhenClickBack(bool closes) { bCloseWhenClickBack = closes ? 1 : 0; }
    int trialState() const { return trialState_; }
    void updateVoucherCount(int count) { totalVoucherCount_ = count; }
    int totalVoucherCount() const { return totalVoucherCount_; }
    int currentVoucherCount() const { return currentVoucherCount_; }

    void show(bool animated) override;
    // The action of the three buttons, by their tags.
    void action(ui::Button* sender);
    // Escape is the close button.
    bool accessibilityPerformEscape() override {
        action(closeButton_.get());
        return true;
    }
    // Rebuilds the card's texts and button for the trial state; clearSubViews empties it.
    void refreshView();
    void clearSubViews();

    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<NQUIButton>& useButton() const { return useButton_; }
    const std::shared_ptr<NQUIButton>& knownButton() const { return knownButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

protected:
    void didMake() override;

private:
    std::shared_ptr<NQUIButton> makeButton(const std::string& title, int tag);

    std::weak_ptr<NQFinishVipPreviewDelegate> delegate_;
    int trialState_ = 0;
    int totalVoucherCount_ = 0;
    int currentVoucherCount_ = 0;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<NQUIButton> useButton_;
    std::shared_ptr<NQUIButton> knownButton_;
    std::shared_ptr<ui::Button> closeButton_;
};
