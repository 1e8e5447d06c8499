#pragma once

// A view that reports every tap at once and, 0.4 s after it, whether it was a single or a double tap: a second
// tap cancels the pending single-tap report. A third tap is only reported at once. Holds its delegate weakly.
// Main thread only; reports as NQDoubleTapViewDelegate says. Pending reports die with the view.

#include "platform/uikit/View.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <memory>

class NQDoubleTapView : public ui::View {
public:
    static constexpr double kTapWait = 0.4;

    using ui::View::View;
    ~NQDoubleTapView() override;

    std::string className() const override { return "NQDoubleTapView"; }

    std::shared_ptr<NQDoubleTapViewDelegate> delegateTapView() const { return delegateTapView_.lock(); }
    void setDelegateTapView(std::weak_ptr<NQDoubleTapViewDelegate> delegate) { delegateTapView_ = std::move(delegate); }

    void singleTap();
    void doubleTap();

    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void schedule(const char* action, void (NQDoubleTapView::*report)());

    std::weak_ptr<NQDoubleTapViewDelegate> delegateTapView_;
};
