/*
 * Runs the download centre page: a grid of downloads, a second grid for an open album folder, and
 * the list of imported files, which uses the first grid. One screen mode says which list is shown
 * and whether deletion is on, and nearly every method branches on it. Data flows from the database
 * or the documents folder into lists_, and from there into the grid on show. updateData rebuilds
 * the current list and redraws, while refresh only patches rows that are downloading.
 * Notifications and a repeating timer drive both while the page is visible, so observers and timer
 * are taken up on appearing and dropped on disappearing.
 */
#include "Player/code/DownloadCenter/DownloadViewController.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/NQDiskCapacityPercentView.h"
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewController.h"
#include "service/VideoModel.h"
#include "ui/NQAlertView.h"
#include "ui/NQCollectionView.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSettingsCell = "downloadSettingsCell";
constexpr const char* kEditCell = "downloadEditCell";
// Both menus have scrolling switched off, so their popovers must be tall enough for every row at
// this height: four edit rows need 4 x 44 = 176, and the settings header with its three rows needs
// 44 + 132 = 176 of its 200.
constexpr double kMenuRowHeight = 44;
constexpr int kSettingsRows = 3;
const char* const kEditRows[] = {"全部开始", "全部暂停", "删除", "清空"};
constexpr int kEditRowCount = 4;

// Gives an empty string, not an error, when the record has no video model or the model has no id.
std::string vidOf(const NQDownloadCommand& record) {
    return record.videoModel ? record.videoModel->id().value_or("") : "";
}

// A path under the home folder as "~/...".
std::string homeAbbreviated(const std::string& path) {
    // With HOME as /home/ann, /home/ann/Documents becomes ~/Documents, while /home/annex/a stays
    // whole because the character after the prefix is not a slash. An unset, empty or
    // one-character HOME leaves the path as it is, and so does a path equal to HOME.
    const char* home = std::getenv("HOME");
    const std::string prefix = home && *home ? std::string(home) : std::string();
    if (prefix.size() > 1 && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path[prefix.size()] == '/') {
        return "~" + path.substr(prefix.size());
    }
    return path;
}

// The folder's "返回", shown only while a folder is open: Escape presses it, as the window's back does elsewhere.
class FolderBackButton : public NQUIButton, public ui::Escapable {
public:
    // Sends the same event as a finger would, so Escape takes the button's ordinary path through
    // buttonClick. The answer is true even when the button is disabled and nothing was sent.
    bool accessibilityPerformEscape() override {
        if (isEnabled() && isUserInteractionEnabled()) {
            sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        }
        return true;
    }
};

// Builds one of the two page-sized covers that loadView and buildGrids place below and above the
// main grid. Interaction is off so that touches pass through to the grid underneath.
std::shared_ptr<ui::ImageView> makeMask() {
    auto mask = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 1024, 748});
    mask->setBackgroundColor(palette::paleBackground());
    mask->setUserInteractionEnabled(false);
    return mask;
}

} // namespace

DownloadViewController::DownloadViewController() {
    setTitle(kTitle);
}

// Cuts the ways by which something that outlives the page could still call into it: the repeating
// timer, the alert's delegate and the delayed status check keyed on this object.
DownloadViewController::~DownloadViewController() {
    if (refreshTimer_) {
        refreshTimer_->invalidate();
    }
    if (alert_) {
        alert_->setDelegate({});
    }
    ns::RunLoop::main().cancelPerforms(this);
}

// Registers the one observer that stays for the page's whole life; the three download observers
// come and go with the page's appearance. The gesture must be made before loadView runs, because
// buildGrids attaches it only if it already exists.
void DownloadViewController::didMake() {
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), ui::ApplicationWillTerminateNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { stopRefreshTimer(); }));
    if (belowSystem7()) {
        // A pinch recognizer in spite of the member's name; the handler therefore casts to the
        // pinch type and ignores anything else.
        panGesture_ = std::make_shared<ui::PinchGestureRecognizer>();
        panGesture_->addTarget(ns::guard(this,
                                         [this](ui::GestureRecognizer& recognizer) {
                                             if (auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer)) {
                                                 scalePiece(*pinch);
                                             }
                                         }),
                               this);
    }
}

