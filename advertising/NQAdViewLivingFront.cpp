/*
 * Lets the base view refresh first, then updates the counter button, but only with a record.
 */
#include "advertising/NQAdViewLivingFront.h"

#include "platform/uikit/Button.h"

void NQAdViewLivingFront::refreshCounter() {
    NQAdView::refreshCounter();
    if (adData()) {
        updateCounterButton(btnCounter_, 8,
                            ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    }
}
