/*
 * Stacks sections and rows as vertical offsets and keeps cells just for rows that cross the
 * bounds. rebuildGeometry asks the data source and delegate for counts and heights and stores the
 * offsets in sections_; layoutVisible compares the rows in bounds with visible_, pools the cells
 * that left and asks for missing ones. Scrolling runs the second step alone, reloads and edits run
 * both. Edits first renumber visible_ and selected_, so the data source must hold its new contents
 * by the time the update ends. Touches and swipes find rows through the same offsets.
 */
#include "platform/uikit/TableView.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

// A row of a section covering [top, bottom) of the content.
int firstRowEndingAfter(const std::vector<double>& rowTops, double y) {
    // rowTops has rows + 1 entries; row r spans [rowTops[r], rowTops[r + 1]).
    auto it = std::upper_bound(rowTops.begin() + 1, rowTops.end(), y);
    // The search runs over row ends, so a row that ends exactly at y is passed over. With rowTops
    // {0, 44, 88} and y = 44 it stops at 88, index 2, giving row 1. Past the last end the result
    // equals the row count, which the caller's loop bound catches.
    return int(it - rowTops.begin()) - 1;
}

} // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb255(239, 239, 244) : Color::whiteColor());
    // Grouped sections get a gap above and below even without a title; rebuildGeometry uses these
    // heights when the delegate gives none.
    if (style == TableViewStyle::Grouped) {
        sectionHeaderHeight_ = kGroupedHeaderHeight;
        sectionFooterHeight_ = kGroupedHeaderHeight;
    }
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(SwipeGestureRecognizerDirectionLeft);
    swipe->addTarget(
        [this](GestureRecognizer& r) {
            if (r.state() == GestureRecognizerState::Ended) {
                swiped(r.locationInView(this));
            }
        },
        this);
    addGestureRecognizer(swipe);
}

TableView::~TableView() = default;

// Row callbacks go through delegate_ and scroll callbacks through the base class, so both are set
// together to the same object.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
}

// A section that does not exist counts as 0 rows, so callers can validate a whole path by checking
// its row against this.
int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return int(sections_[section].rowTops.size()) - 1;
}

// --- Geometry ---

void TableView::rebuildGeometry() {
    // y is the running offset, so a top is the sum of the heights above it. A 50-point table
    // header, a 28-point section header and two 44-point rows give rowTops of 78, 122 and 166, and
    // the section footer starts at 166.
    auto ds = dataSource();
    auto dg = delegate();
    // Keep header and footer views made for sections still there; they are asked again when they show.
    for (auto& s : sections_) {
        // Detached before sections_ is cleared: the clear drops these pointers, and a view left in
        // the hierarchy could no longer be found and removed from here.
        if (s.headerView) {
            s.headerView->removeFromSuperview();
        }
        if (s.footerView) {
            s.footerView->removeFromSuperview();
        }
    }
    sections_.clear();
    // Set before the callbacks below, so one that calls scrollToRowAtIndexPath does not start
    // another reload.
    loaded_ = true;
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    // No data source means no sections, so the loop can use ds without checking it.
    const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    sections_.resize(count);
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[s];
        const bool hasTitle = ds->tableViewTitleForHeaderInSection(this, s).has_value();
        const bool hasFooterTitle = ds->tableViewTitleForFooterInSection(this, s).has_value();
        double header = dg ? dg->tableViewHeightForHeaderInSection(this, s) : kTableViewAutomaticDimension;
        // A negative height means automatic: the default height if there is a title, a view or
        // grouped style, else 0. The delegate's view is just tested for presence here;
        // makeSectionView asks for it again when the section shows.
        if (header < 0) {
            const bool hasView = dg && dg->tableViewViewForHeaderInSection(this, s);
            header = (hasTitle || hasView || style_ == TableViewStyle::Grouped) ? sectionHeaderHeight_ : 0;
        }
        double footer = dg ? dg->tableViewHeightForFooterInSection(this, s) : kTableViewAutomaticDimension;
        if (footer < 0) {
            const bool hasView = dg && dg->tableViewViewForFooterInSection(this, s);
            footer = (hasFooterTitle || hasView || style_ == TableViewStyle::Grouped) ? sectionFooterHeight_ : 0;
        }
        sec.top = y;
        sec.headerHeight = header;
        sec.footerHeight = footer;
        y += header;
        const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(this, s));
        // The extra entry holds the end of the last row. Row heights are then plain differences,
        // and an empty section still has a valid front() and back() for the rect methods.
        sec.rowTops.resize(rows + 1);
        for (int r = 0; r < rows; ++r) {
            sec.rowTops[r] = y;
            double h = dg ? dg->tableViewHeightForRowAtIndexPath(this, {s, r}) : kTableViewAutomaticDimension;
            // Zero is kept as a real height; such a row exists but gets no cell.
            if (h < 0) {
                h = rowHeight_;
            }
            y += h;
        }
        sec.rowTops[rows] = y;
        y += footer;
    }
    // The table footer follows the last section and keeps its own height, while its width is
    // stretched to the table's.
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame(Rect(0, y, bounds().size.width, f.size.height));
        y += f.size.height;
    }
    setContentSize({bounds().size.width, y});
}

