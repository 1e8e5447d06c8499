#pragma once
// IndexViewController: the home page, the first tab of the root tab bar. A vertically scrolling page of three
// bands: the focus-picture carousel, a strip of block titles and a grid of the selected block's posters (whole
// rows of five). It loads the home answer through the request engine's cached request (a stored answer shows at
// once, an unchanged fresh one is skipped, offline only the stored one shows), refreshes when it appears without
// content, after two hours in the background and on a pull, shows the blocks' new-item counts as badges under
// the clock rule, keeps the boot-picture table in step with the answer, and opens posters and focus pictures
// through the jump dispatcher (play-from code 7).
//
// What it needs of the app shell above it comes through IndexShellServices, which the app installs at launch;
// a service left empty answers "not available" (no background refresh, no boot-picture sync).
//
// Ownership: owns its views, the carousel and the answer on screen; its tables, matrices, carousel and pull
// header hold it weakly as their delegate. Requests and notifications reach it through weak guards.
// Thread: main thread only.
#include "Player/code/Catalogue/IndexModel.h"
#include "Player/code/Catalogue/ScrollFocusImageViewDelegate.h"
#include "Player/code/Membership/NQVIPExpirePromptView.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/RefreshTableHeaderView.h"
#include "platform/uikit/TableView.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NQAdView;
class NQAlertView;
class NQMatrixViewEx;
class NQVIPExpirePromptView;
class ScrollFocusImageView;

// The app shell's services the home page uses; set by the app at launch.
struct IndexShellServices {
    struct BootPicture {
        std::string name; // the picture's address
        int priority = 0; // 2 marks the boot ad's picture
    };
    // The boot screen has finished.
    std::function<bool()> isBootingFinished;
    // The root tab bar shows the home tab.
    std::function<bool()> isHomeTabSelected;
    // The boot-picture table.
    std::function<std::vector<BootPicture>()> searchAllBootPictures;
    std::function<bool(const std::string& name)> deleteBootPictureByName;
    // Dates as "yyyy-MM-dd HH:mm:ss" ("" for none).
    std::function<bool(const std::string& name, const std::string& start, const std::string& end, int priority,
                       const std::string& type, const std::string& id)>
        insertBootPicture;
    std::function<bool(int priority)> deleteBootPicturesByPriority;
    // The app was launched by a push message (the first-page pop-up then stays away on this launch).
    std::function<bool()> launchedByPush;
    // Shows the first-page recommendation pop-up with the answer's pop-up entry.
    std::function<void(const std::shared_ptr<PopinfoModel>& popinfo)> showFirstPagePopView;
    // The root tab bar starts its location updates.
    std::function<void()> locationUpdating;
    // Fetches the share play-page templates (the sharing layer keeps them), once per home page as its view loads.
    std::function<void()> loadSharePlayUrls;
};

