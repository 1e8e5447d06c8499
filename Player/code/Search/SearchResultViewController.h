#pragma once

// All works of one star found by a search, one category at a time: a tab strip ("热门影片", the star's hot
// albums, then the categories of their works) over a grid of posters, 30 more of a category each time the grid
// reaches its end. A poster of the service's own site opens its album's detail, one of another site its web
// page, and a video plays. Opened by the more-works button and cell of the result page's star panels.
//
// A page answer counts only for the category and request it was asked for: answers of a category left, or after
// the page closed, are dropped. Made with ns::make; requests, the strip, the grid and the paged source reach it
// through guards and weak references. Main thread only.

#include "Player/code/PageBase/CommonViewController.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "ui/NQDataAdapterDelegate.h"
#include "ui/NQDynamicDataSourceDelegate.h"
#include "ui/NQItemTemplateBase.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class ViewController;
} // namespace ui
class NQDataAdapter;
class NQDynamicDataSource;
class NQFlickTabView;
class NQGridView;
class NQSectionInfo;
class NQStaticDataSource;
class NextPageFooterView;

namespace search_pages {
// Pushes the in-app web page of a result of another site on the page's navigator (it loads http(s) only).
void pushWebPage(ui::ViewController& from, const std::string& url, const std::string& title);
// Opens the detail pop-up of an album of the service's own site.
void openAlbumDetail(const std::string& albumId, const std::string& title);
} // namespace search_pages

// The poster of an album (portrait) or of a video (landscape) in the grid; items are boxed records.
class SearchStarMoreItemTemplate : public NQItemTemplateBase {
public:
    struct Sizes {
        ui::Size container, picture, footer, mainTitle, secondTitle;
        const char* defaultImage;
    };
    explicit SearchStarMoreItemTemplate(bool albums);
    std::shared_ptr<ui::TableViewCell> createItemWithCellSize(ui::Size cellSize) override;
    void initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell, const ns::Value& data,
                                  ui::Size cellSize) override;
    static constexpr int kItemTag = 1;

private:
    bool albums_;
};

class SearchResultViewController : public CommonViewController,
                                   public ns::Object,
                                   public NQDataAdapterDelegate,
                                   public NQDynamicDataSourceDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr int kAlbumColumns = 6;
    static constexpr int kVideoColumns = 5;
    static constexpr double kTabHeight = 40;
    static constexpr int kPlayFromSearch = 5;
    static constexpr const char* kHotTab = "热门影片";

    explicit SearchResultViewController(std::shared_ptr<NQSearchStarInfoData> star);
    std::string className() const override { return "SearchResultViewController"; }

    const std::shared_ptr<NQSearchStarInfoData>& starInfoData() const { return starInfoData_; }
    const std::shared_ptr<NQSearchStarWorksDataModel>& starWorksDataModel() const { return starWorksDataModel_; }
    const std::shared_ptr<NQSearchStarWorksCategory>& currentCategory() const { return currentCategory_; }
    const std::shared_ptr<NQFlickTabView>& categoryView() const { return categoryView_; }
    const std::shared_ptr<NQGridView>& dataView() const { return dataView_; }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }
    const std::shared_ptr<NextPageFooterView>& footerLoadingView() const { return footerLoadingView_; }
    const std::shared_ptr<NQStaticDataSource>& staticDataSource() const { return staticDataSource_; }
    const std::shared_ptr<NQDynamicDataSource>& dynamicDataSource() const { return dynamicDataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void back();
    // [star name, category code, page number from 1]; a missing value is the empty text.
    std::vector<std::string> requestParameterWithPageIndex(int pageIndex) const;
    void requestStarWorks();
    void checkNoData();
    // Chooses tab `index` of the strip (0 the hot albums) as a tap does.
    void selectTab(int index);
    void albumItemClick(const NQSearchAlbumData& album);
    void videoItemClick(const NQSearchVideoData& video);

    // Taps of the strip (data: the tab's entry) and of the grid (data: the boxed record).
    void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) override;
    void getPageDataPageSize(int pageIndex, int pageSize) override;
    void loadStateChanged(bool loading) override;
    void lastPageLoaded() override;

private:
    void chooseTab(const ns::Value& entry);
    void requestPage(int module, int pageIndex);
    void takePage(const ns::Value& body, bool albums, std::uint64_t request);
    void setDataViewLayoutWithTypeIsAlbum(bool album);
    void useStaticAdapter();
    void useDynamicAdapter(int dataType);
    void createNoDataView();

    std::shared_ptr<NQSearchStarInfoData> starInfoData_;
    std::shared_ptr<NQSearchStarWorksDataModel> starWorksDataModel_;
    std::shared_ptr<NQSearchStarWorksCategory> currentCategory_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<NQFlickTabView> categoryView_;
    std::shared_ptr<NQGridView> dataView_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<NextPageFooterView> footerLoadingView_;
    std::vector<std::shared_ptr<NQSectionInfo>> sectionInfos_;
    std::shared_ptr<SearchStarMoreItemTemplate> portraitItemTemplate_;
    std::shared_ptr<SearchStarMoreItemTemplate> landscapeItemTemplate_;
    std::shared_ptr<NQStaticDataSource> staticDataSource_;
    std::shared_ptr<NQDynamicDataSource> dynamicDataSource_;
    std::shared_ptr<NQDataAdapter> staticDataAdapter_;
    std::shared_ptr<NQDataAdapter> dynamicDataAdapter_;
};