double TableView::contentHeight() const {
    return contentSize().height;
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        return Rect::zero();
    }
    const Section& s = sections_[section];
    return Rect(0, s.top, bounds().size.width,
                s.headerHeight + (s.rowTops.back() - s.rowTops.front()) + s.footerHeight);
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        return Rect::zero();
    }
    const Section& s = sections_[section];
    return Rect(0, s.top, bounds().size.width, s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) {
        return Rect::zero();
    }
    const Section& s = sections_[section];
    return Rect(0, s.rowTops.back(), bounds().size.width, s.footerHeight);
}

// A path that does not exist gives the zero rect. The height comes from the next entry in rowTops,
// which the last row has too.
Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) {
        return Rect::zero();
    }
    const Section& s = sections_[path.section];
    return Rect(0, s.rowTops[path.row], bounds().size.width, s.rowTops[path.row + 1] - s.rowTops[path.row]);
}

// Returns the overlapping rows in path order; touching an edge is not enough. With 44-point rows
// starting at 0, a rect from 44 to 100 gives rows 1 and 2: row 0 ends at 44 and row 3 starts at
// 132.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const {
    std::vector<IndexPath> paths;
    const double top = rect.minY();
    const double bottom = rect.maxY();
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        // Fewer than two entries means the section has no rows.
        if (sec.rowTops.size() < 2 || sec.rowTops.back() <= top) {
            continue;
        }
        // Sections are stacked in order, so once one starts below the rect the later ones do too.
        if (sec.rowTops.front() >= bottom) {
            break;
        }
        for (int r = std::max(0, firstRowEndingAfter(sec.rowTops, top)); r + 1 < int(sec.rowTops.size()); ++r) {
            if (sec.rowTops[r] >= bottom) {
                break;
            }
            // Rows of zero height are left out, so they get no cell and cannot be hit by a touch.
            if (sec.rowTops[r + 1] > sec.rowTops[r]) {
                paths.push_back({s, r});
            }
        }
    }
    return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    if (p.x < 0 || p.x >= bounds().size.width) {
        return std::nullopt;
    }
    // A very thin rect reuses the row search and its edge rule: with 44-point rows starting at 0,
    // y = 44 belongs to row 1. A point on a header, footer or empty space finds nothing.
    auto paths = indexPathsForRowsInRect(Rect(0, p.y, 1, 0.0001));
    if (paths.empty()) {
        return std::nullopt;
    }
    return paths.front();
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
    // The path can be checked only against known geometry, so an early call loads the table first.
    if (!loaded_) {
        reloadData();
    }
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) {
        return; // never to a row that does not exist
    }
    const Rect row = rectForRowAtIndexPath(path);
    const EdgeInsets inset = contentInset();
    // The height left between the insets. For Bottom, a row from 440 to 484 with 400 visible
    // points and a top inset of 64 gives y = 484 - 400 - 64 = 20, which puts the row's end at the
    // lower edge of that area.
    const double visible = bounds().size.height - inset.top - inset.bottom;
    double y = contentOffset().y;
    switch (position) {
    // Moves by the least amount; a row that is already fully in view leaves the offset as it is.
    case TableViewScrollPosition::None:
        if (row.minY() < y + inset.top) {
            y = row.minY() - inset.top;
        } else if (row.maxY() > y + inset.top + visible) {
            y = row.maxY() - visible - inset.top;
        }
        break;
    case TableViewScrollPosition::Top:
        y = row.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        y = row.midY() - visible / 2 - inset.top;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - visible - inset.top;
        break;
    }
    // Rows near either end cannot reach the asked position without leaving the content, so the
    // offset stops at the limit.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffsetAnimated({contentOffset().x, y}, animated);
}

