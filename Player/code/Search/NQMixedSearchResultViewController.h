#pragma once

// The results of one keyword: a channel bar ("全部" and the channels of the search init data) over one table that
// lists the single videos found as rows of five posters, 30 more each time the table is scrolled to its end. The
// first page of the keyword and channel is kept in a cache file of the page's own. When an answer holds no
// special albums, albums or videos the page recommends videos instead (module 35 with the device id, the user and
// the last ten videos played), under a prompt that names the keyword; the recommendations are asked for once and
// kept for the life of the page. A poster plays its video. The stars the first answer matched lie above the
// table's rows, one panel each: a work of the service's own site opens its detail, another site's its web page,
// and a star's more-works button or cell opens the page of all their works. The special albums of an answer lie
// above its posters, each card opening its album's official site. The albums follow in a foldable header of cards:
// a card opens its album's detail (or another site's page), plays an episode or programme, and lists and switches
// the album's sources (modules 33 and 34); a source answer updates the album chosen last.
//
// Each mixed search carries the generation of the channel choice it was sent for: an answer of a channel the user
// has left is dropped. The init data starts the first search when it arrives, or when it fails without a stored
// copy, so a dead init service still searches "全部".
//
// Made with ns::make; requests, the table, the channel bar and the posters reach it through guards and weak
// references, and answers that arrive after it closed do nothing. Main thread only.

#include "Player/code/PageBase/CommonViewController.h"
#include "Player/code/Search/NQSearchAlbumHeaderView.h"
#include "Player/code/Search/NQSearchSpecialAlbumHeaderView.h"
#include "Player/code/Search/NQSearchVideoTableCell.h"
#include "Player/code/Search/NQStarInfoView.h"
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "ui/NQDropDownRefreshViewDelegate.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ScrollView;
} // namespace ui
class NQDropDownRefreshTableView;
class NQMatrixViewEx;
class NQSearchRecommdPromptView;
class NQStarInfoHeaderView;

class NQMixedSearchResultViewController : public CommonViewController,
                                          public ns::Object,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public NQDropDownRefreshViewDelegate,
                                          public NQMatrixViewExDataSource,
                                          public NQMatrixViewExDelegate,
                                          public NQSearchVideoTableCellDelegate,
                                          public NQImageViewDelegate,
                                          public NQStarInfoAndWorksViewDelegate,
                                          public NQSearchSpecialAlbumHeaderViewDelegate,
                                          public NQSearchAlbumHeaderViewDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr int kPostersPerRow = 5;
    static constexpr double kPosterWidth = 202;
    static constexpr double kPosterHeight = 160;
    static constexpr double kPosterRowHeight = 208;
    static constexpr double kChannelBarHeight = 42;
    static constexpr int kRecommendHistoryRows = 10;
    static constexpr int kStarWorkActionCategory = 15;
    static constexpr int kSpecialSiteActionCategory = 24;
    static constexpr int kSpecialAlbumHeaderTag = 11101;
    static constexpr int kAlbumHeaderTag = 11102;
    static constexpr const char* kAllChannelsTitle = "全部";

    using Item = std::shared_ptr<NQJSONModel>; // NQSearchVideoData, or NQSearchRecommendData when recommending

    std::string className() const override { return "NQMixedSearchResultViewController"; }

    const std::string& searchWords() const { return searchWords_; }
    void setSearchWords(std::string words) { searchWords_ = std::move(words); }
    const std::string& searchCID() const { return searchCID_; }
    void setSearchCID(std::string cid) { searchCID_ = std::move(cid); }

    const std::vector<Item>& dataArray() const { return dataArray_; }
    const std::shared_ptr<NQSearchDataModel>& searchDataModel() const { return searchDataModel_; }
    const std::shared_ptr<NQSearchInitDataModel>& searchInitDataModel() const { return searchInitDataModel_; }
    const std::shared_ptr<NQSearchRecommendModel>& searchRecommendModel() const { return searchRecommendModel_; }
    const std::shared_ptr<NQStarInfoHeaderView>& starInfoHeaderView() const { return starInfoHeaderView_; }
    const std::shared_ptr<NQSearchSpecialAlbumHeaderView>& searchSpecialAlbumHeaderView() const {
        return searchSpecialAlbumHeaderView_;
    }
    const std::shared_ptr<NQSearchAlbumHeaderView>& searchAlbumHeaderView() const { return searchAlbumHeaderView_; }
    int currentSourceSelectedRow() const { return currentSourceSelectedRow_; }
    const std::shared_ptr<NQSearchRecommdPromptView>& searchRecommdPromptView() const {
        return searchRecommdPromptView_;
    }
    const modelfields::OptionalModels<NQSearchAlbumData>& oldAlubmDataArray() const { return oldAlubmDataArray_; }
    const std::shared_ptr<NQDropDownRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<NQMatrixViewEx>& categoryMatrixView() const { return categoryMatrixView_; }
    int totalCount() const { return totalCount_; }
    int nCurSelectedIdx() const { return nCurSelectedIdx_; }
    bool isNeedShowSearchRecommend() const { return isNeedShowSearchRecommend_; }
    bool isInitDataCached() const { return isInitDataCached_; }
    bool isFirstLoadData() const { return isFirstLoadData_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void back();
    void requestInitData();
    void requestMixedSearchData();
    // The dynamic values of the mixed search: [version or "", keyword, channel id or "", page number].
    std::vector<std::string> requestParameter() const;
    // The full URL the first page of the current keyword and channel is kept under.
    std::string getCacheURL() const;
    void addNoDataPromptLabel();
    // Takes one mixed answer's body into the page.
    void takeMixedAnswer(const ns::Value& body);
    void requestSearchRecommend();
    void requestSearchRecommendCommon(const std::string& uid, const std::string& history);
    // The play history as module 35 wants it: the newest ten vids joined by "-", blanks skipped.
    static std::string recentPlayHistory();
    // Chooses channel cell r of the bar (0 "全部"), as a tap does.
    void selectChannel(int index);

    // --- Table ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForHeaderInSection(ui::TableView*, int) override { return kChannelBarHeight; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

    // --- Paging ---
    bool isNeedRefresh() override;
    void DropDownRefreshViewLoadData() override;

    // --- Channel bar ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return 1; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return kChannelBarHeight;
    }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx*) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return std::string("categorySectionCell");
    }

    // --- Poster rows ---
    double searchVideoTableCellElemWidth() override { return kPosterWidth; }
    double searchVideoTableCellElemHeight() override { return kPosterHeight; }
    int searchVideoTableCellElemCount() override { return kPostersPerRow; }
    int searchVideoTableCellElemCount(int row) override;
    std::shared_ptr<ui::View> searchVideoTableCellElemViewIndexFrame(int row, int index,
                                                                     const ui::Rect& frame) override;
    void updateSearchVideoTableCellElemDataContentViewRowIndex(NQSearchVideoTableCell* cell, ui::View* view, int row,
                                                               int index) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

    // --- The special albums: a card's button or poster opens the album's official site ---
    void enterButtonClicked(int index) override;

    // --- The albums ---
    void showMoreAlbum(bool unfold) override;
    void showSearchVideoSource(int albumIndex) override;
    void posterImageViewClicked(const ns::IndexPath& indexPath) override;
    void viewMoreButtonClicked(int albumIndex) override;
    void getSourceDataSourceIndex(int albumIndex, int sourceIndex) override;
    void pushToWebViewWithUrlTitle(const std::string& url, const std::string& title) override;
    // The album's detail when it is of the service's own site, else its web page.
    void goToDetail(int albumIndex);
    void requestVideoSourceData(const std::shared_ptr<NQSearchAlbumData>& album);
    void requestOuterNetVideoListVideoIDSourceIndex(const std::string& site, const std::string& videoId,
                                                    int sourceIndex);

    // --- The stars' panels ---
    // A work of the service's own site opens its detail, any other its web page.
    void playVideoClicked(const std::shared_ptr<NQSearchStarWorksData>& work) override;
    void moreWorksButtonClicked(const std::shared_ptr<NQSearchStarInfoData>& star) override;
    void moreWorkCellClicked(const std::shared_ptr<NQSearchStarInfoData>& star) override;

