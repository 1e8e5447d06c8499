// The detail page's episodes: the play area of the base view and the episode area of the download view, each a
// grid of numbers under a page selector (show style 0) or a list of names (style 1); the page answers the grids'
// and lists' questions, pages by selector, swipe and drag, marks the last-played episode, shows and refreshes each
// episode's download state, queues a download on a tap and deletes one through the long-press delete mode.
#include "DownloadManager/GlobalInterfaceDownloads.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "Player/code/Detail/Cells/NQPlayCell.h"
#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/Detail/NQAlbumTableCell.h"
#include "Player/code/Detail/NQDownloadCell.h"
#include "Player/code/Detail/NQPageSelectCell.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TableViewController.h"
#include "service/MovieDetailModel.h"
#include "service/NQJSONModel.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQMatrixView.h"
#include "ui/NQTableView.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/NQUIButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace nq_episode_cell;

constexpr double kWidth = CommonPopViewController::kPageWidth;
// Twelve cells share the 620-point play grid, about 51.7 points each around a 44-point button; six
// share the 610-point download grid, about 101.7 each around a 90-point button. The row counts,
// the cell widths and the cell indexes must be worked out from the same constant, or a button
// would stand for another episode.
constexpr int kPlayColumns = 12;
constexpr int kDownloadColumns = 6;
constexpr double kPlayRowHeight = 48;
constexpr double kDownloadRowHeight = 50;
constexpr double kSelectorCellWidth = 83;
constexpr double kSelectorHeight = 55;
constexpr double kListRowHeight = 47;
constexpr double kEditRowHeight = 44;
// Four and a half rows of 47 points (4.5 * 47 = 211.5). A list longer than kListShownRows gets
// this height, so a half row shows at its lower edge and the rest is reached by scrolling.
constexpr double kListMaxHeight = 211.5;
constexpr std::size_t kListShownRows = 4;
constexpr double kDownloadAreaHeight = MovieDetailViewController::kFlipViewHeight;
// Reuse looks a cell up by its identifier, so the name answered for a grid, the one used to
// dequeue and the one given to a new cell must be the same constant. Changing one alone would keep
// built cells from being found again.
constexpr const char* kPlayMatrixCell = "playMatrixCell";
constexpr const char* kDownloadMatrixCell = "downloadMatrixCell";
constexpr const char* kPlaySelectCell = "playColumnSelectCell";
constexpr const char* kDownloadSelectCell = "downloadColumnSelectCell";
constexpr const char* kPlayTableCell = "playTableCell";
constexpr const char* kDownloadTableCell = "downloadTableCell";
constexpr int kPaidAlertId = 81;
constexpr int kLowSpaceAlertId = 2;
// Where the fly-in ends: the download tab, in the pop-up's coordinates.
constexpr double kFlyInEndX = 984;
constexpr double kFlyInEndY = 748;
const ui::Color kDownloadingBorder = ui::Color::rgb255(0, 160, 223);

// A missing list and a list without its video array both count as 0, so callers can compare an
// index with the result without testing for null first.
std::size_t videoCount(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? list->videoInfo()->size() : 0;
}

// The share of a download record's file that has arrived, in whole percent (0 without a size).
int progressPercent(const NQDownloadCommand& row) {
    // The sizes are stored as text, and strtoll gives 0 for text that does not start with a
    // number, so an unknown size ends as 0 percent. The division is done in double, because in
    // whole numbers an unfinished file would read 0. 400 of 1600 gives 25, and 2 of 3 is cut down
    // to 66.
    const long long total = std::strtoll(row.file_size.c_str(), nullptr, 10);
    const long long done = std::strtoll(row.download_size.c_str(), nullptr, 10);
    return total > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100) : 0;
}

// An episode needs both its play flag and at least one bit rate. The play grid and the play list
// disable the button of an episode that fails either test.
bool playable(const VideoModel& video) {
    const auto bitRates = video.brList();
    return video.play() && bitRates && !bitRates->empty();
}

std::shared_ptr<ui::LongPressGestureRecognizer> longPressOf(ui::View& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (auto press = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(recognizer)) {
            return press;
        }
    }
    return nullptr;
}

// The process-wide delete-mode slot; main thread only.
std::weak_ptr<NQMovieDownloadButton>& deleteButtonSlot() {
    // The slot holds the button weakly, so it does not keep a closed page's button alive. Once
    // that button is freed, lock() gives null and no delete mode is in force.
    static std::weak_ptr<NQMovieDownloadButton> slot;
    return slot;
}

} // namespace

// The index counts within the held list, not within the album: with only the second page of 60
// loaded, index 0 is the album's 61st episode. A negative index, one past the end, or no list
// gives null, which callers test before use.
std::shared_ptr<VideoModel> MovieDetailViewController::videoAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= videoCount(currVideoList_)) {
        return nullptr;
    }
    return (*currVideoList_->videoInfo())[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------------------------
// The last-played episode

std::string MovieDetailViewController::lastPlayedVid(bool askNetwork) const {
    // The cloud record answers only when the user is logged in and the record has arrived. With
    // askNetwork set, being offline also rules it out and the local history answers instead. Once
    // the cloud branch is taken there is no way back to the local history: a record without a vid
    // gives an empty string.
    const bool cloud = SettingManager::isUserLogin() && cloudPlayHistory_ &&
                       (!askNetwork || NetworkReachability::connectedToNetwork());
    if (cloud) {
        return cloudPlayHistory_->vid.value_or("");
    }
    // This lookup runs for each play cell drawn while the cloud record does not answer, since the
    // cells ask through lastPlayedIndex(true). Anything slower here is paid for during scrolling.
    const auto record = NQPlayHistoryCommand::searchByMovieID(albumId_);
    return record ? record->vid.value_or("") : std::string();
}

int MovieDetailViewController::lastPlayedIndex(bool askNetwork) const {
    const std::string vid = lastPlayedVid(askNetwork);
    // A blank vid and "0" both mean that no episode was played, so neither is searched for. The
    // index returned otherwise is a place in the held list, ready for videoAt or a table row.
    if (isBlankString(vid) || vid == "0" || !currVideoList_) {
        return -1;
    }
    return currVideoList_->indexOfVideoWithVid(vid);
}

// ---------------------------------------------------------------------------------------------------------------
// Building the areas

namespace {

// The grid's rows are strips that scroll sideways: their pans begin under the same finger as a page swipe, which
// still has to see it through.
class AlongsideStrips : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer*,
                                                                             ui::GestureRecognizer*) override {
        return true;
    }
};

const std::shared_ptr<ui::GestureRecognizerDelegate>& alongsideStrips() {
    // The delegate has no state, so one object serves the swipes of all detail pages. The static
    // reference keeps it alive for as long as a recognizer may ask it, and no page has to own it.
    static const std::shared_ptr<ui::GestureRecognizerDelegate> delegate = std::make_shared<AlongsideStrips>();
    return delegate;
}

} // namespace

