#pragma once
// DownloadViewController: the download centre, the root tab bar's download tab. Two segments: the downloads of
// the download table in a grid of five columns (a series album gathered into one folder, opened into a second
// grid) and the files imported into the documents folder (with a guide when there are none); the disk bar at
// its foot. From it the user pauses, resumes, plays and deletes downloads, starts or pauses them all, clears a
// list and sets how many downloads run at once.
//
// The screen mode is the one state: 0 main grid, 2 an open folder, 4 imported files; one more (1, 3, 5) in
// delete mode. A deletion is keyed by what the touched tile named when it was touched, so a list rebuilt during
// the shrink animation cannot delete a neighbour.
//
// Ownership: owns its views, menus, timer and lists; grids, menus, alerts and observers hold it weakly. It
// observes the download notifications only while shown. Thread: main thread only.
#include "Player/code/DownloadCenter/DownloadCenterLists.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "ui/NQCollectionViewDataSource.h"
#include "ui/NQCollectionViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class GestureRecognizer;
class ImageView;
class PinchGestureRecognizer;
class PopoverController;
class TableViewController;
} // namespace ui
class NQAlertView;
class NQCollectionView;
class NQDiskCapacityPercentView;
class NQDownloadMatrixCell;
class NQUI7SgementedControl;
class NQUIButton;

// What the page shows (the downloads, one album's folder, the imported files), each with its delete mode.
enum class DownloadScreenMode { Downloads, DownloadsDeleting, Folder, FolderDeleting, Imported, ImportedDeleting };

