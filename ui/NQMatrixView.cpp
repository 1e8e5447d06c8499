/*
 * Shows a grid as an outer table with one row per section, each row carrying a strip turned by a
 * quarter so that its rows run sideways as columns. The view answers for the outer table and for
 * the strips alike, and stripOf tells which one is asking. A strip knows its section through
 * horizontalRowNumber, which has to be right before the strip loads its rows. Questions about
 * sizes and cells go on to the matrix data source, selection to the matrix delegate and scrolling
 * to the scroll delegate. Heights and widths are kept from the latest answer.
 */
#include "ui/NQMatrixView.h"

#include "platform/uikit/Screen.h"
#include "ui/NQMatrixStrips.h"
#include "ui/NQMatrixViewAnswers.h"
#include "ui/NQSelfServedTable.h"

#include <algorithm>
#include <numbers>

namespace {

// Main thread only, like every view.
std::string& sharedSectionIdentifier() {
    // One string for all matrix views, made on first use.
    static std::string identifier = NQMatrixView::kDefaultSectionIdentifier;
    return identifier;
}

// A strip's row with no cell of the data source.
constexpr const char* kBlankCellIdentifier = "NQMatrixViewBlankCell";

using nq_matrix::stripInRow;

} // namespace

NQMatrixView::NQMatrixView(const ui::Rect& frame) : ui::TableView(frame) {
    nq_table::styleGridTable(*this, false);
    setBackgroundColor(ui::Color::clearColor());
}

// Kept out of the constructor, where no shared_ptr owns the view yet and weak_from_this() is still
// empty.
void NQMatrixView::didMake() {
    nq_table::serveTable(*this, this);
}

const std::string& NQMatrixView::sectionIdentifier() {
    return sharedSectionIdentifier();
}

NQHorizontalTableCell_iPhone* NQMatrixView::stripOf(ui::TableView* tableView) const {
    return nq_matrix::stripOf(*this, tableView);
}

// --- Strips and cells ---

void NQMatrixView::scrollToMatrixCellAtIndexPath(ns::IndexPath indexPath, ui::TableViewScrollPosition position,
                                                 bool animated) {
    // Asks the data source for the current count, which also refreshes rowNumber_. Only the outer
    // table is scrolled; indexPath.row plays no part.
    if (indexPath.section < 0 || indexPath.section >= numberOfSectionsInTableView(this)) {
        return;
    }
    scrollToRowAtIndexPath({indexPath.section, 0}, position, animated);
}

// --- The tables' questions ---

int NQMatrixView::numberOfSectionsInTableView(ui::TableView* tableView) {
    // A strip is one section whose rows are the matrix's columns.
    if (stripOf(tableView)) {
        return 1;
    }
    auto ds = matrixDataSource();
    // A negative count is taken as 0.
    rowNumber_ = ds ? std::max(0, ds->numberOfSectionsInMatrixView(this)) : 0;
    return rowNumber_;
}

int NQMatrixView::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    return nq_matrix::rowsOfTable(*this, tableView);
}

double NQMatrixView::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    auto ds = matrixDataSource();
    auto* strip = stripOf(tableView);
    if (!strip) {
        // The outer row's height is also the strip's thickness. Negative answers become 0, as do
        // all heights without a data source.
        cellHeight_ = ds ? std::max(0.0, ds->matrixCellHeightHeightForRowAtIndexPath(this, indexPath)) : 0;
        return cellHeight_;
    }
    if (ds) {
        // The strip is turned, so its row height is the column's width on screen. Row 4 of the
        // strip for section 2 asks about (2, 4). Without a data source the last known width is
        // returned.
        cellWidth_ = std::max(
            0.0, ds->matrixCellWidthWidthForRowAtIndexPath(this, {strip->horizontalRowNumber(), indexPath.row}));
    }
    return cellWidth_;
}

double NQMatrixView::tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) {
    return nq_matrix::headerHeight(*this, tableView, section);
}

std::shared_ptr<ui::View> NQMatrixView::tableViewViewForHeaderInSection(ui::TableView* tableView, int section) {
    return nq_matrix::headerView(*this, tableView, section);
}

std::shared_ptr<ui::TableViewCell> NQMatrixView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                ns::IndexPath indexPath) {
    auto* strip = stripOf(tableView);
    if (!strip) {
        return outerRow(indexPath.section);
    }
    // The strip's own path has section 0, so the matrix section has to come from the strip.
    const int section = strip->horizontalRowNumber();
    std::shared_ptr<ui::TableViewCell> cell;
    if (auto ds = matrixDataSource()) {
        cell = ds->matrixViewSectionTableViewMatrixCellForIndexPath(this, strip, {section, indexPath.row});
    }
    // A null answer would leave the strip without a cell for a row it has counted.
    return cell ? cell : nq_matrix::blankCell(*strip, kBlankCellIdentifier);
}

// Reuses a pooled row together with its strip, or builds both. A reused strip keeps the frame and
// scroll settings it was made with; only its offset, section and content are renewed.
std::shared_ptr<ui::TableViewCell> NQMatrixView::outerRow(int section) {
    std::string identifier;
    auto row = nq_matrix::dequeueOuterRow(*this, sharedSectionIdentifier(), section, identifier);
    if (row) {
        if (auto strip = stripInRow(*row)) {
            // Every reused strip starts at its first cell.
            strip->setContentOffset({0, 0});
            // Must precede the reload, because the questions the reload raises read the section
            // from the strip.
            strip->setHorizontalRowNumber(section);
            strip->reloadData();
        }
        return row;
    }
    // Carries the identifier used for the dequeue above, so that the row can be found again for
    // reuse.
    row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    row->setBackgroundColor(ui::Color::clearColor());
    makeStrip(*row, section);
    return row;
}