// strtod reads the leading number and stops at the second dot, so "6.1.3" gives 6.1 and counts as
// below 7, while "10.2" does not. A version with no leading number reads as 0 and also counts as
// below 7.
bool DownloadViewController::belowSystem7() {
    return std::strtod(ui::Device::currentDevice()->systemVersion().c_str(), nullptr) < 7;
}

bool DownloadViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// --- Building ---

void DownloadViewController::loadView() {
    // The base class builds first because the label used next belongs to it. After that the order
    // of addSubview calls is the stacking order: bottom mask, main grid, top mask, folder grid,
    // footer, segments, buttons and the guide on top.
    SubCommonViewController::loadView();
    channelLbl()->setText(kTitle);
    channelLbl()->setHidden(false);

    viewAnimationHelperBottom_ = makeMask();
    view()->addSubview(viewAnimationHelperBottom_);
    buildGrids();

    // The footer sits 20 points higher on systems below 7.
    footerView_ = std::make_shared<ui::View>(ui::Rect{0, belowSystem7() ? 658.0 : 678.0, 1024, 35});
    footerView_->setBackgroundColor(ui::Color::clearColor());
    capacityView_ = std::make_shared<NQDiskCapacityPercentView>(ui::Rect{0, 0, 1024, 35});
    footerView_->addSubview(capacityView_);
    view()->addSubview(footerView_);

    segCategory_ = std::make_shared<NQUI7SgementedControl>();
    set7Frame(*segCategory_, {18, 64, 228, 34});
    segCategory_->insertSegmentWithTitleAtIndex("下载", 0);
    segCategory_->insertSegmentWithTitleAtIndex("同步", 1);
    segCategory_->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    segCategory_->setSelectedSegmentIndex(0);
    segCategory_->setTitleSize(18);
    segCategory_->setTintColorWithFrame(palette::brandBlue(), segCategory_->frame());
    // The target is added after the first segment is selected, so choosing the initial segment
    // cannot run segmentAction while the page is still half built.
    segCategory_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { segmentAction(); }, ui::ControlEventValueChanged);
    view()->addSubview(segCategory_);

    buildButtons();
    loadViewItunesGuide();

    setTableView_ = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Plain);
    editTableView_ = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Plain);
    // Both menus use this object as data source and delegate. The table callbacks tell them apart
    // by comparing the table they are given with the one in setTableView_.
    for (const auto& menu : {setTableView_, editTableView_}) {
        menu->tableView()->setScrollEnabled(false);
        menu->tableView()->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
        menu->tableView()->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    }

    setMaskAlpha(1);
    setBackHidden(true, 0);
    startFlipLogo();
}

// Makes both grids with the same frame, source and delegate, so the collection callbacks serve
// either one. The frame starts at 18 and is 1006 wide, which reaches the right edge of the
// 1024-point page.
void DownloadViewController::buildGrids() {
    auto makeGrid = [this](const char* tip) {
        auto grid = ns::make<NQCollectionView>();
        set7Frame(*grid, {18, 116, 1006, 538});
        grid->setBackgroundColor(ui::Color::clearColor());
        grid->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        grid->setCollectionDataSource(ns::weakSelf<NQCollectionViewDataSource>(this));
        grid->setCollectionDelegate(ns::weakSelf<NQCollectionViewDelegate>(this));
        // Through the collection delegate's base: the menus' table delegate is a scroll delegate too.
        grid->setScrollDelegate(std::weak_ptr<ui::ScrollViewDelegate>(ns::weakSelf<NQCollectionViewDelegate>(this)));
        grid->setFlagNoDataTips(true);
        grid->setTipsNoData(tip);
        return grid;
    };
    downloadMatrixView_ = makeGrid("您还没有下载视频");
    downloadMatrixView_->setSubTipsNoData("在详情页可点击‘下载’按钮进行下载\n还可以把影片放进文稿文件夹观看");
    view()->addSubview(downloadMatrixView_);

    // Added between the two grids, so this cover lies over the main grid but under the folder
    // grid.
    viewAnimationHelperTop_ = makeMask();
    view()->addSubview(viewAnimationHelperTop_);

    downloadSubMatrixView_ = makeGrid("暂无下载视频");
    downloadSubMatrixView_->setHidden(true);
    view()->addSubview(downloadSubMatrixView_);
    // The recognizer exists only on systems below 7, so elsewhere the folder grid gets no pinch.
    if (panGesture_) {
        addPanGestureToSubMatrixView();
    }
}

