/*
 * Keeps a paging footer below a matrix view's content and asks for more pages near the bottom. A
 * reload places the footer and sets its state from the delegate's answer. Forwarded scroll events
 * refresh that state, open a bottom inset while more pages exist, and then request a page unless
 * one is marked as on its way. The owner's done call clears that mark and closes the inset.
 */
#include "ui/NQDropDownRefreshMatrixView.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <cmath>

NQDropDownRefreshMatrixView::NQDropDownRefreshMatrixView(const ui::Rect& frame) : NQMatrixViewEx(frame) {
    initSubControl();
}

void NQDropDownRefreshMatrixView::initSubControl() {
    // Made during construction because reloads and scroll handling use the footer without testing
    // for it.
    initTableFooterView();
}

void NQDropDownRefreshMatrixView::initTableFooterView() {
    const ui::Rect f = frame();
    // The first reload moves it to its real place.
    matrixFooterView_ = std::make_shared<NextPageFooterView>(
        ui::Rect(f.origin.x, f.origin.y + f.size.height, f.size.width, NextPageFooterView::kHeight));
    addSubview(matrixFooterView_);
}

void NQDropDownRefreshMatrixView::initTableHeaderView() {
    auto image = ui::Image::imageNamed("qiro_02.png");
    const ui::Size size = image->size();
    matrixHeaderView_ = std::make_shared<ui::ImageView>(image);
    // The difference is cut to an int before halving, which keeps the picture on a whole point: a
    // view 320 wide and a picture 101 wide give 219 / 2 = 109.
    const int x = static_cast<int>(frame().size.width - size.width) / 2;
    matrixHeaderView_->setFrame(ui::Rect(x, -NextPageFooterView::kHeight, size.width, size.height));
    matrixHeaderView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(matrixHeaderView_);
}

void NQDropDownRefreshMatrixView::refreshMatrixViewDidScroll(ui::ScrollView* scrollView) {
    dealLoadNexPage(scrollView);
}

void NQDropDownRefreshMatrixView::refreshMatrixViewDidEndDecelerating(ui::ScrollView* /*scrollView*/) {
    isGettingNextPage_ = false;
    resetScrollViewContentInset();
}

bool NQDropDownRefreshMatrixView::isScrollToBottom(const ui::ScrollView* scrollView) {
    if (!scrollView) {
        return false;
    }
    const double contentHeight = scrollView->contentSize().height;
    const double frameHeight = scrollView->frame().size.height;
    // With a footer height of 33, content of 1000 in a frame of 400 counts as the bottom from
    // offset 567 on. Content that fits the frame never does, so scrolling it asks for no page.
    return scrollView->contentOffset().y + frameHeight >= contentHeight - NextPageFooterView::kHeight &&
           contentHeight > frameHeight;
}

void NQDropDownRefreshMatrixView::dealLoadNexPage(ui::ScrollView* scrollView) {
    if (!isScrollToBottom(scrollView)) {
        return;
    }
    updateMatrixFooterState();
    if (matrixFooterView_->state() == 2) {
        setScrollViewContentInset();
    }
    auto dg = refreshDelegate();
    if (!dg || !dg->isNeedRefresh() || isGettingNextPage_) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    dg->DropDownRefreshViewLoadData();
    isGettingNextPage_ = true;
}

void NQDropDownRefreshMatrixView::setScrollViewContentInset() {
    ui::View::animate(0.3, [this] { setContentInset({0, 0, kLoadingInset, 0}); });
}

void NQDropDownRefreshMatrixView::resetScrollViewContentInset() {
    setContentInset({0, 0, 0, 0});
}

void NQDropDownRefreshMatrixView::reloadData() {
    // Has to run before the footer is placed, since the placement reads the content size.
    NQMatrixViewEx::reloadData();
    adjustMatrixFooter();
    updateMatrixFooterState();
}

void NQDropDownRefreshMatrixView::adjustMatrixFooter() {
    double h = 0;
    int n = 0;
    if (auto ds = matrixDataSource()) {
        // Asked even when there are no sections, so the data source must be able to answer for {0,
        // 0} while empty.
        h = std::trunc(ds->matrixCellHeightHeightForRowAtIndexPath(this, {0, 0}));
        n = ds->numberOfSectionsInMatrixView(this);
    }
    // Estimated from the first strip alone; section headers are not counted.
    const double frameHeight = frame().size.height;
    // Five strips of 100 in a frame of 480 put the footer at the content's end; four make only
    // 400, so it goes to the frame's bottom edge at 480.
    const double y = n * h > frameHeight ? std::trunc(contentSize().height) : std::trunc(frameHeight);
    matrixFooterView_->setFrame(ui::Rect(0, y, contentSize().width, NextPageFooterView::kHeight));
}

void NQDropDownRefreshMatrixView::updateMatrixFooterState() {
    auto dg = refreshDelegate();
    // A delegate that is gone counts as having no more pages.
    matrixFooterView_->setState(dg && dg->isNeedRefresh() ? 2 : 3);
}
