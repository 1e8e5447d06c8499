/*
 * Builds the pause ad with a close button whose size and picture depend on the device, and raises
 * that button once the ad shows.
 */
#include "advertising/NQAdViewMoviePause.h"

#include "advertising/NQAdvertiseManager.h"
#include "platform/uikit/Button.h"

std::shared_ptr<NQAdViewMoviePause> NQAdViewMoviePause::create(const ui::Rect& frame) {
    auto view = std::make_shared<NQAdViewMoviePause>(frame);
    const double w = frame.size.width;
    // Both offsets keep the button flush right: width 710 gives x 659, width 310 gives x 281.
    if (NQAdvertiseManager::sharedManager()->platformForPadOrPhone()) {
        view->addCloseButton(view->btnClose_, ui::Rect(w - 51, 0, 51, 28), "mp_popweb_close.png");
    } else {
        view->addCloseButton(view->btnClose_, ui::Rect(w - 29, 0, 29, 29), "SinaWeibo.bundle/images/close.png");
    }
    return view;
}

void NQAdViewMoviePause::onAdShowBegan() {
    NQAdView::onAdShowBegan();
    if (btnClose_) { // above the ad and its tap layer
        btnClose_->removeFromSuperview();
        addSubview(btnClose_);
    }
}
