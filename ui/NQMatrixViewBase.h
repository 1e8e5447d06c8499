#pragma once

// NQMatrixViewBase: the part of the public interface NQMatrixView and NQMatrixViewEx share: their data source,
// delegate and scroll delegate, the caches of the data source's answers, and the questions about strips and
// cells. Derived is the matrix view (a table whose every section holds one row carrying a turned strip).
//
// Ownership: the data source, delegate and scroll delegate are held weakly.
// Thread: main thread only, like the views.

#include "platform/uikit/TableView.h"
#include "ui/NQHorizontalTableCell_iPhone.h"
#include "ui/NQMatrixStrips.h"

#include <memory>
#include <optional>
#include <vector>

template <class Derived, class DataSource, class Delegate> class NQMatrixViewBase {
public:
    std::shared_ptr<DataSource> matrixDataSource() const { return matrixDataSource_.lock(); }
    void setMatrixDataSource(std::weak_ptr<DataSource> ds) { matrixDataSource_ = std::move(ds); }
    std::shared_ptr<Delegate> matrixDelegate() const { return matrixDelegate_.lock(); }
    void setMatrixDelegate(std::weak_ptr<Delegate> dg) { matrixDelegate_ = std::move(dg); }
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
    // Kept for callers; the view does not use it.
    int columnNumber() const { return columnNumber_; }
    void setColumnNumber(int n) { columnNumber_ = n; }

    // --- Strips and cells (only strips whose outer row is on screen count) ---
    int numberOfColumnsInSection(int section) const { return nq_matrix::numberOfColumnsInSection(outer(), section); }
    std::shared_ptr<NQHorizontalTableCell_iPhone> sectionTableAtSection(int section) const {
        return nq_matrix::sectionTableAtSection(outer(), section);
    }
    std::shared_ptr<ui::TableViewCell> matrixCellForRowAtIndexPath(ns::IndexPath indexPath) const {
        return nq_matrix::matrixCellForRowAtIndexPath(outer(), indexPath);
    }
    std::optional<ns::IndexPath> indexPathForMatrixCell(const ui::TableViewCell* cell) const {
        return nq_matrix::indexPathForMatrixCell(outer(), cell);
    }
    // Strip by strip in the outer table's order.
    std::vector<std::shared_ptr<ui::TableViewCell>> visibleMatrixCells() const {
        return nq_matrix::visibleMatrixCells(outer());
    }

    // Nothing for a strip beyond the data or off screen, or a position beyond its strip.
    void scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath, ui::TableViewScrollPosition sectionPosition,
                                       ui::TableViewScrollPosition rowPosition, bool animated) {
        auto& view = static_cast<Derived&>(*this);
        nq_matrix::scrollToMatrixCellAtIndexPath(view, view.numberOfSectionsInTableView(&view), indexPath,
                                                 sectionPosition, rowPosition, animated);
    }
    void scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath) {
        scrollToMatrixCellAtIndexPath(indexPath, ui::TableViewScrollPosition::Top, ui::TableViewScrollPosition::Top,
                                      false);
    }

protected:
    ~NQMatrixViewBase() = default;

    int rowNumber_ = 0;
    int columnNumber_ = 0;
    double cellWidth_ = 0;
    double cellHeight_ = 0;

private:
    const ui::TableView& outer() const { return static_cast<const Derived&>(*this); }

    std::weak_ptr<DataSource> matrixDataSource_;
    std::weak_ptr<Delegate> matrixDelegate_;
    std::weak_ptr<ui::ScrollViewDelegate> scrollDelegate_;
};
