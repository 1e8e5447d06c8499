#pragma once
// NQPopVipPreView: the membership pop-up, a 697 x 603 navigator pop-up over a backdrop of black at 0.3 whose
// one page (made with it, kept for its life) is NQFinishVipPreViewController. A tap on the backdrop does not
// close it. Closing tells popVipPreViewDelegate whether the user logged in inside it, then the page tells its
// delegate closeViewWithNothing.
//
// Owns its page; both delegates are weak. Made with ns::make before show. Thread: main thread only.
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"

#include <memory>

class NQFinishVipPreViewController;

class NQPopVipPreViewDelegate {
public:
    virtual ~NQPopVipPreViewDelegate() = default;
    // loggedIn: the user logged in inside the pop-up.
    virtual void closePopVipPreView(bool /*loggedIn*/) {}
};

class NQPopVipPreView : public NQCustomPopViewWithNavigator {
public:
    static constexpr double kWidth = 697;
    static constexpr double kHeight = 603;

    NQPopVipPreView();
    explicit NQPopVipPreView(const ui::Rect& frame);
    std::string className() const override { return "NQPopVipPreView"; }

    std::shared_ptr<NQPopVipPreViewDelegate> popVipPreViewDelegate() const { return delegate_.lock(); }
    void setPopVipPreViewDelegate(std::weak_ptr<NQPopVipPreViewDelegate> d) { delegate_ = std::move(d); }
    // 0 to 4, and the page's delegate (the player, or a page that answers none of its calls).
    void updateTrialStateAndDelegate(int trialState, std::weak_ptr<NQFinishVipPreviewDelegate> d);
    int trialState() const;
    // The page, or null when the content controller is something else.
    std::shared_ptr<NQFinishVipPreViewController> page() const;

    // Always animated.
    void show(bool animated) override;
    void close(bool animated) override;

private:
    std::weak_ptr<NQPopVipPreViewDelegate> delegate_;
    bool showingRoot_ = false;
};
