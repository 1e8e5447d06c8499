#pragma once

// NQDropDownRefreshTableView: a plain table for paged lists, with the same next-page footer and the same
// contract as NQDropDownRefreshMatrixView: the owner forwards its scroll events (refreshTableViewDidScroll) and
// says when a page answer is in (refreshTableViewDidEndDecelerating); between the two at most one next page is
// asked for. The footer is a private subview, not the platform table's footer view.
//
// Ownership: the refresh delegate is held weakly; the footer strongly (a subview).
// Thread: main thread only. The refresh delegate is asked and told inside reloadData and the forwarded events.

#include "platform/uikit/TableView.h"
#include "ui/NQDropDownRefreshViewDelegate.h"
#include "ui/NextPageFooterView.h"

#include <memory>

class NQDropDownRefreshTableView : public ui::TableView {
public:
    static constexpr double kLoadingInset = 60;

    explicit NQDropDownRefreshTableView(const ui::Rect& frame = {},
                                        ui::TableViewStyle style = ui::TableViewStyle::Plain);

    std::string className() const override { return "NQDropDownRefreshTableView"; }

    std::shared_ptr<NQDropDownRefreshViewDelegate> refreshDelegate() const { return refreshDelegate_.lock(); }
    void setRefreshDelegate(std::weak_ptr<NQDropDownRefreshViewDelegate> dg) { refreshDelegate_ = std::move(dg); }

    const std::shared_ptr<NextPageFooterView>& refreshFooterView() const { return footerView_; }
    bool isGettingNextPage() const { return isGettingNextPage_; }

    void refreshTableViewDidScroll(ui::ScrollView* scrollView);
    void refreshTableViewDidEndDecelerating(ui::ScrollView* scrollView);
    void dealLoadNexPage(ui::ScrollView* scrollView);
    static bool isScrollToBottom(const ui::ScrollView* scrollView);
    void setScrollViewContentInset();
    void resetScrollViewContentInset();

    void reloadData() override;
    void adjustTableFooter();
    void updateTableFooterState();

private:
    void initSubControl();
    void initTableHeaderView() {} // no header picture in lists
    void initTableFooterView();

    std::weak_ptr<NQDropDownRefreshViewDelegate> refreshDelegate_;
    std::shared_ptr<NextPageFooterView> footerView_;
    bool isGettingNextPage_ = false;
};
