// The download centre's grids: their data source, what a touch on a tile, its button or its check box does, and
// the folder's opening and closing with their masks, the pinch and the long press.
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/DownloadCellFilling.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "ui/NQAlertView.h"
#include "ui/NQCollectionView.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace {

// Opening a folder runs two of these stages back to back, 0.4 seconds in all, the same as one
// kCloseDuration. A pinch that springs back takes a single stage.
constexpr double kStageDuration = 0.2;
constexpr double kCloseDuration = 0.4;
// The share of a tile's way from the folder to its place by which the first opening stage overruns
// that place. A tile that travels 200 points goes 12 points too far, and the second stage brings
// it back.
constexpr double kOvershoot = 0.06;
constexpr double kRowPitch = 208;
constexpr double kHalfRowPitch = 104;
// A wider pinch is treated as this one, so the tiles spread at most a tenth beyond their normal
// distances.
constexpr double kMaxPinchScale = 1.1;
// Compared with the pinch's last scale: 0.79 closes the folder, while 0.8 lets it spring back
// open.
constexpr double kCloseBelowScale = 0.8;

// A record without a video model, or a model without an id, gives the empty string, so callers
// need no null check of their own.
std::string vidOf(const NQDownloadCommand& record) {
    return record.videoModel ? record.videoModel->id().value_or("") : "";
}

// The result becomes currentMovieId_ when a folder opens, and folderPlace later looks for that
// same string among the main list's ids.
std::string albumIdOf(const NQDownloadCommand& record) {
    return record.movieDetailModel ? record.movieDetailModel->id().value_or("") : "";
}

std::string titleOf(const NQDownloadCommand& record) {
    return record.videoModel ? record.videoModel->nameCn().value_or("") : "";
}

void animateEaseOut(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
    ui::View::animate(duration, 0, ui::ViewAnimationOptionCurveEaseOut, std::move(animations), std::move(completion));
}

} // namespace

// --- Data source ---

int DownloadViewController::numberOfSectionsInCollectionView(NQCollectionView* /*collectionView*/) {
    return 1;
}

int DownloadViewController::collectionViewColumnNumberInSection(NQCollectionView* /*collectionView*/, int /*section*/) {
    return kColumns;
}

// The main grid serves two lists, and the screen mode picks which. fillCell makes the same choice,
// so the two must be changed together, and a mode change needs a reload before count and tiles
// agree.
int DownloadViewController::collectionViewNumberOfCellsInSection(NQCollectionView* collectionView, int /*section*/) {
    if (collectionView == downloadMatrixView_.get()) {
        return static_cast<int>(isItunesMode() ? lists_.imported().size() : lists_.main().entries.size());
    }
    if (collectionView == downloadSubMatrixView_.get()) {
        return static_cast<int>(lists_.folder().records.size());
    }
    return 0;
}

double DownloadViewController::collectionCellWidthWidthForRowAtSectionIndexPath(NQCollectionView* collectionView,
                                                                                int /*section*/,
                                                                                ns::IndexPath /*indexPath*/) {
    return collectionView ? collectionView->frame().size.width / kColumns : 0;
}

// The height is taken from the width as well, which makes the tiles square: a grid 984 points wide
// gives 196.8 by 196.8.
double DownloadViewController::collectionCellHeightHeightForRowAtSectionIndexPath(NQCollectionView* collectionView,
                                                                                  int /*section*/,
                                                                                  ns::IndexPath /*indexPath*/) {
    return collectionView ? collectionView->frame().size.width / kColumns : 0;
}

// Wires the tile's three controls once, when the tile is made. The handlers take the index from
// the button at the moment of the touch, so a tile can later be refilled for another entry without
// touching its targets.
std::shared_ptr<ui::TableViewCell>
DownloadViewController::collectionViewCollectionCellForSectionIndexPath(NQCollectionView* collectionView,
                                                                        int /*section*/, ns::IndexPath indexPath) {
    auto cell = std::make_shared<NQDownloadMatrixCell>();
    const auto control = cell->eventControl();
    if (control->gestureRecognizers().empty()) {
        auto press = std::make_shared<ui::LongPressGestureRecognizer>();
        press->setMinimumPressDuration(kLongPressDuration);
        press->addTarget(
            ns::guard(this, [this](ui::GestureRecognizer& r) { longPressGestureRecognizerStateChanged(r); }), this);
        if (belowSystem7()) {
            control->addGestureRecognizer(press);
        }
    }
    // Each target reads the entry index its control carries at the touch.
    using Handler = void (DownloadViewController::*)(int);
    // The tile's body acts when the finger lifts inside it, whereas the download button and the
    // check box act as soon as they are touched.
    const std::pair<std::shared_ptr<NQUIButton>, std::pair<Handler, unsigned>> targets[] = {
        {control, {&DownloadViewController::cellSelectAction, ui::ControlEventTouchUpInside}},
        {cell->downloadButton(), {&DownloadViewController::switchDownloadState, ui::ControlEventTouchDown}},
        {cell->checkBox(), {&DownloadViewController::switchCheckState, ui::ControlEventTouchDown}},
    };
    for (const auto& [target, action] : targets) {
        const Handler handler = action.first;
        target->addTarget(
            ns::weakSelf(this),
            [this, handler](ui::Control* sender, const ui::Event*) {
                if (auto* button = dynamic_cast<NQUIButton*>(sender)) {
                    (this->*handler)(button->index());
                }
            },
            action.second);
    }
    // In these index paths the section is the grid's row and the row is its column, so {1, 2} is
    // entry 1 * 5 + 2 = 7. cellAt makes the reverse conversion.
    fillCell(*cell, collectionView, indexPath.section * kColumns + indexPath.row);
    return cell;
}

