#pragma once

// The detail page of an album or a single video, the one page of the shared detail pop-up. From an id it asks
// the detail (module 18 for an album, 19 for a video), the play record that picks the start episode (the cloud
// record, module 100, when logged in and online; else the local play history), the episode pages (module 21, 60
// a page; the list style joins adjacent pages), the related videos (module 108) and the detail banner (ad type 9),
// and draws them on four flip views: the base view (information, episodes, introduction, related videos), the
// download view, the share view and the share-login view.
//
// Owns its views, models and the error alert; the hosting pop-up is held weakly (delegatePopController). Every
// answer is dropped once the request that asked for it is no longer current: cancelRequest (on a refresh and on
// close) retires the page's requests, and each episode request retires the one before, so a late or cancelled
// answer never touches a closed or reloaded page. Main thread only; answers, notifications and the swipes arrive
// on the main run loop.
//
// The page is the data source and delegate of its episode grids, page selectors and lists (held weakly by them)
// and the delegate of their download buttons. One download button of all detail pages at a time is in delete
// mode (the process-wide slot of setCurrentDeleteButton). The 1-second progress timer runs while the download
// view is on screen and some visible episode still downloads.

#include "Player/code/Detail/NQMovieDownloadButton.h"
#include "Player/code/PageBase/CommonPopViewController.h"
#include "WeiBo/WeiBoComposerViewDelegate.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "ui/NQMatrixViewDataSource.h"
#include "ui/NQMatrixViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ns {
struct Notification;
class Timer;
} // namespace ns
namespace ui {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class PopoverController;
class ScrollView;
class TableViewController;
class View;
} // namespace ui
class CloundPlayHistoryItem;
class MovieDetailModel;
class MovieInfo;
class NQAlertView;
class NQMatrixView;
class NQMatrixViewEx;
class NQTableView;
class NQUI7SgementedControl;
class NQUIButton;
class NQWeiboComposerView;
class RecommendModel;
class VideoListModel;
class VideoModel;

