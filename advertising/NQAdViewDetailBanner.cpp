/*
 * Builds the banner with a close button flush to the right edge (width 697 puts it at x 673) and
 * lifts it again when an ad begins to show.
 */
#include "advertising/NQAdViewDetailBanner.h"

#include "platform/uikit/Button.h"

std::shared_ptr<NQAdViewDetailBanner> NQAdViewDetailBanner::create(const ui::Rect& frame) {
    auto view = std::make_shared<NQAdViewDetailBanner>(frame);
    view->addCloseButton(view->btnClose_, ui::Rect(frame.size.width - 24, 0, 24, 24), "ad_pop_close.png");
    return view;
}

void NQAdViewDetailBanner::onAdShowBegan() {
    NQAdView::onAdShowBegan();
    if (btnClose_) { // above the ad and its tap layer
        btnClose_->removeFromSuperview();
        addSubview(btnClose_);
    }
}