// Refills an existing tile in place and adds no targets or recognizers, since the tile got them
// when it was made.
bool DownloadViewController::collectionViewUpdateCellForSectionIndexPath(NQCollectionView* collectionView,
                                                                         ui::View* cell, int /*section*/,
                                                                         ns::IndexPath indexPath) {
    if (auto* tile = dynamic_cast<NQDownloadMatrixCell*>(cell)) {
        fillCell(*tile, collectionView, indexPath.section * kColumns + indexPath.row);
    }
    return true;
}

// The grid and the screen mode choose the list. The index can be older than the list, so each
// branch checks it against the current size and leaves the content alone when it no longer fits.
void DownloadViewController::fillCell(NQDownloadMatrixCell& cell, NQCollectionView* grid, int index) {
    const auto i = static_cast<std::size_t>(index);
    const bool scrolling = grid && (grid->isDragging() || grid->isDecelerating());
    // A record's own small picture is preferred, with the plain icon as the fallback when it is
    // blank. The last argument is true for a grid at rest, and during a drag or deceleration just
    // when that picture is already cached.
    auto fillRecord = [&](const NQDownloadCommand& record, bool isFolder) {
        const std::string picture = isBlankString(record.subIcon) ? record.icon : record.subIcon;
        download_center::fillRecordCell(cell, record, isFolder, !scrolling || GlobalInterface::isImageCached(picture));
    };
    // Stays empty for imported files and for entries that have gone, which keeps "no played state"
    // apart from "not played".
    std::optional<bool> played;
    bool deleting = false;
    if (grid == downloadMatrixView_.get()) {
        // FolderDeleting is left out on purpose of the main grid's test: a main tile filled behind
        // an open folder must not show delete marks that belong to the folder.
        deleting =
            screenMode_ == DownloadScreenMode::DownloadsDeleting || screenMode_ == DownloadScreenMode::ImportedDeleting;
        if (isItunesMode()) {
            if (i < lists_.imported().size()) {
                download_center::fillImportedFileCell(cell, lists_.imported()[i]);
            }
        } else if (i < lists_.main().entries.size() && lists_.main().entries[i].downloadInfo) {
            const auto& entry = lists_.main().entries[i];
            fillRecord(*entry.downloadInfo, entry.isFold);
            played = lists_.mainPlayed(i);
        }
    } else if (grid == downloadSubMatrixView_.get()) {
        deleting = screenMode_ == DownloadScreenMode::FolderDeleting;
        if (i < lists_.folder().records.size() && lists_.folder().records[i]) {
            fillRecord(*lists_.folder().records[i], false);
            played = lists_.folderPlayed(i);
        }
    }
    // Runs for a tile without a record too, so its position and marks match its present slot.
    // Entry 7 is passed as row 1, column 2.
    download_center::fillPlaceAndMarks(cell, played, deleting, index / kColumns, index % kColumns, index);
    // Set on every fill, false included, so that a refilled tile loses the waiting mark of the
    // file it showed before.
    cell.setWaiting(grid == downloadMatrixView_.get() && isWaitingTile(i));
}

// Compares the path and not a stored index, so the mark follows the file when the imported list is
// rebuilt in another order.
bool DownloadViewController::isWaitingTile(std::size_t index) const {
    return isItunesMode() && waitingImportedTap_ && index < lists_.imported().size() &&
           lists_.imported()[index] == *waitingImportedTap_;
}

