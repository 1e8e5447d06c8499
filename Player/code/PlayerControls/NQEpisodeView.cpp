/*
 * Lays out a row of page tabs above either a grid or a list and passes the questions of all three
 * subviews on to the data source. A refresh is the centre of it: it reads page size and total,
 * places the subviews, reloads them and then scrolls. Both matrix views call the same methods,
 * which tell them apart by comparing the pointer with the tab view. Taps go the other way, from a
 * subview to the delegate, as a tab number or as a position within the loaded page.
 */
#include "Player/code/PlayerControls/NQEpisodeView.h"

#include "Player/code/Detail/Cells/NQEpisodeMatrixCell.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/Palette.h"

#include <algorithm>
#include <numbers>

namespace {

double screenW() {
    return ui::Screen::mainScreen()->bounds().size.width;
}

// A quarter turn, given to the cells of both matrix views; the list's rows are left as they are.
ui::AffineTransform upright() {
    return ui::AffineTransform::rotation(std::numbers::pi / 2);
}

} // namespace

NQEpisodeView::NQEpisodeView(const ui::Rect& frame, int showStyle) : ui::View(frame), showStyle_(showStyle) {
    const double W = screenW();
    const double height = frame.size.height;
    setUserInteractionEnabled(true);

    tabMatrixView_ = ns::make<NQMatrixView>(ui::Rect(0, 0, W, kTabHeight));
    tabMatrixView_->setBackgroundColor(ui::Color::clearColor());
    tabMatrixView_->setScrollEnabled(true);
    tabMatrixView_->setShowsHorizontalScrollIndicator(false);
    tabMatrixView_->setShowsVerticalScrollIndicator(false);
    tabMatrixView_->setAlwaysBounceVertical(false);
    tabMatrixView_->setBounces(false);
    addSubview(tabMatrixView_);

    // The grid leaves one point free on each side: on a screen 320 wide it gets 318, exactly six
    // cells of 53. The height is held at 0 or more for frames shorter than the tab row. These
    // frames last only until the first full refresh, which sets them again.
    episodeMatrixView_ = ns::make<NQMatrixView>(ui::Rect(1, kTabHeight, W - 2, std::max(0.0, height - kTabHeight)));
    episodeMatrixView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    episodeMatrixView_->setSeparatorColor(ui::Color::rgb255(160, 160, 160));
    episodeMatrixView_->setShowsHorizontalScrollIndicator(false);
    episodeMatrixView_->setHidden(true);
    addSubview(episodeMatrixView_);

    episodeTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTabHeight, W, std::max(0.0, height - kTabHeight)));
    episodeTableView_->setBackgroundColor(ui::Color::clearColor());
    episodeTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    episodeTableView_->setRowHeight(kListRowHeight);
    episodeTableView_->setHidden(true);
    addSubview(episodeTableView_);
}

