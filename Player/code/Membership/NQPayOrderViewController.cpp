/*
 * Takes one order from a possibly missing id to a settled payment as a chain of engine requests,
 * each answer deciding the next step: order id, then balance, then, once the button is pressed, a
 * fresh balance, the payment and the result poll. Both balance requests come back through the same
 * callback, so isGetLeftQiPointForPay_ records which of them is under way. Closing is locked when
 * a payment starts and unlocked where the payment ends: too few points, a refused payment or a
 * settled poll. The tables draw from orderInfo_ and leftQiPoint_, so new values are stored before
 * a reload.
 */
#include "Player/code/Membership/NQPayOrderViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Membership/NQPayOrderResultViewController.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/NQOrderInfo.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQAlertView.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/Palette.h"

namespace {

// paymentCell finds the two labels it added to a cell by these tags, so they must differ from each
// other and from other tags inside the cell.
constexpr int kNoteTag = 555;
constexpr int kValueTag = 556;
// The table heights are multiples of this. tableViewHeightForRowAtIndexPath returns the same 46 on
// its own, so the two have to change together.
constexpr double kRow = 46;

std::shared_ptr<ui::Label> cellLabel(const ui::Rect& frame, int tag, ui::TextAlignment alignment,
                                     const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

namespace pay_pages {

std::shared_ptr<ui::TableViewCell> paymentCell(ui::TableView& table, int row, int rows, const std::string& title,
                                               const std::string& value, const std::string& note,
                                               const ui::Color& valueColour) {
    // The cell may have served another row before, so title, value, note and value colour are all
    // written again below.
    auto cell = account_form::formCell(table, "paymentModeOnceCell", row, rows, account_form::RowContent::Text);
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->textLabel()->setTextColor(palette::darkText());
    cell->textLabel()->setText(title);
    auto content = cell->contentView();
    auto noteLabel = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kNoteTag));
    // The labels are added only when the tag lookup finds none; adding them at every call would
    // stack new labels over the old ones in a reused cell.
    if (!noteLabel) {
        noteLabel = cellLabel({300, 0, 200, kRow}, kNoteTag, ui::TextAlignment::Right, palette::darkText());
        content->addSubview(noteLabel);
    }
    auto valueLabel = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kValueTag));
    if (!valueLabel) {
        valueLabel = cellLabel({0, 0, 150, kRow}, kValueTag, ui::TextAlignment::Left, valueColour);
        content->addSubview(valueLabel);
    }
    noteLabel->setText(note);
    valueLabel->setTextColor(valueColour);
    valueLabel->setText(value);
    // An empty value draws nothing, so its label may keep an old frame. Otherwise the frame
    // follows the width of this title, measured in the same 16-point font the title is set in.
    if (!value.empty()) {
        // The value follows its title.
        const double titleWidth = ui::TextMeasurer::shared()->sizeOfLine(title, ui::Font::systemFont(16)).width;
        // The label starts 25 past the measured width: a title 100 wide puts the value at x 125.
        valueLabel->setFrame({titleWidth + 10 + 15, 0, 150, kRow});
    }
    return cell;
}

std::string webSite() {
    return ServiceConfiguration::shared()->accountWebDomain();
}

std::string customerServicePhone() {
    return ServiceConfiguration::shared()->customerServicePhone();
}

} // namespace pay_pages

// A null order is replaced by an empty one, so orderInfo_ is never null and the other methods use
// it without a check.
NQPayOrderViewController::NQPayOrderViewController(std::shared_ptr<NQOrderInfo> order)
    : orderInfo_(order ? std::move(order) : std::make_shared<NQOrderInfo>()),
      engineUserCenter_(NQUserCenterEngine::userCenterEngine()) {}

NQPayOrderViewController::~NQPayOrderViewController() {
    stopRequestResultTimer();
}

// Runs once a shared pointer owns the page. The constructor could not do this, as there is no weak
// pointer to hand out before that.
void NQPayOrderViewController::didMake() {
    engineUserCenter_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
}