// --- Data ---

void TableView::reloadData() {
    // Cells are pooled before the data source is asked again, so it can dequeue them in the layout
    // at the end.
    for (auto& [path, cell] : visible_) {
        enqueue(cell);
    }
    visible_.clear();
    touchedRow_.reset();
    swipedRow_.reset();
    rebuildGeometry();
    // The selection is kept by path, not by content: it survives if a row with that number still
    // exists, whatever that row now shows.
    if (selected_ && selected_->row >= numberOfRowsInSection(selected_->section)) {
        selected_.reset();
    }
    // Keep the offset in range for the new content.
    const Point clamped{contentOffset().x,
                        std::clamp(contentOffset().y, minimumContentOffset().y, maximumContentOffset().y)};
    // During a drag the offset is left to the scroll view, so the content does not jump under the
    // finger.
    if (!(clamped == contentOffset()) && !isDragging()) {
        setContentOffset(clamped);
    }
    layoutVisible();
}

// Does not touch visible_; the caller must drop its entry, or the same cell would be both on
// screen and free for reuse.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    pool_[cell->reuseIdentifier()].push_back(cell);
}

// Returns null when no cell with this identifier is pooled, and the data source then has to create
// one. Otherwise the most recently pooled cell leaves the pool and is reset before it is handed
// out.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) {
        return nullptr;
    }
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Applies the table's own state to a cell. A reused cell may still carry the selection or editing
// state of its earlier row, so these are set whether on or off.
void TableView::configureCell(TableViewCell& cell, IndexPath path) {
    cell.setFrame(rectForRowAtIndexPath(path));
    cell.setSeparator(separatorStyle_, separatorColor_);
    cell.setSelected(selected_ && *selected_ == path);
    cell.setEditing(editing_);
    if (editing_) {
        auto ds = dataSource();
        auto dg = delegate();
        // The data source must allow editing, and a delegate, if there is one, must answer Delete
        // for the row.
        const bool deletable =
            ds && ds->tableViewCanEditRowAtIndexPath(this, path) &&
            (!dg || dg->tableViewEditingStyleForRowAtIndexPath(this, path) == TableViewCellEditingStyle::Delete);
        if (deletable && !cell.showingDeleteConfirmation()) {
            // The pointer serves as a key for comparison and is not dereferenced. The path is
            // looked up when the button is pressed, because rows may have moved since; a cell no
            // longer shown gives no path and nothing is committed.
            const TableViewCell* key = &cell;
            cell.showDeleteButton(ns::guard(this, [this, key] {
                if (auto p = indexPathForCell(key); p && dataSource()) {
                    dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(this, TableViewCellEditingStyle::Delete,
                                                                               *p);
                }
            }));
        }
    }
    cell.layoutIfNeeded();
}

void TableView::layoutVisible() {
    // A callback below may scroll the table and come back here; that inner call is dropped, not
    // queued. Between beginUpdates and endUpdates the geometry is out of date, so layout waits for
    // afterUpdate.
    if (inLayout_ || updateDepth_ > 0) {
        return;
    }
    inLayout_ = true;
    const auto keep = weak_from_this().lock(); // delegates may let the table go
    auto ds = dataSource();
    const auto paths = indexPathsForRowsInRect(bounds());
    std::set<IndexPath> wanted(paths.begin(), paths.end());
    // Cells that left are pooled first, so the rows coming in below can reuse them in the same
    // pass. An open delete button is forgotten once its row leaves.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first)) {
            if (swipedRow_ == it->first) {
                swipedRow_.reset();
            }
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    // New cells go in at the back, just above the background view if there is one, so they do not
    // cover headers and other subviews.
    const std::size_t cellIndex = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
    for (const IndexPath& path : paths) {
        auto found = visible_.find(path);
        if (found != visible_.end()) {
            found->second->setFrame(rectForRowAtIndexPath(path));
            continue;
        }
        if (!ds) {
            break;
        }
        auto cell = ds->tableViewCellForRowAtIndexPath(this, path);
        ++cellsAsked_;
        // The row stays blank and has no entry in visible_, so it is asked for again at the next
        // layout.
        if (!cell) {
            continue;
        }
        // Registered before configuring, so the delegate's callback can already find the cell by
        // path and the path by cell.
        visible_[path] = cell;
        insertSubviewAtIndex(cell, cellIndex);
        configureCell(*cell, path);
        // Comes after configureCell, so what the delegate changes on the cell is not overwritten
        // by the table's settings.
        if (auto dg = delegate()) {
            dg->tableViewWillDisplayCellForRowAtIndexPath(this, cell.get(), path);
        }
    }
    layoutHeadersAndFooters();
    inLayout_ = false;
}

