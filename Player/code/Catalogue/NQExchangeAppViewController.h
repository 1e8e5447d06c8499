#pragma once
// NQExchangeAppViewController: the recommended-apps page ("精品应用"): a carousel of focus pictures two to a
// screen-wide page, one segment per exchange channel, and a paged grid of app cards (30 to a page) that loads
// the next page when scrolled to its end. A tap on a picture, a card or its button records the action and hands
// the item's address to the system, http and https only.
//
// Paging: the page number is raised only when a page arrived, and the grid's loading mark is cleared on every
// outcome (also when nothing was sent), so a failed page is asked for again on the next scroll to the end.
//
// Ownership: owns its views; the grid, strip and pictures hold it weakly. Request callbacks and timer ticks reach
// it through weak guards. Thread: main thread only.
#include "Player/code/Catalogue/NQRecommentAppModel.h"
#include "Player/code/PageBase/CommonViewController.h"
#include "ui/NQDropDownRefreshViewDelegate.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ScrollView;
}
class NQDropDownRefreshMatrixView;
class NQPageControl;
class NQUI7SgementedControl;

class NQExchangeAppViewController : public CommonViewController,
                                    public NQMatrixViewExDataSource,
                                    public NQMatrixViewExDelegate,
                                    public NQDropDownRefreshViewDelegate,
                                    public NQImageViewDelegate {
public:
    static constexpr int kPageSize = 30;
    static constexpr int kColumns = 3;
    static constexpr int kPictureTagBase = 1000;
    static constexpr double kPageWidth = 1024;
    static constexpr double kFocusHeight = 230;
    static constexpr double kScrollSeconds = 5;
    // A recorded action: category (29 focus, 30 + segment apps), position, name, address, success.
    struct Action {
        int category = 0;
        int position = 0;
        std::string name;
        std::string url;
        bool success = false;
    };

    NQExchangeAppViewController();
    ~NQExchangeAppViewController() override;
    std::string className() const override { return "NQExchangeAppViewController"; }

    const std::shared_ptr<NQRecommentAppModel>& recommentAppModel() const { return recommentAppModel_; }
    const NQRecommentAppInfos& dataArray() const { return dataArray_; }
    const NQRecommentAppInfos& exchangefocusArrray() const { return exchangefocusArrray_; }
    const NQRecommentAppInfos& exchangechannelArray() const { return exchangechannelArray_; }
    const std::optional<std::string>& currentExid() const { return currentExid_; }
    int currentPage() const { return currentPage_; }
    int startNumber() const { return startNumber_; }
    bool isTimerRunning() const { return timerRunning_; }
    int focusPageCount() const { return focusPageCount_; }
    const std::shared_ptr<NQUI7SgementedControl>& segement() const { return segement_; }
    const std::shared_ptr<NQDropDownRefreshMatrixView>& appMatrixView() const { return appMatrixView_; }
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::ScrollView>& focusView() const { return focusView_; }
    const std::shared_ptr<NQPageControl>& pageControl() const { return pageControl_; }
    const std::optional<Action>& lastAction() const { return lastAction_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Mode 0: the first page of the channel (nullopt: the service's choice); mode 1: the next page.
    void getCurrentPageDataExchid(int mode, const std::optional<std::string>& exchid);
    void requestRecommentAppPage(const std::optional<std::string>& exchid, int page);
    void loadFocusImage();
    void loadSegementView();
    void loadMatrixView();
    void segementAction(int index);
    // Opens app 3 × section + row.
    void jumpToUrl(int row, int section);
    void startScrollTimer();
    void stopScrollTimer();
    void scrollFoucsImageView();
    void updateOrderOfViews(ui::ScrollView* scrollView);
    void updateOffsetsOfViews();

    // --- Grid ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 338; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx*) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return std::string("verticalChannel");
    }
    bool isNeedRefresh() override;
    void DropDownRefreshViewLoadData() override;

    // --- Scrolling, focus pictures ---
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

private:
    void didGetPage(const ns::Value& body, int page);
    void pageEnded();
    void open(int category, int position, const std::shared_ptr<NQRecommentAppInfo>& item);
    int dotCount() const;

    std::shared_ptr<NQRecommentAppModel> recommentAppModel_;
    NQRecommentAppInfos dataArray_;
    NQRecommentAppInfos exchangefocusArrray_;
    NQRecommentAppInfos exchangechannelArray_;
    std::optional<std::string> currentExid_;
    int currentPage_ = 1;
    int startNumber_ = 0;
    int pageMode_ = 0;
    int selection_ = 0; // raised by every first-page request; older answers are dropped
    int focusPageCount_ = 0;
    bool timerRunning_ = false;
    std::optional<Action> lastAction_;

    std::shared_ptr<NQUI7SgementedControl> segement_;
    std::shared_ptr<NQDropDownRefreshMatrixView> appMatrixView_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ScrollView> focusView_;
    std::shared_ptr<NQPageControl> pageControl_;
};
