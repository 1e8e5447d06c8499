/*
 * Keeps a tab row, a marker and a paged scroller in step around one shared value,
 * currentSelectedTab_. handleLayout must come first: it stores the tab count and sizes that the
 * later methods rely on. After that a change arrives by one of two paths, a tap through
 * slideToTabAtIndex or a swipe through scrollViewDidScroll; both store the new index, reload the
 * tab row and tell the delegate last.
 */
#include "ui/NQTabScrollView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>

namespace {

std::shared_ptr<ui::View> lineView(const ui::Rect& frame, const ui::Color& color) {
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(color);
    return line;
}

// The screen's portrait-native height, which is the landscape interface's width.
double screenHeight() {
    return ui::Screen::mainScreen()->bounds().size.height;
}

} // namespace

NQTabScrollView::NQTabScrollView(const ui::Rect& frame) : ui::View(frame) {
    tabMatrixView_ = ns::make<NQMatrixViewEx>();
    tabMatrixView_->setBackgroundColor(ui::Color::whiteColor());
    tabMatrixView_->setAlwaysBounceVertical(false);
    tabMatrixView_->setShowsHorizontalScrollIndicator(false);
    addSubview(tabMatrixView_);

    pageScollView_ = std::make_shared<NQTabPageView>();
    pageScollView_->setBackgroundColor(ui::Color::whiteColor());
    pageScollView_->setScrollEnabled(true);
    pageScollView_->setAlwaysBounceVertical(true);
    pageScollView_->setPagingEnabled(true);
    pageScollView_->setShowsHorizontalScrollIndicator(false);
    pageScollView_->setBounces(false);
    addSubview(pageScollView_);

    slideView_ = std::make_shared<ui::View>();
    addSubview(slideView_);
}

// The links are made here and not in the constructor, because a weak pointer to this view exists
// only once a shared_ptr owns it.
void NQTabScrollView::didMake() {
    tabMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    tabMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    pageScollView_->setDelegate(ns::weakSelf<ui::ScrollViewDelegate>(this));
    pageScollView_->setPageViewDelegate(ns::weakSelf<NQTabPageViewDelegate>(this));
}

double NQTabScrollView::pageWidth() const {
    return std::trunc(pageScollView_->frame().size.width);
}

double NQTabScrollView::pageHeight() const {
    return std::trunc(pageScollView_->frame().size.height);
}

// Draws over the last point of the page: with pages 320 wide, the line of page 1 is at x 639. Call
// it after adding the page, or the page would cover it.
void NQTabScrollView::addSeparatorAfterPage(int index) {
    const double p = pageWidth();
    pageScollView_->addSubview(lineView(ui::Rect(p * (index + 1) - 1, 0, 1, pageHeight()), palette::lineGrey()));
}

// Only the pages are checked against the dictionary; a second call would add another set of lines
// and separators on top of the first.
void NQTabScrollView::handleLayout() {
    auto ds = tabSrollViewDataSource();
    if (!ds) {
        return;
    }
    tabNumber_ = ds->numberOfTabInTabScrollView(this);
    // Also guards the divisions by the tab count below.
    if (tabNumber_ < 1) {
        return;
    }
    const double W = frame().size.width;
    const double Ht = frame().size.height;
    tabWidth_ = W / tabNumber_;
    tabHeight_ = ds->heightForTabInTabScrollView(this);
    const double T = tabHeight_;
    const double w = tabWidth_;

    tabMatrixView_->setFrame(ui::Rect(0, 0, W, T));
    hLine_ = lineView(ui::Rect(0, T - 1, W, 1), palette::brandBlue());
    addSubview(hLine_);
    leftLine_ = lineView(ui::Rect(0, T, 1, Ht - T), ui::Color::blackColor());
    rightLine_ = lineView(ui::Rect(screenHeight() - 1, T, 1, Ht - T), ui::Color::blackColor());
    addSubview(leftLine_);
    addSubview(rightLine_);
    slideView_->setFrame(ui::Rect(w * currentSelectedTab_, T - 4, w, 4));
    slideView_->setBackgroundColor(palette::brandBlue());

    // The frame must be set before pageWidth and pageHeight are read, as both are taken from it.
    pageScollView_->setFrame(ui::Rect(0, T, W, Ht - T));
    const double P = pageWidth();
    const double H = pageHeight();
    for (int i = 0; i < tabNumber_; ++i) {
        auto page = ds->tabScrollViewPageViewForTabIndex(this, i);
        if (!page) {
            // A missing page gets no separator either; reloadPageViewAtTab adds both later.
            continue;
        }
        page->setFrame(ui::Rect(i * P, 0, P, H));
        if (!pageViewDictionary_.count(i)) {
            pageScollView_->addSubview(page);
            pageViewDictionary_[i] = page;
        }
        addSeparatorAfterPage(i);
    }
    pageScollView_->setContentSize({tabNumber_ * P, H});
    // Opens on the tab chosen beforehand with setCurrentSelectedTab. The step is the screen's
    // landscape width, which matches a page when this view spans the screen.
    pageScollView_->setContentOffset({screenHeight() * currentSelectedTab_, 0});
}

