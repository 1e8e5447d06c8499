/*
 * Lets one object answer for the outer table and for every strip inside it. Most table callbacks
 * first ask which table is calling: the outer table gets answers about strips, while a strip's own
 * number is joined with the row asked for to name a matrix cell. Answers come from the data
 * source, with the latest sizes and strip count cached in the base. Outer rows are built with
 * their strip once, then reused by renumbering and reloading it. The selection is a pair of
 * numbers, and taps and scrolls both end by placing the indicator from it.
 */
#include "ui/NQMatrixViewEx.h"

#include "ui/NQMatrixStrips.h"
#include "ui/NQMatrixViewAnswers.h"
#include "ui/NQSelfServedTable.h"

#include <algorithm>
#include <numbers>

namespace {

// Main thread only, like every view.
std::string& sharedSectionIdentifier() {
    // Outlives every view and changes at run time: dequeueOuterRow writes the delegate's answer
    // through this reference, so a name given for one view stays in force for the others until
    // replaced.
    static std::string identifier = NQMatrixViewEx::kDefaultSectionIdentifier;
    return identifier;
}

// A strip's row with no cell of the data source.
constexpr const char* kBlankCellIdentifier = "NQMatrixViewExBlankCell";

using nq_matrix::stripInRow;

} // namespace

NQMatrixViewEx::NQMatrixViewEx(const ui::Rect& frame) : NQTableView(frame) {
    nq_table::styleGridTable(*this, true);
}

void NQMatrixViewEx::didMake() {
    NQTableView::didMake();
    nq_table::serveTable(*this, this);
}

const std::string& NQMatrixViewEx::sectionIdentifier() {
    return sharedSectionIdentifier();
}

NQHorizontalTableCell_iPhone* NQMatrixViewEx::stripOf(ui::TableView* tableView) const {
    return nq_matrix::stripOf(*this, tableView);
}

// --- Indicator ---

void NQMatrixViewEx::setViewIndicator(std::shared_ptr<ui::View> indicator) {
    if (!backgroundView()) {
        auto background = std::make_shared<ui::View>(ui::Rect(0, 0, frame().size.width, frame().size.height));
        background->setBackgroundColor(ui::Color::clearColor());
        background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        setBackgroundView(background);
    }
    if (viewIndicator_) {
        viewIndicator_->removeFromSuperview();
    }
    viewIndicator_ = std::move(indicator);
    // Passing null only takes the old indicator away; the background view stays and serves the
    // next one.
    if (viewIndicator_) {
        backgroundView()->addSubview(viewIndicator_);
        viewIndicator_->setHidden(true);
    }
}

void NQMatrixViewEx::slipToCurrentSelectIndexPathWithAnimated(bool animated) {
    // A strip of 5 cells lets positions 0 to 4 through. A count of 0 makes the limit -1, so even
    // position 0 stops here. Returning before the animation block opens also keeps begin and
    // commit paired.
    if (!viewIndicator_ || rowNumber_ < 1 || selectedRowNumber_ > numberOfColumnsInSection(selectedColumnNumber_) - 1) {
        return;
    }
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(0.2);
    }
    viewIndicator_->setHidden(false);
    const ui::Rect r = rectForMatrixRowAtIndexPath({selectedColumnNumber_, selectedRowNumber_});
    // The cell's rectangle is in scrolling content coordinates but the indicator's parent stands
    // still, so the offset is taken off: a cell at y 600 under an offset of 450 lands at 150 plus
    // the top inset.
    const ui::Point o = contentOffset();
    const ui::EdgeInsets e = edgeIndicator_;
    const double x = r.origin.x - o.x + e.left;
    const double y = r.origin.y - o.y + e.top;
    const double w = r.size.width - e.left - e.right;
    const double h = r.size.height - e.top - e.bottom;
    std::optional<ui::Size> size;
    if (auto dg = matrixDelegate()) {
        size = dg->matrixViewIndictorViewSizeInIndex();
    }
    // For an inset cell 90 wide and 130 high, an indicator of 30 by 10 is placed 30 to the right
    // and 120 down. With no size from the delegate, it fills the inset cell instead.
    if (size) {
        // Centred across the inset cell, resting on its bottom edge.
        viewIndicator_->setFrame(
            ui::Rect(x + (w - size->width) / 2, y + (h - size->height), size->width, size->height));
    } else {
        viewIndicator_->setFrame(ui::Rect(x, y, w, h));
    }
    if (animated) {
        ui::View::commitAnimations();
    }
}

