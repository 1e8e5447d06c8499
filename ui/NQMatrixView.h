#pragma once

// NQMatrixView: the earlier form of the matrix view, still behind the player's episode panes and tool bar and
// the custom alert's action row. A plain table whose every section holds one row, and that row holds a strip
// (NQHorizontalTableCell_iPhone, tag 1000) turned a quarter turn so its cells run left to right; a matrix
// "section" is a strip and a matrix "row" a position in it. The view is the data source and delegate of the
// outer table and of every strip. Unlike NQMatrixViewEx it has no tips, no back-to-top button and no
// selection indicator: a tapped cell is reported and then let go at once, so no cell keeps the selected look.
// Outer rows are reused by identifier together with their strips; a reused strip starts at its first cell.
//
// Ownership: the data source, delegate and scroll delegate are held weakly.
// Thread: main thread only. Data-source and delegate calls run on the main thread inside the tables' loading,
// layout, scrolling and touch dispatch.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "ui/NQHorizontalTableCell_iPhone.h"
#include "ui/NQMatrixViewBase.h"
#include "ui/NQMatrixViewDataSource.h"
#include "ui/NQMatrixViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQMatrixView : public ui::TableView,
                     public ns::Object,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public NQMatrixViewBase<NQMatrixView, NQMatrixViewDataSource, NQMatrixViewDelegate> {
public:
    using NQMatrixViewBase::scrollToMatrixCellAtIndexPath;
    static constexpr const char* kDefaultSectionIdentifier = "horizontalTable";

    explicit NQMatrixView(const ui::Rect& frame = {});

    std::string className() const override { return "NQMatrixView"; }

    // The reuse identifier of outer rows, shared by every view of this class (not with NQMatrixViewEx); the
    // delegates' answers replace it.
    static const std::string& sectionIdentifier();

    // Kept for callers; the view does not use it.
    bool enterEditMode() const { return enterEditMode_; }
    void setEnterEditMode(bool edit) { enterEditMode_ = edit; }

    // Brings the strip's row to the position; the strip keeps its own sideways offset. Nothing for a strip
    // beyond the data.
    void scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath, ui::TableViewScrollPosition position, bool animated);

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

    bool enterEditMode_ = false;
    // The last tapped cell: its strip and its position in the strip.
    int selectedColumnNumber_ = 0;
    int selectedRowNumber_ = 0;
};
