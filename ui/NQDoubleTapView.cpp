/*
 * Turns the tap count of each ended touch into delayed delegate reports on the main run loop,
 * keyed by view and action name so that one kind can be withdrawn without the other.
 */
#include "ui/NQDoubleTapView.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Touch.h"

NQDoubleTapView::~NQDoubleTapView() {
    ns::RunLoop::main().cancelPerforms(this);
}

void NQDoubleTapView::singleTap() {
    if (auto d = delegateTapView()) {
        d->singleTap(this);
    }
}

void NQDoubleTapView::doubleTap() {
    if (auto d = delegateTapView()) {
        d->doubleTap(this);
    }
}

void NQDoubleTapView::schedule(const char* action, void (NQDoubleTapView::*report)()) {
    ns::RunLoop::main().performAfter(kTapWait, ns::PerformKey{this, action, ""},
                                     ns::guard(this, [this, report] { (this->*report)(); }));
}

void NQDoubleTapView::touchesEnded(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    const auto keep = weak_from_this().lock(); // the delegate may let the view go while it is told
    if (auto d = delegateTapView()) {
        d->clickTap(this);
    }
    const auto touch = touches.anyObject();
    const int taps = touch ? touch->tapCount() : 0;
    if (taps == 2) {
        // The key has to match the one built in schedule, or the single tap would still be told.
        // Taps at 0 s and 0.2 s drop the report due at 0.4 s and leave a double tap for 0.6 s.
        ns::RunLoop::main().cancelPerform(ns::PerformKey{this, "singleTap", ""});
        schedule("doubleTap", &NQDoubleTapView::doubleTap);
    } else if (taps == 1) {
        schedule("singleTap", &NQDoubleTapView::singleTap);
    }
}
