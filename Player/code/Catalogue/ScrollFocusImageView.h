#pragma once
// ScrollFocusImageView: the paged, endlessly wrapping strip of focus pictures at the top of the home and channel
// pages. It asks its delegate for the pages and a view per page, advances one page every 5 s, lets the user swipe
// either way without reaching an end, shows page dots, and reports taps and the page shown. It knows nothing of
// pictures, ads or jumps.
//
// With N > 1 pages the strip holds N + 2 slots: a copy of the last page, the pages, a copy of the first page
// (view tags 1000 ... 1000 + N + 1); a swipe that lands on a copy is moved to the real page on the next turn of
// the run loop. With one page there is one slot, with none no slot.
//
// Made with ns::make (the strip becomes its delegate in didMake). Ownership: the delegate is held weakly. The
// advance timer holds the carousel weakly, so dropping the carousel
// ends it (destruction stops the timer); owners still stop it when the carousel leaves the screen.
// Thread: main thread only; the timer and the bounds correction run on the main run loop.
#include "Player/code/Catalogue/ScrollFocusImageViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/View.h"
#include "ui/NQImageViewDelegate.h"

#include <memory>

namespace ns {
class Timer;
}
namespace ui {
class ImageView;
}
class NQPageControl;

class ScrollFocusImageView : public ui::View,
                             public ns::Object,
                             public ui::ScrollViewDelegate,
                             public NQImageViewDelegate {
public:
    static constexpr int kFirstSlotTag = 1000;
    static constexpr double kAdvanceInterval = 5.0;
    static constexpr int kDefaultPageWidth = 1024;

    explicit ScrollFocusImageView(const ui::Rect& frame);
    ~ScrollFocusImageView() override;

    std::string className() const override { return "ScrollFocusImageView"; }

    std::shared_ptr<ScrollFocusImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollFocusImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int focusImageWidth() const { return focusImageWidth_; }

    // Rebuilds the slots from the delegate, shows page 0 and starts the timer.
    void reloadData();
    // Starts the 5 s timer unless one runs.
    void startTimer();
    void stopTimer();
    bool isTimerRunning() const;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<NQPageControl>& pageControl() const { return pageControl_; }
    // The page index a slot view's tag stands for.
    int pageIndexOfTag(int tag) const;

    // Strip events (the carousel is its delegate).
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    // Page views report their taps here.
    void NQImageViewTouchEnd(NQImageView* view) override;

protected:
    void didMake() override;

private:
    void tick();
    NQImageView* shownPageView() const;
    void updateDotsAndReport();
    void correctBounds();

    std::weak_ptr<ScrollFocusImageViewDelegate> delegate_;
    int focusImageWidth_ = kDefaultPageWidth;
    int pageCount_ = 0;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::ImageView> logoView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> dotsBackground_;
    std::shared_ptr<NQPageControl> pageControl_;
    std::shared_ptr<ns::Timer> timer_;
};
