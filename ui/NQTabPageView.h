#pragma once

// NQTabPageView: the paging scroller under the tabs of an NQTabScrollView. Its only addition to a scroll view
// is a delegate that may refuse its gestures (the panel behind the player keeps its own swipes that way).
// Ownership: the page-view delegate is held weakly. Thread: main thread only; the delegate is asked inside
// touch dispatch.

#include "platform/uikit/ScrollView.h"

#include <memory>

class NQTabPageView;

class NQTabPageViewDelegate {
public:
    virtual ~NQTabPageViewDelegate() = default;
    // Optional: whether a recognizer may begin over the pages; yes when not answered.
    virtual bool scrollViewGestureRecognizerShouldBegin(NQTabPageView* /*scrollView*/,
                                                        const ui::GestureRecognizer& /*recognizer*/) {
        return true;
    }
};

class NQTabPageView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;

    std::string className() const override { return "NQTabPageView"; }

    std::shared_ptr<NQTabPageViewDelegate> pageViewDelegate() const { return pageViewDelegate_.lock(); }
    void setPageViewDelegate(std::weak_ptr<NQTabPageViewDelegate> delegate) { pageViewDelegate_ = std::move(delegate); }

    // A refusal of the delegate wins; otherwise the scroll view decides as it always does.
    bool gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const override;

private:
    std::weak_ptr<NQTabPageViewDelegate> pageViewDelegate_;
};