class DownloadViewController : public SubCommonViewController,
                               public ns::Object,
                               public NQCollectionViewDataSource,
                               public NQCollectionViewDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "下载中心";
    static constexpr int kColumns = 5;
    static constexpr int kSettingsTag = 3;
    static constexpr int kEditTag = 4;
    static constexpr int kBackTag = 6;
    static constexpr int kClearAlertId = 6;
    static constexpr int kUnplayableAlertId = 7;
    static constexpr int kPlayFromDownload = 4;
    static constexpr int kPlayFromImported = 8;
    static constexpr double kRefreshInterval = 1;
    static constexpr double kImportedRefreshInterval = 10;
    static constexpr double kCheckStatusDelay = 1;
    static constexpr double kDeleteDuration = 0.5;
    static constexpr double kLongPressDuration = 0.4;
    static constexpr const char* kEditTitle = "编辑";
    static constexpr const char* kDoneTitle = "完成";

    DownloadViewController();
    ~DownloadViewController() override;
    std::string className() const override { return "DownloadViewController"; }

    // --- State ---
    DownloadScreenMode screenMode() const { return screenMode_; }
    bool isDeleteMode() const {
        return screenMode_ == DownloadScreenMode::DownloadsDeleting ||
               screenMode_ == DownloadScreenMode::FolderDeleting || screenMode_ == DownloadScreenMode::ImportedDeleting;
    }
    bool isSubFolderMode() const {
        return screenMode_ == DownloadScreenMode::Folder || screenMode_ == DownloadScreenMode::FolderDeleting;
    }
    bool isItunesMode() const {
        return screenMode_ == DownloadScreenMode::Imported || screenMode_ == DownloadScreenMode::ImportedDeleting;
    }
    // Turns the delete mode of what the page shows on or off.
    void switchToDeleteScreenMode(bool on);
    bool hasDownloadingItems() const { return hasDownloadingItems_; }
    bool isInAnimation() const { return isInAnimation_; }
    const std::string& currentMovieId() const { return currentMovieId_; }
    const download_center::DownloadCenterLists& lists() const { return lists_; }

    // --- Views ---
    const std::shared_ptr<NQCollectionView>& downloadMatrixView() const { return downloadMatrixView_; }
    const std::shared_ptr<NQCollectionView>& downloadSubMatrixView() const { return downloadSubMatrixView_; }
    const std::shared_ptr<NQUI7SgementedControl>& segCategory() const { return segCategory_; }
    const std::shared_ptr<NQUIButton>& setButton() const { return setButton_; }
    const std::shared_ptr<NQUIButton>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<NQUIButton>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::View>& viewItunesGuide() const { return viewItunesGuide_; }
    const std::shared_ptr<NQDiskCapacityPercentView>& capacityView() const { return capacityView_; }
    const std::shared_ptr<ui::ImageView>& viewAnimationHelperTop() const { return viewAnimationHelperTop_; }
    const std::shared_ptr<ui::ImageView>& viewAnimationHelperBottom() const { return viewAnimationHelperBottom_; }
    const std::shared_ptr<ui::TableViewController>& setTableView() const { return setTableView_; }
    const std::shared_ptr<ui::TableViewController>& editTableView() const { return editTableView_; }
    const std::shared_ptr<ui::PopoverController>& setPopover() const { return setPopover_; }
    const std::shared_ptr<ui::PopoverController>& editPopover() const { return editPopover_; }
    const std::shared_ptr<ns::Timer>& refreshTimer() const { return refreshTimer_; }
    const std::shared_ptr<ui::PinchGestureRecognizer>& panGesture() const { return panGesture_; }
    // The tile of entry i in the grid the current mode shows; null when its row is not on screen.
    std::shared_ptr<NQDownloadMatrixCell> cellAt(int index) const;

    // --- Life cycle ---
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    // --- Data ---
    void updateData();
    void refreshData();
    void refreshDeleteStatus();
    void refreshTable();
    void refresh();
    void refreshDownloadData(const NQDownloadCommand::Records& records);
    void segmentAction();

    // --- Timer ---
    void startRefreshTimer();
    void stopRefreshTimer();
    void refreshProgress();

    // --- Controls ---
    void buttonClick(int tag);
    void editMenuSelected(int row);
    void settingsMenuSelected(int row);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // --- Grid actions (the entry index as the touched control carries it) ---
    void cellSelectAction(int index);
    void switchDownloadState(int index);
    void switchCheckState(int index);
    void playMovieWithDownloadInfo(const NQDownloadCommand& record);
    void deleteFinishedAction();

    // --- Folder transitions and gestures ---
    void setMaskAlpha(double alpha);
    void setBackHidden(bool hidden, double alpha);
    void openFolderAnimation(int index);
    void closeFolder();
    void addPanGestureToSubMatrixView();
    void removePanGestureFromSubMatrixView();
    void scalePiece(ui::PinchGestureRecognizer& pinch);
    void scaleFinished(bool close);
    void longPressGestureRecognizerStateChanged(ui::GestureRecognizer& recognizer);

    // --- Grid data source ---
    int numberOfSectionsInCollectionView(NQCollectionView* collectionView) override;
    int collectionViewColumnNumberInSection(NQCollectionView* collectionView, int section) override;
    int collectionViewNumberOfCellsInSection(NQCollectionView* collectionView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    collectionViewCollectionCellForSectionIndexPath(NQCollectionView* collectionView, int section,
                                                    ns::IndexPath indexPath) override;
    bool collectionViewUpdateCellForSectionIndexPath(NQCollectionView* collectionView, ui::View* cell, int section,
                                                     ns::IndexPath indexPath) override;
    double collectionCellWidthWidthForRowAtSectionIndexPath(NQCollectionView* collectionView, int section,
                                                            ns::IndexPath indexPath) override;
    double collectionCellHeightHeightForRowAtSectionIndexPath(NQCollectionView* collectionView, int section,
                                                              ns::IndexPath indexPath) override;

    // --- Grid scrolling: a deceleration's end refreshes the running rows ---
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;

    // --- Menus (the settings and edit tables) ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    void buildGrids();
    void buildButtons();
    void loadViewItunesGuide();
    void observeDownloads();
    void stopObservingDownloads();
    void checkDownloadStatus();
    void showShownGrid();
    std::shared_ptr<NQCollectionView> currentGrid() const;
    // Fills a tile for entry i of the list the grid shows.
    void fillCell(NQDownloadMatrixCell& cell, NQCollectionView* grid, int index);
    void orderByDownloadHistoryStamp();
    void presentMenu(const std::shared_ptr<ui::TableViewController>& menu,
                     std::shared_ptr<ui::PopoverController>& popover, const ui::Size& size,
                     const std::shared_ptr<NQUIButton>& from);
    void actOnRecord(const std::shared_ptr<NQDownloadCommand>& record,
                     const std::shared_ptr<NQDownloadMatrixCell>& cell);
    void playImportedFile(const std::string& path);
    // A tap on an imported file whose probe has not answered yet is answered once it has.
    void answerWaitingImportedTap();
    // The imported file's tile at this index of the main grid is the one whose tap waits; the visible tiles show it.
    bool isWaitingTile(std::size_t index) const;
    void markWaitingTile();
    // The on-screen rectangle of entry i of a grid (its content rectangle less the content offset).
    ui::Rect onScreenRect(const NQCollectionView& grid, int index) const;
    // The main grid's rectangle and tile of the open folder's entry; the zero rectangle and null when the
    // folder's album is no longer listed.
    std::pair<ui::Rect, std::shared_ptr<NQDownloadMatrixCell>> folderPlace() const;
    std::vector<std::pair<int, std::shared_ptr<NQDownloadMatrixCell>>> visibleFolderCells() const;
    void endFolderClosing();
    static bool belowSystem7();

    DownloadScreenMode screenMode_ = DownloadScreenMode::Downloads;
    bool hasDownloadingItems_ = false;
    bool isInAnimation_ = false;
    std::string currentMovieId_;
    int selectIndex_ = -1;
    download_center::DownloadCenterLists lists_;
    std::optional<std::string> waitingImportedTap_; // the path tapped before its probe answered

    std::shared_ptr<ui::ImageView> viewAnimationHelperBottom_;
    std::shared_ptr<ui::ImageView> viewAnimationHelperTop_;
    std::shared_ptr<NQCollectionView> downloadMatrixView_;
    std::shared_ptr<NQCollectionView> downloadSubMatrixView_;
    std::shared_ptr<NQUI7SgementedControl> segCategory_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<NQDiskCapacityPercentView> capacityView_;
    std::shared_ptr<NQUIButton> setButton_;
    std::shared_ptr<NQUIButton> deleteButton_;
    std::shared_ptr<NQUIButton> backButton_;
    std::shared_ptr<ui::View> viewItunesGuide_;
    std::shared_ptr<ui::TableViewController> setTableView_;
    std::shared_ptr<ui::TableViewController> editTableView_;
    std::shared_ptr<ui::PopoverController> setPopover_;
    std::shared_ptr<ui::PopoverController> editPopover_;
    std::shared_ptr<ns::Timer> refreshTimer_;
    std::shared_ptr<ui::PinchGestureRecognizer> panGesture_;
    std::shared_ptr<NQAlertView> alert_;
    bool observing_ = false;
    // The pinch's anchor: the first visible folder tile's origin and the pivot, from its start.
    ui::Point pinchOrigin_;
    ui::Point pinchPivot_;
};
