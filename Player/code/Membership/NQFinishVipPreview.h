#pragma once

// NQFinishVipPreview: the prompt over the player when the preview of a single-purchase film has ended, for
// members (trial state 5 with vouchers, 6 without). It offers to leave the film, to close the prompt, and with
// vouchers left to spend one; buying the film is not part of the app, so there is no purchase button.
//
// Owns its content; the delegate is weak. Made with std::make_shared before show. Thread: main thread only.

#include <memory>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "ui/NQCustomPopView.h"

class NQFinishVipPreviewDelegate {
public:
    virtual ~NQFinishVipPreviewDelegate() = default;
    virtual void closeViewWithNothing() {}
    virtual void closeVipPreviewAndPlayer() {}
    virtual void useVoucher() {}
    virtual void becomeVip() {}
};

class NQFinishVipPreview : public NQCustomPopView {
public:
    explicit NQFinishVipPreview(int trialState);
    std::string className() const override { return "NQFinishVipPreview"; }

    void updateVoucherCount(int count);
    void setFinishDelegate(std::weak_ptr<NQFinishVipPreviewDelegate> d) { delegate_ = std::move(d); }
    void setBCloseWhenClickBack(bool closes) { bCloseWhenClickBack = closes ? 1 : 0; }
    int trialState() const { return trialState_; }
    int voucherCount() const { return voucherCount_; }

    // The buttons, by what they tell the delegate.
    const std::shared_ptr<ui::Button>& leaveButton() const { return leaveButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Button>& voucherButton() const { return voucherButton_; }

private:
    std::shared_ptr<ui::Button> addButton(const char* title, double x, void (NQFinishVipPreviewDelegate::*tell)(),
                                          bool closes);

    std::weak_ptr<NQFinishVipPreviewDelegate> delegate_;
    int trialState_ = 0;
    int voucherCount_ = 0;
    std::shared_ptr<ui::Label> message_;
    std::shared_ptr<ui::Button> leaveButton_, closeButton_, voucherButton_;
};