class MovieDetailViewController : public CommonPopViewController,
                                  public ui::AlertViewDelegate,
                                  public NQMatrixViewDataSource,
                                  public NQMatrixViewDelegate,
                                  public NQMatrixViewExDataSource,
                                  public NQMatrixViewExDelegate,
                                  public WeiBoSharedDelegate,
                                  public WeiBoComposerViewDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public NQMovieDownloadButtonDelegate {
public:
    static constexpr int kDetailAdType = 9;
    static constexpr int kPageSize = 60;
    static constexpr int kFlipViewTag = 110;
    static constexpr int kErrorAlertTag = 99;
    static constexpr int kLoginViewTag = 900;
    static constexpr int kPlayFromDetail = 2;
    static constexpr double kFlipViewHeight = 518;
    static constexpr double kFlipDuration = 0.5;
    static constexpr int kLowSpaceAlertTag = 101;
    static constexpr int kShareLoginFailedAlertTag = 102;
    static constexpr int kSectionBottomLineTag = 301;
    static constexpr int kFlyInTag = 12345;
    static constexpr double kFlyInDuration = 0.5;
    static constexpr double kRefreshInterval = 1.0;
    static constexpr double kLongPressDuration = 0.5;

    MovieDetailViewController();
    ~MovieDetailViewController() override;
    std::string className() const override { return "MovieDetailViewController"; }

    // --- Opening ---
    // Keeps id, type ("1" album, another number a video) and score; the title shows at once ("详情" when blank).
    // Nothing is asked until the page comes on screen.
    void setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId, const std::string& type,
                                                const std::string& title, const std::string& score);
    // An album detail already loaded (the player hands its own back): taken as the answer of the detail request.
    void setWithMovieDetailData(const std::shared_ptr<MovieDetailModel>& detail);
    void setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url);

    // --- Life cycle ---
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Clears the page: requests, detail, banner, flip views; posts "NQMovieDetailCloseNotification".
    void close(bool animated);

    // --- The flow ---
    void refreshData();
    void resetData();
    void cancelRequest();
    // One episode page (from 0), or the page holding `vid` when one is given.
    void requestVideoListAtPageOrByVid(int page, const std::optional<std::string>& vid);
    void onVideoListPrepared();
    void requestLocalRecord();
    void requestCloundRecord();
    void requestRelatedData();
    void requestDetailAD();
    void refreshUI();
    void refreshCodeRate();
    // The detail as a plain movie record (null without a detail).
    std::shared_ptr<MovieInfo> wrapMovieDetail() const;
    void onRequestDataError();

    // --- Flips ---
    void transitionFromFlipViewToFlipView(const std::shared_ptr<ui::View>& from, const std::shared_ptr<ui::View>& to);
    // Back to the base view, or from the share-login view back to the share view.
    void transitionToBase();
    void transitionToViewShare();
    // The title bar's back button: transitionToBase, then the play episodes drawn again.
    void btnBackClicked();
    // The flip view on screen (tag 110).
    std::shared_ptr<ui::View> shownFlipView();
    void addContentToShareLoginView(const std::shared_ptr<ui::View>& content);

    // --- Episodes, paging, related videos, playing ---
    void addVideoListLoading();
    void removeVideoListLoading();
    // Grid arithmetic: rows of `columns` cells for n episodes, and the cells of one row (the last one may be short).
    static int gridRows(int episodes, int columns);
    static int cellsInGridRow(int episodes, int columns, int row);
    // The episode range of page p (from 0) as its selector shows it: "1-60", ..., "121-135".
    static std::string pageSelectTitle(int page, int totalPage, int totalCount);
    // Episodes on the current page: the loaded count, else 60 before the last page and the rest on it.
    int getcurrentPageNumber();
    // A page picked in the play or download selector: dropped list, loading, then that page asked.
    void exchangePlaySelectPage(int page);
    void exchangeDownloadSelectPage(int page);
    // The vid of the last-played episode: the cloud record's when logged in (and, when asked, online), else the
    // local history's.
    std::string lastPlayedVid(bool askNetwork) const;
    // The index in the loaded list of the last-played episode, -1 when none is marked.
    int lastPlayedIndex(bool askNetwork) const;
    // A swipe over the play or download episodes: left the next page, right the previous one.
    void recognizerFingerSwipe(ui::GestureRecognizer& recognizer);
    // The bit-rate control's segment 0, 1 or 2: code 3, 2 or 1.
    void chooseBiteRate(int segment);
    // Re-enters the flow with the related entry at `index`.
    void selectRelatedItemAtIndex(std::size_t index);
    // Plays an episode of the held list (or the last-played / first one for null) in the player, from this page.
    void playVideo(const std::shared_ptr<VideoModel>& video);
    // The play button: nothing without episodes; a jump-out album opens its first episode's web page; else the
    // player opens the album with no episode, so the play process picks where to go on.
    void playFromHistory();
    // The episode at the button's index; nothing for an index outside the list.
    void playMovie(const NQUIButton& button);
    void playAt(int index);
    // The border of a play-grid button follows the finger: blue while it is down on the button.
    void hightLight(NQUIButton& button);
    void touchCancel(NQUIButton& button);

    // --- Episode areas (built once, refilled from the held page) ---
    // The play episodes of the base view; `scroll` brings the current page or the last-played row into view.
    void loadViewAlbum(bool scroll);
    // Stacks the base view's sections from the top.
    void resetContentSize();
    const std::shared_ptr<ui::View>& playMatrixContainer() const { return playMatrixContainer_; }
    const std::shared_ptr<NQMatrixView>& playMatrixView() const { return playMatrixView_; }
    const std::shared_ptr<NQMatrixView>& playColumnSelectView() const { return playColumnSelectView_; }
    const std::shared_ptr<NQTableView>& playTableView() const { return playTableView_; }
    const std::shared_ptr<ui::View>& downloadMatrixContainer() const { return downloadMatrixContainer_; }
    const std::shared_ptr<NQMatrixView>& downloadMatrixView() const { return downloadMatrixView_; }
    const std::shared_ptr<NQMatrixView>& downloadColumnSelectView() const { return downloadColumnSelectView_; }
    const std::shared_ptr<NQTableView>& downloadTableView() const { return downloadTableView_; }
    // The download bit rate: segments 3, 2, 1, only the loaded episodes' rates enabled.
    const std::shared_ptr<NQUI7SgementedControl>& codeRateControl() const { return codeRateControl_; }

    // --- Delete mode and downloads ---
    // The one button in delete mode, of any detail page; storing another returns the held one to delete state 0.
    static std::shared_ptr<NQMovieDownloadButton> currentDeleteButton();
    static void setCurrentDeleteButton(const std::shared_ptr<NQMovieDownloadButton>& button);
    // A long press on a downloading or downloaded episode: pressed look when it begins, delete mode when it ends.
    void longPressGestureRecognizerStateChanged(ui::GestureRecognizer& recognizer);
    void movieDetailButtonTouchDown(NQMovieDownloadButton* button) override;
    void deleteDownloadedMovieAction(NQMovieDownloadButton* button) override;
    void deleteDownloadedMovieActionOver(NQMovieDownloadButton* button) override;
    // Network check and low-space warning, then downloadMovie for the episode at `index`.
    void downloadMovieComfirmAtRowInSection(int index, int row, int section);
    // Queues the chosen episode (YES when queued or already downloaded); the fly-in ends with "notifyDownload".
    bool downloadMovie();
    bool isInAnimation() const { return isInAnimation_; }
    // The 1-second progress of the visible download buttons.
    void startRefreshTimer();
    void stopRefreshTimer();
    bool isRefreshing() const;
    void refreshProgress();
    // YES while the button's episode has an unfinished download row.
    bool refreshDownloadProgressOfButton(NQMovieDownloadButton& button);

    // --- Grids, selectors and lists ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixView* matrixView) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixView* /*matrixView*/) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixView* matrixView,
                                                                     ns::IndexPath indexPath) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;

    // --- The information section's readings ---
    // The score shown: none for a blank or "0" detail score, else the opener's score (when given) or the
    // detail's, with one decimal.
    static std::string scoreText(const MovieDetailModel& detail, const std::string& albumScore);
    // The top of the button row under text ending at `textBottom`: centred in the room the poster leaves.
    static double infoButtonRowY(double textBottom);
    // The introduction: indented, trimmed, "暂无" when blank.
    static std::string introText(const std::string& desc);

    // --- Related and share grids (NQMatrixViewEx) ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* matrixView) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* /*matrixView*/) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                     ns::IndexPath indexPath) override;
    const std::shared_ptr<NQMatrixViewEx>& relatedMatrixView() const { return relatedMatrixView_; }
    const std::shared_ptr<NQMatrixViewEx>& shareMatrixView() const { return shareMatrixView_; }

    // --- The information section's actions ---
    // A single video: the bit-rate chooser under the download button (a paid one: the copyright toast); the
    // other styles flip to the download view.
    void downloadButtonAction();
    // The share text and play address of the first episode, then the share view.
    void shareButtonAction();
    // "已下载" for a single video already downloaded, else "下载".
    void updateDownloadButtonStatus();
    // The low-space alert (tag 101, its dismissal goes on with the download) when the warning is due.
    bool showWarningWhenLowSpace();
    const std::shared_ptr<NQUIButton>& playButton() const { return playButton_; }
    const std::shared_ptr<NQUIButton>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<NQUIButton>& shareButton() const { return shareButton_; }
    const std::shared_ptr<ui::View>& viewVIP() const { return viewVIP_; }
    const std::shared_ptr<ui::View>& viewIntro() const { return viewIntro_; }
    const std::shared_ptr<ui::TableViewController>& editTableView() const { return editTableView_; }
    const std::shared_ptr<ui::PopoverController>& editPopover() const { return editPopover_; }
    // A row of the single video's chooser: rows 0, 1, 2 are codes 3, 2, 1; a code the video lacks does nothing.
    void chooseDownloadRateAtRow(int row);

    // --- Sharing ---
    // The composer's start text: the share text and the play address; QQ zone the text alone.
    static std::string composerText(int shareType, const std::string& text, const std::string& url);
    // The composer's send: the content for the microblogs, then the send; the community its parameters.
    void sendMessage(int shareType) override;
    ns::Value getPumoParams() const;
    const std::shared_ptr<NQWeiboComposerView>& composerView() const { return composerView_; }
    // Platforms offered: 6 (5 on a pad), one fewer for a paid album, which leaves out the own social service.
    int sharePlatformCount() const;
    // The engine's share type of platform index t (0 for an index outside the table).
    static int getShareType(int platform);
    // The platform index of grid position k.
    int platformAtPosition(int position) const;
    // A cell's link button: unlinks a linked platform, else flips to the share-login view and logs in.
    void shareLogin(int position, bool linked);
    // The share-login view for a platform: its title, emptied, and the engine's login started.
    void loadViewShareLogin(int shareType);
    void weiBoSharePlatformLoginSuccShareContent(int shareType, const std::string& content) override;
    void weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int shareType, int failType,
                                                          const std::string& message) override;
    void weiBoSharePlatformLogOut(int shareType) override;
    void weiBoSharePlatformSendSuccess(int shareType) override;
    void weiBosharePlatformSendFailError(int shareType, const std::string& error) override;
    void weiBoLoginView(const std::shared_ptr<ui::View>& view) override;

    // --- Favourite and follow ---
    // A follow (a series still updating) needs the network: without it a toast and no change. The record and its
    // kind are made here, on the main thread; a worker toggles the row (a follow registers its push, which
    // blocks) and the result comes back to the main loop: the button, "favNotifyChanged" and the toast. Taps
    // while a toggle runs are ignored.
    void favButtonAction();
    const std::shared_ptr<ui::Button>& favButton() const { return favButton_; }
    bool isFavouring() const { return isFavouring_; }

    // --- Ads ---
    void adDidLoadNotification(const ns::Notification& notification);
    void adDidFinishNotification(const ns::Notification& notification);

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int index) override;

    // --- State ---
    bool isDataLoading() const { return isDataLoading_; }
    const std::string& albumId() const { return albumId_; }
    const std::string& videoType() const { return videoType_; }
    const std::string& albumScore() const { return albumScore_; }
    const std::shared_ptr<MovieDetailModel>& movieDetail() const { return movieDetail_; }
    const std::shared_ptr<VideoListModel>& currVideoList() const { return currVideoList_; }
    const std::shared_ptr<RecommendModel>& recommendData() const { return recommendData_; }
    const std::shared_ptr<CloundPlayHistoryItem>& cloudPlayHistory() const { return cloudPlayHistory_; }
    int movieAvailable() const { return movieAvailable_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    int loadVideoListStatus() const { return loadVideoListStatus_; }
    int currentCodeRate() const { return currentCodeRate_; }
    const std::string& currentVid() const { return currentVid_; }
    ns::Range currentPageRange() const { return currentPageRange_; }
    bool isViewAppear() const { return isViewAppear_; }
    const std::shared_ptr<NQAlertView>& alertData() const { return alertData_; }
    const std::shared_ptr<ui::View>& viewAdBanner() const { return viewAdBanner_; }
    const std::string& shareJujiDetailInfo() const { return shareJujiDetailInfo_; }
    const std::string& shareUrl() const { return shareUrl_; }
    const std::shared_ptr<ui::ScrollView>& flipViewBaseInfo() const { return flipViewBaseInfo_; }
    const std::shared_ptr<ui::ScrollView>& flipViewDownload() const { return flipViewDownload_; }
    const std::shared_ptr<ui::ScrollView>& flipViewShare() const { return flipViewShare_; }
    const std::shared_ptr<ui::ScrollView>& flipViewShareLogin() const { return flipViewShareLogin_; }
    // Drawn areas of the base view (null until drawn).
    const std::shared_ptr<ui::View>& viewInfo() const { return viewInfo_; }
    const std::shared_ptr<ui::View>& playAlbumView() const { return playAlbumView_; }
    const std::shared_ptr<ui::View>& viewRelated() const { return viewRelated_; }
    const std::shared_ptr<ui::View>& downloadAlbumView() const { return downloadAlbumView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingVideoListView() const { return loadingVideoListView_; }

private:
    bool isAlbum() const;
    int showStyle() const;
    bool flipViewShown(const std::shared_ptr<ui::ScrollView>& flipView);
    void requestMovieDetail();
    void takeMovieDetail(const std::shared_ptr<MovieDetailModel>& detail);
    void onCheckMovieAvailableFinished();
    void takeCloudAnswer(const ns::Value& body);
    void takeVideoListPage(const ns::Value& body, int requestedPage, bool byVid);
    void removeBanner();
    void stopObservingAds();
    void updateTitleForFlipView(const std::shared_ptr<ui::View>& flipView);
    void closeLoginViewOfShareLogin();
    void dropAlert();

    // Drawing (a page of stacked areas).
    void loadViewTitle();
    void loadViewAdvertise();
    void loadViewInfo();
    void loadViewIntro();
    void loadviewRelated();
    void loadViewDownload();
    void loadViewShare();
    void buildPlayAlbumView();
    void dropEpisodeAreas();
    void buildDownloadAlbumView();
    std::shared_ptr<NQMatrixView> makeMatrixView(const ui::Rect& frame, bool swipes);
    std::shared_ptr<NQTableView> makeEpisodeTable(const ui::Rect& frame);
    void placeVideoListLoading();
    int episodeDownloadState(const VideoModel& video) const;
    std::shared_ptr<VideoModel> videoAt(int index) const;
    std::shared_ptr<ui::TableViewCell> playGridCell(ui::TableView& strip, ns::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> downloadGridCell(ui::TableView& strip, ns::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> pageSelectCell(ui::TableView& strip, ns::IndexPath indexPath, bool forDownload);
    std::shared_ptr<ui::TableViewCell> playListCell(ui::TableView& table, int row);
    std::shared_ptr<ui::TableViewCell> downloadListCell(ui::TableView& table, int row);
    // A download button's state from its episode, with the long press of a downloading or downloaded one.
    void showDownloadState(NQMovieDownloadButton& button, const std::shared_ptr<VideoModel>& video);
    std::vector<std::shared_ptr<NQMovieDownloadButton>> visibleDownloadButtons() const;
    void flyInFrom(const std::shared_ptr<ui::View>& origin);
    void loadViewVIP();
    void placeInfoButtons(double rowY);
    std::shared_ptr<ui::TableViewCell> relatedCell(ui::TableView& strip, ns::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> shareCell(ui::TableView& strip, ns::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> editCell(ui::TableView& table, int row);
    void showBitRateChooser();
    void buildBitRateChooser();
    std::shared_ptr<NQMatrixViewEx> makeMatrixViewEx(const ui::Rect& frame, bool scrolls);
    bool isEditTable(const ui::TableView* tableView) const;
    void showFavouriteState();
    void animationDidStop();

    // Raised by cancelRequest; answers of an older generation are dropped.
    std::uint64_t requestGeneration_ = 0;
    // Raised by every episode request; only the newest one's answer counts.
    std::uint64_t videoListGeneration_ = 0;

    bool isDataLoading_ = false;
    std::string albumId_;
    std::string videoType_;
    std::shared_ptr<ui::ScrollView> flipViewBaseInfo_;
    std::shared_ptr<ui::ScrollView> flipViewDownload_;
    std::shared_ptr<ui::ScrollView> flipViewShare_;
    std::shared_ptr<ui::ScrollView> flipViewShareLogin_;
    std::shared_ptr<ui::View> viewAdBanner_;
    std::shared_ptr<ui::View> viewInfo_;
    std::shared_ptr<ui::View> playAlbumView_;
    std::shared_ptr<ui::View> playMatrixContainer_;
    std::shared_ptr<NQMatrixView> playColumnSelectView_;
    std::shared_ptr<NQMatrixView> playMatrixView_;
    std::shared_ptr<NQTableView> playTableView_;
    std::shared_ptr<ui::View> downloadAlbumView_;
    std::shared_ptr<ui::View> downloadMatrixContainer_;
    std::shared_ptr<NQMatrixView> downloadColumnSelectView_;
    std::shared_ptr<NQMatrixView> downloadMatrixView_;
    std::shared_ptr<NQTableView> downloadTableView_;
    std::shared_ptr<NQUI7SgementedControl> codeRateControl_;
    std::shared_ptr<ns::Timer> refreshTimer_;
    std::shared_ptr<ui::Button> favButton_;
    std::shared_ptr<NQUIButton> playButton_;
    std::shared_ptr<NQUIButton> downloadButton_;
    std::shared_ptr<NQUIButton> shareButton_;
    std::shared_ptr<ui::View> viewVIP_;
    std::shared_ptr<NQMatrixViewEx> relatedMatrixView_;
    std::shared_ptr<NQMatrixViewEx> shareMatrixView_;
    std::shared_ptr<ui::TableViewController> editTableView_;
    std::shared_ptr<ui::PopoverController> editPopover_;
    std::shared_ptr<NQWeiboComposerView> composerView_;
    bool isFavouring_ = false;
    int currAddDownloadIndex_ = -1;
    int currAddDownloadRow_ = 0;
    int currAddDownloadSection_ = 0;
    bool isInAnimation_ = false;
    int currentCodeRate_ = 0;
    std::shared_ptr<ui::View> viewIntro_;
    std::shared_ptr<ui::View> viewRelated_;
    std::string shareJujiDetailInfo_;
    std::string shareUrl_;
    std::string albumScore_;
    bool isViewAppear_ = false;
    std::shared_ptr<RecommendModel> recommendData_;
    std::shared_ptr<CloundPlayHistoryItem> cloudPlayHistory_;
    std::shared_ptr<MovieDetailModel> movieDetail_;
    std::shared_ptr<VideoListModel> currVideoList_;
    int movieAvailable_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    int loadVideoListStatus_ = 0;
    std::shared_ptr<ui::ActivityIndicatorView> loadingVideoListView_;
    std::shared_ptr<NQAlertView> alertData_;
    std::string currentVid_;
    ns::Range currentPageRange_;
    bool observesAds_ = false;
    ns::Subscription cloudRecordObservation_;
};