void NQTabScrollView::reloadData() {
    // The cells are asked for again, but the tab count is the one stored by handleLayout; the data
    // source is not asked for a new one.
    tabMatrixView_->reloadData();
}

void NQTabScrollView::reloadPageViewAtTab(int index) {
    // Before handleLayout the tab count is 0, so every index is out of range here.
    if (index < 0 || index >= tabNumber_ || pageViewDictionary_.count(index)) {
        return;
    }
    auto ds = tabSrollViewDataSource();
    auto page = ds ? ds->tabScrollViewPageViewForTabIndex(this, index) : nullptr;
    if (!page) {
        return;
    }
    const double P = pageWidth();
    page->setFrame(ui::Rect(P * index, 0, P, pageHeight()));
    pageScollView_->addSubview(page);
    pageViewDictionary_[index] = page;
    addSeparatorAfterPage(index);
}

void NQTabScrollView::refreshPageViewLayout() {
    const double W = frame().size.width;
    const double Ht = frame().size.height;
    const double T = tabHeight_;
    // The side lines are null until handleLayout has made them.
    if (leftLine_) {
        leftLine_->setFrame(ui::Rect(0, T, 1, Ht - T));
    }
    if (rightLine_) {
        rightLine_->setFrame(ui::Rect(screenHeight() - 1, T, 1, Ht - T));
    }
    // With the row hidden the pages take its space: in a view 300 high with tabs of 40, they grow
    // from 260 to 300.
    pageScollView_->setFrame(isTabHidden_ ? ui::Rect(0, 0, W, Ht) : ui::Rect(0, T, W, Ht - T));
    // Every stored page, also those after a tab that has none yet.
    const ui::Size size = pageScollView_->frame().size;
    for (const auto& [i, page] : pageViewDictionary_) {
        page->setFrame(ui::Rect(W * i, 0, size.width, size.height));
    }
}

void NQTabScrollView::hideTab(bool hide) {
    // Stored before refreshPageViewLayout runs, which reads it to choose the scroller's frame.
    isTabHidden_ = hide;
    tabMatrixView_->setHidden(hide);
    slideView_->setHidden(hide);
    for (const auto* line : {&hLine_, &leftLine_, &rightLine_}) {
        if (*line) {
            (*line)->setHidden(hide);
        }
    }
    refreshPageViewLayout();
}

// Lasts until the next hideTab, which sets this line along with the others.
void NQTabScrollView::hideLeftLine(bool hide) {
    if (leftLine_) {
        leftLine_->setHidden(hide);
    }
}

void NQTabScrollView::setPageViewScrollEnabled(bool enabled) {
    pageScollView_->setScrollEnabled(enabled);
}

void NQTabScrollView::slideToTabAtIndex(int index) {
    if (index == currentSelectedTab_ || index < 0 || index >= tabNumber_) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    // Stored before the pages move, so that a scroll callback for the new offset finds the tab
    // already selected and does not tell the delegate a second time.
    currentSelectedTab_ = index;
    const double T = tabHeight_;
    const double w = tabWidth_;
    const double contentWidth = pageScollView_->contentSize().width;
    // The block captures locals by reference and so relies on being run before this method
    // returns.
    ui::View::animate(kSlideDuration, [&] {
        slideView_->setFrame(ui::Rect(w * index, T - 4, w, 4));
        // With 3 tabs and content 960 wide, tab 2 is at 960 * 2 / 3 = 640.
        pageScollView_->setContentOffset({contentWidth * index / tabNumber_, 0});
    });
    reloadData();
    // Comes before the delegate call, so the delegate finds the page in place if the data source
    // supplied one.
    reloadPageViewAtTab(index);
    if (auto dg = tabSrollViewDelegate()) {
        dg->tabScrollViewDidSelectTabAtIndex(this, index);
    }
}