// The subviews are connected here and not in the constructor because they take a weak pointer to
// this view, which can't exist until a shared pointer owns it.
void NQEpisodeView::didMake() {
    for (const auto& matrix : {tabMatrixView_, episodeMatrixView_}) {
        matrix->setMatrixDataSource(ns::weakSelf<NQMatrixViewDataSource>(this));
        matrix->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
    }
    episodeTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    episodeTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

NQEpisodeView::~NQEpisodeView() = default;

void NQEpisodeView::setFrame(const ui::Rect& frame) {
    // The base class goes first because the refresh computes its heights from bounds(). Until a
    // data source and a delegate are set, the refresh returns early and only the frame changes.
    ui::View::setFrame(frame);
    refreshLayoutAndVideoIndex(0, -1);
}

int NQEpisodeView::numberOfTabs() const {
    // The page size comes from the data source, so 0 is caught before it is used as a divisor.
    if (totalNumber_ < 0 || pageSize_ <= 0) {
        return 0;
    }
    // A total of 130 with pages of 60 gives 2 full tabs and one for the rest, 3 in all; a total of
    // 0 gives none.
    return totalNumber_ / pageSize_ + (totalNumber_ % pageSize_ != 0 ? 1 : 0);
}

std::string NQEpisodeView::tabTitle(int tab) const {
    // The label counts in 60s whatever the page size says; the data source's page size is 60.
    return std::to_string(tab * nq_episode::kPageSize + 1) + "-" +
           std::to_string(std::min((tab + 1) * nq_episode::kPageSize, totalNumber_));
}

// Used for both the column and the label inside it, so the two widths agree. It follows the text,
// which makes "121-180" wider than "1-60".
double NQEpisodeView::tabWidth(int tab) const {
    return ui::TextMeasurer::shared()->sizeOfLine(tabTitle(tab), ui::Font::systemFont(kTabFontSize)).width +
           kTabPadding;
}

void NQEpisodeView::refreshLayoutAndVideoIndex(int tab, int videoIndex) {
    auto ds = episodeViewDataSource();
    if (!ds || !episodeViewDelegate()) {
        return;
    }
    // These three fields are set before any reload because the tab callbacks read them for the
    // number of tabs, their titles and the highlight.
    currentSelectedTab_ = tab;
    pageSize_ = ds->pageSizeInEpisodeView(this);
    totalNumber_ = ds->totalNumberInEpisodeView(this);

    // A total of exactly 60 shows the single tab "1-60"; with 59 the row is hidden and the content
    // moves up to the top.
    const bool showsTabs = totalNumber_ >= nq_episode::kPageSize;
    tabMatrixView_->setHidden(!showsTabs);
    const double top = showsTabs ? kTabHeight : 0;
    const double W = screenW();
    const double height = std::max(0.0, bounds().size.height - top);
    episodeMatrixView_->setFrame(ui::Rect(1, top, W - 2, height));
    episodeTableView_->setFrame(ui::Rect(0, top, W, height));

    if (showStyle_ != nq_episode::kShowStyleGrid) {
        episodeTableView_->setHidden(false);
        tabMatrixView_->reloadData();
        episodeTableView_->reloadData();
        // In download mode the scroll position is left alone, so a refresh after picking an
        // episode doesn't move the list under the user.
        if (episodeType_ != nq_episode::kEpisodeTypeDownload) {
            // Checked against the counts after the reload above, so an index left from a longer
            // page falls back to the top. The section count is tested first, as row counts are
            // only asked of section 0 when it exists.
            if (episodeTableView_->numberOfSections() > 0 && videoIndex >= 0 &&
                videoIndex < episodeTableView_->numberOfRowsInSection(0)) {
                episodeTableView_->scrollToRowAtIndexPath({0, videoIndex}, ui::TableViewScrollPosition::Top, false);
            } else {
                episodeTableView_->setContentOffset(ui::Point{0, 0});
            }
        }
    } else {
        episodeMatrixView_->setHidden(false);
        tabMatrixView_->reloadData();
        episodeMatrixView_->reloadData();
        if (episodeType_ != nq_episode::kEpisodeTypeDownload) {
            // A grid row is a section of the matrix view, so index 15 scrolls to section 2. An
            // index of -1 also divides to 0, hence the separate test for negative values.
            const int row = videoIndex / kGridColumns;
            if (videoIndex < 0 || row >= episodeMatrixView_->numberOfSections()) {
                episodeMatrixView_->setContentOffset(ui::Point{0, 0});
            } else {
                episodeMatrixView_->scrollToRowAtIndexPath({row, 0}, ui::TableViewScrollPosition::Top, false);
            }
        }
    }
    // The tab is stored unchecked above, so it is tested here before scrolling; with no tabs at
    // all nothing is scrolled.
    if (tab >= 0 && tab < numberOfTabs()) {
        tabMatrixView_->scrollToMatrixCellAtIndexPath({0, tab}, ui::TableViewScrollPosition::None,
                                                      ui::TableViewScrollPosition::Middle, false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs and grid

int NQEpisodeView::numberOfSectionsInMatrixView(NQMatrixView* matrixView) {
    if (matrixView == tabMatrixView_.get()) {
        // A negative total gives no section, while a total of 0 gives one empty section.
        return totalNumber_ < 0 ? 0 : 1;
    }
    auto ds = episodeViewDataSource();
    return ds ? ds->numberOfSectionsInEpisodeView(this) : 0;
}

int NQEpisodeView::matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) {
    if (matrixView == tabMatrixView_.get()) {
        return numberOfTabs();
    }
    auto ds = episodeViewDataSource();
    return ds ? ds->episodeViewNumberOfCellsInSection(this, section) : 0;
}

std::shared_ptr<ui::TableViewCell> NQEpisodeView::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    std::shared_ptr<ui::TableViewCell> cell;
    if (matrixView == tabMatrixView_.get()) {
        // Only look and selection style, the same for all tabs, are set when a cell is made.
        // Width, title and colour are set each time, because a reused cell still carries those of
        // another tab.
        cell = sectionTableView->dequeueReusableCellWithIdentifier(kTabCellIdentifier);
        if (!cell) {
            auto tabCell = std::make_shared<NQEpisodeMatrixCell>(ui::TableViewCellStyle::Default, kTabCellIdentifier);
            tabCell->configureForHalfScreenEpisode();
            tabCell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            tabCell->setBackgroundColor(ui::Color::clearColor());
            cell = tabCell;
        }
        if (auto* tabCell = dynamic_cast<NQEpisodeMatrixCell*>(cell.get())) {
            const auto& label = tabCell->contentLabel();
            label->setFrame(ui::Rect(0, 0, tabWidth(indexPath.row), kTabHeight));
            label->setText(tabTitle(indexPath.row));
            label->setTextColor(indexPath.row == currentSelectedTab_ ? palette::brandBlue() : ui::Color::blackColor());
        }
    } else if (auto ds = episodeViewDataSource()) {
        cell = ds->episodeViewSectionTableViewEpisodeCellForIndexPath(this, sectionTableView, indexPath);
    }
    // The cell is null when the grid has no data source or the source returns none; null is then
    // handed back to the matrix view.
    if (cell) {
        cell->setTransform(upright());
    }
    return cell;
}

double NQEpisodeView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) {
    if (matrixView == tabMatrixView_.get()) {
        return tabWidth(indexPath.row);
    }
    return kGridCellSide;
}

double NQEpisodeView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath /*indexPath*/) {
    return matrixView == tabMatrixView_.get() ? kTabHeight : kGridCellSide;
}