// Creates the strip for a new outer row. Its settings come from the delegate and data source once,
// here, and are not asked again when the row is reused.
void NQMatrixView::makeStrip(ui::TableViewCell& row, int section) {
    auto ds = matrixDataSource();
    auto dg = matrixDelegate();
    if (ds) {
        // Asked afresh, since cellHeight_ may still hold the height of another section measured
        // last.
        cellHeight_ = std::max(0.0, ds->matrixCellHeightHeightForRowAtIndexPath(this, {section, 0}));
    }
    const double h = cellHeight_;
    auto strip = std::make_shared<NQHorizontalTableCell_iPhone>(
        ui::Rect(0, 0, h, ui::Screen::mainScreen()->bounds().size.height));
    strip->setBackgroundColor(ui::Color::clearColor());
    // For h = 150 the right inset is 142, which pushes the indicator to the strip's left edge;
    // after the turn that is the bottom edge.
    strip->setScrollIndicatorInsets({0, 0, 0, h - 8});
    // The strip's vertical indicator appears horizontal on screen, hence the delegate question's
    // name. It is shown when there is no delegate.
    strip->setShowsVerticalScrollIndicator(dg ? dg->matrixViewAllowShowHorizontalScrollIndicator(this) : true);
    strip->setShowsHorizontalScrollIndicator(false);
    if (dg) {
        // No answer leaves the table's own scroll setting in place.
        if (auto allow = dg->matrixViewAllowSectionScrolled(this)) {
            strip->setScrollEnabled(*allow);
        }
    }
    const std::optional<bool> always = dg ? dg->matrixViewAllowSectionAlwaysScrolled(this) : std::nullopt;
    // Any answer, true or false, switches scrolling on and so outweighs the setting above. The
    // value itself decides only the bounce, along the strip's vertical axis, which is sideways on
    // screen.
    if (always) {
        strip->setAlwaysBounceVertical(*always);
        strip->setScrollEnabled(true);
    } else {
        strip->setAlwaysBounceHorizontal(false);
        strip->setAlwaysBounceVertical(false);
    }
    // The turn comes before the frame, because the frame is given in the row's coordinates: as
    // wide as the view and h high. Within its own coordinates the strip is then h wide and as tall
    // as the view is wide.
    strip->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    strip->setFrame(ui::Rect(0, 0, frame().size.width, h));
    if (always) {
        strip->setScrollEnabled(true);
    }
    if (ds) {
        ds->matrixCellBackgroundColorCell(this, strip.get());
    } else {
        strip->setBackgroundColor(ui::Color::clearColor());
    }
    strip->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    strip->setSeparatorColor(ui::Color::clearColor());
    nq_table::serveTable(*strip, this);
    // Section and tag are in place before the strip joins the row: the answers need the section,
    // and stripInRow finds the strip by its tag.
    strip->setHorizontalRowNumber(section);
    strip->setTag(NQHorizontalTableCell_iPhone::kStripTag);
    strip->setContentOffset({0, 0});
    row.addSubview(strip);
}

void NQMatrixView::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    auto* strip = stripOf(tableView);
    // A tap on an outer row itself selects nothing.
    if (!strip) {
        return;
    }
    // The delegate may let go of this view, or reload it and pool the strip.
    const auto keep = weak_from_this().lock();
    auto keepStrip = strip->shared_from_this();
    const int section = strip->horizontalRowNumber();
    const int row = indexPath.row;
    // Runs before the delegate call, so the delegate already meets the new selection. Note the
    // fields: selectedColumnNumber_ holds the section and selectedRowNumber_ the position in the
    // strip.
    nq_matrix::moveSelection(*this, section, row, selectedColumnNumber_, selectedRowNumber_);
    if (auto dg = matrixDelegate()) {
        dg->matrixViewDidSelectCellAtIndexPath(this, {section, row});
    }
    // Asked again after the delegate call, which may have changed the selection. Deselecting keeps
    // the cell from staying highlighted, while the remembered position remains.
    if (auto selected = strip->indexPathForSelectedRow()) {
        strip->deselectRowAtIndexPath(*selected, true);
    }
}

// --- Scrolling of any table ---

void NQMatrixView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    nq_matrix::reportScroll(*this, scrollView);
}

void NQMatrixView::scrollViewWillBeginDragging(ui::ScrollView* scrollView) {
    nq_matrix::forwardWillBeginDragging(scrollDelegate(), scrollView);
}

void NQMatrixView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) {
    nq_matrix::forwardDidEndDragging(scrollDelegate(), scrollView, decelerate);
}

void NQMatrixView::scrollViewWillBeginDecelerating(ui::ScrollView* scrollView) {
    nq_matrix::forwardWillBeginDecelerating(scrollDelegate(), scrollView);
}

void NQMatrixView::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    nq_matrix::forwardDidEndDecelerating(scrollDelegate(), scrollView);
}
