/*
 * Adds a paging footer and next-page requests to a plain table. A reload puts the footer under the
 * rows and sets its state; forwarded scroll events near the bottom update it, open the inset and
 * ask the delegate for a page. The loading flag then blocks further requests until the owner's
 * done call.
 */
#include "ui/NQDropDownRefreshTableView.h"

#include "ui/NQDropDownRefreshMatrixView.h"

#include <cmath>

NQDropDownRefreshTableView::NQDropDownRefreshTableView(const ui::Rect& frame, ui::TableViewStyle style)
    : ui::TableView(frame, style) {
    initSubControl();
}

void NQDropDownRefreshTableView::initSubControl() {
    initTableHeaderView();
    initTableFooterView();
}

void NQDropDownRefreshTableView::initTableFooterView() {
    const ui::Rect f = frame();
    footerView_ = std::make_shared<NextPageFooterView>(
        ui::Rect(f.origin.x, f.origin.y + f.size.height, f.size.width, NextPageFooterView::kHeight));
    addSubview(footerView_);
}

void NQDropDownRefreshTableView::refreshTableViewDidScroll(ui::ScrollView* scrollView) {
    dealLoadNexPage(scrollView);
}

void NQDropDownRefreshTableView::refreshTableViewDidEndDecelerating(ui::ScrollView* /*scrollView*/) {
    isGettingNextPage_ = false;
    resetScrollViewContentInset();
}

bool NQDropDownRefreshTableView::isScrollToBottom(const ui::ScrollView* scrollView) {
    return NQDropDownRefreshMatrixView::isScrollToBottom(scrollView);
}

void NQDropDownRefreshTableView::dealLoadNexPage(ui::ScrollView* scrollView) {
    if (!isScrollToBottom(scrollView)) {
        return;
    }
    updateTableFooterState();
    if (footerView_->state() == 2) {
        setScrollViewContentInset();
    }
    auto dg = refreshDelegate();
    if (!dg || !dg->isNeedRefresh() || isGettingNextPage_) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    // Set before the delegate is called, because it may answer inside the call; the done step's
    // clearing of the flag then stands.
    isGettingNextPage_ = true;
    dg->DropDownRefreshViewLoadData();
}

void NQDropDownRefreshTableView::setScrollViewContentInset() {
    // The footer lies past the content size, so the extra bottom inset is what lets the table rest
    // with it in view.
    ui::View::animate(0.3, [this] { setContentInset({0, 0, kLoadingInset, 0}); });
}

void NQDropDownRefreshTableView::resetScrollViewContentInset() {
    setContentInset({0, 0, 0, 0});
}

void NQDropDownRefreshTableView::reloadData() {
    ui::TableView::reloadData();
    adjustTableFooter();
    updateTableFooterState();
}

void NQDropDownRefreshTableView::adjustTableFooter() {
    const double contentHeight = contentSize().height;
    const double frameHeight = frame().size.height;
    // Rows 300 high in a frame of 480 put the footer at 480, and rows 900.5 high put it at 900, so
    // it never covers a short list.
    const double y = std::trunc(contentHeight > frameHeight ? contentHeight : frameHeight);
    footerView_->setFrame(ui::Rect(0, y, contentSize().width, NextPageFooterView::kHeight));
}

void NQDropDownRefreshTableView::updateTableFooterState() {
    auto dg = refreshDelegate();
    footerView_->setState(dg && dg->isNeedRefresh() ? 2 : 3);
}