void DownloadViewController::buildButtons() {
    // The tag does two jobs: it picks the Escape-aware class for the back button, and it is
    // captured by value so that buttonClick learns which button was pressed.
    auto makeButton = [this](const ui::Rect& frame, const char* title, int tag, bool highlight) {
        auto button = tag == kBackTag ? std::make_shared<FolderBackButton>() : std::make_shared<NQUIButton>();
        set7Frame(*button, frame);
        button->setTag(tag);
        button->markUnSelected(std::string(title));
        button->setBorderColorWithRedGreenBlue(palette::brandBlue());
        if (highlight) {
            button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
            button->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
        }
        button->addTarget(
            ns::weakSelf(this), [this, tag](ui::Control*, const ui::Event*) { buttonClick(tag); },
            ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        return button;
    };
    setButton_ = makeButton({906, 64, 100, 34}, "设置", kSettingsTag, true);
    // The starting title matters beyond its look: buttonClick compares the button's normal title
    // with kEditTitle to decide between opening the menu and ending deletion.
    deleteButton_ = makeButton({794, 64, 100, 34}, kEditTitle, kEditTag, true);
    backButton_ = makeButton({40, 64, 100, 34}, "返回", kBackTag, false);
}

void DownloadViewController::loadViewItunesGuide() {
    // The guide is built once; a second call would otherwise stack another copy on the page.
    if (viewItunesGuide_) {
        return;
    }
    viewItunesGuide_ = std::make_shared<ui::View>(ui::Rect{41, 160, 397, 397});
    // The picture is 660 wide and the text boxes end at 692 + 252 = 944, far outside this
    // 397-point view. They show only because clipping is off.
    viewItunesGuide_->setClipsToBounds(false);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 660, 397});
    picture->setImage(ui::Image::imageNamed("download_itunes_guide.png"));
    viewItunesGuide_->addSubview(picture);
    auto heading = std::make_shared<ui::Label>(ui::Rect{692, 34, 252, 20});
    heading->setText("如何同步数据:");
    heading->setTextColor(palette::darkText());
    heading->setFont(ui::Font::systemFont(18));
    heading->setBackgroundColor(ui::Color::clearColor());
    viewItunesGuide_->addSubview(heading);
    // Where the user puts films on this computer: the data folder's Documents, which the 同步 list reads.
    const std::string steps[] = {
        "影片放在文稿文件夹中：\n" + homeAbbreviated(FileManager::appDocumentPath()),
        "用文件管理器把影片（MP4、MKV、AVI、FLV等）复制到这个文件夹",
        "十秒内影片就会出现在这个列表中，点击即可播放",
    };
    // Each box as tall as its text, so a long folder path is never cut.
    double top = 70;
    for (int i = 0; i < 3; ++i) {
        auto text = std::make_shared<ui::Label>(ui::Rect{40, 10, 202, 64});
        text->setText(steps[i]);
        text->setTextColor(ui::Color::whiteColor());
        text->setNumberOfLines(0);
        // A folder path may have no spaces to break at, so lines may break at any character.
        text->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
        text->setFont(ui::Font::systemFont(15));
        text->setBackgroundColor(ui::Color::clearColor());
        // At least 64 high, and rounded up so that a fraction of a point does not cut the last
        // line. A text needing 90.2 gets 91, its box 111, and the next box starts at 70 + 111 + 24
        // = 205; with short texts the boxes start at 70, 178 and 286.
        const double height = std::max(64.0, std::ceil(text->sizeThatFits({202, 1000}).height));
        text->setFrame({40, 10, 202, height});
        auto box = std::make_shared<ui::View>(ui::Rect{692, top, 252, height + 20});
        box->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
        box->layer()->setCornerRadius(6);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{10, 12, 25, 25});
        icon->setImage(ui::Image::imageNamed(ns::format("download_step_%d.png", i + 1)));
        box->addSubview(icon);
        box->addSubview(text);
        viewItunesGuide_->addSubview(box);
        top += height + 20 + 24;
    }
    // Stays hidden until refreshTable finds the imported list both selected and empty.
    viewItunesGuide_->setHidden(true);
    view()->addSubview(viewItunesGuide_);
}

