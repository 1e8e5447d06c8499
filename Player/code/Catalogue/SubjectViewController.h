#pragma once
// SubjectViewController: the topics page (type 1, "专题") and the charts page (type 2, "排行榜"): the entries in a
// navigation column on the left, the first video of the shown entry large in a panel, the others in a grid of
// three columns (charts with their ranks). An empty id asks the service for its default entry; the page shows
// the cached answer at once and refreshes it each time it appears. Taps open through the jump dispatcher with
// play-from 8.
//
// Ownership: owns its views; its tables, grid and picture hold it weakly (shared_from_this). Request callbacks
// reach it through weak guards; it cancels its module's requests when destroyed. Thread: main thread only.
#include "Player/code/Catalogue/SubjectChartModels.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "platform/uikit/TableView.h"
#include "service/URLModule.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQAlertView;
class NQAutoResizeLabel;
class NQImageView;
class NQLabelContainer;
class NQMatrixViewEx;
class NQStyleLabel;

class SubjectViewController : public SubCommonViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public NQMatrixViewExDataSource,
                              public NQMatrixViewExDelegate,
                              public NQImageViewDelegate {
public:
    static constexpr int kPlayFromTopics = 8;
    static constexpr int kPressTag = 1107;
    static constexpr int kErrorAlertId = 28;

    SubjectViewController(int type, std::string subjectId);
    ~SubjectViewController() override;
    std::string className() const override { return "SubjectViewController"; }

    int type() const { return type_; }
    void setType(int type);
    const std::string& currentId() const { return currentId_; }
    int navIndex() const { return navIndex_; }
    const std::shared_ptr<SubjectModel>& subjectModel() const { return subjectModel_; }
    const std::shared_ptr<ChartModel>& chartModel() const { return chartModel_; }
    // The videos of the shown entry; empty without data.
    const SubjectVideos& videos() const;
    // Some answer of the page's type is held.
    bool hasData() const { return type_ == 2 ? chartModel_ != nullptr : type_ == 1 && subjectModel_ != nullptr; }
    int navCount() const;

    const std::shared_ptr<ui::TableView>& leftTableView() const { return leftTableView_; }
    const std::shared_ptr<ui::ImageView>& slideImageView() const { return slideImageView_; }
    const std::shared_ptr<ui::View>& firstView() const { return firstView_; }
    const std::shared_ptr<NQImageView>& thumbailView() const { return thumbailView_; }
    const std::shared_ptr<NQAutoResizeLabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& scoreTitle() const { return scoreTitle_; }
    const std::shared_ptr<ui::Label>& scorePoint() const { return scorePoint_; }
    const std::shared_ptr<NQStyleLabel>& rankBadge() const { return rankBadge_; }
    const std::shared_ptr<NQMatrixViewEx>& contentMatrixView() const { return contentMatrixView_; }
    const std::shared_ptr<NQAlertView>& errorAlert() const { return errorAlert_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void addLoading() override;

    // Loads the entry with that id ("" the service's default).
    void refreshDataById(const std::string& id);
    void onDataPrepared();
    void onRequestDataError();
    void loadFirstView();
    void setNavIndex(int index);
    void reloadFailRequestData() override;
    // Opens video k of the shown entry (0 the first).
    void openVideo(int index);

    // --- Navigation column ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

    // --- Grid ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx*) override { return false; }

    // --- First-video picture ---
    void NQImageViewTouchBegin(NQImageView* view) override;
    void NQImageViewTouchCancel(NQImageView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

private:
    int module() const { return type_ == 2 ? URLModule::kChart : URLModule::kTopic; }
    std::string navName(int row) const;
    std::string navId(int row) const;
    void placeSlide(bool animated);
    void showErrorAlert();

    int type_;
    std::string currentId_;
    int navIndex_ = 0;
    std::shared_ptr<SubjectModel> subjectModel_;
    std::shared_ptr<ChartModel> chartModel_;

    std::shared_ptr<ui::ImageView> leftBackground_;
    std::shared_ptr<ui::TableView> leftTableView_;
    std::shared_ptr<ui::ImageView> slideImageView_;
    std::shared_ptr<ui::View> firstView_;
    std::shared_ptr<ui::ImageView> thumbailBg_;
    std::shared_ptr<NQImageView> thumbailView_;
    std::shared_ptr<NQStyleLabel> rankBadge_;
    std::shared_ptr<NQAutoResizeLabel> titleLabel_;
    std::shared_ptr<NQLabelContainer> infoContainer_;
    std::shared_ptr<ui::Label> scoreTitle_;
    std::shared_ptr<ui::Label> scorePoint_;
    std::shared_ptr<NQMatrixViewEx> contentMatrixView_;
    std::shared_ptr<NQAlertView> errorAlert_;
};
