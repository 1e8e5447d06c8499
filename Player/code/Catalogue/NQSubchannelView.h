#pragma once
// NQSubchannelView: the filtered sub-channel list of a channel page: every album (or video) of the channel in a
// paged grid of posters, five to a row, 30 to a page, narrowed by filter rows the user picks. The filter rows of
// all channels come in one answer (loaded once per visit until a page is kept); the pages from the album or video
// list requests, the filter path being the chosen rows' "key/id" parts. A first page replaces the list (also when
// the stored answer and then a different fresh one arrive), a next page extends it; the grid asks for the next
// page when scrolled to its end.
//
// Ownership: the delegate is held weakly; the grid, strips, panel, pull header and poster image views hold this
// view weakly (set up in didMake: made with ns::make). Request callbacks reach it through ns::guard.
// Thread: main thread only.
#include "Player/code/Catalogue/FilterModel.h"
#include "Player/code/Catalogue/NQChannelFilterModel.h"
#include "Player/code/Catalogue/NQChannelTypeDelegate.h"
#include "Player/code/Catalogue/NQSubchannelViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/RefreshTableHeaderView.h"
#include "platform/uikit/View.h"
#include "ui/NQDropDownRefreshViewDelegate.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui
class FlickTabView;
class NQChannelAlbumListModel;
class NQChannelListModel;
class NQChannelTypeView;
class NQDropDownRefreshMatrixView;

class NQSubchannelView : public ui::View,
                         public ns::Object,
                         public NQMatrixViewExDataSource,
                         public NQMatrixViewExDelegate,
                         public NQDropDownRefreshViewDelegate,
                         public NQChannelTypeDelegate,
                         public NQImageViewDelegate,
                         public ui::RefreshTableHeaderDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr int kColumns = 5;
    static constexpr double kCellHeight = 198;
    static constexpr int kSortStripTag = 11000;
    static constexpr int kLoadingTag = 8003;
    static constexpr int kTileTag = 567;
    static constexpr const char* kCellIdentifier = "matrixPortraitCell";
    static constexpr const char* kCategoryTitle = "分类检索";
    static constexpr const char* kNoDataText = "您查看的分类下暂无内容";
    static constexpr const char* kNoDataHint = " 更换分类条件试试看?";

    NQSubchannelView(const ui::Rect& frame, const std::string& cid, bool isAlbum);
    ~NQSubchannelView() override;
    std::string className() const override { return "NQSubchannelView"; }

    std::shared_ptr<NQSubchannelViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSubchannelViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& cid() const { return currentCid_; }
    bool isAlbum() const { return isAlbum_; }
    int videoSource() const { return videoSource_; }

    // The button that opens and folds the filter panel; selected while it is open.
    const std::shared_ptr<ui::Button>& categoryBtn() const { return categoryBtn_; }
    // The last page answer; none until one was kept.
    const std::shared_ptr<NQChannelListModel>& channelListModel() const { return channelListModel_; }
    const std::shared_ptr<NQChannelFilterModel>& channelFilterModel() const { return channelFilterModel_; }
    // This channel's filter rows in answer order, the sort row ("or") first; empty until they loaded.
    const NQFilterModel::Rows& currentCidFilterArray() const { return currentCidFilterArray_; }
    // The selection: one value per row (key, id, name).
    const std::vector<std::shared_ptr<NQFilterValueModel>>& filterKeyArray() const { return filterKeyArray_; }
    const std::vector<std::shared_ptr<NQChannelAlbumListModel>>& dataArray() const { return dataArray_; }
    int startNumber() const { return startNumber_; }
    int totalCount() const { return totalCount_; }
    bool isRequesting() const { return requesting_; }

    const std::shared_ptr<NQDropDownRefreshMatrixView>& matrixContent() const { return matrixContent_; }
    const std::shared_ptr<NQChannelTypeView>& channelTypeView() const { return channelTypeView_; }
    const std::shared_ptr<ui::View>& filterView() const { return filterView_; }
    const std::shared_ptr<ui::View>& chosenValuesView() const { return chosenView_; }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }
    std::shared_ptr<FlickTabView> sortStrip() const;

    // Loads the filter rows, then the first page; the completion (may be empty) runs once the rows answered
    // (not when offline with nothing stored).
    void requestTypeDataWithCompletion(std::function<void()> completion);
    // Applies a preset filter (a block link's) and loads the first page. The title is not used.
    void refreshChannelDataWithFilterArrayFilterTitle(const std::vector<std::shared_ptr<FilterModel>>& filters,
                                                      const std::string& title);
    // Opens the filter panel without animation when it is closed and the channel has filter values.
    bool needUnfoldFilterView();
    // Toggles the filter panel; the flag animates it.
    void sortBtnSelected(bool animated);
    // 0 the first page, 1 the next one.
    void getCurrentPageData(int status);
    // The filter path of the selection: "key/id" parts of rows with both set, joined by "/".
    std::string filterPath() const;
    // The list's `pt` value: "141003" for channel 1000, "" for channel 1, "-141003" otherwise.
    std::string ptValue() const;
    // Opens item k (5 per row).
    void dealWithTableSelect(int index);

    // --- Filter panel ---
    void channelTypeSelected(int tagValue, int index) override;

    // --- Grid ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx*) override { return false; }
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    bool isNeedRefresh() override;
    void DropDownRefreshViewLoadData() override;

    // --- Poster touches, pull header ---
    void NQImageViewTouchEnd(NQImageView* view) override;
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView*) override { return false; }
    std::optional<ns::Date> refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView*) override;

protected:
    void didMake() override;

private:
    int channel() const;
    bool hasFilterValues() const { return !emptyFilter_; }
    void initFilterKeyArray();
    void resetSortKey();
    void refreshFilterView();
    void refreshCateView();
    void adjustMatrixViewHeight();
    void refreshFliterTitleView();
    void showChannelTypeView(bool animated);
    void hideChannelTypeView(bool animated);
    void requestPage();
    void onPageAnswer(const std::shared_ptr<NQChannelListModel>& model, bool firstPage);
    void doAferGetSubchannelData(const std::shared_ptr<NQChannelListModel>& added);
    void showNoData();
    void addLoading();
    void removeLoading();

    std::weak_ptr<NQSubchannelViewDelegate> delegate_;
    std::string currentCid_;
    bool isAlbum_ = false;
    int videoSource_ = 1;
    std::shared_ptr<NQChannelFilterModel> channelFilterModel_;
    NQFilterModel::Rows currentCidFilterArray_;
    std::vector<std::shared_ptr<NQFilterValueModel>> filterKeyArray_;
    std::shared_ptr<NQChannelListModel> channelListModel_;
    std::vector<std::shared_ptr<NQChannelAlbumListModel>> dataArray_;
    int startNumber_ = 0;
    int pageStatus_ = 0;
    int totalCount_ = 0;
    bool requesting_ = false;
    int selection_ = 0; // raised by every first-page request; answers of older ones are dropped
    bool scrollToTop_ = false;
    bool emptyFilter_ = true;

    std::shared_ptr<ui::View> filterView_;
    std::shared_ptr<ui::View> chosenView_;
    std::shared_ptr<ui::Button> categoryBtn_;
    std::shared_ptr<NQChannelTypeView> channelTypeView_;
    std::shared_ptr<NQDropDownRefreshMatrixView> matrixContent_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeader_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<ui::View> loading_;
};
