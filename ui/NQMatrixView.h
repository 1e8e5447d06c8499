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

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/TableView.h"
#include "ui/NQHorizontalTableCell_iPhone.h"
#include "ui/NQMatrixViewDataSource.h"
#include "ui/NQMatrixViewDelegate.h"

class NQMatrixView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kDefaultSectionIdentifier = "horizontalTable";

    explicit NQMatrixView(const ui::Rect& frame = {});
    ~NQMatrixView() override;

    std::string className() const override { return "NQMatrixView"; }

    // The reuse identifier of outer rows, shared by every view of this class (not with NQMatrixViewEx); the
    // delegates' answers replace it.
    static const std::string& sectionIdentifier();

    std::shared_ptr<NQMatrixViewDataSource> matrixDataSource() const { return matrixDataSource_.lock(); }
    void setMatrixDataSource(std::weak_ptr<NQMatrixViewDataSource> ds) { matrixDataSource_ = std::move(ds); }
    std::shared_ptr<NQMatrixViewDelegate> matrixDelegate() const { return matrixDelegate_.lock(); }
    void setMatrixDelegate(std::weak_ptr<NQMatrixViewDelegate> dg) { matrixDelegate_ = std::move(dg); }
    // Hears the scroll events of every table of the matrix.
    std::shared_ptr<ui::ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }
    void setScrollDelegate(std::weak_ptr<ui::ScrollViewDelegate> dg) { scrollDelegate_ = std::move(dg); }

    // Caches of the latest answers of the data source.
    int rowNumber() const { return rowNumber_; }
    void setRowNumber(int n) { rowNumber_ = n; }
    double cellWidth() const { return cellWidth_; }
    void setCellWidth(double w) { cellWidth_ = w; }
    double cellHeight() const { return cellHeight_; }
    void setCellHeight(double h) { cellHeight_ = h; }
    // Kept for callers; the view does not use them.
    int columnNumber() const { return columnNumber_; }
    void setColumnNumber(int n) { columnNumber_ = n; }
    bool enterEditMode() const { return enterEditMode_; }
    void setEnterEditMode(bool edit) { enterEditMode_ = edit; }

    // --- Strips and cells (only strips whose outer row is on screen count) ---
    int numberOfColumnsInSection(int section) const;
    std::shared_ptr<NQHorizontalTableCell_iPhone> sectionTableAtSection(int section) const;
    std::shared_ptr<ui::TableViewCell> matrixCellForRowAtIndexPath(ns::IndexPath indexPath) const;
    std::optional<ns::IndexPath> indexPathForMatrixCell(const ui::TableViewCell* cell) const;
    // Strip by strip in the outer table's order.
    std::vector<std::shared_ptr<ui::TableViewCell>> visibleMatrixCells() const;

    // Nothing for a strip beyond the data or off screen, or a position beyond its strip.
    void scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath, ui::TableViewScrollPosition sectionPosition,
                                       ui::TableViewScrollPosition rowPosition, bool animated);
    void scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath);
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

private:
    NQHorizontalTableCell_iPhone* stripOf(ui::TableView* tableView) const;
    std::shared_ptr<ui::TableViewCell> outerRow(int section);
    void makeStrip(ui::TableViewCell& row, int section);

    // The tables hold their data source and delegate weakly; this anchor lends them a lifetime tied to ours,
    // since a view cannot hand out a weak reference to itself while it is being made.
    std::shared_ptr<char> anchor_ = std::make_shared<char>(0);
    std::weak_ptr<NQMatrixViewDataSource> matrixDataSource_;
    std::weak_ptr<NQMatrixViewDelegate> matrixDelegate_;
    std::weak_ptr<ui::ScrollViewDelegate> scrollDelegate_;
    int rowNumber_ = 0;
    int columnNumber_ = 0;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
    bool enterEditMode_ = false;
    // The last tapped cell: its strip and its position in the strip.
    int selectedColumnNumber_ = 0;
    int selectedRowNumber_ = 0;
};