// --- Strips and cells ---

ui::Rect NQMatrixViewEx::rectForMatrixRowAtIndexPath(ns::IndexPath indexPath) const {
    auto row = cellForRowAtIndexPath({indexPath.section, 0});
    auto strip = row ? stripInRow(*row) : nullptr;
    if (!strip) {
        return ui::Rect::zero();
    }
    // The strip's rows run along its own y axis, which is the screen's x axis.
    const ui::Rect cell = strip->rectForRowAtIndexPath({0, indexPath.row});
    const ui::Rect outer = row->frame();
    // Axes swap, and the strip's own offset is removed. A cell at strip y 240, 120 long and 180
    // across, in a strip scrolled by 100 whose row sits at (0, 400), gives x 140, y 400, width
    // 120, height 180.
    return ui::Rect(cell.origin.y + outer.origin.x - strip->contentOffset().y, outer.origin.y, cell.size.height,
                    cell.size.width);
}

// --- The tables' questions ---

int NQMatrixViewEx::numberOfSectionsInTableView(ui::TableView* tableView) {
    if (stripOf(tableView)) {
        return 1;
    }
    auto ds = matrixDataSource();
    if (!ds) {
        return 0;
    }
    // Stored as well as returned, because rowsOfTable and the indicator's guard read the cached
    // count; a negative answer becomes 0.
    rowNumber_ = std::max(0, ds->numberOfSectionsInMatrixView(this));
    return rowNumber_;
}

int NQMatrixViewEx::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    return nq_matrix::rowsOfTable(*this, tableView);
}

double NQMatrixViewEx::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    auto ds = matrixDataSource();
    auto* strip = stripOf(tableView);
    // The outer table's row height is the strip's height, but a strip's row height is the cell's
    // width, since the strip lies on its side. Without a data source the last cached value is
    // returned.
    if (!strip) {
        if (ds) {
            cellHeight_ = std::max(0.0, ds->matrixCellHeightHeightForRowAtIndexPath(this, indexPath));
        }
        return cellHeight_;
    }
    if (ds) {
        cellWidth_ = std::max(
            0.0, ds->matrixCellWidthWidthForRowAtIndexPath(this, {strip->horizontalRowNumber(), indexPath.row}));
    }
    return cellWidth_;
}

double NQMatrixViewEx::tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) {
    return nq_matrix::headerHeight(*this, tableView, section);
}

std::shared_ptr<ui::View> NQMatrixViewEx::tableViewViewForHeaderInSection(ui::TableView* tableView, int section) {
    return nq_matrix::headerView(*this, tableView, section);
}

std::shared_ptr<ui::TableViewCell> NQMatrixViewEx::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                  ns::IndexPath indexPath) {
    auto* strip = stripOf(tableView);
    if (!strip) {
        return outerRow(indexPath.section);
    }
    const int section = strip->horizontalRowNumber();
    std::shared_ptr<ui::TableViewCell> cell;
    // The count is asked afresh, so a row beyond the current data is never requested from the data
    // source; it gets the blank cell, as does a null answer.
    if (auto ds = matrixDataSource(); ds && indexPath.row < ds->matrixViewNumberOfCellsInSection(this, section)) {
        cell = ds->matrixViewSectionTableViewMatrixCellForIndexPath(this, strip, {section, indexPath.row});
    }
    return cell ? cell : nq_matrix::blankCell(*strip, kBlankCellIdentifier);
}

std::shared_ptr<ui::TableViewCell> NQMatrixViewEx::outerRow(int section) {
    std::string identifier;
    // The identifier comes back as a copy of the name used for the lookup, so a new row is later
    // pooled under that same name.
    auto row = nq_matrix::dequeueOuterRow(*this, sharedSectionIdentifier(), section, identifier);
    if (row) {
        if (auto strip = stripInRow(*row)) {
            // Hidden while it reloads, so it never shows the cells of the strip it held before; it starts at
            // its first cell, not where the user left the strip it held.
            strip->setContentOffset({0, 0});
            // Must precede reloadData: the reload's questions are answered by this number, and the
            // old one would fetch another strip's cells.
            strip->setHorizontalRowNumber(section);
            strip->setHidden(true);
            strip->reloadData();
            strip->setHidden(false);
        }
        return row;
    }
    row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    row->setBackgroundColor(ui::Color::clearColor());
    makeStrip(*row, section);
    return row;
}

