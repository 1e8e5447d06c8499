#pragma once
// NQMainChannelView: the main view of a channel page: a focus-picture carousel over blocks of posters (five to a
// row), each block with its title and an optional "更多" link, loaded from the channel index request through the
// engine's cached request. Taps are opened through the jump dispatcher after the channel API's jump code has been
// converted to the dispatcher's; links go to the page (its delegate).
//
// Ownership: owns its table, carousel and pull header; holds its delegate weakly; its table, grids, carousel,
// pull header and poster image views hold it weakly (set up in didMake: made with ns::make). Request callbacks
// reach it through ns::guard.
// Thread: main thread only.
#include "Player/code/Catalogue/NQChannelIndexModel.h"
#include "Player/code/Catalogue/NQMainChannelViewDelegate.h"
#include "Player/code/Catalogue/ScrollFocusImageViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/RefreshTableHeaderView.h"
#include "platform/uikit/TableView.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
}
class ScrollFocusImageView;

class NQMainChannelView : public ui::View,
                          public ns::Object,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public NQMatrixViewExDataSource,
                          public NQMatrixViewExDelegate,
                          public ScrollFocusImageViewDelegate,
                          public ui::RefreshTableHeaderDelegate,
                          public NQImageViewDelegate {
public:
    static constexpr int kGridTagBase = 400;
    static constexpr int kTileTag = 567;
    static constexpr double kCellHeight = 204;
    static constexpr double kCarouselWidth = 984;
    static constexpr double kCarouselHeight = 288;
    static constexpr const char* kCellIdentifier = "ChannelmatrixCell";
    // The empty flag is YES when the channel index is empty or was not loaded.
    using Completion = std::function<void(bool empty)>;

    explicit NQMainChannelView(const ui::Rect& frame);
    ~NQMainChannelView() override;
    std::string className() const override { return "NQMainChannelView"; }

    std::shared_ptr<NQMainChannelViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQMainChannelViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& currentCid() const { return currentCid_; }
    const std::shared_ptr<NQChannelIndexModel>& channelIndexData() const { return channelIndexData_; }
    const std::shared_ptr<ui::TableView>& contentTableView() const { return contentTableView_; }
    const std::shared_ptr<ScrollFocusImageView>& scrollFocusImage() const { return scrollFocusImage_; }

    // Loads the channel's index; the completion (may be empty) hears whether it came back empty. A stored answer
    // is shown (and reported) at once, a different fresh one again.
    void requestChannelDataCompletionHandler(const std::string& cid, Completion completion);
    // Opens an item by its converted jump code.
    void dealSelect(const std::shared_ptr<FocusPicModel>& item);
    // The channel API's jump code in the dispatcher's numbering: 2 play, 3 live, 4 browser page, 5 in-app page,
    // everything else the detail pop-up.
    static int convertNewAtToOldAt(int at);
    // The header or "更多" button of block `tag` was tapped.
    void enterChannel(int tag);
    // Row height of block b: whole and partial rows of five.
    double rowHeightOfBlock(int block) const;

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;

    // --- Poster grids ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx* matrixView) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* matrixView) override;

    // --- Carousel, pull header, poster touches ---
    int numberOfFocusPages() override;
    std::shared_ptr<NQImageView> viewForFocusPage(int page) override;
    std::optional<int> widthOfScollFocusImage() override { return static_cast<int>(kCarouselWidth); }
    void onFocusImageSelected(int page) override;
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* view) override;
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView* view) override;
    std::optional<ns::Date> refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

protected:
    void didMake() override;

private:
    std::shared_ptr<ChannelListBlockModel> blockAt(int index) const;
    int channel() const;
    void record(int action, int position, const std::string& name, bool success) const;

    std::weak_ptr<NQMainChannelViewDelegate> delegate_;
    std::string currentCid_;
    std::shared_ptr<NQChannelIndexModel> channelIndexData_;
    std::shared_ptr<ui::TableView> contentTableView_;
    std::shared_ptr<ScrollFocusImageView> scrollFocusImage_;
    std::shared_ptr<ui::RefreshTableHeaderView> refreshHeader_;
};