// Shared by the two episode grids and the two page selectors. The data source methods tell the
// grids apart by comparing pointers with the page's members, so the result must be stored in its
// member before the grid asks anything; until then it is told it has 0 sections. The selectors get
// no swipe, because their own row scrolls sideways.
std::shared_ptr<NQMatrixView> MovieDetailViewController::makeMatrixView(const ui::Rect& frame, bool swipes) {
    auto matrix = ns::make<NQMatrixView>(frame);
    matrix->setBackgroundColor(ui::Color::clearColor());
    matrix->setScrollEnabled(true);
    matrix->setShowsHorizontalScrollIndicator(false);
    matrix->setShowsVerticalScrollIndicator(false);
    matrix->setMatrixDataSource(ns::weakSelf<NQMatrixViewDataSource>(this));
    matrix->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
    if (swipes) {
        // One recognizer is made for each direction, since the handler has to tell a swipe to the
        // next page from one to the previous page. The handler captures a bare this, so it has to
        // stay wrapped in ns::guard.
        for (unsigned direction : {ui::SwipeGestureRecognizerDirectionLeft, ui::SwipeGestureRecognizerDirectionRight}) {
            auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
                ns::guard(this, [this](ui::GestureRecognizer& recognizer) { recognizerFingerSwipe(recognizer); }));
            swipe->setDirection(direction);
            // Left and right as the user sees the grid, not the portrait window's.
            swipe->setMeasuresInViewAxes(true);
            swipe->setDelegate(alongsideStrips());
            matrix->addGestureRecognizer(swipe);
        }
    }
    return matrix;
}

std::shared_ptr<NQTableView> MovieDetailViewController::makeEpisodeTable(const ui::Rect& frame) {
    auto table = ns::make<NQTableView>(frame, ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::clearColor());
    // Paging in scrollViewDidEndDraggingWillDecelerate depends on the list being pulled past its
    // edge. A list shorter than its frame could not reach an offset of -5 without this bounce.
    table->setAlwaysBounceVertical(true);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setFlagBackToTop(true);
    table->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    table->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    return table;
}

// Builds the area once, and does nothing while it exists. The heights are left at 0 here, because
// they depend on the episode count and the show style, which loadViewAlbum works out on each
// refill.
void MovieDetailViewController::buildPlayAlbumView() {
    if (playAlbumView_) {
        return;
    }
    playAlbumView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 0));
    playAlbumView_->setBackgroundColor(ui::Color::clearColor());
    // Centres the 640-point line and the 620-point grid. The floor keeps their left edges on whole
    // points when the difference is odd: 57 spare points give 28, not 28.5.
    const double lineX = std::floor((kWidth - 640) / 2);
    const double gridX = std::floor((kWidth - 620) / 2);
    auto topLine = std::make_shared<ui::ImageView>(ui::Rect(lineX, 0, 640, 1));
    topLine->setImage(ui::Image::imageNamed("broken_line.png"));
    playAlbumView_->addSubview(topLine);
    auto bottomLine = std::make_shared<ui::ImageView>(ui::Rect(lineX, 0, 640, 1));
    bottomLine->setImage(ui::Image::imageNamed("broken_line.png"));
    // The tag lets loadViewAlbum find this line again and move it to the section's new lower edge.
    // The upper line stays at 0 and needs no tag.
    bottomLine->setTag(kSectionBottomLineTag);
    playAlbumView_->addSubview(bottomLine);
    playMatrixContainer_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 0));
    playMatrixContainer_->setBackgroundColor(ui::Color::clearColor());
    playAlbumView_->addSubview(playMatrixContainer_);
    playColumnSelectView_ = makeMatrixView(ui::Rect(gridX, 0, 620, kSelectorHeight), false);
    auto blueLine = std::make_shared<ui::View>(ui::Rect(0, 37, 620, 1));
    blueLine->setBackgroundColor(blue);
    playColumnSelectView_->addSubview(blueLine);
    playMatrixContainer_->addSubview(playColumnSelectView_);
    playMatrixView_ = makeMatrixView(ui::Rect(gridX, 65, 620, 0), true);
    playMatrixContainer_->addSubview(playMatrixView_);
    playTableView_ = makeEpisodeTable(ui::Rect(50, 5, kWidth - 50, 0));
    playAlbumView_->addSubview(playTableView_);
}

// Lets go of the references only; a view that is still inside a flip view stays there until it is
// removed. The members must be dropped together: the build methods test just the outer view, so
// keeping that one while its children are null would make the next refill use null pointers.
void MovieDetailViewController::dropEpisodeAreas() {
    playAlbumView_.reset();
    playMatrixContainer_.reset();
    playColumnSelectView_.reset();
    playMatrixView_.reset();
    playTableView_.reset();
    downloadAlbumView_.reset();
    downloadMatrixContainer_.reset();
    downloadColumnSelectView_.reset();
    downloadMatrixView_.reset();
    downloadTableView_.reset();
}

