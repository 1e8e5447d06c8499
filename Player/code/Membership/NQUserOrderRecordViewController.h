#pragma once
// NQUserOrderRecordViewController: "消费记录", the logged-in user's orders in five columns under a header row,
// the page of a navigator pop-up. The orders are asked for every time the page comes on screen (one request, no
// paging); a failed request keeps the last list, an answer that does not map empties it.
//
// Every answer holds the page weakly. Thread: main thread only.
#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/uikit/TableView.h"
#include "service/UCConsumeModel.h"

#include <memory>
#include <string>

class NQUserCenterOrderCell;

class NQUserOrderRecordViewController : public CommonPopViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 54;
    static constexpr double kHeaderHeight = 38;

    std::string className() const override { return "NQUserOrderRecordViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void requestOrderRecords();

    const std::shared_ptr<ui::TableView>& orderRecordView() const { return orderRecordView_; }
    const std::shared_ptr<UCConsumeModel>& consumeModel() const { return consumeModel_; }

    // The texts of an order's columns.
    static std::string amountText(const OptionalText& money);
    static std::string stateText(const OptionalText& statusName);
    static std::string validityText(const OptionalText& cancelTime);

    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;

private:
    std::shared_ptr<ui::TableView> orderRecordView_;
    std::shared_ptr<UCConsumeModel> consumeModel_;
};
