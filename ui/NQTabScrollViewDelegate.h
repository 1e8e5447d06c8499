#pragma once

// What a tab scroll view tells its owner: every change of the selected tab (by a tap or a swipe), and the
// question whether the pages may start a gesture. Called on the main thread inside touch dispatch, scrolling or
// slideToTabAtIndex.

namespace ui {
class GestureRecognizer;
}

class NQTabScrollView;

class NQTabScrollViewDelegate {
public:
    virtual ~NQTabScrollViewDelegate() = default;
    virtual void tabScrollViewDidSelectTabAtIndex(NQTabScrollView* tabScrollView, int index) = 0;
    // Optional; yes when not answered.
    virtual bool tabScrollViewGestureRecognizerShouldBegin(NQTabScrollView* /*tabScrollView*/,
                                                           const ui::GestureRecognizer& /*recognizer*/) {
        return true;
    }
};
