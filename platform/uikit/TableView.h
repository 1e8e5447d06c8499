#pragma once

// ui::TableView: a vertical list of sections of rows over ui::ScrollView. Only rows inside the bounds have
// cells; cells leaving the bounds go to a reuse pool per identifier, from which the data source takes them
// again (dequeueReusableCellWithIdentifier). reloadData is synchronous: it asks the counts and every row
// height, computes the content size (table header view, sections, table footer view), pools the current
// cells and asks cells for the visible rows only. A table turned by −π/2 scrolls sideways on screen; its rows
// still run along its own y axis and each cell gets its row's rectangle through setFrame.
//
// Plain section headers stick to the top while their section shows; grouped ones scroll with the content.
// A touch that ends on a row without starting a scroll selects it (will-select, deselect of the previous row,
// did-select); selectRow/deselectRow from code call no delegate. A leftward swipe on an editable row shows its
// delete button; its tap commits the delete through the data source.
//
// Ownership: the data source and delegate are held weakly; visible cells and pooled cells are owned.
// Thread: main thread only; every data-source and delegate call runs on the main thread, during the call that
// caused it (reload, scroll, layout, touch dispatch).

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;
using ns::IndexPath;

enum class TableViewStyle : int { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation : int { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

// "Not answered" for the optional height questions: the table uses its own default.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* /*tableView*/) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView* tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tableView, IndexPath path) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView* /*t*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView* /*t*/, int /*section*/) {
        return std::nullopt;
    }
    // Editable rows offer swipe-to-delete; a data source that commits deletions answers true.
    virtual bool tableViewCanEditRowAtIndexPath(TableView* /*t*/, IndexPath /*path*/) { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView* /*t*/, TableViewCellEditingStyle /*style*/,
                                                              IndexPath /*path*/) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // kTableViewAutomaticDimension means the table's rowHeight / its default header and footer heights.
    virtual double tableViewHeightForRowAtIndexPath(TableView* /*t*/, IndexPath /*path*/) {
        return kTableViewAutomaticDimension;
    }
    virtual double tableViewHeightForHeaderInSection(TableView* /*t*/, int /*section*/) {
        return kTableViewAutomaticDimension;
    }
    virtual double tableViewHeightForFooterInSection(TableView* /*t*/, int /*section*/) {
        return kTableViewAutomaticDimension;
    }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView* /*t*/, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView* /*t*/, int /*section*/) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView* /*t*/, TableViewCell* /*cell*/,
                                                           IndexPath /*path*/) {}
    // Answer another row to select instead, or nothing to select none.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView* /*t*/, IndexPath path) {
        return path;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView* /*t*/, IndexPath /*path*/) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView* /*t*/, IndexPath /*path*/) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView* /*t*/, IndexPath /*path*/) {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kPlainHeaderHeight = 22;   // a plain section with a title or header view
    static constexpr double kGroupedHeaderHeight = 10; // grouped sections without a title

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    std::string className() const override { return "UITableView"; }
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }

    // --- Data ---
    virtual void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    // The data source must already answer the new counts. Deletions name old positions, insertions new ones;
    // inside begin/endUpdates the table asks again only at the end.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // --- Cells ---
    // A pooled cell with this identifier, prepared for reuse, or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Null when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // In the table's bounds space (content coordinates).
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect) const;
    // Ordered by index path.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    // --- Geometry (content coordinates) ---
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    Rect rectForRowAtIndexPath(IndexPath path) const;
    void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

    // --- Selection ---
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // --- Appearance ---
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // Fills the bounds behind the content and does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // --- Editing ---
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    // Cells made by the data source since the table was made (tests and benchmarks).
    std::size_t cellsAskedCount() const { return cellsAsked_; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        double headerHeight = 0;
        double footerHeight = 0;
        double top = 0;              // y of the header
        std::vector<double> rowTops; // y of each row, plus the end of the last row
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };

    void rebuildGeometry();
    void layoutVisible();
    void layoutHeadersAndFooters();
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void configureCell(TableViewCell& cell, IndexPath path);
    void remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map);
    void afterUpdate();
    void swiped(Point location);
    double contentHeight() const;

    TableViewStyle style_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = kPlainHeaderHeight;
    double sectionFooterHeight_ = kPlainHeaderHeight;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;

    std::vector<Section> sections_;
    bool loaded_ = false; // counts asked at least once
    int updateDepth_ = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::size_t cellsAsked_ = 0;
    bool inLayout_ = false;

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_; // a row under a finger that may become a selection
    bool allowsSelection_ = true;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb255(224, 224, 224);
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    bool editing_ = false;
    std::optional<IndexPath> swipedRow_;
};

} // namespace ui
