/*
 * Builds the episode pane's columns and table, slides them between an open and a folded layout,
 * and turns taps and scrolls into calls on the play controller. isEpisodeListDisplayed_ drives the
 * layout: a switch sets it first, then resetLayout places the columns and resetLayOutFinished
 * moves the pane among its siblings. The mode lives in the data source, and the buttons' selected
 * state is read back from there. The constructor builds the views; didMake must follow to connect
 * the table and the buttons. placing_ tells the pane's own scrolling from the user's.
 */
#include "Player/code/PlayerControls/NQFSEpisodeView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "Player/code/PlayerControls/NQFSEpisodeDataSource.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "ui/NQButtonEx.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr double kDownloadRowHeight = 34;
constexpr double kRegionHeaderHeight = NQFSEpisodeRegionCell::kHeaderHeight;

std::shared_ptr<NQButtonEx> downloadButton(const ui::Rect& frame) {
    return NQButtonEx::
        NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
            frame, "", "mp_download.png", "mp_download.png", "mp_downloaded.png", "mp_download_disable.png");
}

void setX(ui::View& view, double x) {
    ui::Rect frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

} // namespace

// Builds the pane in its open layout, matching isEpisodeListDisplayed_ = true. Both pointers are
// moved into members first, so the body must read the members, not the emptied parameters.
NQFSEpisodeView::NQFSEpisodeView(const ui::Rect& frame, std::shared_ptr<NQFSEpisodeDataSource> dataSource,
                                 std::weak_ptr<NQPlayControlDelegate> playControlDelegate)
    : ui::View(frame), episodeDataSource_(std::move(dataSource)), playControlDelegate_(std::move(playControlDelegate)) {
    const double W = frame.size.width;
    const double H = frame.size.height;
    setBackgroundColor(ui::Color::clearColor());

    viewActionDownload_ = std::make_shared<ui::View>(ui::Rect(W - kColumnWidth, 105, kColumnWidth, kDownloadRowHeight));
    addBackGroudImage(*viewActionDownload_, ui::Image::imageNamed("PopSelectSingleRight.png"));
    addSubview(viewActionDownload_);
    btnDownloadSingle_ = downloadButton(ui::Rect(0, 0, kColumnWidth, kDownloadRowHeight));
    viewActionDownload_->addSubview(btnDownloadSingle_);

    // Centred vertically: with H 320 the column starts at (320 - 68) / 2 = 126.
    viewAction_ = std::make_shared<ui::View>(ui::Rect(0, (H - kActionHeight) / 2, kColumnWidth, kActionHeight));
    addBackGroudImage(*viewAction_, ui::Image::imageNamed("mp_playlistAndDetailSubview_bg.png"));
    addSubview(viewAction_);

    btnPlay_ = std::make_shared<NQButtonEx>(ui::Rect(7, 0, kColumnWidth, kActionHeight));
    btnPlay_->setBackgroundColor(ui::Color::clearColor());
    // The qualified call runs ui::View's own setOpaque and bypasses any override in NQButtonEx;
    // the setHidden calls on the download buttons do the same.
    btnPlay_->ui::View::setOpaque(false);
    auto playBack = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mp_odum_button_bg.png"));
    playBack->setFrame(ui::Rect(0, 0, kColumnWidth, kActionHeight));
    btnPlay_->addSubview(playBack);
    btnPlay_->setTitleForState(kPlayTitle, ui::ControlStateNormal);
    btnPlay_->setTitleColorForState(ui::Color::rgb255(39, 39, 39), ui::ControlStateNormal);
    odumArrow_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mp_odum_arrow.png"));
    odumArrow_->setFrame(ui::Rect(12, 27, 10, 14));
    btnPlay_->addSubview(odumArrow_);
    viewAction_->addSubview(btnPlay_);

    btnDownload_ = downloadButton(ui::Rect(0, kDownloadRowHeight, kColumnWidth, kDownloadRowHeight));
    btnDownload_->setEnabled(false);
    btnDownload_->ui::View::setHidden(true);
    viewAction_->addSubview(btnDownload_);

    // Starts 1 point inside the column, at 83 - 1 = 82, so no gap shows between the two;
    // resetLayout keeps the same overlap.
    viewEpisodeContainer_ =
        std::make_shared<ui::View>(ui::Rect(viewAction_->frame().maxX() - 1, 0, kContainerWidth, H));
    addBackGroudImage(*viewEpisodeContainer_, ui::Image::imageNamed("mp_odum_bg"));
    addSubview(viewEpisodeContainer_);
    tableEpisode_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, kContainerWidth, H));
    tableEpisode_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tableEpisode_->setBackgroundColor(ui::Color::clearColor());
    tableEpisode_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableEpisode_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(episodeDataSource_));
    viewEpisodeContainer_->addSubview(tableEpisode_);

    isEpisodeListDisplayed_ = true;
    bringSubviewToFront(viewEpisodeContainer_.get());
    refreshBtnsState();
}