// Ten points to the yuan, with any fraction of a point dropped by the cast: a price of 12.5 needs
// 125 points, 12.34 needs 123.
int NQPayOrderViewController::pointsNeeded() const {
    return static_cast<int>(orderInfo_->singlePrice() * 10);
}

bool NQPayOrderViewController::isPolling() const {
    return timerRequestResult_ && timerRequestResult_->isValid();
}

void NQPayOrderViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText(kTitle);
    const double width = viewContent()->frame().size.width;
    const double left = account_form::formLeft(width);
    // Four rows of 46 make this table 184 high, so it ends at 234; the two-row points table runs
    // from 264 to 356, above the note at 369 and the button at 406. Another row means moving what
    // lies below.
    tableOrderInfo_ = account_form::makeFormTable({left, 50, account_form::kFormWidth, 4 * kRow});
    tableQiPointInfo_ = account_form::makeFormTable({left, 264, account_form::kFormWidth, 2 * kRow});
    for (const auto& table : {tableOrderInfo_, tableQiPointInfo_}) {
        table->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
        table->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
        viewContent()->addSubview(table);
    }
    auto note = std::make_shared<ui::Label>(ui::Rect{left, 369, account_form::kFormWidth, 22});
    note->setBackgroundColor(ui::Color::clearColor());
    note->setFont(ui::Font::systemFont(15));
    note->setTextColor(ui::Color::rgb255(33, 193, 255));
    note->setText(kNote);
    viewContent()->addSubview(note);
    payButton_ = std::make_shared<ui::Button>(ui::Rect{(width - 400) / 2, 406, 400, 40});
    payButton_->setBackgroundImageForState(ui::Image::imageNamed("uc_ok_btn.png"), ui::ControlStateNormal);
    payButton_->setTitleForState("确定", ui::ControlStateNormal);
    payButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    payButton_->titleLabel()->setFont(ui::Font::systemFont(18));
    payButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { payAction(); }, ui::ControlEventTouchUpInside);
    // Stays disabled until the first balance arrives. An expired or paid order, a missing network
    // or a failed order id returns before that point, so none of them can reach payAction through
    // the button.
    payButton_->setEnabled(false);
    viewContent()->addSubview(payButton_);
}

// Takes the loading down first, since the request that was to end it will not be sent.
void NQPayOrderViewController::noNetwork() {
    removeLoading();
    NetworkReachability::theNetOutOfSeverce();
}

void NQPayOrderViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    if (!NetworkReachability::connectedToNetwork()) {
        noNetwork();
        return;
    }
    if (orderInfo_->isExpired() || orderInfo_->isPaySuccess()) {
        showAlertTipWithCancelFlag(orderInfo_->isExpired() ? "订单已过期" : "订单已完成支付", true);
        return;
    }
    addLoading(kCreatingLoading);
    // An order that already has an id goes straight to the balance. Otherwise the id is requested
    // first, and its answer asks for the balance, with the loading left up across both requests.
    if (!isBlankString(orderInfo_->orderId().value_or(""))) {
        askBalance(false);
        return;
    }
    engineUserCenter_->generateOrderIDWithPTypeAndPidAndVid(orderInfo_->ptype().value_or(""),
                                                            orderInfo_->pid().value_or(""), "");
}

void NQPayOrderViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    removeLoading();
}

// The flag is set before the request because the balance callback reads it to choose between
// showing the balance and paying.
void NQPayOrderViewController::askBalance(bool forPay) {
    isGetLeftQiPointForPay_ = forPay;
    engineUserCenter_->getLeftQiPoint();
}

void NQPayOrderViewController::payAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        noNetwork();
        return;
    }
    // Comes after the network check, so a payment that cannot start leaves the page closable. From
    // here each outcome must call enableClose(true) itself.
    enableClose(false);
    addLoading(kPayingLoading);
    // Every payment checks a fresh balance.
    askBalance(true);
}