void MovieDetailViewController::loadViewAlbum(bool scroll) {
    // The episodes are stacked under the information section, so there is nothing to do until that
    // section is in the base view and a detail is held. Calls that come earlier return without a
    // change.
    if (!viewInfo_ || viewInfo_->superview() != flipViewBaseInfo_ || !movieDetail_) {
        return;
    }
    buildPlayAlbumView();
    const int style = showStyle();
    // This count is known before the page arrives, so the section takes its height while the
    // episodes are still loading. In an album of 135, page 0 counts 60 episodes in 5 rows, and the
    // last page counts 15 in 2 rows.
    const int episodes = getcurrentPageNumber();
    const int rows = gridRows(episodes, kPlayColumns);
    double height = 0;
    if (style == 0) {
        // The 85 points are the 65 above the grid, for the page selector and its gap, and 20 below
        // it. 60 episodes in 5 rows give 5 * 48 + 85 = 325 points.
        height = rows * kPlayRowHeight + 85;
    } else if (style == 1) {
        // Until the list arrives the album's total stands in for its length. The clamp at 0
        // matters because a negative total would turn into a huge number when cast to size_t and
        // force the tallest list.
        const std::size_t count =
            currVideoList_ ? videoCount(currVideoList_) : static_cast<std::size_t>(std::max(0, totalCount_));
        // The extra 10 points are the table's margins of 5 above and below. Three rows give 3 * 47
        // + 10 = 151 points, and five rows stop at 221.5, which leaves the table itself 211.5.
        height = count > kListShownRows ? kListMaxHeight + 10 : static_cast<double>(count) * kListRowHeight + 10;
    }
    playAlbumView_->setFrame(ui::Rect(0, playAlbumView_->frame().origin.y, kWidth, height));
    playMatrixContainer_->setFrame(ui::Rect(0, 0, kWidth, height));
    if (auto bottom = playAlbumView_->viewWithTag(kSectionBottomLineTag)) {
        bottom->setFrame(ui::Rect(bottom->frame().origin.x, height - 1, 640, 1));
    }
    int last = lastPlayedIndex(false);
    if (style == 1) {
        playTableView_->setFrame(ui::Rect(50, 5, kWidth - 50, height - 10));
        playMatrixContainer_->setHidden(true);
        // Status 2 draws the held page; with any other value the list is hidden and the loading
        // indicator takes its place. The grid below and the download view follow the same rule, so
        // the status must be set before a refill.
        if (loadVideoListStatus_ == 2) {
            playTableView_->setHidden(false);
            removeVideoListLoading();
            playTableView_->reloadData();
            if (scroll) {
                // With no episode marked and just the first page held, the list goes back to its
                // top, since the reused table may still be scrolled from earlier. With any other
                // page range it keeps its place.
                if (last == -1 && currentPageRange_ == ns::Range{0, 1}) {
                    last = 0;
                }
                // The test and the scroll come after reloadData, because the row count has to be
                // that of the new page. A row the table does not have is skipped.
                if (last >= 0 && last < playTableView_->numberOfRowsInSection(0)) {
                    playTableView_->scrollToRowAtIndexPath({0, last}, ui::TableViewScrollPosition::Top, false);
                }
            }
        } else {
            playTableView_->setHidden(true);
            addVideoListLoading();
        }
    } else if (style == 2) {
        playAlbumView_->removeFromSuperview();
        // The area is added back further down whatever the style is, so for a single video it has
        // to be left with no height and with both the grid container and the list hidden.
        playAlbumView_->setFrame(ui::Rect(0, 0, kWidth, 0));
        playMatrixContainer_->setHidden(true);
        playTableView_->setHidden(true);
    } else {
        playMatrixView_->setFrame(ui::Rect(playMatrixView_->frame().origin.x, 65, 620, rows * kPlayRowHeight));
        playMatrixContainer_->setHidden(false);
        playTableView_->setHidden(true);
        playColumnSelectView_->reloadData();
        if (scroll) {
            // The selector is one row with a cell for each page, so the page number serves as the
            // cell's row. It has to follow the reload, which settles how many cells there are.
            playColumnSelectView_->scrollToMatrixCellAtIndexPath({0, static_cast<int>(currentPageRange_.location)},
                                                                 ui::TableViewScrollPosition::Top,
                                                                 ui::TableViewScrollPosition::Middle, false);
        }
        if (loadVideoListStatus_ == 2) {
            removeVideoListLoading();
            playMatrixView_->reloadData();
            // A finished load without a list hides the grid, so numbers from an earlier page do
            // not stay on screen.
            playMatrixView_->setHidden(!currVideoList_);
        } else {
            playMatrixView_->setHidden(true);
            addVideoListLoading();
        }
    }
    if (playAlbumView_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(playAlbumView_);
    }
    // Runs last, because stacking the sections needs the height that was set above.
    resetContentSize();
}

// Unlike the play area, this one has a fixed height equal to the flip view's 518 points, and the
// grid and the list scroll inside it. It is built once, and loadViewDownload does the refilling.
void MovieDetailViewController::buildDownloadAlbumView() {
    if (downloadAlbumView_) {
        return;
    }
    downloadAlbumView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kDownloadAreaHeight));
    downloadAlbumView_->setBackgroundColor(ui::Color::clearColor());
    auto hint = std::make_shared<ui::Label>(ui::Rect(30, 0, 637, 50));
    hint->setText("长按剧集选择删除下载任务");
    hint->setFont(ui::Font::systemFont(16));
    hint->setTextColor(grey);
    hint->setBackgroundColor(ui::Color::clearColor());
    hint->setTextAlignment(ui::TextAlignment::Right);
    downloadAlbumView_->addSubview(hint);
    downloadMatrixContainer_ = std::make_shared<ui::View>(ui::Rect(0, 82, kWidth, kDownloadAreaHeight - 50));
    downloadMatrixContainer_->setBackgroundColor(ui::Color::clearColor());
    downloadAlbumView_->addSubview(downloadMatrixContainer_);
    downloadColumnSelectView_ =
        makeMatrixView(ui::Rect(std::floor((kWidth - 620) / 2), 0, 620, kSelectorHeight), false);
    downloadMatrixContainer_->addSubview(downloadColumnSelectView_);
    // 370 points hold a little over seven rows of 50. A full page of 60 episodes has 10 rows, or
    // 500 points, so the grid has to scroll inside its frame.
    downloadMatrixView_ = makeMatrixView(ui::Rect(std::floor((kWidth - 610) / 2), 64, 610, 370), true);
    downloadMatrixContainer_->addSubview(downloadMatrixView_);
    // The list starts at 88 and is 518 - 93 = 425 points high, so it ends at 513, just above the
    // line drawn at 517.
    downloadTableView_ = makeEpisodeTable(ui::Rect(50, 88, kWidth - 50, kDownloadAreaHeight - 93));
    downloadAlbumView_->addSubview(downloadTableView_);
    codeRateControl_ = std::make_shared<NQUI7SgementedControl>(ui::Rect(322, 46, 342, 33));
    // Inserting at the current segment count appends, so the order here fixes the meaning of a
    // segment: segment s stands for code 3 - s. chooseBiteRate reads it that way, so the two have
    // to change together.
    for (int code : {3, 2, 1}) {
        codeRateControl_->insertSegmentWithTitleAtIndex(formatBitrateName(code), codeRateControl_->numberOfSegments());
    }
    // Selected before the target is attached, so building the control cannot run chooseBiteRate.
    codeRateControl_->setSelectedSegmentIndex(0);
    codeRateControl_->setTitleSize(18);
    codeRateControl_->setTintColorWithFrame(blue, codeRateControl_->frame());
    codeRateControl_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) { chooseBiteRate(codeRateControl_->selectedSegmentIndex()); },
        ui::ControlEventValueChanged);
    downloadAlbumView_->addSubview(codeRateControl_);
    auto bottomLine = std::make_shared<ui::ImageView>(ui::Rect(28, 517, 640, 1));
    bottomLine->setImage(ui::Image::imageNamed("broken_line.png"));
    bottomLine->setTag(302);
    downloadAlbumView_->addSubview(bottomLine);
}