// Connects what needs a weak pointer to this pane: during the constructor no shared owner exists
// yet, so there would be nothing to refer to. The cast in the handler holds because only
// NQButtonEx buttons are registered with it.
void NQFSEpisodeView::didMake() {
    tableEpisode_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    for (const auto& button : {btnPlay_, btnDownload_, btnDownloadSingle_}) {
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { btnClicked(static_cast<NQButtonEx*>(sender)); },
            ui::ControlEventTouchUpInside);
    }
}

NQFSEpisodeView::~NQFSEpisodeView() = default;

// Derives the selection from the data source's type, so it has to run after anything that may
// change that type. No data source counts as 0, the none mode.
void NQFSEpisodeView::refreshBtnsState() {
    const int type = episodeDataSource_ ? episodeDataSource_->episodeType() : 0;
    btnPlay_->setSelected(type == nq_episode::kEpisodeTypePlay);
    btnDownload_->setSelected(type == nq_episode::kEpisodeTypeDownload);
}

void NQFSEpisodeView::updateDownloadState(bool enabled) {
    btnDownload_->setEnabled(enabled);
}

// Stores the new state before moving anything, because resetLayout and resetLayOutFinished both
// read it. With animation, the reordering among siblings waits for the slide to end; without, both
// steps run at once.
void NQFSEpisodeView::switchEpisodeDisplayStateWithAnimation(bool open, bool animated) {
    // Sent before the check below, so folding an already folded list still tells the controller
    // that the mode is none.
    if (!open) {
        if (auto controller = playControlDelegate()) {
            controller->NQPlayControlSwitchEpisodeType(nq_episode::kEpisodeTypeNone);
        }
    }
    // Nothing slides when the state already matches, but the order among siblings is still
    // restored.
    if (open == isEpisodeListDisplayed_) {
        resetLayOutFinished();
        return;
    }
    isEpisodeListDisplayed_ = open;
    if (animated) {
        ui::View::animate(
            kSlideDuration, [this] { resetLayout(); }, ns::guard(this, [this](bool) { resetLayOutFinished(); }));
    } else {
        resetLayout();
        resetLayOutFinished();
    }
    // Clearing the mode makes the next tap on btnPlay_ take the opening path of btnClicked, which
    // asks the controller for play mode again. With play left here, that tap would only toggle the
    // list.
    if (!open && episodeDataSource_) {
        episodeDataSource_->updateEpisodeType(nq_episode::kEpisodeTypeNone);
    }
    refreshBtnsState();
}

// Moves the columns by x alone. With W 400, open puts the button column at 0 and the container at
// 82; folded puts the column at 400 - 83 = 317 and the container at 400, just past the right edge.
void NQFSEpisodeView::resetLayout() {
    const double W = frame().size.width;
    if (isEpisodeListDisplayed_) {
        setX(*viewAction_, 0);
        setX(*viewEpisodeContainer_, viewAction_->frame().size.width - 1);
        odumArrow_->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
    } else {
        setX(*viewAction_, W - viewAction_->frame().size.width);
        setX(*viewEpisodeContainer_, W);
        odumArrow_->setTransform(ui::AffineTransform());
    }
    setX(*viewActionDownload_, W - viewActionDownload_->frame().size.width);
}

// Does nothing until the pane has a superview, since there are no siblings to order before that.
void NQFSEpisodeView::resetLayOutFinished() {
    auto parent = superview();
    if (!parent) {
        return;
    }
    if (isEpisodeListDisplayed_) {
        parent->bringSubviewToFront(this);
    } else {
        parent->sendSubviewToBack(this);
    }
}

void NQFSEpisodeView::reloadEpisode() {
    // A missing data source gives -1, which matches neither style and ends in the hiding branch.
    // The showing branch can therefore use episodeDataSource_ without another check.
    const int style = episodeDataSource_ ? episodeDataSource_->movieShowStyle() : -1;
    if (style == nq_episode::kShowStyleGrid || style == nq_episode::kShowStyleList) {
        viewAction_->setHidden(false);
        viewEpisodeContainer_->setHidden(false);
        viewActionDownload_->setHidden(true);
        btnDownloadSingle_->ui::View::setHidden(true);
        refreshBtnsState();
        // Reloading and scrolling can move the content and so reach scrollViewDidScroll; the flag
        // keeps those moves from being reported to the controller as touches.
        placing_ = true;
        tableEpisode_->reloadData();
        if (episodeDataSource_->episodeType() == nq_episode::kEpisodeTypePlay) {
            scrollToPlayingEpisode();
        }
        placing_ = false;
    } else {
        // A single video (or a style this pane does not know) shows nothing.
        viewAction_->setHidden(true);
        viewEpisodeContainer_->setHidden(true);
        viewActionDownload_->setHidden(true);
        btnDownloadSingle_->ui::View::setHidden(true);
    }
    // Runs for both branches and without animation, so a reload puts the columns straight where
    // isEpisodeListDisplayed_ wants them.
    resetLayout();
    resetLayOutFinished();
}