void NQPayOrderViewController::NQUserCenterEngineDidGenerateOrderIDWithOrderIDWithError(
    NQUserCenterEngine&, const std::optional<std::string>& orderId, const std::optional<std::string>& error) {
    // A blank id is what counts as failure, whatever the error holds; the error only supplies the
    // text, with a default when it is blank too. The pay button stays disabled.
    if (isBlankString(orderId.value_or(""))) {
        const std::string text = isBlankString(error.value_or("")) ? "生成订单失败" : *error;
        showAlertTipWithCancelFlag(text, false);
        removeLoading();
        tableOrderInfo_->reloadData();
        return;
    }
    orderInfo_->setOrderId(orderId);
    tableOrderInfo_->reloadData();
    if (!NetworkReachability::connectedToNetwork()) {
        noNetwork();
        return;
    }
    askBalance(false);
}

void NQPayOrderViewController::NQUserCenterEngineDidGetLeftQiPointLeftQiPoint(NQUserCenterEngine&, int balance) {
    // Stored and shown before the branch, so the balance row is current even when the payment is
    // turned down for lack of points.
    leftQiPoint_ = balance;
    tableQiPointInfo_->reloadData();
    if (!isGetLeftQiPointForPay_) {
        removeLoading();
        payButton_->setEnabled(true);
        return;
    }
    // A balance equal to the price is enough: with 125 needed, 125 pays and 124 brings the
    // recharge alert. The page is unlocked before the alert, so the user can close it or try
    // again.
    if (balance < pointsNeeded()) {
        enableClose(true);
        removeLoading();
        auto alert =
            std::make_shared<NQAlertView>("提示", "悦点余额不足，请上悦映网（" + pay_pages::webSite() + "）充值",
                                          ns::weakSelf<ui::AlertViewDelegate>(this), std::optional<std::string>("取消"),
                                          std::vector<std::string>{"去充值"});
        alert->setTag(kRechargeAlertTag);
        alert->show();
        return;
    }
    engineUserCenter_->payOrder(*orderInfo_);
}

void NQPayOrderViewController::NQUserCenterEngineDidPayOrderIsSuccessWithError(NQUserCenterEngine&, bool success,
                                                                               const std::optional<std::string>&) {
    // Success here does not settle the order; it only starts the poll that asks for the result.
    // The count restarts so that an earlier attempt does not use up this one's answers.
    if (success) {
        nTimesOfRequestResult_ = 0;
        startRequestResultTimer();
        return;
    }
    enableClose(true);
    removeLoading();
    navToPayOrderResult(false);
}

void NQPayOrderViewController::startRequestResultTimer() {
    // A second timer would double the rate of requests and use up the poll's limit early.
    // stopRequestResultTimer clears the pointer, which is what lets a later payment start a new
    // timer.
    if (timerRequestResult_) {
        return;
    }
    // The timer repeats, and its first tick comes one interval after the start, so the result is
    // not asked for at once.
    timerRequestResult_ = ns::Timer::scheduled(kPollSeconds, true, ns::guard(this, [this] { requestResultAction(); }));
}

void NQPayOrderViewController::stopRequestResultTimer() {
    if (timerRequestResult_) {
        timerRequestResult_->invalidate();
        timerRequestResult_.reset();
    }
}

void NQPayOrderViewController::requestResultAction() {
    // A tick without network asks nothing and counts as a failed answer: closing, locked while the poll runs,
    // comes back after the poll's limit even when the network never does.
    if (!NetworkReachability::connectedToNetwork()) {
        takePollAnswer(false);
        return;
    }
    addLoading(kPayingLoading);
    engineUserCenter_->payOrderResult(orderInfo_->orderId().value_or(""));
}

void NQPayOrderViewController::NQUserCenterEngineDidPayOrderResultIsSuccess(NQUserCenterEngine&, bool success) {
    takePollAnswer(success);
}

void NQPayOrderViewController::takePollAnswer(bool success) {
    // Requests can overlap the end of the poll. Without this check a late answer would push a
    // second result page or overwrite the outcome already stored.
    if (!isPolling()) {
        return; // an answer after the result was settled
    }
    ++nTimesOfRequestResult_;
    // Any success settles at once, even on the third answer. Failed answers one to nine only count
    // and wait for the next tick; the tenth falls through and is reported as failure.
    if (!success && nTimesOfRequestResult_ < kMaxPolls) {
        return;
    }
    enableClose(true);
    removeLoading();
    stopRequestResultTimer();
    navToPayOrderResult(success);
}