// --- Appearing ---

void DownloadViewController::viewWillAppear(bool animated) {
    SubCommonViewController::viewWillAppear(animated);
    // A flip cut short by leaving the page would otherwise leave this flag set, and
    // startRefreshTimer refuses to start the download timer while it is.
    isInAnimation_ = false;
    // Observers are in place before the delayed status check is posted, so a notification about
    // running downloads that follows it is not missed.
    observeDownloads();
    // The imported list polls its folder whether or not anything is downloading, so its timer
    // starts at once. For the downloads, the timer waits until kHasDownloadingItemsNotification
    // arrives.
    if (isItunesMode()) {
        startRefreshTimer();
    } else {
        ns::RunLoop::main().performAfter(kCheckStatusDelay, ns::PerformKey{this, "checkDownloadStatus"},
                                         ns::guard(this, [this] { checkDownloadStatus(); }));
    }
    updateData();
    ns::NotificationCenter::shared()->post(kHideVIPExpirePromptViewNotification);
    ui::Application::shared()->setStatusBarHidden(false);
}

void DownloadViewController::viewWillDisappear(bool animated) {
    SubCommonViewController::viewWillDisappear(animated);
    isInAnimation_ = false;
    stopObservingDownloads();
    stopRefreshTimer();
    waitingImportedTap_.reset(); // a film never starts on a page the user left
}

void DownloadViewController::observeDownloads() {
    // Appearing twice without disappearing in between must not register twice, or each
    // notification would be handled twice.
    if (observing_) {
        return;
    }
    observing_ = true;
    auto* center = ns::NotificationCenter::shared().get();
    center->addObserver(ns::weakSelf(this), kDownloadSingleFinishNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) {
                            // The notification carries a video id. Its row is read afresh from the
                            // table and swapped into the current list, without rebuilding the
                            // whole list.
                            refreshDownloadData(
                                NQDownloadCommand::searchAllForColumnColumnValue("v_id", n.object.text()));
                        }));
    center->addObserver(ns::weakSelf(this), NQDownloadProcess::kHasNoDownloadingItemsNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) {
                            updateData();
                            hasDownloadingItems_ = false;
                            // The timer is kept in the imported list, where it polls the folder
                            // and has nothing to do with downloads.
                            if (!isItunesMode()) {
                                stopRefreshTimer();
                            }
                        }));
    center->addObserver(ns::weakSelf(this), NQDownloadProcess::kHasDownloadingItemsNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) {
                            // Must be set before startRefreshTimer, which reads it to decide
                            // whether a download timer is wanted.
                            hasDownloadingItems_ = true;
                            updateData();
                            startRefreshTimer();
                        }));
}

void DownloadViewController::stopObservingDownloads() {
    if (!observing_) {
        return;
    }
    // Removes the three by name, so the termination observer registered in didMake stays in place.
    observing_ = false;
    auto* center = ns::NotificationCenter::shared().get();
    center->removeObserver(this, kDownloadSingleFinishNotification);
    center->removeObserver(this, NQDownloadProcess::kHasNoDownloadingItemsNotification);
    center->removeObserver(this, NQDownloadProcess::kHasDownloadingItemsNotification);
}

