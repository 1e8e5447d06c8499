#pragma once

// ui::ScrollView: a view whose bounds origin (the content offset) moves over a larger content area, by drags
// of its pan recognizer, by deceleration after a fling, by paging snaps and by code.
//
// Motion is deterministic on the main run loop's clock: a drag follows the finger (at half rate past the edges
// when bouncing); a release faster than 100 points per second decelerates by exponential decay (0.998 per
// millisecond, stepped by a common-mode timer); paging snaps to the nearest page, or the next one in the
// fling's direction, in 0.3 s; an out-of-range offset after a bouncing drag springs back in 0.3 s. While it
// drags or decelerates the run loop is in tracking mode. With delaysContentTouches a touch-down is kept from
// the content until the finger has rested 0.15 s without starting a drag (or lifts, for a quicker tap). Drags are
// measured in this view's own space, so a scroll view turned by a transform (a sideways strip) scrolls along its own
// axes.
//
// Ownership: the delegate is held weakly; the pan recognizer is owned (as every view owns its recognizers).
// Thread: main thread only. Delegate calls run on the main thread, inside touch dispatch, inside
// setContentOffset or from the run loop (deceleration steps, ends of animations).

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

#include <memory>

namespace ns {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// Optional methods; the defaults do what "not implemented" means.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView* /*scrollView*/) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView* /*scrollView*/, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView* /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView* /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* /*scrollView*/) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView* /*scrollView*/) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView* /*scrollView*/) {}
};

enum class ScrollViewIndicatorStyle : int { Default = 0, Black = 1, White = 2 };

class ScrollView : public View {
public:
    static constexpr double kDecelerationRate = 0.998; // per millisecond
    static constexpr double kFlingThreshold = 100;     // points per second
    static constexpr double kSnapDuration = 0.3;       // paging, bounce-back and animated offsets
    static constexpr double kFrameInterval = 1.0 / 60; // deceleration steps
    static constexpr double kContentTouchDelay = 0.15; // a resting finger reaches delayed content after this

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    std::string className() const override { return "UIScrollView"; }

    // --- Content ---
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Every change of the offset (drags, deceleration, code) goes through this; subclasses may follow it.
    virtual void setContentOffset(Point offset);
    // Animated: the final offset is set at once (the renderer interpolates) and did-end-scrolling-animation
    // follows after 0.3 s.
    void setContentOffsetAnimated(Point offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    // The range the offset settles in: from (-left, -top) to content + (right, bottom) - bounds size.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The status-bar tap: asks the delegate, then scrolls to the top animated. Answers whether it scrolled.
    bool scrollToTop();

    // --- Behaviour ---
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool always) { alwaysBounceVertical_ = always; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool always) { alwaysBounceHorizontal_ = always; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isDirectionalLockEnabled() const { return directionalLockEnabled_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLockEnabled_ = enabled; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays);
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool can) { canCancelContentTouches_ = can; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }

    // --- Indicators (kept as state; the renderer does not draw them) ---
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle style) { indicatorStyle_ = style; }
    void flashScrollIndicators() {}

    // --- State ---
    bool isTracking() const { return tracking_; } // a finger is down on the content
    bool isDragging() const { return dragging_; } // the content follows a finger
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Owned by this view; its should-begin goes through gestureRecognizerShouldBegin below.
    PanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }

    // The pan begins only where the view can scroll along the drag (a sideways strip leaves vertical drags to
    // the table it lies in) and every touched content view may be cancelled. Subclasses may refuse more.
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
    // Hooks of content touches: whether content views get touches, and whether a drag may take them away.
    virtual bool touchesShouldBegin(const TouchSet& /*touches*/, const Event* /*event*/, View* /*contentView*/) {
        return true;
    }
    virtual bool touchesShouldCancelInContentView(View* /*view*/) { return true; }

    void setBounds(const Rect& bounds) override;
    // Recognizers added in a constructor get their view once the view is shared (it joins a tree).
    void didMoveToSuperview() override;

protected:
    // The current finger went down on moving content and stopped it (such a touch selects nothing).
    bool touchStoppedMotion() const { return touchStoppedMotion_; }
    // After every change of the offset or of the bounds size, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

private:
    friend class ScrollViewPan;
    void init();
    void fingerDown();
    void fingerUp();
    void handlePan();
    void endDrag(Point velocity);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clampOffset(Point offset) const;
    Point rubberBand(Point offset) const;
    Point pageTarget(Point velocity) const;
    void startDeceleration(Point velocity);
    void decelerationStep();
    void snapTo(Point target, bool asDeceleration);
    void finishDeceleration();
    void stopMotion();
    void setTrackingMode(bool on);
    void releaseContentTouch();

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool directionalLockEnabled_ = false;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    double decelerationRate_ = kDecelerationRate;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool touchStoppedMotion_ = false;
    bool inTrackingMode_ = false; // counted in the run loop's tracking mode
    Point dragStartOffset_;
    int lockedAxis_ = 0; // 0 none, 1 horizontal, 2 vertical (directional lock)

    // Deceleration: offset = start + v / k * (1 - e^(-k t)), k = -1000 ln(rate).
    std::shared_ptr<ns::Timer> decelerationTimer_;
    Point decelerationStart_;
    Point decelerationVelocity_;
    double decelerationBegan_ = 0;
    ns::PerformId snapEnd_ = 0;             // end of a paging / bounce-back snap
    ns::PerformId animationEnd_ = 0;        // end of setContentOffsetAnimated
    ns::PerformId contentTouchRelease_ = 0; // a resting finger's touch-down handed to the content

    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

} // namespace ui