// Both sets and clears: each visible tile is tested again, so a mark moves when the waiting path
// changes. Tiles that come into view later get theirs from fillCell.
void DownloadViewController::markWaitingTile() {
    if (!downloadMatrixView_) {
        return;
    }
    for (const auto& item : downloadMatrixView_->visibleCollectionCells()) {
        if (auto cell = std::dynamic_pointer_cast<NQDownloadMatrixCell>(item)) {
            const int index = cell->eventControl()->index();
            // The sign is tested before the cast, because a negative index would turn into a huge
            // unsigned one.
            cell->setWaiting(index >= 0 && isWaitingTile(static_cast<std::size_t>(index)));
        }
    }
}

// Splits the entry index into grid row and column, so entry 7 is looked up at {1, 2}. Callers must
// expect null, as an entry can be listed while its tile is scrolled away.
std::shared_ptr<NQDownloadMatrixCell> DownloadViewController::cellAt(int index) const {
    const auto grid = currentGrid();
    if (!grid || index < 0) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<NQDownloadMatrixCell>(
        grid->collectionCellForRowAtSectionIndexPath(0, {index / kColumns, index % kColumns}));
}

// --- Touches ---

void DownloadViewController::cellSelectAction(int index) {
    if (index < 0) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const auto cell = cellAt(index);
    // In delete mode a tap on the tile's body flips its check mark and neither plays nor opens
    // anything. The deletion itself starts in switchCheckState, from the check box.
    if (isDeleteMode()) {
        if (cell) {
            cell->checkBox()->setSelected(!cell->checkBox()->isSelected());
        }
        return;
    }
    // The delete modes have returned above, so these three branches cover the modes that are left.
    if (screenMode_ == DownloadScreenMode::Folder) {
        if (i < lists_.folder().records.size()) {
            actOnRecord(lists_.folder().records[i], cell);
        }
    } else if (screenMode_ == DownloadScreenMode::Imported) {
        if (i < lists_.imported().size()) {
            playImportedFile(lists_.imported()[i]);
        }
    } else if (screenMode_ == DownloadScreenMode::Downloads && i < lists_.main().entries.size()) {
        const auto& entry = lists_.main().entries[i];
        if (!entry.isFold) {
            actOnRecord(entry.downloadInfo, cell);
            return;
        }
        if (!entry.downloadInfo) {
            return;
        }
        // The order matters here: the id selects the records, the rebuilt list supplies the second
        // grid's tile count, and the animation reloads that grid from it.
        currentMovieId_ = albumIdOf(*entry.downloadInfo);
        lists_.rebuildFolder(currentMovieId_);
        screenMode_ = DownloadScreenMode::Folder;
        openFolderAnimation(index);
    }
}

// Decides by the status of the record held in the list, unlike switchDownloadState, which looks
// the record up again. The tile may be null and is used for nothing but the highlight.
void DownloadViewController::actOnRecord(const std::shared_ptr<NQDownloadCommand>& record,
                                         const std::shared_ptr<NQDownloadMatrixCell>& cell) {
    if (!record) {
        return;
    }
    const std::string vid = vidOf(*record);
    switch (download_center::tapActionForStatus(record->download_status)) {
    case download_center::TapAction::Pause:
        NQFileDownloadManager::pauseDownloadWithMmsid(vid);
        break;
    case download_center::TapAction::Resume:
        ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
        break;
    case download_center::TapAction::Play:
        if (cell) {
            cell->eventControl()->setBackgroundImageForState(GlobalInterface::imageWithColor(palette::brandBlue(0.2)),
                                                             ui::ControlStateHighlighted);
        }
        playMovieWithDownloadInfo(*record);
        break;
    case download_center::TapAction::None:
        break;
    }
}

void DownloadViewController::switchDownloadState(int index) {
    if (index < 0) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    std::shared_ptr<NQDownloadCommand> held;
    if (screenMode_ != DownloadScreenMode::Downloads && screenMode_ != DownloadScreenMode::DownloadsDeleting) {
        if (i < lists_.folder().records.size()) {
            held = lists_.folder().records[i];
        }
    } else if (i < lists_.main().entries.size()) {
        held = lists_.main().entries[i].downloadInfo;
    }
    if (!held) {
        return;
    }
    const std::string vid = vidOf(*held);
    // The list's copy can lag behind the download, so the choice between pause, resume and play
    // rests on a record looked up now. If none is found the touch does nothing.
    const auto fresh = NQDownloadCommand::searchByVID(vid);
    if (!fresh) {
        return;
    }
    const auto cell = cellAt(index);
    auto* center = ns::NotificationCenter::shared().get();
    switch (download_center::tapActionForStatus(fresh->download_status)) {
    case download_center::TapAction::Pause:
        NQFileDownloadManager::pauseDownloadWithMmsid(vid);
        // The button is changed at once instead of at the next refresh: unselected after a pause,
        // selected after a resume.
        if (cell) {
            cell->downloadButton()->setSelected(false);
        }
        break;
    case download_center::TapAction::Resume:
        // Resuming from the button posts two notifications with the same id, where a tap on the
        // tile's body in actOnRecord posts just the first.
        center->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
        center->post(kDownloadSingleFinishNotification, nullptr, ns::Value(vid));
        if (cell) {
            cell->downloadButton()->setSelected(true);
        }
        break;
    case download_center::TapAction::Play:
        playMovieWithDownloadInfo(*fresh);
        break;
    case download_center::TapAction::None:
        break;
    }
}