void DownloadViewController::checkDownloadStatus() {
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

// --- State ---

namespace {
// Changes only the deletion half of the mode and keeps the page: Folder with true gives
// FolderDeleting, and FolderDeleting with false gives Folder. Asking for the state already held
// changes nothing.
DownloadScreenMode withDeleting(DownloadScreenMode mode, bool deleting) {
    using M = DownloadScreenMode;
    switch (mode) {
    case M::Downloads:
    case M::DownloadsDeleting:
        return deleting ? M::DownloadsDeleting : M::Downloads;
    case M::Folder:
    case M::FolderDeleting:
        return deleting ? M::FolderDeleting : M::Folder;
    case M::Imported:
    case M::ImportedDeleting:
        return deleting ? M::ImportedDeleting : M::Imported;
    }
    return mode;
}
} // namespace

void DownloadViewController::switchToDeleteScreenMode(bool on) {
    screenMode_ = withDeleting(screenMode_, on);
}

void DownloadViewController::segmentAction() {
    // Read before screenMode_ is overwritten, so deletion stays on when the user moves between the
    // segments. The new mode is the plain downloads list or the imported list; an open folder's
    // mode does not survive the change.
    const bool deleting = isDeleteMode();
    screenMode_ = withDeleting(segCategory_->selectedSegmentIndex() == 1 ? DownloadScreenMode::Imported
                                                                         : DownloadScreenMode::Downloads,
                               deleting);
    waitingImportedTap_.reset();
    // Posted rather than called, so the rebuild runs after this control event and uses the mode
    // that holds by then. The guard ties the call to the page's life.
    ns::RunLoop::main().post(ns::guard(this, [this] { updateData(); }));
    if (isItunesMode()) {
        startRefreshTimer();
    } else {
        checkDownloadStatus();
    }
}

// --- Data ---

void DownloadViewController::refreshData() {
    if (isSubFolderMode()) {
        lists_.rebuildFolder(currentMovieId_);
    } else if (isItunesMode()) {
        // The folder is read and its new files probed off the main loop: a file crafted to keep a demuxer busy
        // must not stop the page.
        NQItunesMovieProcess::sharedItunesMovieProcess()->refreshInBackground(
            ns::guard(this,
                      [this](const std::vector<std::string>& paths) {
                          // The user may have switched lists while the folder was being read, so
                          // each callback checks the mode again before touching the page.
                          if (!isItunesMode()) {
                              return;
                          }
                          lists_.setImported(paths);
                          refreshDeleteStatus();
                          refreshTable();
                      }),
            ns::guard(this,
                      [this] {
                          if (isItunesMode()) {
                              refreshTable();
                              answerWaitingImportedTap();
                          }
                      }),
            // The tapped file is answered as soon as its own verdict comes, not after the folder's every probe.
            ns::guard(this, [this](const std::string& path) {
                // With no tap waiting the comparison is false, so a verdict on a file nobody
                // tapped is passed over.
                if (isItunesMode() && waitingImportedTap_ == path) {
                    answerWaitingImportedTap();
                }
            }));
    } else {
        lists_.rebuildMain();
        orderByDownloadHistoryStamp();
    }
}

void DownloadViewController::orderByDownloadHistoryStamp() {
    // Leaves the order of the entries alone; it only works out which ones carry the played mark.
    // It has to follow rebuildMain, which drops the earlier marks.
    lists_.rebuildMainPlayedMarks([](const std::string& albumId, const std::string& vid) {
        return NQPlayHistoryCommand::searchByMovieIDAndVid(albumId, vid) != nullptr;
    });
}

void DownloadViewController::updateData() {
    if (!isViewLoaded()) {
        return;
    }
    // The order counts: the lists come first, then the deletion state, which may end when a list
    // is empty, and last the redraw, which thus sees the settled mode.
    refreshData();
    refreshDeleteStatus();
    refreshTable();
    capacityView_->update();
}

void DownloadViewController::refreshDeleteStatus() {
    if (!deleteButton_) {
        return;
    }
    // Counts whichever list is on show, with the main entries as the default.
    std::size_t count = lists_.main().entries.size();
    if (isSubFolderMode()) {
        count = lists_.folder().records.size();
    } else if (isItunesMode()) {
        count = lists_.imported().size();
    }
    if (count == 0) {
        // With nothing left to delete, the mode ends and the title goes back to kEditTitle, so
        // when the button returns it opens the menu again. A list that still has entries only
        // unhides the button and keeps its mode and title.
        switchToDeleteScreenMode(false);
        deleteButton_->setHidden(true);
        deleteButton_->markUnSelected(std::string(kEditTitle));
    } else {
        deleteButton_->setHidden(false);
    }
}

void DownloadViewController::refreshTable() {
    if (!isViewLoaded()) {
        return;
    }
    // Only the grid on show is reloaded. The downloads and the imported files share the main grid.
    if (isSubFolderMode()) {
        downloadSubMatrixView_->reloadData();
    } else {
        downloadMatrixView_->reloadData();
    }
    viewItunesGuide_->setHidden(!(isItunesMode() && lists_.imported().empty()));
}

void DownloadViewController::refresh() {
    // The cheap pass for the timer and for the end of a scroll: it reads just the rows now
    // downloading and patches them in place, where updateData would rebuild the list.
    refreshDownloadData(NQDownloadCommand::searchAllByStatus({NQDownloadCommand::kStatusDownloading}));
    refreshDeleteStatus();
    if (capacityView_) {
        capacityView_->update();
    }
}

void DownloadViewController::refreshDownloadData(const NQDownloadCommand::Records& records) {
    // Imported files have no download rows, so there is nothing to patch in that list.
    if (!isViewLoaded() || isItunesMode()) {
        return;
    }
    const bool inFolder = isSubFolderMode();
    const auto grid = inFolder ? downloadSubMatrixView_ : downloadMatrixView_;
    const auto visible = grid->indexPathsForVisibleRows();
    bool shown = false;
    // The fresh records go into the list even when they are off screen; only the redraw depends on
    // visibility. One table row holds kColumns entries, so with 3 columns, for example, entry 7
    // lies in row 7 / 3 = 2.
    for (const std::size_t i : lists_.refreshRecords(records, inFolder)) {
        for (const auto& path : visible) {
            shown = shown || path.row == static_cast<int>(i) / kColumns;
        }
    }
    if (shown) {
        refreshTable();
    }
}

void DownloadViewController::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    // The page is also the delegate of the two menu tables, so their scrolling is ignored. For the
    // grids this makes up for the ticks that refreshProgress skips while a grid is moving.
    if (scrollView == downloadMatrixView_.get() || scrollView == downloadSubMatrixView_.get()) {
        refresh();
    }
}