// The delegate's view wins and the data source's title is the fallback. With neither the result is
// null, and any height the section reserved stays empty.
std::shared_ptr<View> TableView::makeSectionView(int section, bool header) {
    auto dg = delegate();
    auto ds = dataSource();
    std::shared_ptr<View> view = dg ? (header ? dg->tableViewViewForHeaderInSection(this, section)
                                              : dg->tableViewViewForFooterInSection(this, section))
                                    : nullptr;
    if (view) {
        return view;
    }
    auto title = ds ? (header ? ds->tableViewTitleForHeaderInSection(this, section)
                              : ds->tableViewTitleForFooterInSection(this, section))
                    : std::nullopt;
    if (!title) {
        return nullptr;
    }
    auto bar = std::make_shared<View>();
    // Plain headers float over rows and need an opaque background to keep their text apart from
    // the cells; grouped ones let the table's background through.
    bar->setBackgroundColor(style_ == TableViewStyle::Plain ? Color::rgb255(247, 247, 247) : Color::clearColor());
    auto label = std::make_shared<Label>(Rect(15, 0, std::max(0.0, bounds().size.width - 30), 0));
    label->setText(*title);
    label->setFont(header && style_ == TableViewStyle::Plain ? Font::boldSystemFont(14) : Font::systemFont(14));
    label->setTextColor(style_ == TableViewStyle::Plain ? Color::blackColor() : Color::rgb255(109, 109, 114));
    label->setBackgroundColor(Color::clearColor());
    label->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    bar->addSubview(label);
    return bar;
}

void TableView::layoutHeadersAndFooters() {
    const Rect b = bounds();
    if (backgroundView_) {
        // The bounds origin moves with the content offset, so resetting the frame at each layout
        // keeps the background still while rows scroll.
        backgroundView_->setFrame(b);
    }
    const double stickAt = b.origin.y + contentInset().top;
    for (int s = 0; s < numberOfSections(); ++s) {
        Section& sec = sections_[s];
        const Rect section = rectForSection(s);
        const bool shows = section.maxY() > b.minY() && section.minY() < b.maxY();
        // Takes the section's pointer by reference, so a view made or dropped here is recorded in
        // sections_. Views of sections out of sight are released, not pooled, and are made again
        // when the section returns.
        auto place = [&](std::shared_ptr<View>& view, double height, bool header) {
            if (height <= 0 || !shows) {
                if (view) {
                    view->removeFromSuperview();
                    view = nullptr;
                }
                return;
            }
            if (!view) {
                view = makeSectionView(s, header);
                if (!view) {
                    return;
                }
                addSubview(view);
            }
            double y = header ? sec.top : sec.rowTops.back();
            // Take a 28-point header at 100 in a section that ends at 500. With stickAt at 300 it
            // sits at 300; at 490 the section's end holds it at 472, so it slides out of view; at
            // 50 the outer max keeps it at its own place, 100.
            if (header && style_ == TableViewStyle::Plain) {
                // Sticks to the top while its section shows, pushed up by the section's end.
                y = std::max(y, std::min(stickAt, sec.rowTops.back() + sec.footerHeight - height));
            }
            view->setFrame(Rect(0, y, b.size.width, height));
        };
        place(sec.headerView, sec.headerHeight, true);
        place(sec.footerView, sec.footerHeight, false);
    }
    // Plain headers float over the rows.
    for (auto& sec : sections_) {
        if (sec.headerView) {
            bringSubviewToFront(sec.headerView.get());
        }
    }
}