// Scroll permissions, indicator visibility and background colour are asked only here, not on
// reuse. Strips that need different settings therefore need different row identifiers.
void NQMatrixViewEx::makeStrip(ui::TableViewCell& row, int section) {
    auto ds = matrixDataSource();
    auto dg = matrixDelegate();
    if (ds) {
        cellHeight_ = std::max(0.0, ds->matrixCellHeightHeightForRowAtIndexPath(this, {section, 0}));
    }
    const double h = cellHeight_;
    auto strip = std::make_shared<NQHorizontalTableCell_iPhone>(ui::Rect(0, 0, h, 700));
    // Pushes the scroll indicator from the strip's right edge to within 8 points of its left edge,
    // which the quarter turn makes the bottom edge on screen. For h 180 the right inset is 172.
    strip->setScrollIndicatorInsets({0, 0, 0, h - 8});
    // The strip's vertical axis becomes the horizontal one on screen, so the delegate's horizontal
    // choice sets the vertical indicator; the bounce setting below is crossed the same way.
    strip->setShowsVerticalScrollIndicator(dg ? dg->matrixViewAllowShowHorizontalScrollIndicator(this) : true);
    strip->setShowsHorizontalScrollIndicator(false);
    if (dg) {
        if (auto allow = dg->matrixViewAllowSectionScrolled(this)) {
            strip->setScrollEnabled(*allow);
        }
    }
    // Any answer, even false, switches scrolling on, overriding a refusal from
    // matrixViewAllowSectionScrolled because it runs later.
    auto alwaysScrolled = [&] {
        if (dg) {
            if (auto always = dg->matrixViewAllowSectionAlwaysScrolled(this)) {
                strip->setAlwaysBounceVertical(*always);
                strip->setScrollEnabled(true);
            }
        }
    };
    alwaysScrolled();
    strip->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    // Set after the turn, so the frame is the on-screen box: a view 320 wide with h 180 gives the
    // strip bounds 180 wide and 320 long. This replaces the initial length of 700.
    strip->setFrame(ui::Rect(0, 0, frame().size.width, h));
    alwaysScrolled();
    if (ds) {
        ds->matrixCellBackgroundColorCell(this, strip.get());
    } else {
        strip->setBackgroundColor(ui::Color::clearColor());
    }
    strip->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    strip->setSeparatorColor(ui::Color::clearColor());
    nq_table::serveTable(*strip, this);
    // Has to be set before the strip loads its rows, since its counts, widths and cells are all
    // looked up by this number.
    strip->setHorizontalRowNumber(section);
    strip->setTag(NQHorizontalTableCell_iPhone::kStripTag);
    row.addSubview(strip);
}

void NQMatrixViewEx::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    auto* strip = stripOf(tableView);
    if (!strip) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    const int section = strip->horizontalRowNumber();
    const int row = indexPath.row;
    // The tapped position is held in locals, so the delegate is told of this cell whatever it does
    // to the selection. The indicator reads the members afterwards and follows any selection the
    // delegate sets.
    nq_matrix::moveSelection(*this, section, row, selectedColumnNumber_, selectedRowNumber_);
    if (auto dg = matrixDelegate()) {
        dg->matrixViewDidSelectCellAtIndexPath(this, {section, row});
    }
    slipToCurrentSelectIndexPathWithAnimated(true);
}

// --- Scrolling of any table ---

void NQMatrixViewEx::scrollViewDidScroll(ui::ScrollView* scrollView) {
    const auto keep = weak_from_this().lock(); // the delegates may let go of this view
    nq_matrix::reportScroll(*this, scrollView);
    // Runs after the delegates, so it uses any offset or selection they changed, and without
    // animation, so the indicator keeps pace with the scrolling cell.
    slipToCurrentSelectIndexPathWithAnimated(false);
}

// This event and the three below are passed on with the scroll delegate alone; the matrix delegate
// is told only of scrollViewDidScroll. They leave the indicator alone, as offset changes are
// handled there.
void NQMatrixViewEx::scrollViewWillBeginDragging(ui::ScrollView* scrollView) {
    nq_matrix::forwardWillBeginDragging(scrollDelegate(), scrollView);
}

void NQMatrixViewEx::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) {
    nq_matrix::forwardDidEndDragging(scrollDelegate(), scrollView, decelerate);
}

void NQMatrixViewEx::scrollViewWillBeginDecelerating(ui::ScrollView* scrollView) {
    nq_matrix::forwardWillBeginDecelerating(scrollDelegate(), scrollView);
}

void NQMatrixViewEx::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    nq_matrix::forwardDidEndDecelerating(scrollDelegate(), scrollView);
}