private:
    std::string channelTitle(int index) const;
    int headerRows() const;
    void failedMixedAnswer();
    void enterRecommendMode();
    void showRecommendations();
    std::shared_ptr<ui::View> makeChannelBar();
    void makeStarHeader();
    void makeSpecialAlbumHeader();
    void makeAlbumHeader();
    // The album at `index` of the current answer, or null.
    std::shared_ptr<NQSearchAlbumData> albumAt(int index) const;
    void takeOuterNetVideos(const ns::Value& body, const std::string& site, const std::string& videoId,
                            int sourceIndex);
    void showStarWorks(const std::shared_ptr<NQSearchStarInfoData>& star);

    std::string searchWords_;
    std::string searchCID_;
    std::shared_ptr<NQDropDownRefreshTableView> tableView_;
    std::vector<Item> dataArray_;
    std::shared_ptr<NQSearchDataModel> searchDataModel_;
    int totalCount_ = 0;
    std::shared_ptr<NQSearchInitDataChannel> currentChannelInfo_;
    int nCurSelectedIdx_ = 0;
    std::shared_ptr<NQSearchInitDataModel> searchInitDataModel_;
    bool isInitDataCached_ = false;
    bool isFirstLoadData_ = true;
    std::shared_ptr<ui::ScrollView> categroyScrollView_;
    std::shared_ptr<NQMatrixViewEx> categoryMatrixView_;
    std::shared_ptr<NQStarInfoHeaderView> starInfoHeaderView_;
    std::shared_ptr<NQSearchSpecialAlbumHeaderView> searchSpecialAlbumHeaderView_;
    std::shared_ptr<NQSearchAlbumHeaderView> searchAlbumHeaderView_;
    int currentSourceSelectedRow_ = -1;
    std::shared_ptr<NQSearchRecommdPromptView> searchRecommdPromptView_;
    modelfields::OptionalModels<NQSearchAlbumData> oldAlubmDataArray_;
    bool isNeedShowSearchRecommend_ = false;
    std::shared_ptr<NQSearchRecommendModel> searchRecommendModel_;
    std::shared_ptr<ui::Button> btnBack_;
    // Bumped at each channel switch; a mixed answer of an older generation is dropped.
    unsigned generation_ = 0;
};
