#pragma once

// NQPopVipPreView: the membership pop-up over the player. Buying a membership is not part of the app yet: the
// pop-up says so, and its one button closes it, telling the delegate that the user did not become a member
// (closePopVipPreView false). It never reports a purchase.
//
// Owns its content; the delegate is weak. Made with std::make_shared before show. Thread: main thread only.

#include <memory>

#include "ui/NQCustomPopView.h"

class NQPopVipPreViewDelegate {
public:
    virtual ~NQPopVipPreViewDelegate() = default;
    // becameVip: the user became a member while the pop-up was up.
    virtual void closePopVipPreView(bool /*becameVip*/) {}
    virtual void becomeVip() {}
};

class NQPopVipPreView : public NQCustomPopView {
public:
    static constexpr const char* kNotAvailableText = "暂不支持在此开通会员";

    NQPopVipPreView();
    std::string className() const override { return "NQPopVipPreView"; }

    void setPopVipPreViewDelegate(std::weak_ptr<NQPopVipPreViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NQPopVipPreViewDelegate> popVipPreViewDelegate() const { return delegate_.lock(); }
    // 0 to 6, as the play process derives it; the delegate also gets the hosted flow's becomeVip.
    void updateTrialStateAndDelegate(int trialState, std::weak_ptr<NQPopVipPreViewDelegate> d);
    int trialState() const { return trialState_; }

    void closeFinishedAction() override;

private:
    std::weak_ptr<NQPopVipPreViewDelegate> delegate_;
    int trialState_ = 0;
};