std::shared_ptr<NQCollectionView> DownloadViewController::currentGrid() const {
    return isSubFolderMode() ? downloadSubMatrixView_ : downloadMatrixView_;
}

void DownloadViewController::showShownGrid() {
    downloadSubMatrixView_->setHidden(!isSubFolderMode());
    downloadMatrixView_->setHidden(isSubFolderMode());
}

// --- Timer ---

void DownloadViewController::startRefreshTimer() {
    // Stopping first keeps at most one timer alive. When neither branch below applies, the call
    // therefore amounts to a stop: no running downloads, or a flip in progress.
    stopRefreshTimer();
    if (isItunesMode()) {
        refreshTimer_ =
            ns::Timer::scheduled(kImportedRefreshInterval, true, ns::guard(this, [this] { refreshProgress(); }));
    } else if (hasDownloadingItems_ && !isInAnimation_) {
        refreshTimer_ = ns::Timer::scheduled(kRefreshInterval, true, ns::guard(this, [this] { refreshProgress(); }));
    }
}

void DownloadViewController::stopRefreshTimer() {
    if (refreshTimer_ && refreshTimer_->isValid()) {
        refreshTimer_->invalidate();
    }
    refreshTimer_.reset();
}

void DownloadViewController::refreshProgress() {
    // Files can appear in or vanish from the folder without any notification to this page, so each
    // tick reads it again in full.
    if (isItunesMode()) {
        updateData();
        return;
    }
    const auto grid = currentGrid();
    // A reload under a moving grid would disturb the scroll, so the tick is skipped;
    // scrollViewDidEndDecelerating catches up later.
    if (grid && !grid->isDragging() && !grid->isDecelerating()) {
        ns::RunLoop::main().post(ns::guard(this, [this] { refresh(); }));
    }
}

// --- Buttons and menus ---

void DownloadViewController::presentMenu(const std::shared_ptr<ui::TableViewController>& menu,
                                         std::shared_ptr<ui::PopoverController>& popover, const ui::Size& size,
                                         const std::shared_ptr<NQUIButton>& from) {
    menu->tableView()->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    menu->tableView()->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    // Reloaded at each showing, so the tick in the settings menu follows the stored number and not
    // the one from the last opening.
    menu->tableView()->reloadData();
    // The popover is passed by reference: it is made on first use, kept in the caller's member and
    // reused, so the size matters only that first time.
    if (!popover) {
        popover = std::make_shared<ui::PopoverController>(menu);
        popover->setPopoverContentSize(size);
    }
    // The button's frame can be used as it stands because the buttons are direct subviews of
    // view().
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(from->frame(), view(),
                                                                          ui::PopoverArrowDirectionUp, true);
}