// --- The tab row ---

int NQTabScrollView::numberOfSectionsInMatrixView(NQMatrixViewEx* /*matrixView*/) {
    return tabNumber_ > 0 ? 1 : 0;
}

int NQTabScrollView::matrixViewNumberOfCellsInSection(NQMatrixViewEx* /*matrixView*/, int /*section*/) {
    return tabNumber_;
}

std::shared_ptr<ui::TableViewCell> NQTabScrollView::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* /*matrixView*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier(kTabCellIdentifier);
    if (cell) {
        // A reused cell still holds the view of the tab it showed before, which would remain under
        // the new one.
        removeSubViews(*cell->contentView());
    } else {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kTabCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (auto ds = tabSrollViewDataSource()) {
        if (auto tab = ds->tabScrollViewTabCellForTabIndex(this, indexPath.row)) {
            tab->setFrame(ui::Rect(0, 0, tabWidth_, tabHeight_));
            cell->contentView()->addSubview(tab);
        }
    }
    // Sets the rotation outright instead of adding to it, so a reused cell is not turned further.
    cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    return cell;
}

double NQTabScrollView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* /*matrixView*/,
                                                              ns::IndexPath /*indexPath*/) {
    return tabWidth_;
}

double NQTabScrollView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* /*matrixView*/,
                                                                ns::IndexPath /*indexPath*/) {
    return tabHeight_;
}

void NQTabScrollView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* /*matrixView*/, ns::IndexPath indexPath) {
    slideToTabAtIndex(indexPath.row);
}

// --- The pages ---

void NQTabScrollView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    const double contentWidth = scrollView->contentSize().width;
    const double whole = std::trunc(tabWidth_);
    // Other scrollers are ignored, and the two sizes are checked because both are divisors below.
    if (scrollView != pageScollView_.get() || contentWidth <= 0 || whole < 1) {
        return;
    }
    // Scales the offset down to the tab row: in a view 300 wide with content of 900, an offset of
    // 450 puts the marker at 150, halfway between tabs 1 and 2.
    const double x = frame().size.width * scrollView->contentOffset().x / contentWidth;
    ui::Rect marker = slideView_->frame();
    slideView_->setFrame(ui::Rect(x, marker.origin.y, tabWidth_, marker.size.height));
    // The left edge decides, so swiping forward selects a tab about when its page has fully
    // arrived, and swiping back does so as soon as the old page starts to leave. The truncated
    // width absorbs fractions: 3 tabs in 320 give 106.67 / 106, which is still 1.
    const int index = int(std::trunc(x / whole));
    if (index == currentSelectedTab_ || index < 0 || index >= tabNumber_) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    currentSelectedTab_ = index;
    reloadData();
    if (auto dg = tabSrollViewDelegate()) {
        dg->tabScrollViewDidSelectTabAtIndex(this, index);
    }
}

void NQTabScrollView::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    if (scrollView != pageScollView_.get() || tabNumber_ < 1) {
        return;
    }
    // Settles the pages exactly on the selected tab: with 3 tabs and content 960 wide, a rest at
    // 321 goes back to 320.
    pageScollView_->setContentOffset({pageScollView_->contentSize().width * currentSelectedTab_ / tabNumber_, 0});
}

bool NQTabScrollView::scrollViewGestureRecognizerShouldBegin(NQTabPageView* /*scrollView*/,
                                                             const ui::GestureRecognizer& recognizer) {
    auto dg = tabSrollViewDelegate();
    // Without a delegate nothing is refused here, and NQTabPageView leaves the decision to the
    // base scroller.
    return dg ? dg->tabScrollViewGestureRecognizerShouldBegin(this, recognizer) : true;
}