// Needs a data source and freshly loaded rows: reloadEpisode calls it after reloadData because the
// content height is read here.
void NQFSEpisodeView::scrollToPlayingEpisode() {
    const int page = episodeDataSource_->getCurrentPage();
    const int index = episodeDataSource_->getCurrentVideoIndex();
    const int style = episodeDataSource_->movieShowStyle();
    double y = 0;
    if (page < 0) {
        y = 0;
    } else if (index >= 0) {
        // The closed regions above, the loaded region's header, then the rows before the playing episode.
        y = (page + 1) * kRegionHeaderHeight;
        // Four grid episodes share a row, and the integer division drops the remainder: page 2,
        // index 9 gives three headers plus (9 / 4) * 46 = 92. The list style adds nine full rows
        // instead.
        y += style == nq_episode::kShowStyleList ? index * NQFSEpisodeRegionCell::kListRowHeight : (index / 4) * 46.0;
    } else if (page < 1) {
        // Page 0 gives 0, as no region lies above it. Page 3 takes the next branch and gets 2.5
        // headers.
        y = page * kRegionHeaderHeight;
    } else {
        // Half of the previous region's header stays in sight.
        y = (page - 0.5) * kRegionHeaderHeight;
    }
    const double height = tableEpisode_->frame().size.height;
    // Cuts the target rectangle at the end of the content: y 500, height 320 and content 700 give
    // a rectangle from 500 to 700.
    const double bottom = std::min(y + height, tableEpisode_->contentSize().height);
    lastScrollTarget_ = y;
    tableEpisode_->scrollRectToVisible(ui::Rect(0, y, tableEpisode_->frame().size.width, bottom - y), false);
}

// A tap for the active mode toggles the list. A tap for another mode opens it, which sends the
// controller nothing, and then requests that mode. The buttons are refreshed last, to pick up a
// type the controller may have changed.
void NQFSEpisodeView::btnClicked(NQButtonEx* sender) {
    const int mode = sender == btnDownload_.get() ? nq_episode::kEpisodeTypeDownload : nq_episode::kEpisodeTypePlay;
    if (episodeDataSource_ && episodeDataSource_->episodeType() == mode) {
        switchEpisodeDisplayStateWithAnimation(!isEpisodeListDisplayed_, true);
        return;
    }
    switchEpisodeDisplayStateWithAnimation(true, true);
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlSwitchEpisodeType(mode);
    }
    refreshBtnsState();
}

// Does not pass the request on to ui::View, so the pane's own hidden flag stays as it was. The
// fold happens without a slide.
void NQFSEpisodeView::setHidden(bool hidden) {
    if (hidden) {
        switchEpisodeDisplayStateWithAnimation(false, false);
    }
}

void NQFSEpisodeView::setOpaque(bool opaque) {
    if (!opaque) {
        switchEpisodeDisplayStateWithAnimation(false, false);
    }
}

// The columns are direct subviews, so p and their frames share the pane's coordinates. Folded with
// W 400, a point at x 100 lies in no column and is refused.
bool NQFSEpisodeView::pointInside(ui::Point p, const ui::Event* event) const {
    if (!ui::View::pointInside(p, event)) {
        return false;
    }
    for (const auto& column : {viewAction_, viewEpisodeContainer_, viewActionDownload_}) {
        if (!column->isHidden() && column->frame().contains(p)) {
            return true;
        }
    }
    return false;
}

// The height depends on the item and the show style, so a change to either needs a reloadData to
// show.
double NQFSEpisodeView::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    if (!episodeDataSource_) {
        return 0;
    }
    auto item = episodeDataSource_->itemAtIndexPath(indexPath);
    return NQFSEpisodeRegionCell::heightForRegion(item.get(), episodeDataSource_->movieShowStyle());
}

// Starts a hold that scrollViewDidEndDraggingWillDecelerate releases with NQPlayControlEnd when
// the finger lifts.
void NQFSEpisodeView::scrollViewWillBeginDragging(ui::ScrollView* /*scrollView*/) {
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlBegin();
    }
}

void NQFSEpisodeView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* /*scrollView*/, bool /*decelerate*/) {
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlEnd();
    }
}

void NQFSEpisodeView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // The wheel moves the list with no finger on it: each step is a touch for the controls' hide timer. A drag
    // holds the timer until the finger lifts; the pane's own placing of the list is no touch.
    if (placing_ || scrollView->isTracking() || scrollView->isDragging()) {
        return;
    }
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlEnd();
    }
}

void NQFSEpisodeView::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath indexPath) {
    if (!episodeDataSource_) {
        return;
    }
    const int style = episodeDataSource_->movieShowStyle();
    if (style != nq_episode::kShowStyleGrid && style != nq_episode::kShowStyleList) {
        return;
    }
    auto item = episodeDataSource_->itemAtIndexPath(indexPath);
    if (!item) {
        return;
    }
    if (item->isOpen()) {
        // Both fields change together: isOpen turns false and the item lets go of the page's
        // videos. The controller is not told, so this fold is local to the pane.
        item->currPageIndex = -1;
        item->videoList = nullptr;
        placing_ = true;
        tableEpisode_->reloadData();
        placing_ = false;
        return;
    }
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlSwitchEpisodePage(item->pageIndex);
    }
}
