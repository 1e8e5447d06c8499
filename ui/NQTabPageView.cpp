/*
 * Lets a gesture over the pages begin only if the delegate, when one is alive, and the base
 * scroller both agree.
 */
#include "ui/NQTabPageView.h"

bool NQTabPageView::gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const {
    if (auto delegate = pageViewDelegate()) {
        if (!delegate->scrollViewGestureRecognizerShouldBegin(const_cast<NQTabPageView*>(this), recognizer)) {
            return false;
        }
    }
    return ui::ScrollView::gestureRecognizerShouldBegin(recognizer);
}
