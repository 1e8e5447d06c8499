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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Player/code/AppShell/Base/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/AlertView.h"

namespace ns {
struct Notification;
}
namespace ui {
class ActivityIndicatorView;
class GestureRecognizer;
class ScrollView;
class View;
} // namespace ui
class CloundPlayHistoryItem;
class MovieDetailModel;
class MovieInfo;
class NQAlertView;
class RecommendModel;
class VideoListModel;
class VideoModel;

class MovieDetailViewController : public CommonPopViewController, public ui::AlertViewDelegate {
public:
    static constexpr int kDetailAdType = 9;
    static constexpr int kPageSize = 60;
    static constexpr int kFlipViewTag = 110;
    static constexpr int kErrorAlertTag = 99;
    static constexpr int kLoginViewTag = 900;
    static constexpr int kPlayFromDetail = 2;
    static constexpr double kFlipViewHeight = 518;
    static constexpr double kFlipDuration = 0.5;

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
    // The vid of the last-played episode: the cloud record's when logged in, else the local history's.
    std::string lastPlayedVid() const;
    // A swipe over the play or download episodes: left the next page, right the previous one.
    void recognizerFingerSwipe(ui::GestureRecognizer& recognizer);
    // The bit-rate control's segment 0, 1 or 2: code 3, 2 or 1.
    void chooseBiteRate(int segment);
    // Re-enters the flow with the related entry at `index`.
    void selectRelatedItemAtIndex(std::size_t index);
    // Plays an episode of the held list (or the last-played / first one for null) in the player, from this page.
    void playVideo(const std::shared_ptr<VideoModel>& video);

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
    void loadViewAdvertise(double& y);
    void loadViewInfo(double& y);
    void loadViewAlbum(bool onePage, double& y);
    void loadViewIntro(double& y);
    void loadviewRelated(double& y);
    void loadViewDownload();
    void loadViewShare();
    std::shared_ptr<ui::View> episodeArea(const ui::Rect& frame, bool forDownload);
    void placeVideoListLoading();
    void attachSwipes(const std::shared_ptr<ui::View>& view);
    std::shared_ptr<ui::View> pageSelector(double y, bool forDownload);
    int episodeDownloadState(const VideoModel& video) const;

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
    std::shared_ptr<ui::View> downloadAlbumView_;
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
