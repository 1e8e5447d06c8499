/*
 * Runs a pull-to-refresh header as a three-state machine driven by forwarded scroll events.
 * Dragging moves it between Normal and Pulling, a release far enough down enters Loading, and the
 * finish call returns it to Normal. The scroll view's top inset is adjusted along with the state,
 * and setState() keeps the status text in step. A repeating timer renews the date line while the
 * view is in a window.
 */
#include "platform/uikit/RefreshTableHeaderView.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"

namespace ui {

namespace {

std::shared_ptr<Label> makeLabel(const Rect& frame, double size, bool bold) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
    label->setTextColor(Color::rgb255(87, 108, 137));
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    return label;
}

} // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::rgb255(226, 231, 237));
    setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    const double w = frame.size.width;
    const double h = frame.size.height;
    // Both lines are placed from the bottom edge, the part nearest the content: with a height of
    // 60 the date starts at y 30 and the status at y 12.
    lastUpdatedLabel_ = makeLabel(Rect(0, h - 30, w, 20), 12, false);
    addSubview(lastUpdatedLabel_);
    statusLabel_ = makeLabel(Rect(0, h - 48, w, 20), 13, true);
    addSubview(statusLabel_);
    // Needs both labels to exist, because Normal also renews the date line; with no delegate yet,
    // that line is blank.
    setState(RefreshState::Normal);
}

RefreshTableHeaderView::~RefreshTableHeaderView() {
    if (timer_) {
        timer_->invalidate();
    }
}

void RefreshTableHeaderView::didMoveToWindow() {
    // The line is kept fresh while the header is on screen only.
    if (window() && !timer_) {
        timer_ = ns::Timer::scheduled(kLastUpdatedPeriod, true, ns::guard(this, [this] { refreshLastUpdatedDate(); }));
        refreshLastUpdatedDate();
    } else if (!window() && timer_) {
        timer_->invalidate();
        // Cleared so that moving into a window again starts a new timer.
        timer_ = nullptr;
    }
}

void RefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    auto date = d ? d->refreshTableHeaderDataSourceLastUpdated(this) : std::nullopt;
    lastUpdatedLabel_->setText(date ? "最后更新: " + ns::DateFormatter::format(*date, "yyyy-MM-dd HH:mm") : "");
}

void RefreshTableHeaderView::setState(RefreshState state) {
    state_ = state;
    switch (state) {
    case RefreshState::Normal:
        statusLabel_->setText("下拉可以刷新...");
        refreshLastUpdatedDate();
        break;
    case RefreshState::Pulling:
        statusLabel_->setText("松开即可刷新...");
        break;
    case RefreshState::Loading:
        statusLabel_->setText("加载中...");
        break;
    }
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ScrollView* scrollView) {
    if (!scrollView) {
        return;
    }
    const double y = scrollView->contentOffset().y;
    if (state_ == RefreshState::Loading) {
        // Keeps the header in view while loading, without a gap when scrolled down.
        EdgeInsets inset = scrollView->contentInset();
        // For a height of 60, an offset of -80 gives an inset of 60, -30 gives 30, and 10 gives 0.
        inset.top = std::min(std::max(-y, 0.0), height());
        scrollView->setContentInset(inset);
        return;
    }
    if (scrollView->isDragging()) {
        auto d = delegate();
        const bool loading = d && d->refreshTableHeaderDataSourceIsLoading(this);
        // A 60-point header triggers at -65. An offset of exactly -65 changes neither state here,
        // though a release there does start loading.
        const double trigger = -(height() + kTriggerSlack);
        if (state_ == RefreshState::Pulling && y > trigger && y < 0 && !loading) {
            setState(RefreshState::Normal);
        } else if (state_ == RefreshState::Normal && y < trigger && !loading) {
            setState(RefreshState::Pulling);
        }
        if (scrollView->contentInset().top != 0) {
            EdgeInsets inset = scrollView->contentInset();
            inset.top = 0;
            scrollView->setContentInset(inset);
        }
    }
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ScrollView* scrollView) {
    if (!scrollView || state_ == RefreshState::Loading) {
        return;
    }
    auto d = delegate();
    const bool loading = d && d->refreshTableHeaderDataSourceIsLoading(this);
    if (scrollView->contentOffset().y <= -(height() + kTriggerSlack) && !loading) {
        // The state changes before the inset, so any did-scroll call that the inset change leads
        // to takes the loading branch, not the drag branch that zeroes the inset.
        setState(RefreshState::Loading);
        EdgeInsets inset = scrollView->contentInset();
        inset.top = height();
        scrollView->setContentInset(inset);
        // Told last, so if the delegate finishes at once and returns the header to Normal, nothing
        // here overwrites that.
        if (d) {
            d->refreshTableHeaderDidTriggerRefresh(this);
        }
    }
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishLoading(ScrollView* scrollView) {
    if (scrollView) {
        EdgeInsets inset = scrollView->contentInset();
        inset.top = 0;
        scrollView->setContentInset(inset);
        // Scrolls back if the content rests above its top now that the inset is gone; a finger
        // still dragging keeps control.
        if (scrollView->contentOffset().y < scrollView->minimumContentOffset().y && !scrollView->isDragging()) {
            scrollView->setContentOffsetAnimated({scrollView->contentOffset().x, 0}, true);
        }
    }
    setState(RefreshState::Normal);
}

} // namespace ui