void NQPayOrderViewController::navToPayOrderResult(bool success) {
    removeLoading();
    // The result page receives this same order object, so the outcome is written before that page
    // is made. Without a navigation controller the outcome is still recorded, but no page opens.
    orderInfo_->setIsPaySuccess(success);
    if (auto navigator = navigationController()) {
        navigator->pushViewController(ns::make<NQPayOrderResultViewController>(orderInfo_), true);
    }
}

void NQPayOrderViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // The tag keeps other alerts from opening the site, and the cancel button ends here too,
    // leaving only the recharge button.
    if (alert.tag() != kRechargeAlertTag || index == alert.cancelButtonIndex()) {
        return;
    }
    std::string site = pay_pages::webSite();
    // rfind with position 0 tests only the start of the string. A bare domain gets a scheme in
    // front so that it can be opened as a URL; one that already has either scheme is left as it
    // is.
    if (site.rfind("http://", 0) != 0 && site.rfind("https://", 0) != 0) {
        site = "http://" + site;
    }
    ui::Application::shared()->openURL(site);
}

int NQPayOrderViewController::tableViewNumberOfRowsInSection(ui::TableView* tableView, int) {
    // One data source serves both tables, told apart by pointer. The counts must match the row
    // totals passed to paymentCell and the heights set in loadView.
    return tableView == tableOrderInfo_.get() ? 4 : 2;
}

std::shared_ptr<ui::TableViewCell> NQPayOrderViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                            ns::IndexPath path) {
    const auto& order = *orderInfo_;
    const ui::Color red = ui::Color::rgb255(255, 0, 0);
    // The points table is dealt with first and returns for both of its rows, so the switch below
    // sees only rows of the order table.
    if (tableView == tableQiPointInfo_.get()) {
        if (path.row == 0) {
            return pay_pages::paymentCell(*tableView, 0, 2, "需要支付悦点: ", std::to_string(pointsNeeded()),
                                          "10悦点=1元", red);
        }
        // leftQiPoint_ starts at -1, meaning no balance yet, and the row then shows no value. A
        // real balance of 0 is shown as 0.
        return pay_pages::paymentCell(
            *tableView, 1, 2, "当前账户悦点余额: ", leftQiPoint_ < 0 ? "" : std::to_string(leftQiPoint_), "", red);
    }
    switch (path.row) {
    case 0:
        return pay_pages::paymentCell(*tableView, 0, 4, "商品名称: " + order.productName().value_or(""), "", "", red);
    case 1:
        // A missing or blank id is stored back as an empty string. order refers to the same
        // object, so the cell built next already reads the new value.
        if (isBlankString(order.orderId().value_or(""))) {
            orderInfo_->setOrderId(std::string());
        }
        return pay_pages::paymentCell(*tableView, 1, 4, "订单编号: " + order.orderId().value_or(""), "", "", red);
    case 2: {
        std::string line = "截止日期: ";
        // An expiry date wins over a validity period; with neither, the row keeps the date title
        // and nothing after it.
        if (order.dateExpired()) {
            line += ns::DateFormatter::format(*order.dateExpired(), "yyyy-MM-dd");
        } else if (order.periodOfValidity() > 0) {
            line = "有效期: " + std::to_string(order.periodOfValidity()) + "天";
        }
        // The region note needs both a film id and a film type; with either one blank the order is
        // not treated as a film.
        const bool film =
            !isBlankString(order.movieId().value_or("")) && !isBlankString(order.movieType().value_or(""));
        return pay_pages::paymentCell(*tableView, 2, 4, line, "", film ? "（仅限中国大陆地区观看）" : "", red);
    }
    default:
        // The last row shows the price with two decimals, so 12.5 reads ￥12.50.
        return pay_pages::paymentCell(*tableView, 3, 4, "商品价格: ", ns::format("￥%.2f", order.singlePrice()), "",
                                      red);
    }
}
