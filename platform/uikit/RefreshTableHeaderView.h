#pragma once

// ui::RefreshTableHeaderView: the pull-to-refresh header. It lies above a scroll view's content (frame
// (0, -height, width, height) inside the scroll view); the owner forwards the scroll view's did-scroll and
// did-end-dragging. Pulled past its height + 5 points it reads "release to refresh"; released there while the
// delegate is not loading, it starts loading: the scroll view's top inset becomes its height (so it stays in
// view) and the delegate hears did-trigger-refresh. dataSourceDidFinishLoading puts the inset back to 0. The
// "last updated" line asks the delegate and refreshes itself every 60 s.
//
// Ownership: the delegate is held weakly; the 60-s timer holds this view weakly and ends with it.
// Thread: main thread only; delegate calls run inside the forwarded calls and the timer, on the main thread.

#include "platform/foundation/Date.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>

namespace ns {
class Timer;
}

namespace ui {

class Label;
class RefreshTableHeaderView;
class ScrollView;

class RefreshTableHeaderDelegate {
public:
    virtual ~RefreshTableHeaderDelegate() = default;
    virtual void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView* view) = 0;
    virtual bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView* /*view*/) { return false; }
    // Nothing: the line shows no date.
    virtual std::optional<ns::Date> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView* /*view*/) {
        return std::nullopt;
    }
};

enum class RefreshState : int { Normal = 0, Pulling = 1, Loading = 2 };

class RefreshTableHeaderView : public View {
public:
    static constexpr double kTriggerSlack = 5;       // past the header's height
    static constexpr double kLastUpdatedPeriod = 60; // seconds

    explicit RefreshTableHeaderView(const Rect& frame);
    ~RefreshTableHeaderView() override;

    std::string className() const override { return "EGORefreshTableHeaderView"; }

    std::shared_ptr<RefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RefreshTableHeaderDelegate> delegate) { delegate_ = std::move(delegate); }

    RefreshState state() const { return state_; }
    const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }

    // Asks the delegate for the last update and shows it.
    void refreshLastUpdatedDate();

    // Forwarded by the owner from the scroll view's delegate calls.
    void refreshScrollViewDidScroll(ScrollView* scrollView);
    void refreshScrollViewDidEndDragging(ScrollView* scrollView);
    void refreshScrollViewDataSourceDidFinishLoading(ScrollView* scrollView);

    void didMoveToWindow() override;

private:
    void setState(RefreshState state);
    double height() const { return bounds().size.height; }

    std::weak_ptr<RefreshTableHeaderDelegate> delegate_;
    RefreshState state_ = RefreshState::Normal;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Label> lastUpdatedLabel_;
    std::shared_ptr<ns::Timer> timer_;
};

} // namespace ui