// Refills the download view from the held page. downloadMovie also ends with it, so that the
// buttons show the state left by the attempt.
void MovieDetailViewController::loadViewDownload() {
    if (!movieDetail_) {
        return;
    }
    buildDownloadAlbumView();
    if (downloadAlbumView_->superview() != flipViewDownload_) {
        flipViewDownload_->addSubview(downloadAlbumView_);
        // The content is 519 points high, one more than kFlipViewHeight, which leaves the scroll
        // view something to drag.
        flipViewDownload_->setContentSize(ui::Size{kWidth, kDownloadAreaHeight + 1});
    }
    const int style = showStyle();
    if (style == 1) {
        downloadMatrixContainer_->setHidden(true);
        if (loadVideoListStatus_ == 2) {
            downloadTableView_->setHidden(false);
            removeVideoListLoading();
            downloadTableView_->reloadData();
        } else {
            downloadTableView_->setHidden(true);
            addVideoListLoading();
        }
    } else if (style == 2) {
        downloadMatrixContainer_->setHidden(true);
        downloadTableView_->setHidden(true);
    } else {
        downloadMatrixContainer_->setHidden(false);
        downloadTableView_->setHidden(true);
        // The reload runs in a later turn of the main loop. dropEpisodeAreas may have let go of
        // the selector by then, hence the second look at the member inside the block.
        ns::dispatchAsyncMain(ns::guard(this, [this] {
            if (downloadColumnSelectView_) {
                downloadColumnSelectView_->reloadData();
            }
        }));
        if (loadVideoListStatus_ == 2) {
            removeVideoListLoading();
            downloadMatrixView_->reloadData();
            downloadMatrixView_->setHidden(!currVideoList_);
        } else {
            downloadMatrixView_->setHidden(true);
            addVideoListLoading();
        }
    }
    // Comes after the list has been dealt with, because the segments that are enabled depend on
    // the bit rates of the loaded episodes.
    refreshCodeRate();
    downloadAlbumView_->bringSubviewToFront(codeRateControl_.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Grids and selectors

int MovieDetailViewController::numberOfSectionsInMatrixView(NQMatrixView* matrixView) {
    // A grid row is a section and its cells are that section's rows, so the number of sections is
    // the number of rows needed for the current page. A grid that is none of the page's four gets
    // 0.
    if (matrixView == playMatrixView_.get()) {
        return gridRows(getcurrentPageNumber(), kPlayColumns);
    }
    if (matrixView == downloadMatrixView_.get()) {
        return gridRows(getcurrentPageNumber(), kDownloadColumns);
    }
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        return 1;
    }
    return 0;
}

int MovieDetailViewController::matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) {
    if (matrixView == playMatrixView_.get()) {
        // The last row holds what is left over: 15 episodes in 12 columns give 12 cells in section
        // 0 and 3 in section 1.
        return cellsInGridRow(getcurrentPageNumber(), kPlayColumns, section);
    }
    if (matrixView == downloadMatrixView_.get()) {
        return cellsInGridRow(getcurrentPageNumber(), kDownloadColumns, section);
    }
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        getcurrentPageNumber(); // settles totalPage
        return totalPage_;
    }
    return 0;
}

double MovieDetailViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView,
                                                                        ns::IndexPath /*indexPath*/) {
    if (matrixView == playMatrixView_.get()) {
        // The width comes from the grid's present frame, so the frame has to be set before the
        // reload, as loadViewAlbum does. 620 points over 12 columns give about 51.7 a cell.
        return matrixView->frame().width() / kPlayColumns;
    }
    if (matrixView == downloadMatrixView_.get()) {
        return matrixView->frame().width() / kDownloadColumns;
    }
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        return kSelectorCellWidth;
    }
    return 0;
}

double MovieDetailViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView,
                                                                          ns::IndexPath /*indexPath*/) {
    if (matrixView == playMatrixView_.get()) {
        return kPlayRowHeight;
    }
    if (matrixView == downloadMatrixView_.get()) {
        return kDownloadRowHeight;
    }
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        return kSelectorHeight;
    }
    return 0;
}

std::optional<bool> MovieDetailViewController::matrixViewAllowSectionAlwaysScrolled(NQMatrixView* matrixView) {
    // The selectors may hold more pages than fit and have to scroll sideways. The cells of an
    // episode row divide the grid's width exactly, so those rows have nothing to scroll to. For an
    // unknown grid no answer is given, rather than a no.
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        return true;
    }
    if (matrixView == playMatrixView_.get() || matrixView == downloadMatrixView_.get()) {
        return false;
    }
    return std::nullopt;
}

std::optional<std::string> MovieDetailViewController::matrixViewSectionIndentifierIndexPath(NQMatrixView* matrixView,
                                                                                            ns::IndexPath) {
    if (matrixView == playMatrixView_.get()) {
        return std::string(kPlayMatrixCell);
    }
    if (matrixView == downloadMatrixView_.get()) {
        return std::string(kDownloadMatrixCell);
    }
    if (matrixView == playColumnSelectView_.get()) {
        return std::string(kPlaySelectCell);
    }
    if (matrixView == downloadColumnSelectView_.get()) {
        return std::string(kDownloadSelectCell);
    }
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    if (!sectionTableView) {
        return nullptr;
    }
    if (matrixView == playMatrixView_.get()) {
        return playGridCell(*sectionTableView, indexPath);
    }
    if (matrixView == downloadMatrixView_.get()) {
        return downloadGridCell(*sectionTableView, indexPath);
    }
    if (matrixView == playColumnSelectView_.get() || matrixView == downloadColumnSelectView_.get()) {
        return pageSelectCell(*sectionTableView, indexPath, matrixView == downloadColumnSelectView_.get());
    }
    return nullptr;
}

void MovieDetailViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath) {
    // Selecting a cell just ends delete mode. The button inside the cell starts a download through
    // its own delegate call, so nothing is queued here.
    if (matrixView == downloadMatrixView_.get()) {
        setCurrentDeleteButton(nullptr);
    }
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::playGridCell(ui::TableView& strip,
                                                                           ns::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<NQPlayCell>(strip.dequeueReusableCellWithIdentifier(kPlayMatrixCell));
    // The handlers are attached once, when the cell is made. Attaching them on reuse as well would
    // run playMovie several times for one tap. They read the index from the button when the tap
    // comes, so a reused cell needs nothing but a new index.
    if (!cell) {
        cell = std::make_shared<NQPlayCell>(ui::TableViewCellStyle::Default, kPlayMatrixCell);
        const auto& button = cell->detailButton();
        const auto owner = ns::weakSelf(this);
        button->addTarget(
            owner,
            [this](ui::Control* control, const ui::Event*) {
                if (auto* b = dynamic_cast<NQUIButton*>(control)) {
                    playMovie(*b);
                }
            },
            ui::ControlEventTouchUpInside);
        button->addTarget(
            owner,
            [this](ui::Control* control, const ui::Event*) {
                if (auto* b = dynamic_cast<NQUIButton*>(control)) {
                    hightLight(*b);
                }
            },
            ui::ControlEventTouchDown);
        button->addTarget(
            owner,
            [this](ui::Control* control, const ui::Event*) {
                if (auto* b = dynamic_cast<NQUIButton*>(control)) {
                    touchCancel(*b);
                }
            },
            ui::ControlEventTouchDragExit | ui::ControlEventTouchCancel);
    }
    // Turns the grid position into an index in the held list: section 2, row 3 is 2 * 12 + 3 = 27,
    // the 28th episode of the page. What follows is set again on each draw, since the cell may
    // have shown another episode before.
    const int i = indexPath.section * kPlayColumns + indexPath.row;
    const double width = matrixCellWidthWidthForRowAtIndexPath(playMatrixView_.get(), indexPath);
    auto& button = *cell->detailButton();
    button.setFrame(ui::Rect((width - 44) / 2, 7, 44, 34));
    button.setIndex(i);
    button.setSection(indexPath.section);
    button.setRow(indexPath.row);
    const auto video = videoAt(i);
    button.setTitleForState(video ? video->episodeInfo().value_or("") : std::string(), ui::ControlStateNormal);
    button.setTitleColorForState(darkGrey, ui::ControlStateNormal);
    button.setTitleColorForState(blue, ui::ControlStateHighlighted);
    outline(button, button.isHighlighted() ? blue : lineGrey);
    // A position without a video keeps an empty title and a disabled button, so it cannot be
    // tapped.
    button.setEnabled(video && playable(*video));
    const int last = lastPlayedIndex(true);
    // The mark has to come after the ordinary title colour, which would otherwise replace the
    // white. The blue fill is also what hightLight looks at to recognise the marked episode.
    if (video && last >= 0 && last == i) {
        button.setBackgroundColor(blue);
        button.setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    }
    return cell;
}

void MovieDetailViewController::showDownloadState(NQMovieDownloadButton& button,
                                                  const std::shared_ptr<VideoModel>& video) {
    // A reused button that was in delete mode leaves it: its delete mark belonged to another episode.
    if (currentDeleteButton().get() == &button) {
        setCurrentDeleteButton(nullptr);
        button.setTransform(ui::AffineTransform::identity());
    }
    // A position without a video shows as disabled. movieDetailButtonTouchDown queues a download
    // only from the enabled state, so a touch there adds nothing.
    const int state = video ? episodeDownloadState(*video) : NQMovieDownloadButton::kDisabled;
    button.setStatusDownload(state);
    // One recognizer a button, kept across reuse; it acts only on a downloading or downloaded episode, and on any
    // other it takes the press, so a long press there is no tap either.
    if (!longPressOf(button)) {
        auto press = std::make_shared<ui::LongPressGestureRecognizer>(ns::guard(
            this, [this](ui::GestureRecognizer& recognizer) { longPressGestureRecognizerStateChanged(recognizer); }));
        press->setMinimumPressDuration(kLongPressDuration);
        button.addGestureRecognizer(press);
    }
    // Fills in the progress at once instead of waiting for the next tick of the timer. It finds
    // the episode through the button's index, so callers must have set the index before they call
    // this method.
    if (state == NQMovieDownloadButton::kDownloading) {
        refreshDownloadProgressOfButton(button);
    }
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::downloadGridCell(ui::TableView& strip,
                                                                               ns::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<NQDownloadCell>(strip.dequeueReusableCellWithIdentifier(kDownloadMatrixCell));
    if (!cell) {
        cell = std::make_shared<NQDownloadCell>(ui::TableViewCellStyle::Default, kDownloadMatrixCell);
    }
    const int i = indexPath.section * kDownloadColumns + indexPath.row;
    const double width = matrixCellWidthWidthForRowAtIndexPath(downloadMatrixView_.get(), indexPath);
    auto& button = *cell->detailButton();
    button.setEnabled(true);
    button.setFrame(ui::Rect((width - 90) / 2, 7, 90, 36));
    button.setIndex(i);
    button.setSection(indexPath.section);
    button.setRow(indexPath.row);
    button.setDelegate(ns::weakSelf<NQMovieDownloadButtonDelegate>(this));
    const auto video = videoAt(i);
    button.lblTitle()->setText(video ? video->episodeInfo().value_or("") : std::string());
    button.lblTitle()->setTextAlignment(ui::TextAlignment::Center);
    // The picture for the disabled state has to be in place before showDownloadState below sets
    // the status.
    button.setBgImageNameForDownloadStatus("md_juji_download_disable.png", NQMovieDownloadButton::kDisabled);
    button.lblTitle()->setTextColor(darkGrey);
    outline(button, lineGrey);
    showDownloadState(button, video);
    // Checked after showDownloadState, which settles the status. The blue text and border then
    // replace the ordinary colours set above; done in the other order, those would wipe them out.
    if (button.statusDownload() == NQMovieDownloadButton::kDownloading) {
        button.lblTitle()->setTextColor(blue);
        outline(button, kDownloadingBorder);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell>
MovieDetailViewController::pageSelectCell(ui::TableView& strip, ns::IndexPath indexPath, bool forDownload) {
    // The tap handler keeps forDownload from the moment the cell is made, so the two selectors
    // need separate identifiers. A cell that passed from one to the other would change pages
    // through the wrong method.
    const char* identifier = forDownload ? kDownloadSelectCell : kPlaySelectCell;
    auto cell = std::dynamic_pointer_cast<NQPageSelectCell>(strip.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<NQPageSelectCell>(ui::TableViewCellStyle::Default, identifier);
        cell->detailButton()->addTarget(
            ns::weakSelf(this),
            [this, forDownload](ui::Control* control, const ui::Event*) {
                const auto* button = dynamic_cast<NQUIButton*>(control);
                if (!button) {
                    return;
                }
                if (forDownload) {
                    exchangeDownloadSelectPage(button->index());
                } else {
                    exchangePlaySelectPage(button->index());
                }
            },
            ui::ControlEventTouchUpInside);
        if (forDownload) {
            cell->contentView()->setBackgroundColor(ui::Color::clearColor());
        }
    }
    const int page = indexPath.row;
    // The marked page is the first one of the held range. When the range moves, the selector has
    // to be reloaded for the mark to move with it.
    const bool current = page == static_cast<int>(currentPageRange_.location);
    auto& button = *cell->detailButton();
    button.setIndex(page);
    button.setTitleForState(pageSelectTitle(page, totalPage_, totalCount_), ui::ControlStateNormal);
    button.setTitleColorForState(current ? blue : darkGrey, ui::ControlStateNormal);
    cell->indicatorSeg()->setHidden(!current);
    return cell;
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

int MovieDetailViewController::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    if (isEditTable(tableView)) {
        // Rows 0, 1 and 2 stand for the bit-rate codes 3, 2 and 1, which is how
        // chooseDownloadRateAtRow reads them.
        return 3;
    }
    if (tableView == playTableView_.get() || tableView == downloadTableView_.get()) {
        return static_cast<int>(videoCount(currVideoList_));
    }
    return 0;
}

double MovieDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView* tableView,
                                                                   ns::IndexPath /*indexPath*/) {
    return isEditTable(tableView) ? kEditRowHeight : kListRowHeight;
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                             ns::IndexPath indexPath) {
    if (tableView == playTableView_.get()) {
        return playListCell(*tableView, indexPath.row);
    }
    if (tableView == downloadTableView_.get()) {
        return downloadListCell(*tableView, indexPath.row);
    }
    if (isEditTable(tableView)) {
        return editCell(*tableView, indexPath.row);
    }
    // A table the page does not know still gets a blank cell, so the caller never has to deal with
    // null.
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::playListCell(ui::TableView& table, int row) {
    auto cell = std::dynamic_pointer_cast<NQAlbumTableCell>(table.dequeueReusableCellWithIdentifier(kPlayTableCell));
    if (!cell) {
        cell = std::make_shared<NQAlbumTableCell>(ui::TableViewCellStyle::Default, kPlayTableCell);
    }
    const auto video = videoAt(row);
    if (!video) {
        return cell;
    }
    std::string title = video->nameCn().value_or("");
    if (isBlankString(title)) {
        // Without a name or number: the episode's place in the album, counted from 1 as the page selectors count.
        const int number = video->episode() >= 1 ? video->episode()
                                                 : static_cast<int>(currentPageRange_.location) * kPageSize + row + 1;
        // Row 4 with page 1 as the first held page gives 1 * 60 + 4 + 1 = 65. Joined pages need no
        // case of their own: row 64 of a list that starts at page 0 gives 65 as well.
        title = std::to_string(number);
    }
    auto& button = *cell->detailButton();
    button.setStatusDownload(NQMovieDownloadButton::kNone);
    // The button only draws the row here. With its touches off, the tap reaches the table, and
    // tableViewDidSelectRowAtIndexPath starts the episode.
    button.setUserInteractionEnabled(false);
    button.setEnabled(playable(*video));
    button.setIndex(row);
    button.setRow(row);
    button.lblTitle()->setText(title);
    button.lblTitle()->setFont(ui::Font::systemFont(18));
    button.lblTitle()->setTextColor(lastPlayedIndex(true) == row ? blue : grey);
    cell->setBackgroundColor(ui::Color::clearColor());
    return cell;
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::downloadListCell(ui::TableView& table, int row) {
    auto cell =
        std::dynamic_pointer_cast<NQAlbumTableCell>(table.dequeueReusableCellWithIdentifier(kDownloadTableCell));
    if (!cell) {
        cell = std::make_shared<NQAlbumTableCell>(ui::TableViewCellStyle::Default, kDownloadTableCell);
    }
    const auto video = videoAt(row);
    if (!video) {
        return cell;
    }
    std::string title = video->nameCn().value_or("");
    if (isBlankString(title)) {
        title = video->episodeInfo().value_or("");
    }
    auto& button = *cell->detailButton();
    // Here the button takes the touch itself and reports it to its delegate, the reverse of the
    // play list. Selecting the row around it does no more than end delete mode.
    button.setUserInteractionEnabled(true);
    button.setIndex(row);
    button.setRow(row);
    button.setSection(0);
    button.setDelegate(ns::weakSelf<NQMovieDownloadButtonDelegate>(this));
    button.lblTitle()->setText(title);
    button.lblTitle()->setFont(ui::Font::systemFont(18));
    button.lblTitle()->setTextColor(ui::Color::blackColor());
    showDownloadState(button, video);
    return cell;
}

void MovieDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    if (tableView == playTableView_.get()) {
        playAt(indexPath.row);
    } else if (tableView == downloadTableView_.get()) {
        setCurrentDeleteButton(nullptr);
    } else if (isEditTable(tableView)) {
        chooseDownloadRateAtRow(indexPath.row);
    }
}

void MovieDetailViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // The timer stops itself when no visible episode is downloading, so scrolling has to start it
    // again in case an unfinished one comes into view. If none did, the next tick stops it.
    if (scrollView == downloadTableView_.get() && !isRefreshing()) {
        startRefreshTimer();
    }
}

void MovieDetailViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView,
                                                                       bool /*decelerate*/) {
    const bool list = scrollView && (scrollView == playTableView_.get() || scrollView == downloadTableView_.get());
    // A drag is ignored at status 1. A new episode request retires the one before it, so a second
    // drag would throw away an answer that is already on its way.
    if (!list || loadVideoListStatus_ == 1) {
        return;
    }
    const double offset = scrollView->contentOffset().y;
    // The end of the range is one past the last held page, which makes it the next page to ask
    // for: with pages 0 and 1 joined it is 2. It has to stay below the page count.
    const int next = static_cast<int>(currentPageRange_.end());
    // Being within 5 points of the bottom is enough. 60 rows make 2820 points, so a 211.5-point
    // list asks from an offset of 2603.5. This edge is tested first, so a list shorter than its
    // frame asks for the next page while there is one.
    if (offset + scrollView->bounds().size.height >= scrollView->contentSize().height - 5 && next < totalPage_) {
        requestVideoListAtPageOrByVid(next, std::nullopt);
    } else if (offset <= -5 && currentPageRange_.location > 0) {
        // Pulling the list 5 points past its top asks for the page before the first held one,
        // unless page 0 is already held.
        requestVideoListAtPageOrByVid(static_cast<int>(currentPageRange_.location) - 1, std::nullopt);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Playing from the episodes

void MovieDetailViewController::playMovie(const NQUIButton& button) {
    playAt(button.index());
}

void MovieDetailViewController::playAt(int index) {
    // A missing episode has to stop here: playVideo takes null to mean the last-played or first
    // episode, so passing it on would start something the user did not pick.
    const auto video = index >= 0 ? videoAt(index) : nullptr;
    if (!video || !movieDetail_) {
        return;
    }
    if (movieDetail_->jump()) {
        ViewControllerNavManager::openUrl(video->getJumpOutPlayUrl());
        return;
    }
    playVideo(video);
}

void MovieDetailViewController::playFromHistory() {
    // The first episode doubles as the test for having any. A jump-out album also needs its
    // address, as there the web page is opened instead of the player.
    const auto first = videoAt(0);
    if (!first || !movieDetail_) {
        return;
    }
    if (movieDetail_->jump()) {
        ViewControllerNavManager::openUrl(first->getJumpOutPlayUrl());
        return;
    }
    ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
        albumId_, videoType_, "", movieDetail_->nameCn().value_or(""), kPlayFromDetail);
}

void MovieDetailViewController::hightLight(NQUIButton& button) {
    outline(button, button.isHighlighted() ? blue : lineGrey);
    // The last-played mark is recognised by its fill colour alone, so the colour used for it in
    // playGridCell and the one tested here must stay the same.
    if (button.backgroundColor() == blue) {
        return; // the last-played mark keeps its fill
    }
    button.setBackgroundColor(ui::Color::clearColor());
}

void MovieDetailViewController::touchCancel(NQUIButton& button) {
    button.layer()->setBorderColor(lineGrey);
}

// ---------------------------------------------------------------------------------------------------------------
// Delete mode

std::shared_ptr<NQMovieDownloadButton> MovieDetailViewController::currentDeleteButton() {
    return deleteButtonSlot().lock();
}

void MovieDetailViewController::setCurrentDeleteButton(const std::shared_ptr<NQMovieDownloadButton>& button) {
    // The held button is reset even when it is the one being stored again. A caller that wants a
    // delete status on the new button therefore has to set it after this call.
    if (auto previous = deleteButtonSlot().lock()) {
        previous->setStatusDeleteDownload(NQMovieDownloadButton::kDeleteNormal);
    }
    deleteButtonSlot() = button;
}

void MovieDetailViewController::longPressGestureRecognizerStateChanged(ui::GestureRecognizer& recognizer) {
    auto button = std::dynamic_pointer_cast<NQMovieDownloadButton>(recognizer.view());
    if (!button) {
        return;
    }
    const int state = button->statusDownload();
    if (state != NQMovieDownloadButton::kDownloading && state != NQMovieDownloadButton::kDownloaded) {
        return;
    }
    if (recognizer.state() == ui::GestureRecognizer::State::Began) {
        setCurrentDeleteButton(button);
        button->setStatusDeleteDownload(NQMovieDownloadButton::kDeletePressed);
    } else if (recognizer.state() == ui::GestureRecognizer::State::Ended) {
        // The slot already holds this button from the start of the press, so storing it again
        // resets its status. Setting delete mode before this line would undo it at once.
        setCurrentDeleteButton(button);
        button->setStatusDeleteDownload(NQMovieDownloadButton::kDeleteMode);
    }
}

void MovieDetailViewController::movieDetailButtonTouchDown(NQMovieDownloadButton* button) {
    // A touch on a download button first takes whichever button is in delete mode out of it. Only
    // an enabled episode then goes on to be queued.
    setCurrentDeleteButton(nullptr);
    if (button && button->statusDownload() == NQMovieDownloadButton::kEnabled) {
        downloadMovieComfirmAtRowInSection(button->index(), button->row(), button->section());
    }
}

void MovieDetailViewController::deleteDownloadedMovieAction(NQMovieDownloadButton* button) {
    const auto video = button ? videoAt(button->index()) : nullptr;
    // Without a download record there is nothing to delete, so neither the file manager nor the
    // button is touched.
    if (!video || !video->getDBDownloadedInfo()) {
        return;
    }
    NQFileDownloadManager::deleteFileWithMmsid(video->id().value_or(""));
    // The timer stops before the button shows the deletion, so no tick redraws its progress
    // meanwhile. deleteDownloadedMovieActionOver starts it again.
    stopRefreshTimer();
    button->deleteSucceededAction();
}

void MovieDetailViewController::deleteDownloadedMovieActionOver(NQMovieDownloadButton* /*button*/) {
    // Started without looking for running downloads: if no visible episode needs it, the first
    // tick on the download view stops it.
    startRefreshTimer();
}

// ---------------------------------------------------------------------------------------------------------------
// Adding a download

void MovieDetailViewController::downloadMovieComfirmAtRowInSection(int index, int row, int section) {
    // Kept before the checks because downloadMovie takes no arguments and reads them from here.
    // When the low-space alert comes up, this method returns and the alert's dismissal goes on
    // with the same episode.
    currAddDownloadIndex_ = index;
    currAddDownloadRow_ = row;
    currAddDownloadSection_ = section;
    if (!NetworkReachability::connectedToNetwork()) {
        auto alert = std::make_shared<NQAlertView>("", "请检查您的网络！", std::weak_ptr<ui::AlertViewDelegate>(),
                                                   std::optional<std::string>("确定"), std::vector<std::string>{});
        alert->show();
        return;
    }
    if (showWarningWhenLowSpace()) {
        return;
    }
    downloadMovie();
}

bool MovieDetailViewController::downloadMovie() {
    // A second download is refused during the half-second fly-in. animationDidStop finds the
    // flying picture by its tag, so there must be one at a time.
    if (currAddDownloadIndex_ < 0 || isInAnimation_ || !movieDetail_) {
        return false;
    }
    const auto video = videoAt(currAddDownloadIndex_);
    if (!video) {
        return false;
    }
    if (video->pay()) {
        showTip(AlertTexts::message(kPaidAlertId));
        return false;
    }
    bool added = false;
    // Looked at before the space check, so an episode that is already there counts as added even
    // on a full disk. No second record is written.
    if (video->isAlreadyDownloaded()) {
        showTip("已存在\n请到下载中心查看");
        added = true;
    } else if (GlobalInterface::canDownloadFileWithSize(0)) {
        // The time has six decimals, so an episode deleted and queued again gets a new file name.
        // A mid of 123 at second 1000.25 gives 123_1000.250000.mp4.
        const std::string fileName =
            video->mid().value_or("") + "_" + ns::format("%f", ns::Date::now().timeIntervalSince1970()) + ".mp4";
        // Both sizes are written as "0", which progressPercent reads as 0 percent until a real
        // file size is stored.
        added = NQDownloadCommand::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                movieDetail_, video, currentCodeRate_, movieDetail_->icon(), "", "0", "0", "16", fileName);
        if (added) {
            NQDataCenter::addActionPositionNameCidPidVidCurrentUrlIsSuccess(
                27, 4, "", static_cast<int>(NQJSONModel::integerOfText(movieDetail_->cid())),
                movieDetail_->getAlbumId(), video->id().value_or(""), "", true);
            // The grid and the list have progress to refresh, so they start the timer. A single
            // video has no episode buttons, and its download button just changes its title.
            if (showStyle() != 2) {
                startRefreshTimer();
            } else if (downloadButton_) {
                downloadButton_->setTitleForState("已下载", ui::ControlStateNormal);
            }
            // The fly-in starts from the episode's own button when its cell can be found, and from
            // the page's download button otherwise. It is looked up before loadViewDownload
            // reloads the cells at the end.
            std::shared_ptr<ui::View> origin = downloadButton_;
            if (showStyle() == 1 && downloadTableView_) {
                if (auto cell = std::dynamic_pointer_cast<NQAlbumTableCell>(
                        downloadTableView_->cellForRowAtIndexPath({0, currAddDownloadRow_}))) {
                    origin = cell->detailButton();
                }
            } else if (showStyle() == 0 && downloadMatrixView_) {
                if (auto cell =
                        std::dynamic_pointer_cast<NQDownloadCell>(downloadMatrixView_->matrixCellForRowAtIndexPath(
                            {currAddDownloadSection_, currAddDownloadRow_}))) {
                    origin = cell->detailButton();
                }
            }
            flyInFrom(origin);
        }
    } else if (!ViewControllerNavManager::shouldShowLowSpaceWarning()) {
        // Reached when there is no room for the file and shouldShowLowSpaceWarning says that the
        // other warning is not due.
        if (auto alert = NQAlertView::alertWithIdentifier(kLowSpaceAlertId, {}, std::string("知道了"), {})) {
            alert->show();
        }
    }
    // Runs after a refusal for lack of space too. The earlier returns skip it, as they have
    // changed nothing to draw.
    loadViewDownload();
    return added;
}

void MovieDetailViewController::flyInFrom(const std::shared_ptr<ui::View>& origin) {
    const auto popUp = NQPopMovieDetailView::sharedPopMovieDetailView();
    ui::Point start{0, 0};
    if (origin && popUp) {
        // The picture is added to the pop-up rather than to this page, so its start has to be
        // converted to the pop-up's coordinates, in which the end point is given as well. Without
        // an origin or a pop-up it starts at 0, 0.
        start = origin->convertPointToView(ui::Point{0, 0}, popUp.get());
    }
    auto flying = std::make_shared<ui::ImageView>(ui::Rect(start.x, start.y, 90, 120));
    flying->setImage(ui::Image::imageNamed("default_load1"));
    if (movieDetail_ && !isBlankString(movieDetail_->icon())) {
        flying->setImageWithURL(movieDetail_->icon());
    }
    flying->setTag(kFlyInTag);
    if (popUp) {
        popUp->addSubview(flying);
    }
    // Set before the animation begins, because the completion clears it. Set afterwards, a
    // completion that ran at once would leave it raised, and downloadMovie would refuse from then
    // on.
    isInAnimation_ = true;
    ui::View::animate(
        kFlyInDuration, 0, ui::ViewAnimationOptionNone,
        [flying] {
            // The 90 by 120 picture shrinks to a tenth, 9 by 12 points, as it moves, with its
            // centre ending on the download tab.
            flying->setCenter(ui::Point{kFlyInEndX, kFlyInEndY});
            flying->setTransform(ui::AffineTransform::scale(0.1, 0.1));
            flying->setAlpha(0.3);
        },
        ns::guard(this, [this](bool) { animationDidStop(); }));
}

void MovieDetailViewController::animationDidStop() {
    // Cleared before the notification goes out, so observers already see the page as ready for
    // another download. The notification does not depend on the pop-up still being there.
    isInAnimation_ = false;
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
    if (const auto popUp = NQPopMovieDetailView::sharedPopMovieDetailView()) {
        if (auto flying = popUp->viewWithTag(kFlyInTag)) {
            flying->setAlpha(0);
            flying->removeFromSuperview();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Progress

void MovieDetailViewController::startRefreshTimer() {
    // At most one timer runs. Replacing the reference to a running one would leave that timer
    // ticking with nothing left to stop it.
    if (isRefreshing()) {
        return;
    }
    refreshTimer_ = ns::Timer::scheduled(kRefreshInterval, true, ns::guard(this, [this] { refreshProgress(); }));
}

void MovieDetailViewController::stopRefreshTimer() {
    // Moving the pointer out empties the member first, so isRefreshing is already false when the
    // timer is invalidated. Without a timer the call does nothing.
    if (auto timer = std::move(refreshTimer_)) {
        timer->invalidate();
    }
}

bool MovieDetailViewController::isRefreshing() const {
    return refreshTimer_ && refreshTimer_->isValid();
}

std::vector<std::shared_ptr<NQMovieDownloadButton>> MovieDetailViewController::visibleDownloadButtons() const {
    std::vector<std::shared_ptr<NQMovieDownloadButton>> buttons;
    // A hidden grid container is the sign that the list is in use, as loadViewDownload leaves it.
    // The list and the grid are used here without a null test, so the caller has to make sure that
    // the one in question exists; refreshProgress does.
    if (downloadMatrixContainer_ && downloadMatrixContainer_->isHidden()) {
        for (const auto& cell : downloadTableView_->visibleCells()) {
            if (auto row = std::dynamic_pointer_cast<NQAlbumTableCell>(cell)) {
                buttons.push_back(row->detailButton());
            }
        }
        return buttons;
    }
    for (const auto& cell : downloadMatrixView_->visibleMatrixCells()) {
        if (auto grid = std::dynamic_pointer_cast<NQDownloadCell>(cell)) {
            buttons.push_back(grid->detailButton());
        }
    }
    return buttons;
}

void MovieDetailViewController::refreshProgress() {
    // A tick that comes while another flip view is showing changes nothing and leaves the timer
    // running, so progress goes on when the download view returns.
    if (!isRefreshing() || !flipViewShown(flipViewDownload_)) {
        return;
    }
    const bool list = downloadMatrixContainer_ && downloadMatrixContainer_->isHidden();
    // The list is hidden while its page loads and for a single video; in both cases there are no
    // rows to refresh. The null tests also cover the unchecked use in visibleDownloadButtons.
    if (list ? (!downloadTableView_ || downloadTableView_->isHidden()) : !downloadMatrixView_) {
        stopRefreshTimer();
        return;
    }
    int running = 0;
    for (const auto& button : visibleDownloadButtons()) {
        if (button && refreshDownloadProgressOfButton(*button)) {
            ++running;
        }
    }
    // No visible episode has an unfinished download, so the timer ends. A new download, a scroll
    // of the list or the end of a deletion starts it again.
    if (running == 0) {
        stopRefreshTimer();
    }
}

bool MovieDetailViewController::refreshDownloadProgressOfButton(NQMovieDownloadButton& button) {
    const auto video = videoAt(button.index());
    // The record is asked for again on each call, so the button follows what has been stored since
    // the last tick. An episode without a record does not count as running.
    const auto row = video ? video->getDBDownloadedInfo() : nullptr;
    if (!row) {
        return false;
    }
    // This status is taken as finished: the button is set to 100 without looking at the sizes, and
    // the answer false lets the timer stop.
    if (row->download_status == "4") {
        button.setProgressDownloaded(100);
        return false;
    }
    // Any other status counts as unfinished, even when the percentage has not moved since the last
    // tick, so the timer stays on while such an episode is visible.
    button.setProgressDownloaded(progressPercent(*row));
    return true;
}