// The last argument tells the player where the play came from. Imported files pass
// kPlayFromImported and are named by path instead of by video id.
void DownloadViewController::playMovieWithDownloadInfo(const NQDownloadCommand& record) {
    ViewControllerNavManager::enterDownloadedPlay(vidOf(record), titleOf(record), kPlayFromDownload);
}

// One tap can pass through here twice. Without a verdict the first call stores the path and
// returns; answerWaitingImportedTap calls again once there is a verdict, and that call ends in
// playback or the alert.
void DownloadViewController::playImportedFile(const std::string& path) {
    const auto process = NQItunesMovieProcess::sharedItunesMovieProcess();
    if (!process->hasVerdict(path)) {
        // Until its probe answers (within the probe's time limit) neither the rules nor the unplayable mark know
        // the file: the tap waits for it, on a tile that shows it waits, and its probe goes before the folder's
        // others.
        waitingImportedTap_ = path;
        // Follows the assignment because the marking reads the stored path. Tapping a second
        // unprobed file replaces the first, and this call moves the mark to the new tile.
        markWaitingTile();
        process->probeFirst(path);
        if (!process->isRefreshing()) {
            refreshData();
        }
        return;
    }
    // Any tap on a file with a verdict drops the tap that was waiting, so an earlier file cannot
    // start later on top of this one.
    waitingImportedTap_.reset();
    markWaitingTile();
    // The unplayable mark outweighs both support rules. A file without the mark needs just one of
    // the two to say yes.
    if (!process->isUnplayable(path) &&
        (process->isSupportedBySystemPlayer(path) || process->isSupportedByCurrentDevice(path))) {
        ViewControllerNavManager::enterImportedFilePlay(path, "", kPlayFromImported);
        return;
    }
    if (auto alert = NQAlertView::alertWithIdentifier(kUnplayableAlertId, {}, std::string("关闭"), {})) {
        alert->show();
    }
}

void DownloadViewController::answerWaitingImportedTap() {
    if (!waitingImportedTap_) {
        return;
    }
    // This has to be a copy: playImportedFile resets the optional, and a reference into it would
    // dangle while the path is still in use.
    const std::string path = *waitingImportedTap_;
    const auto& listed = lists_.imported();
    if (std::find(listed.begin(), listed.end(), path) == listed.end()) {
        waitingImportedTap_.reset(); // gone from the folder
        markWaitingTile();
        return;
    }
    // Without a verdict the tap is kept, and a later call asks again.
    if (NQItunesMovieProcess::sharedItunesMovieProcess()->hasVerdict(path)) {
        playImportedFile(path);
    }
}

void DownloadViewController::switchCheckState(int index) {
    // Disabled interaction doubles as the lock: it is switched off below until the deletion is
    // done, so a second touch during the shrink is ignored.
    if (!view()->isUserInteractionEnabled() || index < 0) {
        return;
    }
    // What the tile names now: a rebuild during the animation must not shift the deletion to a neighbour.
    std::optional<download_center::EntryKey> key;
    if (isItunesMode()) {
        key = lists_.importedKey(static_cast<std::size_t>(index));
    } else if (isSubFolderMode()) {
        key = lists_.folderKey(static_cast<std::size_t>(index));
    } else {
        key = lists_.mainKey(static_cast<std::size_t>(index));
    }
    const auto cell = cellAt(index);
    if (cell) {
        cell->checkBox()->setSelected(!cell->checkBox()->isSelected());
    }
    // The timer and the touches stay off for the length of the shrink. deleteFinishedAction turns
    // both on again, so every way out from here has to reach it.
    stopRefreshTimer();
    view()->setUserInteractionEnabled(false);
    // The key and the tile are captured by value, so the entry chosen at the touch is the one
    // deleted. The scale is undone because the tile can be shown again for another entry.
    auto finish = ns::guard(this, [this, key, cell] {
        if (key) {
            lists_.deleteEntry(*key);
        }
        if (cell) {
            cell->setTransform(ui::AffineTransform::identity());
        }
        deleteFinishedAction();
    });
    // An entry whose row is off screen has nothing to animate, but it is still deleted, and the
    // timer and touches still come back.
    if (!cell) {
        finish();
        return;
    }
    ui::View::animate(
        kDeleteDuration, 0, ui::ViewAnimationOptionCurveEaseInOut,
        [cell] { cell->setTransform(ui::AffineTransform::scale(0.01, 0.01)); }, [finish](bool) mutable { finish(); });
}