void TableView::layoutSubviews() {
    // The first layout pass loads the data if nothing did so earlier. reloadData lays out the rows
    // itself, so there is nothing left to do here.
    if (!loaded_) {
        reloadData();
        return;
    }
    // A new width changes the row frames but does not ask for heights again; heights that depend
    // on the width need a reload.
    if (contentSize().width != bounds().size.width) {
        setContentSize({bounds().size.width, contentSize().height}); // rows span the width
    }
    layoutVisible();
}

void TableView::contentOffsetDidChange() {
    // Rows come and go with the offset change itself, without waiting for a layout pass. Before
    // the first load there is no geometry to place them by.
    if (loaded_) {
        layoutVisible();
    }
}

// Dropping the cell is enough: the layout in afterUpdate finds the row without one and asks the
// data source again. Rows off screen have no cell to drop.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    for (const auto& p : paths) {
        if (auto it = visible_.find(p); it != visible_.end()) {
            enqueue(it->second);
            visible_.erase(it);
        }
    }
    afterUpdate();
}

// Pools the cells of the listed sections and drops their header and footer views, so both are
// asked for again. Section numbers out of range have no effect.
void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (std::find(sections.begin(), sections.end(), it->first.section) != sections.end()) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (int s : sections) {
        if (s >= 0 && s < numberOfSections()) {
            for (auto* v : {&sections_[s].headerView, &sections_[s].footerView}) {
                if (*v) {
                    (*v)->removeFromSuperview();
                    *v = nullptr;
                }
            }
        }
    }
    afterUpdate();
}

// Moves visible cells and the selection to new paths; map returns nothing for a row that is gone.
// A fresh map is filled because renumbering in place could overwrite a cell not moved yet, such as
// row 1 going to 2 while row 2 is still there. Two old paths must not map to the same new one, or
// a cell would be lost from visible_.
void TableView::remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map) {
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : visible_) {
        if (auto to = map(path)) {
            moved[*to] = cell;
        } else {
            enqueue(cell);
        }
    }
    visible_ = std::move(moved);
    if (selected_) {
        // A deleted row maps to nothing, which clears the selection without telling the delegate.
        selected_ = map(*selected_);
    }
    // These are dropped rather than moved, so a finger lifted after the update selects nothing.
    swipedRow_.reset();
    touchedRow_.reset();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    std::vector<IndexPath> sorted = paths;
    // The paths are positions after the insertion, so they must be applied in rising order.
    // Inserting rows 1 and 2 takes old row 1 to 2 and then to 3; in the order 2, 1 it would stop
    // at 2.
    std::sort(sorted.begin(), sorted.end());
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        for (const auto& ins : sorted) {
            if (ins.section == p.section && ins.row <= p.row) {
                ++p.row;
            }
        }
        return p;
    });
    afterUpdate();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // Paths here are positions before the deletion and are compared with the unchanged row, so
    // their order does not matter. Deleting rows 1 and 3 moves row 4 to 2. A path listed twice
    // would be counted twice, so list it once.
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        int before = 0;
        for (const auto& del : paths) {
            if (del == p) {
                return std::nullopt;
            }
            if (del.section == p.section && del.row < p.row) {
                ++before;
            }
        }
        p.row -= before;
        return p;
    });
    afterUpdate();
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    std::vector<int> sorted = sections;
    // Rising order matters as for rows: inserting sections 0 and 1 takes old section 0 to 1 and
    // then to 2.
    std::sort(sorted.begin(), sorted.end());
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        for (int ins : sorted) {
            if (ins <= p.section) {
                ++p.section;
            }
        }
        return p;
    });
    afterUpdate();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    // Counts the deleted sections in front and subtracts them at the end: deleting 0 and 2 moves
    // section 3 to 1. Duplicates must be left out here too.
    remapCells([&](IndexPath p) -> std::optional<IndexPath> {
        int before = 0;
        for (int del : sections) {
            if (del == p.section) {
                return std::nullopt;
            }
            if (del < p.section) {
                ++before;
            }
        }
        p.section -= before;
        return p;
    });
    afterUpdate();
}