void NQEpisodeView::matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) {
    auto dg = episodeViewDelegate();
    // Leaving before the highlight index changes means a tap without a delegate doesn't mark a
    // page that nobody will load.
    if (!dg) {
        return;
    }
    if (matrixView == tabMatrixView_.get()) {
        if (indexPath.row == currentSelectedTab_) {
            return;
        }
        // Stored before the delegate is called, so a refresh made inside the call has the last
        // word on the selected tab, and a second tap on the same tab is dropped above.
        currentSelectedTab_ = indexPath.row;
        dg->episodeViewDidSelectTabAtIndex(this, indexPath.row);
        return;
    }
    // Section 2, row 3 becomes 2 x 6 + 3 = 15, counted from the start of the loaded page. The data
    // source finds its video with the same formula and its own kGridColumns, so both constants
    // must stay equal.
    dg->episodeViewDidSelectItemAtIndex(this, indexPath.section * kGridColumns + indexPath.row);
}

// ---------------------------------------------------------------------------------------------------------------
// List

int NQEpisodeView::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    auto ds = episodeViewDataSource();
    // Negative counts from a data source are raised to 0 before the table sees them, here and in
    // the row count below.
    return ds ? std::max(0, ds->numberOfSectionsInEpisodeView(this)) : 0;
}

int NQEpisodeView::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int section) {
    auto ds = episodeViewDataSource();
    return ds ? std::max(0, ds->episodeViewNumberOfCellsInSection(this, section)) : 0;
}

std::shared_ptr<ui::TableViewCell> NQEpisodeView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                 ns::IndexPath indexPath) {
    std::shared_ptr<ui::TableViewCell> cell;
    if (auto ds = episodeViewDataSource()) {
        cell = ds->episodeViewSectionTableViewEpisodeCellForIndexPath(this, tableView, indexPath);
    }
    // A data source without an answer gets a blank row rather than a hole in the list.
    return cell ? cell : std::make_shared<ui::TableViewCell>();
}

double NQEpisodeView::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath /*indexPath*/) {
    return kListRowHeight;
}

void NQEpisodeView::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    // Rows at or past the album's total are ignored. The index passed on is the position in the
    // loaded page, as for the grid, so the delegate has to add the page's start to get an album
    // position.
    if (indexPath.row >= totalNumber_) {
        return;
    }
    if (auto dg = episodeViewDelegate()) {
        dg->episodeViewDidSelectItemAtIndex(this, indexPath.row);
    }
}