void DownloadViewController::buttonClick(int tag) {
    if (!isViewLoaded()) {
        return;
    }
    switch (tag) {
    case kSettingsTag:
        presentMenu(setTableView_, setPopover_, {190, 200}, setButton_);
        break;
    case kEditTag:
        // One button has two roles, told apart by its title. With kEditTitle it opens the menu;
        // with any other title the press ends deletion, redraws the grid without it and puts
        // kEditTitle back.
        if (deleteButton_->titleForState(ui::ControlStateNormal).value_or("") == kEditTitle) {
            presentMenu(editTableView_, editPopover_, {190, 176}, deleteButton_);
        } else {
            switchToDeleteScreenMode(false);
            deleteButton_->setHidden(false);
            refreshTable();
            showShownGrid();
            deleteButton_->markUnSelected(std::string(kEditTitle));
        }
        break;
    case kBackTag:
        closeFolder();
        break;
    default:
        break;
    }
}

int DownloadViewController::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    if (setTableView_ && tableView == setTableView_->tableView().get()) {
        return kSettingsRows;
    }
    // A table that is not the settings menu is taken to be the edit menu, here and in the other
    // table callbacks.
    return kEditRowCount;
}

std::shared_ptr<ui::TableViewCell> DownloadViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                          ns::IndexPath indexPath) {
    const bool settings = setTableView_ && tableView == setTableView_->tableView().get();
    const char* identifier = settings ? kSettingsCell : kEditCell;
    auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    const int row = indexPath.row;
    if (settings) {
        cell->textLabel()->setText(ns::format("%d", row + 1));
        cell->textLabel()->setTextAlignment(ui::TextAlignment::Left);
        // Rows count from 0 and the setting from 1, so the row showing 2 is row 1 and is ticked
        // when the stored number is 2.
        const bool checked = row + 1 == SettingManager::getDownloadNum();
        cell->setAccessoryType(checked ? ui::TableViewCellAccessoryType::Checkmark
                                       : ui::TableViewCellAccessoryType::None);
        if (checked) {
            // Remembered so that settingsMenuSelected knows which row's tick to clear.
            selectIndex_ = row;
        }
    } else {
        cell->textLabel()->setText(row >= 0 && row < kEditRowCount ? kEditRows[row] : "");
        cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    }
    return cell;
}

double DownloadViewController::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                ns::IndexPath /*indexPath*/) {
    return kMenuRowHeight;
}

double DownloadViewController::tableViewHeightForHeaderInSection(ui::TableView* tableView, int /*section*/) {
    return setTableView_ && tableView == setTableView_->tableView().get() ? kMenuRowHeight : 0;
}

std::optional<std::string> DownloadViewController::tableViewTitleForHeaderInSection(ui::TableView* tableView,
                                                                                    int /*section*/) {
    if (setTableView_ && tableView == setTableView_->tableView().get()) {
        return std::string("设置同时下载任务数");
    }
    return std::string();
}

void DownloadViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    if (setTableView_ && tableView == setTableView_->tableView().get()) {
        settingsMenuSelected(indexPath.row);
    } else {
        editMenuSelected(indexPath.row);
    }
}

void DownloadViewController::settingsMenuSelected(int row) {
    if (row < 0 || row >= kSettingsRows) {
        return;
    }
    const auto table = setTableView_->tableView();
    // The old tick is cleared before the new one is set. Choosing the same row again then leaves
    // it ticked; the other way round it would lose its tick. A row without a live cell is skipped.
    if (selectIndex_ >= 0) {
        if (auto old = table->cellForRowAtIndexPath({0, selectIndex_})) {
            old->setAccessoryType(ui::TableViewCellAccessoryType::None);
        }
    }
    if (auto chosen = table->cellForRowAtIndexPath({0, row})) {
        chosen->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    }
    // Stored before the notification goes out, so a listener that reads the setting finds the new
    // number. Row 2 stores 3.
    SettingManager::setDownloadNum(row + 1);
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
    if (setPopover_) {
        setPopover_->dismissPopoverAnimated(true);
    }
    selectIndex_ = row;
    ns::RunLoop::main().post(ns::guard(this, [this] { updateData(); }));
}

