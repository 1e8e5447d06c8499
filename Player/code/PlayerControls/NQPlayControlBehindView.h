#pragma once

// NQPlayControlBehindView: the panel below the half-screen player: the tool bar over four tabs, "简介"
// (introduction), "选集" (episodes), "相关" (related videos) and "分享" (sharing). The player controller feeds
// it the album detail, each page of the episode list, the playing video, the episode mode and play failures; the
// panel turns the user's choices into controller commands. It fetches only the related videos and, for
// entertainment and sports albums, the detail of the playing video.
//
// Each of the first three tabs is loading until its data arrives, then shows its page, or "数据加载失败" when its
// data failed or came empty (shown only on the selected tab). A tab's page is made the first time it is asked
// for. In download mode the tab row is hidden, paging is off and the tool bar shows its download face.
//
// Ownership: owns the tool bar, the tab strip, the pages, the data sources and the answers; the controller is
// held weakly. Made with ns::make: requests and the views it serves reach it through its weak self (set up in
// didMake), so answers that come after the panel went are dropped. Thread: main thread only; request callbacks
// arrive there.

#include "Player/code/PlayerControls/NQEpisodeViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixView.h"
#include "ui/NQTabScrollView.h"

#include <memory>
#include <string>
#include <vector>

class MovieDetailModel;
class NQEpisodeArrayDataSource;
class NQEpisodeView;
class NQIntroView;
class NQPlayControlDelegate;
class NQPlayerToolBar;
class NQPlayerToolBarDelegate;
class NQRelatedMatrixDataSource;
class RecommendModel;
class VideoListModel;

