#pragma once

// NQTabScrollView: a row of equal-width tabs over horizontally paged content. The tabs are the cells of a
// one-strip NQMatrixViewEx; a blue marker slides under the selected tab; below, a paging NQTabPageView holds one
// page per tab. A tap on a tab slides marker and pages there in 0.25 s; swiping the pages drags the marker along
// and selects the tab under its left edge. Pages are kept by tab index once made; a tab whose page was missing
// at layout gets it from reloadPageViewAtTab.
//
// The owner sets data source and delegate, then calls handleLayout once.
// Ownership: data source and delegate are held weakly; the tab row, the page scroller, the marker, the lines
// and the pages are owned. The tab row and the page scroller hold this view weakly (set in didMake).
// Thread: main thread only. The delegate hears tab changes inside touch dispatch, scrolling or
// slideToTabAtIndex (while its animation still runs).

#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQTabPageView.h"
#include "ui/NQTabScrollViewDataSource.h"
#include "ui/NQTabScrollViewDelegate.h"

#include <map>
#include <memory>

class NQTabScrollView : public ui::View,
                        public ns::Object,
                        public NQMatrixViewExDataSource,
                        public NQMatrixViewExDelegate,
                        public NQTabPageViewDelegate {
public:
    static constexpr const char* kTabCellIdentifier = "tabCell";
    static constexpr double kSlideDuration = 0.25;

    explicit NQTabScrollView(const ui::Rect& frame = {});

    std::string className() const override { return "NQTabScrollView"; }

    std::shared_ptr<NQTabScrollViewDataSource> tabSrollViewDataSource() const { return dataSource_.lock(); }
    void setTabSrollViewDataSource(std::weak_ptr<NQTabScrollViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<NQTabScrollViewDelegate> tabSrollViewDelegate() const { return delegate_.lock(); }
    void setTabSrollViewDelegate(std::weak_ptr<NQTabScrollViewDelegate> dg) { delegate_ = std::move(dg); }

    // Builds tab row, marker, lines and pages from the data source (Without one, or with no tab, nothing).
    void handleLayout();
    // The tab row only.
    void reloadData();
    // Makes the page of a tab that has none; a tab out of range or with a page is left alone.
    void reloadPageViewAtTab(int index);
    // Lines and existing pages again, for the tab row shown or hidden.
    void refreshPageViewLayout();
    void hideTab(bool hide);
    void hideLeftLine(bool hide);
    void setPageViewScrollEnabled(bool enabled);
    // Selects a tab; the selected tab or one out of range changes nothing.
    void slideToTabAtIndex(int index);

    int currentSelectedTab() const { return currentSelectedTab_; }
    void setCurrentSelectedTab(int index) { currentSelectedTab_ = index; }
    int tabNumber() const { return tabNumber_; }
    int tabHeight() const { return tabHeight_; }
    double tabWidth() const { return tabWidth_; }
    bool isTabHidden() const { return isTabHidden_; }
    // Kept for callers; nothing reads it.
    bool isSlideHide() const { return isSlideHide_; }
    void setIsSlideHide(bool hide) { isSlideHide_ = hide; }

    const std::shared_ptr<NQMatrixViewEx>& tabMatrixView() const { return tabMatrixView_; }
    const std::shared_ptr<NQTabPageView>& pageScollView() const { return pageScollView_; }
    const std::shared_ptr<ui::View>& slideView() const { return slideView_; }
    const std::shared_ptr<ui::View>& hLine() const { return hLine_; }
    const std::shared_ptr<ui::View>& leftLine() const { return leftLine_; }
    const std::shared_ptr<ui::View>& rightLine() const { return rightLine_; }
    // The pages made so far, by tab index.
    const std::map<int, std::shared_ptr<ui::View>>& pageViewDictionary() const { return pageViewDictionary_; }

    // --- The tab row's questions ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;

    // --- The page scroller's ---
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    bool scrollViewGestureRecognizerShouldBegin(NQTabPageView* scrollView,
                                                const ui::GestureRecognizer& recognizer) override;

protected:
    void didMake() override;

private:
    // Whole points of the page scroller's frame.
    double pageWidth() const;
    double pageHeight() const;
    void addSeparatorAfterPage(int index);

    std::weak_ptr<NQTabScrollViewDataSource> dataSource_;
    std::weak_ptr<NQTabScrollViewDelegate> delegate_;
    std::shared_ptr<ui::View> leftLine_;
    std::shared_ptr<ui::View> rightLine_;
    std::shared_ptr<ui::View> hLine_;
    bool isSlideHide_ = false;
    bool isTabHidden_ = false;
    std::shared_ptr<NQTabPageView> pageScollView_;
    std::shared_ptr<NQMatrixViewEx> tabMatrixView_;
    std::shared_ptr<ui::View> slideView_;
    int currentSelectedTab_ = 0;
    int tabNumber_ = 0;
    int tabHeight_ = 0;
    double tabWidth_ = 0;
    std::map<int, std::shared_ptr<ui::View>> pageViewDictionary_;
};
