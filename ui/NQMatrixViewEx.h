#pragma once

// NQMatrixViewEx: the sectioned poster grid. An NQTableView whose every section holds one row, and that row
// holds a strip (NQHorizontalTableCell_iPhone, tag 1000) turned a quarter turn so its cells run left to right.
// A matrix "section" is a strip and a matrix "row" a position in it; the outer table scrolls through the
// strips vertically and each strip scrolls sideways on its own. The view is the data source and delegate of
// the outer table and of every strip, and asks its own data source and delegate for counts, sizes, cells and
// permissions. Outer rows are reused by identifier together with their strips, so only strips on screen exist.
//
// A selection indicator, when set, lives in the table's background view (which does not scroll) and is held
// under the selected cell after every scroll of any table; a new selection slides it there in 0.2 s.
//
// Ownership: the data source, delegate and scroll delegate are held weakly; the indicator strongly.
// Thread: main thread only. Data-source and delegate calls run on the main thread inside the tables' loading,
// layout, scrolling and touch dispatch.

#include "platform/foundation/Object.h"
#include "ui/NQHorizontalTableCell_iPhone.h"
#include "ui/NQMatrixViewBase.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"
#include "ui/NQTableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQMatrixViewEx : public NQTableView,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public NQMatrixViewBase<NQMatrixViewEx, NQMatrixViewExDataSource, NQMatrixViewExDelegate> {
public:
    using NQMatrixViewBase::scrollToMatrixCellAtIndexPath;
    static constexpr const char* kDefaultSectionIdentifier = "horizontalTable";

    explicit NQMatrixViewEx(const ui::Rect& frame = {});

    std::string className() const override { return "NQMatrixViewEx"; }

    // The reuse identifier of outer rows, shared by every matrix view; the delegates' answers replace it.
    static const std::string& sectionIdentifier();

    // The selected cell: its strip and its position in the strip.
    int selectedColumnNumber() const { return selectedColumnNumber_; }
    void setSelectedColumnNumber(int section) { selectedColumnNumber_ = section; }
    int selectedRowNumber() const { return selectedRowNumber_; }
    void setSelectedRowNumber(int row) { selectedRowNumber_ = row; }

    const std::shared_ptr<ui::View>& viewIndicator() const { return viewIndicator_; }
    // Makes the background view on first need; the indicator waits there hidden until it is placed.
    void setViewIndicator(std::shared_ptr<ui::View> indicator);
    ui::EdgeInsets edgeIndicator() const { return edgeIndicator_; }
    void setEdgeIndicator(const ui::EdgeInsets& insets) { edgeIndicator_ = insets; }

    // In the outer table's content coordinates; zero when the strip is not on screen.
    ui::Rect rectForMatrixRowAtIndexPath(ns::IndexPath indexPath) const;
    // Places the indicator under the selected cell; leaves it alone when the selection is not on screen.
    void slipToCurrentSelectIndexPathWithAnimated(bool animated);

    // --- The tables' questions, from the outer table (this) or a strip ---
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;

    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;

protected:
    void didMake() override;

private:
    NQHorizontalTableCell_iPhone* stripOf(ui::TableView* tableView) const;
    std::shared_ptr<ui::TableViewCell> outerRow(int section);
    void makeStrip(ui::TableViewCell& row, int section);

    int selectedColumnNumber_ = 0;
    int selectedRowNumber_ = 0;
    std::shared_ptr<ui::View> viewIndicator_;
    ui::EdgeInsets edgeIndicator_;
};