void DownloadViewController::deleteFinishedAction() {
    // Posted rather than called, so the lists are rebuilt after this animation callback has
    // returned, with the timer and touches already restored. The guard covers a controller
    // destroyed in the meantime.
    ns::RunLoop::main().post(ns::guard(this, [this] { updateData(); }));
    startRefreshTimer();
    view()->setUserInteractionEnabled(true);
}

// --- Masks ---

void DownloadViewController::setMaskAlpha(double alpha) {
    // The two masks are complementary: 0.3 gives the top one 0.7 and the bottom one 0.3. The
    // transitions below all end at 1, which leaves the top mask fully transparent.
    const double a = std::clamp(alpha, 0.0, 1.0);
    if (viewAnimationHelperTop_) {
        viewAnimationHelperTop_->setAlpha(1 - a);
    }
    if (viewAnimationHelperBottom_) {
        viewAnimationHelperBottom_->setAlpha(a);
    }
}

// The back button and the segmented control take the same place in turn, so both the hidden flag
// and the alpha are mirrored. They are separate arguments so that the button can be present but
// transparent, (false, 0), before it fades in to (false, 1).
void DownloadViewController::setBackHidden(bool hidden, double alpha) {
    const double b = std::clamp(alpha, 0.0, 1.0);
    if (backButton_) {
        backButton_->setAlpha(b);
        backButton_->setHidden(hidden);
    }
    if (segCategory_) {
        segCategory_->setAlpha(1 - b);
        segCategory_->setHidden(!hidden);
    }
}

// --- Geometry ---

ui::Rect DownloadViewController::onScreenRect(const NQCollectionView& grid, int index) const {
    // A tile at content height 416 in a grid scrolled by 300 gives 116. Taking the offset off lets
    // tiles of two differently scrolled grids be compared, which the folder animations rely on.
    ui::Rect rect = grid.rectForRowAtSectionIndexPath(0, {index / kColumns, index % kColumns});
    const ui::Point offset = grid.contentOffset();
    rect.origin.x -= offset.x;
    rect.origin.y -= offset.y;
    return rect;
}

// The position found in ids is used directly as the tile's index, so the main list must keep ids
// and entries in the same order, and the grid must have been reloaded since the last rebuild.
std::pair<ui::Rect, std::shared_ptr<NQDownloadMatrixCell>> DownloadViewController::folderPlace() const {
    const auto& ids = lists_.main().ids;
    const auto it = std::find(ids.begin(), ids.end(), currentMovieId_);
    if (it == ids.end()) {
        return {ui::Rect{}, nullptr};
    }
    const int i = static_cast<int>(it - ids.begin());
    // The rectangle is valid even when the album's row is scrolled off screen, while the tile is
    // then null, so callers test the tile separately.
    return {onScreenRect(*downloadMatrixView_, i),
            std::dynamic_pointer_cast<NQDownloadMatrixCell>(
                downloadMatrixView_->collectionCellForRowAtSectionIndexPath(0, {i / kColumns, i % kColumns}))};
}

// A snapshot for the animations: the shared pointers keep the tiles alive until the last stage,
// and each index is fixed now, even if its tile is refilled meanwhile.
std::vector<std::pair<int, std::shared_ptr<NQDownloadMatrixCell>>> DownloadViewController::visibleFolderCells() const {
    std::vector<std::pair<int, std::shared_ptr<NQDownloadMatrixCell>>> cells;
    for (const auto& item : downloadSubMatrixView_->visibleCollectionCells()) {
        if (auto cell = std::dynamic_pointer_cast<NQDownloadMatrixCell>(item)) {
            cells.emplace_back(cell->eventControl()->index(), cell);
        }
    }
    return cells;
}

// --- Opening and closing a folder ---