class NQPlayControlBehindView : public ui::View,
                                public ns::Object,
                                public NQTabScrollViewDataSource,
                                public NQTabScrollViewDelegate,
                                public NQEpisodeViewDelegate,
                                public NQMatrixViewDataSource,
                                public NQMatrixViewDelegate {
public:
    static constexpr int kTabIntro = 0;
    static constexpr int kTabEpisode = 1;
    static constexpr int kTabRelated = 2;
    static constexpr int kTabShare = 3;
    static constexpr int kTabHeight = 33;
    static constexpr double kToolBarHeight = 44;
    // The player above the panel.
    static constexpr double kPlayerHeight = 180;
    static constexpr int kSharePlatformsPerRow = 4;
    static constexpr const char* kErrorText = "数据加载失败";
    static constexpr const char* kEpisodeCellIdentifier = "epicodeMatrixCell";
    static constexpr const char* kShareCellIdentifier = "matrixShareCell";
    // The play-from code of a related video.
    static constexpr int kRelatedPlayFrom = 2;

    explicit NQPlayControlBehindView(const ui::Rect& frame);
    ~NQPlayControlBehindView() override;

    std::string className() const override { return "NQPlayControlBehindView"; }

    // --- From the player controller ---
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    // Also the tool bar's.
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> delegate);
    // The tool bar's delegate (the player container).
    void setPlayToolBarDeleate(std::weak_ptr<NQPlayerToolBarDelegate> delegate);
    void refreshWithMovieDetail(const std::shared_ptr<MovieDetailModel>& detail);
    // pageRange: the page index and 1.
    void updateVideoListAndPageRangeAndTotalNum(const std::shared_ptr<VideoListModel>& list, ns::Range pageRange,
                                                int totalNum);
    void refreshLayout(int page);
    void updatePlayingVid(const std::string& vid);
    // 1 play, 2 download.
    void updateEpisodeType(int type);
    // Index of the playing video in the loaded page; -1 without one, without a page or with an empty page.
    int getIndexOfCurrentVid() const;
    void updateWithPlayErrorCode(int code);
    void slideToTabAtIndex(int index);
    void setToolBarEnabled(bool enabled);
    void updateFavState(bool favorited);
    void updatePauseState(bool paused);
    int getDownloadCodeRate() const;
    int defaultTabIndex() const { return defaultTabIndex_; }
    void setDefaultTabIndex(int index) { defaultTabIndex_ = index; }

    // --- State, for the controller and tests ---
    bool isLoadingIntro() const { return isLoadingIntro_; }
    bool isLoadingEpisode() const { return isLoadingEpisode_; }
    bool isLoadingRelated() const { return isLoadingRelated_; }
    bool isErrorIntro() const { return isErrorIntro_; }
    bool isErrorEpisode() const { return isErrorEpisode_; }
    bool isErrorRelated() const { return isErrorRelated_; }
    const std::shared_ptr<MovieDetailModel>& movieDetail() const { return movieDetail_; }
    const std::shared_ptr<MovieDetailModel>& videoDetailModel() const { return videoDetailModel_; }
    const std::shared_ptr<VideoListModel>& videoList() const { return videoList_; }
    int totalNumber() const { return totalNumber_; }
    ns::Range currPageRange() const { return currPageRange_; }
    int episodeType() const { return episodeType_; }
    const std::string& currentVid() const { return currentVid_; }
    const std::vector<std::string>& tabArray() const { return tabArray_; }
    const std::vector<std::string>& shareImageArray() const { return shareImageArray_; }
    const std::shared_ptr<NQPlayerToolBar>& toolBarView() const { return toolBarView_; }
    const std::shared_ptr<NQTabScrollView>& tabScrollView() const { return tabScrollView_; }
    const std::shared_ptr<NQIntroView>& introView() const { return introView_; }
    const std::shared_ptr<NQEpisodeView>& episodeView() const { return episodeView_; }
    const std::shared_ptr<NQEpisodeArrayDataSource>& episodeDataSource() const { return episodeDataSource_; }
    const std::shared_ptr<NQMatrixView>& relatedMatrixView() const { return relatedMatrixView_; }
    const std::shared_ptr<NQRelatedMatrixDataSource>& relatedDataSource() const { return relatedDataSource_; }
    const std::shared_ptr<RecommendModel>& relatedModel() const { return relatedModel_; }
    const std::shared_ptr<NQMatrixView>& shareMatrixView() const { return shareMatrixView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& viewLoading() const { return viewLoading_; }
    const std::shared_ptr<ui::Label>& errorTipLabel() const { return errorTipLabel_; }

    // --- The tab strip ---
    int numberOfTabInTabScrollView(NQTabScrollView* tabScrollView) override;
    int heightForTabInTabScrollView(NQTabScrollView* tabScrollView) override;
    std::shared_ptr<ui::View> tabScrollViewPageViewForTabIndex(NQTabScrollView* tabScrollView, int index) override;
    std::shared_ptr<ui::View> tabScrollViewTabCellForTabIndex(NQTabScrollView* tabScrollView, int index) override;
    void tabScrollViewDidSelectTabAtIndex(NQTabScrollView* tabScrollView, int index) override;

    // --- The episode view ---
    void episodeViewDidSelectTabAtIndex(NQEpisodeView* view, int pageIndex) override;
    void episodeViewDidSelectItemAtIndex(NQEpisodeView* view, int index) override;

    // --- The share grid (data source and delegate) and the related grid (delegate) ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixView* /*matrixView*/) override { return false; }

protected:
    void didMake() override;

private:
    // The loading steps of the tabs; each answers the tab's page, or null while it has none.
    std::shared_ptr<ui::View> loadIntroPage();
    std::shared_ptr<ui::View> loadEpisodePage();
    std::shared_ptr<ui::View> loadRelatedPage();
    std::shared_ptr<ui::View> loadSharePage();
    void requestRelatedData();
    void requestVideoDetailsOfCurrentVid();
    void handelErrorTipForTabIndex(int tab);
    void showLoading();
    void removeLoading();
    // Shows the failure text and turns the tab from loading to failed (play failures).
    void failLoadingTab(bool& loading, bool& error);
    // Where the tab strip puts the page of a tab.
    ui::Rect pageFrame(int tab) const;
    bool hasRelatedItems() const;
    // The mode of the episode cells: download marks in download mode, play marks otherwise (also while the
    // full-screen list is folded, mode 0, which the half-screen list does not have).
    int cellEpisodeType() const;

    bool isLoadingIntro_ = true;
    bool isLoadingEpisode_ = true;
    bool isLoadingRelated_ = true;
    bool isErrorIntro_ = false;
    bool isErrorEpisode_ = false;
    bool isErrorRelated_ = false;
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<MovieDetailModel> movieDetail_;
    std::shared_ptr<VideoListModel> videoList_;
    int totalNumber_ = 0;
    int defaultTabIndex_ = kTabEpisode;
    std::shared_ptr<NQPlayerToolBar> toolBarView_;
    std::shared_ptr<NQTabScrollView> tabScrollView_;
    std::vector<std::string> tabArray_;
    std::shared_ptr<NQIntroView> introView_;
    std::shared_ptr<NQEpisodeView> episodeView_;
    std::shared_ptr<NQMatrixView> relatedMatrixView_;
    std::shared_ptr<NQRelatedMatrixDataSource> relatedDataSource_;
    std::shared_ptr<RecommendModel> relatedModel_;
    std::shared_ptr<NQMatrixView> shareMatrixView_;
    std::vector<std::string> shareImageArray_;
    std::shared_ptr<NQEpisodeArrayDataSource> episodeDataSource_;
    // The controller starts in play mode; the panel with it, so a page loaded before the first mode change
    // already shows play marks.
    int episodeType_ = 1;
    std::string currentVid_;
    std::shared_ptr<ui::ActivityIndicatorView> viewLoading_;
    std::shared_ptr<ui::Label> errorTipLabel_;
    std::shared_ptr<MovieDetailModel> videoDetailModel_;
    ns::Range currPageRange_;
};
