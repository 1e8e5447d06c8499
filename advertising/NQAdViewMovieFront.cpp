/*
 * Refreshes the chain's counter after the base view's step; a brand ad takes the button down but
 * keeps the object.
 */
#include "advertising/NQAdViewMovieFront.h"

#include "platform/uikit/Button.h"

void NQAdViewMovieFront::refreshCounter() {
    NQAdView::refreshCounter();
    if (isAdFrontBrand()) {
        if (btnCounter_) {
            btnCounter_->removeFromSuperview();
        }
        return;
    }
    if (adData()) {
        updateCounterButton(btnCounter_, 28, ui::ViewAutoresizingFlexibleLeftMargin);
    }
}