class IndexViewController : public SubCommonViewController,
                            public ns::Object,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public NQMatrixViewExDataSource,
                            public NQMatrixViewExDelegate,
                            public ScrollFocusImageViewDelegate,
                            public ui::RefreshTableHeaderDelegate,
                            public NQImageViewDelegate,
                            public ui::AlertViewDelegate,
                            public NQVIPExpirePromptViewDelegate {
public:
    // --- Prompts ---
    static constexpr int kVipPromptTag = 11001;
    static constexpr int kVipWillExpireAlertId = 79;
    static constexpr int kVipExpiredAlertId = 80;
    static constexpr int kLoginInviteAlertId = 82;
    static constexpr double kVipPromptSeconds = 6;
    static constexpr double kPopViewIntervalSeconds = 86400;
    static constexpr const char* kFirstPopViewDateKey = "firstPopView_LastNotice_date";
    static constexpr int kPlayFrom = 7;
    static constexpr int kColumns = 5;
    static constexpr double kCellHeight = 204;
    static constexpr double kTopViewHeight = 387;
    static constexpr double kSectionHeaderHeight = 55;
    static constexpr double kSegmentCellWidth = 120;
    static constexpr double kBackgroundRefreshSeconds = 7200;
    static constexpr double kBadgeResetSeconds = 43200;
    static constexpr int kFocusAdType = 6;
    static constexpr int kBootAdType = 10;
    static constexpr int kTouchCoverTag = 1107;
    static constexpr const char* kSegmentCellIdentifier = "segmentCell";
    static constexpr const char* kContentCellIdentifier = "contentCell";
    static constexpr const char* kSegmentSectionIdentifier = "segmentMatrixSection";
    static constexpr const char* kGridSectionIdentifier = "recommendMatrixSection";

    static void setShellServices(IndexShellServices services);
    static const IndexShellServices& shellServices();

    IndexViewController();
    ~IndexViewController() override;
    std::string className() const override { return "IndexViewController"; }

    // --- State ---
    const std::shared_ptr<IndexModel>& indexData() const { return indexData_; }
    int selectedBlockIndex() const { return selectedIndex_; }
    bool isNeedFreshBadge() const { return isNeedFreshBadge_; }
    bool isViewAppear() const { return isViewAppear_; }
    bool isPlayerShowing() const { return isPlayerShowing_; }
    const std::shared_ptr<ScrollFocusImageView>& scrollFocusImage() const { return scrollFocusImage_; }
    const std::shared_ptr<ui::TableView>& contentTable() const { return contentTable_; }
    const std::shared_ptr<NQMatrixViewEx>& segmentMatrix() const { return segmentMatrix_; }
    const std::shared_ptr<NQMatrixViewEx>& gridMatrix() const { return gridMatrix_; }
    const std::shared_ptr<ui::View>& gridBackground() const { return gridBackground_; }
    const std::shared_ptr<ui::RefreshTableHeaderView>& refreshHeader() const { return refreshHeader_; }
    const std::shared_ptr<NQAlertView>& networkAlert() const { return networkAlert_; }
    // The selected block, or none when the index is outside the answer's blocks.
    std::shared_ptr<BlockModel> selectedBlock() const;
    // Grid height for the selected block: whole rows of five (one row for up to four), 0 without blocks.
    double gridHeight() const;

    // --- Operations ---
    void refreshPageData();
    void refreshPageDataWithAdRequest(bool withAds);
    void backgroundRefresh();
    void JudgeFreshBadge();
    // Seconds since hour:00:00 of the date's day (device time zone).
    static double secondsSinceFreshTimeDeadTime(ns::Date date, int hour);
    void requestFocusAD();
    // The booting ad refreshed from the network for the next start; asked while the boot screen is up, it waits
    // for the boot screen's end (bootScreenEnded: that end has come).
    void requestBootAD(bool bootScreenEnded = false);
    void updateBootImageInfo();
    void reloadFailRequestData() override;
    // The loading cover and the membership banner under it: a banner the cover comes over waits for it to lift.
    using SubCommonViewController::addLoading;
    void addLoading() override;
    void removeLoading() override;
    void showOutOfNetWork();
    void updateFailureView();
    // Opens the poster at `index` of the selected block (statistics, then the jump by its code).
    void openPosterAtIndex(int index);

    // --- View controller ---
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Content table ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;

    // --- Strip and grid ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidScroll(ui::ScrollView* scrollView) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* matrixView) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* matrixView) override;
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                     ns::IndexPath path) override;

    // --- Carousel ---
    int numberOfFocusPages() override;
    std::shared_ptr<NQImageView> viewForFocusPage(int page) override;
    void onFocusImageSelected(int page) override;
    void focusPageDidAppearFocusView(int page, NQImageView* view) override;

    // --- Pull header, poster touches, alert ---
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView* view) override;
    std::optional<ns::Date> refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView* view) override;
    void NQImageViewTouchBegin(NQImageView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;
    void NQImageViewTouchCancel(NQImageView* view) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // --- Prompts: the membership-expiry banner, the first-page pop-up, the end of the boot screen ---
    // Runs the membership check when the user is logged in (also each time the app becomes active).
    void vipExpireDetect();
    void getUserInfo();
    // The membership check's answer (plain JSON).
    void didGetUserInfo(const ns::Value& answer);
    void showVIPExpirePromptView();
    void hideVIPExpirePromptView();
    void hideVIPExpirePromptViewAndInvalidateTimer();
    void showRedPoint();
    void removeRedPoint();
    // Whole days of the absolute number of seconds, "%d"; computed in 64 bits.
    static std::string convertSecondToDay(const std::string& seconds);
    void renewButtonClicked(NQVIPExpirePromptView* view) override;
    void closeVIPExpirePromptViewButtonClicked(NQVIPExpirePromptView* view) override;
    void indexShowFinishedNotification();
    void showFirstPopView();
    void logoutNotificationRecieved();
    bool isVipWillExpire() const { return isVipWillExpire_; }
    bool isNeedShowVipExpirePrompt() const { return isNeedShowVipExpirePrompt_; }
    const std::string& currentLastDay() const { return currentLastDay_; }
    const std::shared_ptr<NQVIPExpirePromptView>& vipExpirePromptView() const { return vipExpirePromptView_; }
    bool isPopViewShow() const { return isPopViewShow_; }

protected:
    void didMake() override;

private:
    bool showsContent() const;
    void didLoadAnswer(const ns::Value& body);
    void layoutGrid();
    void selectBlock(int index);
    void clearSelectedBadge(bool clearCount);
    void openFocusPicture(const MovieDetailModel& picture);
    int pictureIndexOfPage(int page) const;
    void adDidLoad(const ns::Notification& notification);
    void observeApplication();

    std::shared_ptr<IndexModel> indexData_;
    int selectedIndex_ = 0;
    int homeRequest_ = 0; // the newest home request; cancelled older ones leave the loading indicator alone
    bool isNeedFreshBadge_ = false;
    bool isViewAppear_ = false;
    bool enterbackGround_ = false;
    bool isPlayerShowing_ = false;
    std::shared_ptr<NQAdView> adViewFocus_;
    int adPosition_ = 0;
    std::shared_ptr<NQAlertView> networkAlert_;

    bool isBootingFinished_ = false;
    bool isBootingViewFinished_ = false;
    bool isNeedShowVipExpirePrompt_ = false;
    bool isVipWillExpire_ = false;
    bool observesBootEnd_ = true;
    bool bootAdWaiting_ = false; // the booting ad was asked for while the boot screen was up
    bool isPopViewShow_ = false;
    std::string currentLastDay_;
    std::shared_ptr<NQVIPExpirePromptView> vipExpirePromptView_;
    bool vipTimerRunning_ = false;
    bool vipPromptAwaitsCover_ = false; // due while the loading cover was up: shown when it lifts

    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ScrollFocusImageView> scrollFocusImage_;
    std::shared_ptr<ui::TableView> contentTable_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeader_;
    std::shared_ptr<ui::View> sectionHeader_;
    std::shared_ptr<NQMatrixViewEx> segmentMatrix_;
    std::shared_ptr<ui::View> gridBackground_;
    std::shared_ptr<NQMatrixViewEx> gridMatrix_;
};
