#pragma once

// NQDropDownRefreshMatrixView: a matrix view for paged grids. It keeps a NextPageFooterView just below its
// content: loading while the refresh delegate says more pages exist, blank once the last page is in. It does
// not listen to its own scrolling: the owner forwards its scroll events (refreshMatrixViewDidScroll) and,
// once the answer to a page request is in, whatever it was, says so (refreshMatrixViewDidEndDecelerating).
// Between the two at most one next page is asked for.
//
// Ownership: the refresh delegate is held weakly; footer and header image strongly (both are subviews).
// Thread: main thread only. The refresh delegate is asked and told inside reloadData and the forwarded events.

#include "ui/NQDropDownRefreshViewDelegate.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NextPageFooterView.h"

#include <memory>

namespace ui {
class ImageView;
}

class NQDropDownRefreshMatrixView : public NQMatrixViewEx {
public:
    static constexpr double kLoadingInset = 60; // keeps the footer in sight while a page loads

    explicit NQDropDownRefreshMatrixView(const ui::Rect& frame = {});

    std::string className() const override { return "NQDropDownRefreshMatrixView"; }

    std::shared_ptr<NQDropDownRefreshViewDelegate> refreshDelegate() const { return refreshDelegate_.lock(); }
    void setRefreshDelegate(std::weak_ptr<NQDropDownRefreshViewDelegate> dg) { refreshDelegate_ = std::move(dg); }

    const std::shared_ptr<NextPageFooterView>& matrixFooterView() const { return matrixFooterView_; }
    const std::shared_ptr<ui::ImageView>& matrixHeaderView() const { return matrixHeaderView_; }
    bool isGettingNextPage() const { return isGettingNextPage_; }

    // From the owner's scrollViewDidScroll.
    void refreshMatrixViewDidScroll(ui::ScrollView* scrollView);
    // From the owner once a page answer is in: clears the loading flag and the inset.
    void refreshMatrixViewDidEndDecelerating(ui::ScrollView* scrollView);
    void dealLoadNexPage(ui::ScrollView* scrollView);
    // Within the last 33 points of content taller than the frame.
    static bool isScrollToBottom(const ui::ScrollView* scrollView);
    void setScrollViewContentInset();
    void resetScrollViewContentInset();

    void reloadData() override;
    void adjustMatrixFooter();
    void updateMatrixFooterState();
    // An optional header picture above the content; nothing makes it by default.
    void initTableHeaderView();

private:
    void initSubControl();
    void initTableFooterView();

    std::weak_ptr<NQDropDownRefreshViewDelegate> refreshDelegate_;
    std::shared_ptr<NextPageFooterView> matrixFooterView_;
    std::shared_ptr<ui::ImageView> matrixHeaderView_;
    bool isGettingNextPage_ = false;
};
