#pragma once

// The two small pages around the points payment. NQPaymentModeSelectViewController ("支付中心") offers paying the
// order alone ("单次购买", the points order page) or a membership ("开通会员服务"); no page opens it.
// NQPayOrderResultViewController shows the outcome the service confirmed: on success the order and a play button
// for a film; otherwise where to look and whom to call. It has no back button: closing the pop-up ends the flow.
//
// Made with ns::make. Main thread only.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui
class NQOrderInfo;
class NQTableViewWithShadow;

class NQPaymentModeSelectViewController : public CommonPopViewController,
                                          public ns::Object,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    explicit NQPaymentModeSelectViewController(std::shared_ptr<NQOrderInfo> order) : orderInfo_(std::move(order)) {}
    std::string className() const override { return "NQPaymentModeSelectViewController"; }

    const std::shared_ptr<NQTableViewWithShadow>& table() const { return table_; }

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 2; }
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return 46; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

private:
    std::shared_ptr<NQOrderInfo> orderInfo_;
    std::shared_ptr<NQTableViewWithShadow> table_;
};

class NQPayOrderResultViewController : public CommonPopViewController,
                                       public ns::Object,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kSuccessTitle = "支付成功";
    static constexpr const char* kFailureTitle = "支付失败";
    static constexpr const char* kSuccessLine = "恭喜，购买成功！";

    explicit NQPayOrderResultViewController(std::shared_ptr<NQOrderInfo> order) : orderInfo_(std::move(order)) {}
    std::string className() const override { return "NQPayOrderResultViewController"; }

    const std::shared_ptr<ui::Label>& lblResultInfo() const { return lblResultInfo_; }
    const std::shared_ptr<NQTableViewWithShadow>& tblResultInfo() const { return tblResultInfo_; }
    const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }

    void loadView() override;
    void playAction();
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 4; }
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return 46; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;

private:
    std::shared_ptr<NQOrderInfo> orderInfo_;
    std::shared_ptr<ui::Label> lblResultInfo_;
    std::shared_ptr<NQTableViewWithShadow> tblResultInfo_;
    std::shared_ptr<ui::Button> playButton_;
};