void DownloadViewController::editMenuSelected(int row) {
    if (editPopover_) {
        editPopover_->dismissPopoverAnimated(false);
    }
    auto* center = ns::NotificationCenter::shared().get();
    switch (row) {
    case 0: // start all
        // Without a network nothing is posted, and the paused and failed rows keep their status.
        if (!NetworkReachability::connectedToNetwork()) {
            return;
        }
        for (const auto& record : NQDownloadCommand::searchAllByStatus(
                 {NQDownloadCommand::kStatusPaused, NQDownloadCommand::kStatusFailed})) {
            if (!record) {
                continue;
            }
            const std::string vid = vidOf(*record);
            center->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
            // This page observes the second notification itself: it reads the row again and
            // redraws it if it is visible.
            center->post(kDownloadSingleFinishNotification, nullptr, ns::Value(vid));
        }
        break;
    case 1: { // pause all: the waiting ones first, so none of them starts as a running one stops
        // Both queries finish before the first pause, so the pauses cannot change what the queries
        // find. With A and B waiting and C running, the order is A, B, C.
        std::vector<std::string> vids;
        for (const char* status : {NQDownloadCommand::kStatusWaiting, NQDownloadCommand::kStatusDownloading}) {
            for (auto& vid :
                 NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "download_status", status)) {
                vids.push_back(std::move(vid));
            }
        }
        for (const auto& vid : vids) {
            NQFileDownloadManager::pauseDownloadWithMmsid(vid);
        }
        break;
    }
    case 2: // delete
        // Nothing is deleted here. The grid is redrawn in deletion mode, and the new title makes
        // the next press of the button take the branch in buttonClick that ends it.
        switchToDeleteScreenMode(true);
        deleteButton_->markSelected(std::string(kDoneTitle));
        refreshTable();
        break;
    case 3: // clear
        switchToDeleteScreenMode(false);
        deleteButton_->setHidden(false);
        // An earlier alert may still be open; without a delegate its answer can no longer clear
        // anything.
        if (alert_) {
            alert_->setDelegate({});
        }
        alert_ = NQAlertView::alertWithIdentifier(kClearAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                  std::string("取消"), {"确定"});
        if (alert_) {
            alert_->show();
        }
        break;
    default:
        break;
    }
}

void DownloadViewController::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int index) {
    // Index 0 is the cancel button and 1 the single confirm button given to the alert; any other
    // index deletes nothing.
    if (index != 1) {
        return;
    }
    // What is cleared depends on the mode at the moment of the answer, not when the alert was
    // opened.
    if (isItunesMode()) {
        // Goes by the list as last read, so a file copied into the folder since then is kept.
        for (const auto& path : lists_.imported()) {
            NQItunesMovieProcess::sharedItunesMovieProcess()->removeItunesMovie(path);
        }
    } else if (isSubFolderMode()) {
        // Asks the table rather than the shown list, so rows of the album without a channel id,
        // which the folder does not show, are deleted too.
        for (const auto& vid :
             NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "a_id", currentMovieId_)) {
            NQFileDownloadManager::deleteFileWithMmsid(vid);
        }
    } else {
        // Waiting rows go before running ones, as in pausing all. Each status is queried only
        // after the earlier ones have been deleted, and finished comes last, so a download that
        // completes during the loop is still found.
        for (const char* status : {NQDownloadCommand::kStatusFailed, NQDownloadCommand::kStatusWaiting,
                                   NQDownloadCommand::kStatusDownloading, NQDownloadCommand::kStatusPaused,
                                   NQDownloadCommand::kStatusFinished}) {
            for (const auto& vid :
                 NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "download_status", status)) {
                NQFileDownloadManager::deleteFileWithMmsid(vid);
            }
        }
    }
    // The rebuild finds the emptied list, and refreshDeleteStatus then hides the edit button.
    ns::RunLoop::main().post(ns::guard(this, [this] { updateData(); }));
}