// Calls can nest. Edits inside still renumber cells at once, so the paths of one call refer to the
// numbering left by the call before it; geometry and layout wait for the outermost endUpdates.
void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // The first test makes an endUpdates without a beginUpdates do nothing, so the depth cannot go
    // below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        afterUpdate();
    }
}

void TableView::afterUpdate() {
    if (updateDepth_ > 0) {
        return;
    }
    // Cells kept across the update stay; their rows' new geometry is asked again.
    auto kept = std::move(visible_);
    // A moved-from map is valid but its contents are unspecified, so it is cleared before it is
    // filled again.
    visible_.clear();
    rebuildGeometry();
    for (auto& [path, cell] : kept) {
        // The paths were already renumbered, so this checks them against the new row counts and
        // pools cells whose row is gone.
        if (path.row < numberOfRowsInSection(path.section)) {
            visible_[path] = cell;
        } else {
            enqueue(cell);
        }
    }
    const Point clamped{contentOffset().x,
                        std::clamp(contentOffset().y, minimumContentOffset().y, maximumContentOffset().y)};
    if (!(clamped == contentOffset()) && !isDragging()) {
        setContentOffset(clamped);
    }
    // Kept cells just get new frames here; the data source is asked for rows without a cell.
    // Changed content in a kept row needs reloadRowsAtIndexPaths.
    layoutVisible();
}

// --- Cells ---

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
    // Null also for a row that exists but is off screen, so callers must test the result.
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

// Compares addresses without reading the cell, so a delete button's handler may pass a pointer to
// a cell that is gone.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [path, c] : visible_) {
        if (c.get() == cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    // The map is ordered by path, so the cells come out in path order, not in the order they were
    // made.
    for (const auto& [path, cell] : visible_) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) {
        paths.push_back(path);
    }
    return paths;
}

// --- Selection ---

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position) {
    // Selecting from code tells the delegate nothing; touchesEnded makes those calls around this
    // one.
    if (selected_ && selected_ != path) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) {
            cell->setSelected(false, animated);
        }
    }
    // Recorded even when the row is off screen; configureCell marks the cell once it appears.
    selected_ = path;
    if (!path) {
        return;
    }
    if (auto cell = cellForRowAtIndexPath(*path)) {
        cell->setSelected(true, animated);
    }
    // None means no scrolling here, unlike in scrollToRowAtIndexPath, where it scrolls just far
    // enough.
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*path, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
    // The cell is cleared even when this path is not the recorded selection.
    if (auto cell = cellForRowAtIndexPath(path)) {
        cell->setSelected(false, animated);
    }
    if (selected_ == path) {
        selected_.reset();
    }
}

void TableView::touchesBegan(const TouchSet& touches, const Event* /*event*/) {
    touchedRow_.reset();
    auto touch = touches.anyObject();
    // A touch that lands on a table still in motion serves the scrolling and picks no row.
    if (!touch || !allowsSelection_ || isDecelerating() || touchStoppedMotion()) {
        return;
    }
    touchedRow_ = indexPathForRowAtPoint(touch->locationInView(this));
    if (touchedRow_) {
        // A row with selection style None is still tracked and can be selected; it just shows no
        // highlight.
        if (auto cell = cellForRowAtIndexPath(*touchedRow_);
            cell && cell->selectionStyle() != TableViewCellSelectionStyle::None) {
            cell->setHighlighted(true);
        }
    }
}

// Moving changes nothing: the touched row stays recorded, and touchesEnded decides by where the
// finger lifts.
void TableView::touchesMoved(const TouchSet& /*touches*/, const Event* /*event*/) {}