void DownloadViewController::openFolderAnimation(int index) {
    // Both grids must be visible during the opening: the folder's tiles are stacked on the album's
    // tile, spread slightly past their places, then settle. The main grid is hidden again at the
    // end.
    downloadMatrixView_->setHidden(false);
    downloadSubMatrixView_->setHidden(false);
    setMaskAlpha(1);
    setBackHidden(false, 0);
    // Reload and scroll to the top come before any measuring, since the visible tiles and their
    // on-screen rectangles depend on both.
    downloadSubMatrixView_->reloadData();
    downloadSubMatrixView_->setContentOffset({0, 0});
    const ui::Rect folder = onScreenRect(*downloadMatrixView_, index);
    const auto cells = visibleFolderCells();
    for (const auto& [i, cell] : cells) {
        const ui::Rect r = onScreenRect(*downloadSubMatrixView_, i);
        cell->setAlphaForTitle(0);
        // Moves the tile from its own place onto the folder. With the folder at (400, 200) and the
        // tile's place at (600, 200), the shift is (-200, 0).
        cell->setTransform(
            ui::AffineTransform::translation(folder.origin.x - r.origin.x, folder.origin.y - r.origin.y));
    }
    const auto folderCell = std::dynamic_pointer_cast<NQDownloadMatrixCell>(
        downloadMatrixView_->collectionCellForRowAtSectionIndexPath(0, {index / kColumns, index % kColumns}));
    // The stacked tiles stand in for the album's tile, which would otherwise show through as they
    // leave it. The last stage shows it again.
    if (folderCell) {
        folderCell->setHidden(true);
    }
    // The timer stops so that a periodic refresh does not disturb the tiles while they move.
    isInAnimation_ = true;
    stopRefreshTimer();
    animateEaseOut(
        kStageDuration,
        [this, cells, folder] {
            setMaskAlpha(0);
            setBackHidden(false, 1);
            for (const auto& [i, cell] : cells) {
                const ui::Rect r = onScreenRect(*downloadSubMatrixView_, i);
                cell->setAlphaForTitle(1);
                // The way from the folder is continued a little: for a tile 200 points to the
                // right of it the shift is 200 * 0.06 = 12 points beyond its place.
                cell->setTransform(ui::AffineTransform::translation((r.origin.x - folder.origin.x) * kOvershoot,
                                                                    (r.origin.y - folder.origin.y) * kOvershoot));
            }
        },
        ns::guard(this, [this, cells, folderCell](bool) {
            animateEaseOut(
                kStageDuration,
                [cells] {
                    for (const auto& [i, cell] : cells) {
                        cell->setAlphaForTitle(1);
                        cell->setTransform(ui::AffineTransform::identity());
                    }
                },
                ns::guard(this, [this, cells, folderCell](bool) {
                    if (folderCell) {
                        folderCell->setHidden(false);
                    }
                    isInAnimation_ = false;
                    startRefreshTimer();
                    // The pinch is attached once the tiles have settled, so it cannot begin during
                    // the opening.
                    addPanGestureToSubMatrixView();
                    downloadSubMatrixView_->setHidden(false);
                    // The folder grid now stands alone, and the masks return to their resting
                    // values in the same step.
                    downloadMatrixView_->setHidden(true);
                    setMaskAlpha(1);
                    setBackHidden(false, 1);
                    for (const auto& [i, cell] : cells) {
                        cell->setAlphaForTitle(1);
                        cell->setTransform(ui::AffineTransform::identity());
                    }
                    refreshDeleteStatus();
                }));
        }));
}

void DownloadViewController::closeFolder() {
    // Downloads may have changed while the folder was open. The main list and grid are renewed
    // before folderPlace, which searches that list and needs a tile of the reloaded grid.
    lists_.rebuildMain();
    orderByDownloadHistoryStamp();
    downloadMatrixView_->reloadData();
    downloadMatrixView_->setHidden(false);
    downloadSubMatrixView_->setHidden(false);
    setMaskAlpha(0);
    setBackHidden(false, 1);
    // If the album is no longer listed, the rectangle is zero and the tile null: the tiles then
    // gather at the grid's top left corner and no tile is hidden.
    const auto place = folderPlace(); // copies, not bindings: the lambdas below capture them
    const ui::Rect folder = place.first;
    const auto folderCell = place.second;
    backButton_->setUserInteractionEnabled(true);
    // Closing also leaves delete mode, so the button returns to its edit title. The mode itself
    // changes in endFolderClosing, after the animation.
    deleteButton_->markUnSelected(std::string(kEditTitle));
    const auto cells = visibleFolderCells();
    if (folderCell) {
        folderCell->setHidden(true);
    }
    isInAnimation_ = true;
    stopRefreshTimer();
    animateEaseOut(
        kCloseDuration,
        [this, cells, folder] {
            setBackHidden(true, 0);
            setMaskAlpha(1);
            for (const auto& [i, cell] : cells) {
                const ui::Rect r = onScreenRect(*downloadSubMatrixView_, i);
                cell->setAlphaForTitle(0);
                cell->setTransform(
                    ui::AffineTransform::translation(folder.origin.x - r.origin.x, folder.origin.y - r.origin.y));
            }
        },
        ns::guard(this, [this, cells, folderCell](bool) {
            if (folderCell) {
                folderCell->setHidden(false);
            }
            // The tiles go back to their normal state for the next opening. The grid is hidden in
            // this same callback, so their jump back is not seen.
            for (const auto& [i, cell] : cells) {
                cell->setAlphaForTitle(1);
                cell->setTransform(ui::AffineTransform::identity());
            }
            endFolderClosing();
            refreshDeleteStatus();
        }));
}

