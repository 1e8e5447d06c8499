/*
 * Wraps one membership page in a navigator pop-up and passes trial state and delegate on to it.
 * The page is looked up by cast at each use, so these calls check for null.
 */
#include "Player/code/Membership/NQPopVipPreView.h"

#include "Player/code/Membership/NQFinishVipPreViewController.h"
#include "ui/NQImageView.h"

NQPopVipPreView::NQPopVipPreView() : NQPopVipPreView(ui::Rect(0, 0, kWidth, kHeight)) {}

NQPopVipPreView::NQPopVipPreView(const ui::Rect& frame) : NQCustomPopViewWithNavigator(frame) {
    if (viewBack()) {
        viewBack()->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    }
    bCloseWhenClickBack = 0;
    setContentViewController(std::make_shared<NQFinishVipPreViewController>());
}

std::shared_ptr<NQFinishVipPreViewController> NQPopVipPreView::page() const {
    return std::dynamic_pointer_cast<NQFinishVipPreViewController>(contentViewController());
}

void NQPopVipPreView::updateTrialStateAndDelegate(int trialState, std::weak_ptr<NQFinishVipPreviewDelegate> d) {
    if (auto p = page()) {
        p->setTrialState(trialState);
        p->setDelegate(std::move(d));
    }
}

int NQPopVipPreView::trialState() const {
    auto p = page();
    return p ? p->trialState() : 0;
}

// showingRoot_ marks the outer call. Without it the inner show would start the navigator again and
// recurse without end.
void NQPopVipPreView::show(bool /*animated*/) {
    // The navigator's showing ends in show: again; that inner call is the plain pop-up's.
    if (showingRoot_) {
        NQCustomPopView::show(true);
        return;
    }
    showingRoot_ = true;
    showWithRootViewControllerWithAnimated(contentViewController(), true);
    showingRoot_ = false;
}

// The login result is reported before it is cleared, so a later closing does not report an old
// login. The kept pointer holds the pop-up alive until the last line.
void NQPopVipPreView::close(bool animated) {
    auto p = page();
    if (!p) {
        return;
    }
    // The delegate may let go of the pop-up.
    const auto keep = weak_from_this().lock();
    if (auto d = popVipPreViewDelegate()) {
        d->closePopVipPreView(p->isLoginSuccess());
    }
    p->setIsLoginSuccess(false);
    p->close(true);
    NQCustomPopViewWithNavigator::close(animated);
}
