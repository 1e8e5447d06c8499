#pragma once

// Paying one order with points (悦点, ten to the yuan) through the service's payment server: the page obtains an
// order id when the order has none, shows the order and the points balance, checks a fresh balance at every
// payment (too little: the recharge alert), pays, asks for the result every 3 seconds at most 10 times (closing
// locked meanwhile) and opens the result page; a payment the service did not confirm is reported as failed. Only
// the payment mode choice page leads here and no page opens that: tests reach it.
//
// Made with ns::make. Main thread only: engine answers and the poll's timer arrive there.

#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Timer;
} // namespace ns
namespace ui {
class Button;
} // namespace ui
class NQOrderInfo;
class NQTableViewWithShadow;
class NQUserCenterEngine;

namespace pay_pages {
// The rows of the payment tables: a title, with a value in red after it and a note at the right end.
std::shared_ptr<ui::TableViewCell> paymentCell(ui::TableView& table, int row, int rows, const std::string& title,
                                               const std::string& value, const std::string& note,
                                               const ui::Color& valueColour);
// The service's web site as shown in the recharge line and opened by "去充值"; the customer-service number.
std::string webSite();
std::string customerServicePhone();
} // namespace pay_pages

class NQPayOrderViewController : public CommonPopViewController,
                                 public ns::Object,
                                 public NQUserCenterEngineDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "支付中心";
    static constexpr double kPollSeconds = 3.0;
    static constexpr int kMaxPolls = 10;
    static constexpr int kRechargeAlertTag = 100;
    static constexpr int kCreatingLoading = 8;
    static constexpr int kPayingLoading = 9;
    static constexpr const char* kNote = "说明：目前只支持悦点购买，若悦点余额不足，请上主站充值";

    explicit NQPayOrderViewController(std::shared_ptr<NQOrderInfo> order);
    ~NQPayOrderViewController() override;
    std::string className() const override { return "NQPayOrderViewController"; }

    const std::shared_ptr<NQOrderInfo>& orderInfo() const { return orderInfo_; }
    int leftQiPoint() const { return leftQiPoint_; }
    int pointsNeeded() const;
    int nTimesOfRequestResult() const { return nTimesOfRequestResult_; }
    const std::shared_ptr<ui::Button>& payButton() const { return payButton_; }
    const std::shared_ptr<NQTableViewWithShadow>& tableOrderInfo() const { return tableOrderInfo_; }
    const std::shared_ptr<NQTableViewWithShadow>& tableQiPointInfo() const { return tableQiPointInfo_; }
    bool isPolling() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void payAction();
    void requestResultAction();
    void startRequestResultTimer();
    void stopRequestResultTimer();
    void navToPayOrderResult(bool success);

    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return 46; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;

    void NQUserCenterEngineDidGenerateOrderIDWithOrderIDWithError(NQUserCenterEngine& engine,
                                                                  const std::optional<std::string>& orderId,
                                                                  const std::optional<std::string>& error) override;
    void NQUserCenterEngineDidGetLeftQiPointLeftQiPoint(NQUserCenterEngine& engine, int balance) override;
    void NQUserCenterEngineDidPayOrderIsSuccessWithError(NQUserCenterEngine& engine, bool success,
                                                         const std::optional<std::string>& error) override;
    void NQUserCenterEngineDidPayOrderResultIsSuccess(NQUserCenterEngine& engine, bool success) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

protected:
    void didMake() override;

private:
    // One answer of the result poll (or a tick that could not ask).
    void takePollAnswer(bool success);
    void noNetwork();
    void askBalance(bool forPay);

    std::shared_ptr<NQOrderInfo> orderInfo_;
    int leftQiPoint_ = -1;
    std::shared_ptr<NQTableViewWithShadow> tableOrderInfo_;
    std::shared_ptr<NQTableViewWithShadow> tableQiPointInfo_;
    std::shared_ptr<ui::Button> payButton_;
    std::shared_ptr<NQUserCenterEngine> engineUserCenter_;
    std::shared_ptr<ns::Timer> timerRequestResult_;
    int nTimesOfRequestResult_ = 0;
    bool isGetLeftQiPointForPay_ = false;
};