// The folder is closed: the main grid shows the downloads and the timer runs again.
void DownloadViewController::endFolderClosing() {
    // Shared by the back button's closing and the pinch's. The mode is set before the timer
    // starts, so a tick finds the page already in the main grid's mode.
    isInAnimation_ = false;
    screenMode_ = DownloadScreenMode::Downloads;
    lists_.closeFolder();
    startRefreshTimer();
    deleteButton_->setHidden(false);
    setMaskAlpha(1);
    setBackHidden(true, 0);
    downloadMatrixView_->setHidden(false);
    downloadSubMatrixView_->setHidden(true);
}

// --- Pinch and long press ---

void DownloadViewController::addPanGestureToSubMatrixView() {
    if (!panGesture_ || !belowSystem7() || !downloadSubMatrixView_) {
        return;
    }
    const auto& attached = downloadSubMatrixView_->gestureRecognizers();
    // The opening and a pinch that springs back both attach the recognizer, so this search keeps
    // it from being added twice.
    if (std::find(attached.begin(), attached.end(), panGesture_) == attached.end()) {
        downloadSubMatrixView_->addGestureRecognizer(panGesture_);
    }
}

void DownloadViewController::removePanGestureFromSubMatrixView() {
    if (panGesture_ && downloadSubMatrixView_) {
        downloadSubMatrixView_->removeGestureRecognizer(panGesture_.get());
    }
}

void DownloadViewController::scalePiece(ui::PinchGestureRecognizer& pinch) {
    if (pinch.view() != downloadSubMatrixView_) {
        return;
    }
    const auto& grid = *downloadSubMatrixView_;
    const double pitch = grid.frame().size.width / kColumns;
    switch (pinch.state()) {
    case ui::GestureRecognizerState::Began: {
        isInAnimation_ = true;
        stopRefreshTimer();
        // The same preparation as in closeFolder, because the main grid shows through while the
        // tiles gather and the pinch may end in a close.
        lists_.rebuildMain();
        downloadMatrixView_->reloadData();
        if (const auto folderCell = folderPlace().second) {
            folderCell->setHidden(true);
        }
        downloadMatrixView_->setHidden(false);
        downloadSubMatrixView_->setHidden(false);
        setBackHidden(false, 1);
        const auto cells = visibleFolderCells();
        const int n = static_cast<int>(cells.size());
        // With no visible tile there is nothing to anchor to. The zero points do no harm, as the
        // loop over the tiles then has nothing to move.
        if (n == 0) {
            pinchOrigin_ = {0, 0};
            pinchPivot_ = {0, 0};
            break;
        }
        const ui::Rect r0 =
            grid.rectForRowAtSectionIndexPath(0, {cells.front().first / kColumns, cells.front().first % kColumns});
        const ui::Point offset = grid.contentOffset();
        // The visible tiles are taken as a block of m columns and k rows whose centre is the
        // pivot. Three tiles give 3 by 1; seven give 5 by (7 + 4) / 5 = 2, so the pivot lies two
        // and a half pitches right of the first tile's corner and 208 points below it.
        const int m = n <= 4 ? n : 5;
        const int k = n <= 4 ? 1 : (n + 4) / 5;
        // The origin stays in content coordinates and the pivot is stored on screen. The Changed
        // step therefore subtracts the offset from the origin but not from the pivot.
        pinchOrigin_ = r0.origin;
        pinchPivot_ = {r0.origin.x + pitch * m / 2 - offset.x, r0.origin.y + kHalfRowPitch * k - offset.y};
        break;
    }
    case ui::GestureRecognizerState::Changed:
        // With a finger lifted there is no pinch left to follow, so the step falls through and is
        // handled as the end of the gesture.
        if (pinch.numberOfTouches() >= 2) {
            downloadSubMatrixView_->setFrame({20, 113, 984, 541});
            const double s = std::min(pinch.scale(), kMaxPinchScale);
            const ui::Point offset = downloadSubMatrixView_->contentOffset();
            ui::Point t = pinch.locationInView(downloadSubMatrixView_.get());
            // The location arrives in content coordinates, and taking off the offset makes it
            // comparable with the stored pivot.
            t.x -= offset.x;
            t.y -= offset.y;
            const auto cells = visibleFolderCells();
            const int first = cells.empty() ? 0 : cells.front().first;
            for (const auto& [i, cell] : cells) {
                // Steps are counted from the first visible tile, the one whose origin was stored:
                // with entry 5 first, entry 7 is two columns over in the same row.
                const int dc = i % kColumns - first % kColumns;
                const int dr = i / kColumns - first / kColumns;
                const double cx = pinchOrigin_.x + dc * pitch - offset.x + pitch / 2;
                const double cy = pinchOrigin_.y + dr * kRowPitch - offset.y + kRowPitch / 2;
                // Places the tile's centre at the fingers plus s times its distance from the
                // pivot, so tiles gather without shrinking. With the fingers on the pivot and s =
                // 0.5, a tile 200 points left of it moves 100 right; at s = 1 the block just
                // follows the fingers.
                cell->setTransform(
                    ui::AffineTransform::translation(t.x - pinchPivot_.x + (1 - s) * (pinchPivot_.x - cx),
                                                     t.y - pinchPivot_.y + (1 - s) * (pinchPivot_.y - cy)));
                cell->setAlphaForTitle(s < 1 ? s : 1);
            }
            // Below 1 the page fades towards the main grid in step with the pinch: at 0.7 the mask
            // value is 0.3 and the back button's alpha 0.7. From 1 upwards it looks fully open.
            if (s < 1) {
                setMaskAlpha(1 - s);
                setBackHidden(false, s);
            } else {
                setMaskAlpha(0);
                setBackHidden(false, 1);
            }
            break;
        }
        [[fallthrough]];
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
    case ui::GestureRecognizerState::Failed:
        // Detached first, so the same gesture cannot drive the tiles while the final animation
        // runs. A spring back attaches it again, and after a close the next opening does.
        removePanGestureFromSubMatrixView();
        scaleFinished(pinch.scale() < kCloseBelowScale);
        break;
    default:
        break;
    }
}

