#pragma once

// NextPageFooterView: the strip kept just below a paged list's content. States 1 and 2 show the loading look
// (a caption picture and a turning grey spinner just left of its middle), state 3 the last-page look (blank);
// other states are stored and change nothing on screen. Its pieces are found again by tag, so switching looks
// never piles up views.
// Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

class NextPageFooterView : public ui::View {
public:
    static constexpr int kLastPageTag = 17777;
    static constexpr int kCaptionTag = 18888;
    static constexpr int kSpinnerTag = 19999;
    static constexpr double kHeight = 33;

    // Clear, with the loading look; the state stays 0.
    explicit NextPageFooterView(const ui::Rect& frame);

    int state() const { return state_; }
    void setState(int state);
    // Kept for callers; the view does not use it.
    bool isLastPage() const { return isLastPage_; }
    void setIsLastPage(bool last) { isLastPage_ = last; }

    void createFooterView();
    void createLastFooterView();

private:
    int state_ = 0;
    bool isLastPage_ = false;
};