void TableView::touchesEnded(const TouchSet& touches, const Event* /*event*/) {
    auto touch = touches.anyObject();
    // Copied and cleared first, so the early returns and the delegate's callbacks leave no touch
    // pending.
    auto row = touchedRow_;
    touchedRow_.reset();
    if (!row) {
        return;
    }
    const auto keep = weak_from_this().lock();
    if (auto cell = cellForRowAtIndexPath(*row)) {
        cell->setHighlighted(false);
    }
    // Counts as a tap only if the finger lifts over the row it went down on and no drag is under
    // way.
    if (!touch || isDragging() || indexPathForRowAtPoint(touch->locationInView(this)) != row) {
        return;
    }
    // The tapped row is not compared, so a tap on the swiped row itself closes the button too.
    if (swipedRow_) {
        // A tap elsewhere closes an open delete button instead of selecting.
        if (auto cell = cellForRowAtIndexPath(*swipedRow_)) {
            cell->showDeleteButton(nullptr);
        }
        swipedRow_.reset();
        return;
    }
    auto dg = delegate();
    // The delegate can name another row to select, or return nothing to refuse. Without a delegate
    // the tapped row is used.
    std::optional<IndexPath> target = dg ? dg->tableViewWillSelectRowAtIndexPath(this, *row) : row;
    if (!target) {
        return;
    }
    // The old row is deselected and reported before the new one is selected. Its path is copied
    // because deselectRowAtIndexPath resets selected_. Tapping the selected row again skips this
    // but is still reported as a selection.
    if (selected_ && selected_ != target) {
        const IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (dg) {
            dg->tableViewDidDeselectRowAtIndexPath(this, old);
        }
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (dg) {
        dg->tableViewDidSelectRowAtIndexPath(this, *target);
    }
}

void TableView::touchesCancelled(const TouchSet& /*touches*/, const Event* /*event*/) {
    // Takes the highlight back without selecting or calling the delegate.
    if (touchedRow_) {
        if (auto cell = cellForRowAtIndexPath(*touchedRow_)) {
            cell->setHighlighted(false);
        }
    }
    touchedRow_.reset();
}

// --- Appearance ---

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Updates the cells on screen now; cells that appear later get the style in configureCell.
    for (auto& [path, cell] : visible_) {
        cell->setSeparator(separatorStyle_, separatorColor_);
    }
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    for (auto& [path, cell] : visible_) {
        cell->setSeparator(separatorStyle_, separatorColor_);
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it behind the other subviews; layoutVisible checks for it there and inserts
        // cells from index 1.
        insertSubviewAtIndex(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        const Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, bounds().size.width, f.size.height));
        addSubview(tableHeaderView_);
    }
    // The header's height shifts the sections below it, so the geometry is rebuilt; before the
    // first load, that load takes it into account. A height changed later on the same view does
    // not move the rows until the next rebuild.
    if (loaded_) {
        afterUpdate();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        // Not positioned here, since its place depends on where the last section ends;
        // rebuildGeometry sets the frame.
        addSubview(tableFooterView_);
    }
    if (loaded_) {
        afterUpdate();
    }
}

// --- Editing ---

void TableView::setEditing(bool editing, bool animated) {
    // Set before the loop because configureCell reads it to decide on delete buttons. Cells that
    // appear later pick it up there as well.
    editing_ = editing;
    swipedRow_.reset();
    for (auto& [path, cell] : visible_) {
        cell->setEditing(editing, animated);
        configureCell(*cell, path);
    }
}

void TableView::swiped(Point location) {
    // In editing mode configureCell already gives deletable rows their button.
    if (editing_) {
        return;
    }
    auto path = indexPathForRowAtPoint(location);
    auto ds = dataSource();
    if (!path || !ds || !ds->tableViewCanEditRowAtIndexPath(this, *path)) {
        return;
    }
    if (auto dg = delegate();
        dg && dg->tableViewEditingStyleForRowAtIndexPath(this, *path) != TableViewCellEditingStyle::Delete) {
        return;
    }
    auto cell = cellForRowAtIndexPath(*path);
    if (!cell) {
        return;
    }
    // At most one swiped row is tracked, so the earlier button is closed before the new row is
    // recorded.
    if (swipedRow_) {
        if (auto old = cellForRowAtIndexPath(*swipedRow_)) {
            old->showDeleteButton(nullptr);
        }
    }
    swipedRow_ = path;
    const TableViewCell* key = cell.get();
    // As in configureCell, the row is looked up when the button is pressed. swipedRow_ is cleared
    // before the commit, so rows deleted during it do not leave a stale path behind.
    cell->showDeleteButton(ns::guard(this, [this, key] {
        auto p = indexPathForCell(key);
        swipedRow_.reset();
        if (p && dataSource()) {
            dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(this, TableViewCellEditingStyle::Delete, *p);
        }
    }));
}

} // namespace ui