void DownloadViewController::scaleFinished(bool close) {
    const auto cells = visibleFolderCells();
    // Relies on the main list and grid that scalePiece renewed when the pinch began.
    const auto place = folderPlace(); // copies, not bindings: the lambdas below capture them
    const ui::Rect folder = place.first;
    const auto folderCell = place.second;
    if (close) {
        // The tiles start from wherever the pinch left them, so the closing continues the movement
        // of the fingers.
        animateEaseOut(
            kCloseDuration,
            [this, cells, folder] {
                for (const auto& [i, cell] : cells) {
                    const ui::Rect r = onScreenRect(*downloadSubMatrixView_, i);
                    cell->setAlphaForTitle(0);
                    cell->setTransform(
                        ui::AffineTransform::translation(folder.origin.x - r.origin.x, folder.origin.y - r.origin.y));
                }
                setBackHidden(true, 0);
                setMaskAlpha(1);
            },
            ns::guard(this, [this, cells, folderCell](bool) {
                if (folderCell) {
                    folderCell->setHidden(false);
                }
                for (const auto& [i, cell] : cells) {
                    cell->setAlphaForTitle(1);
                    cell->setTransform(ui::AffineTransform::identity());
                }
                endFolderClosing();
            }));
        return;
    }
    // The folder stays open: the screen mode and the folder's list are untouched, and the tiles
    // just return to their places.
    animateEaseOut(
        kStageDuration,
        [this, cells] {
            setBackHidden(false, 1);
            setMaskAlpha(0);
            for (const auto& [i, cell] : cells) {
                cell->setAlphaForTitle(1);
                cell->setTransform(ui::AffineTransform::identity());
            }
        },
        ns::guard(this, [this, folderCell](bool) {
            // Undoes what the pinch's start and end changed: the recognizer is attached again, the
            // album's tile shown, the timer restarted and the main grid hidden.
            addPanGestureToSubMatrixView();
            if (folderCell) {
                folderCell->setHidden(false);
            }
            isInAnimation_ = false;
            startRefreshTimer();
            setMaskAlpha(1);
            setBackHidden(false, 1);
            downloadMatrixView_->setHidden(true);
            downloadSubMatrixView_->setHidden(false);
        }));
}

void DownloadViewController::longPressGestureRecognizerStateChanged(ui::GestureRecognizer& recognizer) {
    // The recognizer reports later states of the same press too. Acting on the first alone
    // switches the mode once per press.
    if (recognizer.state() != ui::GestureRecognizerState::Began) {
        return;
    }
    // The mode changes before the refresh because fillCell derives the delete marks from it.
    switchToDeleteScreenMode(true);
    refreshTable();
    deleteButton_->setHidden(false);
    deleteButton_->markSelected(std::string(kDoneTitle));
}
