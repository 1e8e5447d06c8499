/*
 * Shows the user's purchase records as a table that fills a pop-up page. Coming on screen starts a
 * request; its answer is mapped into one model, and the table's callbacks read rows straight from
 * that model, so replacing it and reloading the table must go together. The static text helpers
 * turn an order's raw optional fields into column texts. Header and rows use the same cell class
 * and the same column layout, which keeps titles above their values.
 */
#include "Player/code/Membership/NQUserOrderRecordViewController.h"

#include "Player/code/Membership/NQUserCenterOrderCell.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/Palette.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kCellIdentifier = "orderCell";

} // namespace

void NQUserOrderRecordViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("消费记录");
    const ui::Size size = viewContent()->frame().size;
    // The table takes the content area's size as it is now. The base class must have run first,
    // because it provides the title label and the content view.
    orderRecordView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, size.width, size.height));
    orderRecordView_->setBackgroundColor(ui::Color::clearColor());
    orderRecordView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    orderRecordView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    orderRecordView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(orderRecordView_);
    // The table does its own scrolling, so the surrounding scroll view is held still; otherwise
    // the two would compete for the same drag.
    viewContent()->setScrollEnabled(false);
}

void NQUserOrderRecordViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    requestOrderRecords();
}

// Needs loadView to have run, because the answer reloads the table. The loading sign put up here
// is taken down in both callbacks, so neither outcome leaves it standing. With two requests under
// way, the answer that arrives last decides the list.
void NQUserOrderRecordViewController::requestOrderRecords() {
    addLoading(0);
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kConsumeRecords, {"2", "", "0", SettingManager::alreadyLoginUserName()}, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& answer) {
                      removeLoading();
                      // The model is replaced before the reload, because the reload makes the
                      // table ask for row counts and cells from it.
                      consumeModel_ = UCConsumeModel::fromAnswer(answer);
                      orderRecordView_->reloadData();
                  }),
        ns::guard(this, [this](const std::optional<net::Error>&) { removeLoading(); }));
}

// Two decimals at all times: "12.5" gives "￥12.50", while an absent or non-numeric amount gives
// "￥0.00". Even the largest float in this format fits the 64 bytes.
std::string NQUserOrderRecordViewController::amountText(const OptionalText& money) {
    char text[64];
    std::snprintf(text, sizeof text, "￥%.2f", money ? std::strtof(money->c_str(), nullptr) : 0.0F);
    return text;
}

// Only "1" and "2" count as paid; an absent status or any other text reads as unpaid.
std::string NQUserOrderRecordViewController::stateText(const OptionalText& statusName) {
    return statusName && (*statusName == "1" || *statusName == "2") ? "已支付" : "未支付";
}

std::string NQUserOrderRecordViewController::validityText(const OptionalText& cancelTime) {
    // The field holds milliseconds and the division drops the remainder: 1500000000999 becomes
    // 1500000000 seconds. Anything below 1000, negative values included, gives an empty column
    // instead of a date around 1970.
    const std::int64_t seconds = NQJSONModel::integerOfText(cancelTime) / 1000;
    if (seconds <= 0) {
        return "";
    }
    return ns::DateFormatter::format(ns::Date::fromSecondsSince1970(static_cast<double>(seconds)), "yyyy-MM-dd HH:mm");
}

int NQUserOrderRecordViewController::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return 1;
}

// Zero rows until a model with data has arrived, so the table can be drawn before the first
// answer.
int NQUserOrderRecordViewController::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return consumeModel_ && consumeModel_->data() ? static_cast<int>(consumeModel_->data()->size()) : 0;
}

double NQUserOrderRecordViewController::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath) {
    return kRowHeight;
}

double NQUserOrderRecordViewController::tableViewHeightForHeaderInSection(ui::TableView* /*tableView*/,
                                                                          int /*section*/) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> NQUserOrderRecordViewController::tableViewViewForHeaderInSection(ui::TableView* /*t*/,
                                                                                           int /*section*/) {
    const double w = viewContent()->frame().width();
    auto header = std::make_shared<NQUserCenterOrderCell>(ui::TableViewCellStyle::Default, "");
    header->setFrame(ui::Rect(0, 0, w, kHeaderHeight));
    // The header draws its own line further down, so the cell's separator is taken out if there is
    // one.
    if (header->viewSeparator()) {
        header->viewSeparator()->removeFromSuperview();
    }
    header->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
    header->firstLabel()->setText("名称");
    header->secondLabel()->setText("消费金额");
    header->thirdLabel()->setText("订单号");
    header->fourthLabel()->setText("订单状态");
    header->fifthLabel()->setText("有效期");
    header->layoutColumns(w, 37.5);
    // The line fills the last half point: 37.5 + 0.5 = 38, the header's height. The columns are
    // laid out in the 37.5 above it.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 37.5, w, 0.5));
    line->setBackgroundColor(palette::lineGrey());
    header->addSubview(line);
    return header;
}

std::shared_ptr<ui::TableViewCell>
NQUserOrderRecordViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<NQUserCenterOrderCell>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Null when no cell waits for reuse or it has another type. What is the same for all rows is
    // set only here; the separator at 53.5 with height 0.5 ends exactly at the row height of 54.
    if (!cell) {
        cell = std::make_shared<NQUserCenterOrderCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setFrame(ui::Rect(0, 0, tableView->frame().width(), kRowHeight));
        cell->viewSeparator()->setFrame(ui::Rect(0, 53.5, cell->frame().width(), 0.5));
    }
    const int row = indexPath.row;
    // Checks the row against the model before indexing; the negative test must come before the
    // cast to an unsigned index.
    if (!consumeModel_ || !consumeModel_->data() || row < 0 || row >= static_cast<int>(consumeModel_->data()->size())) {
        return cell;
    }
    const auto& order = *(*consumeModel_->data())[static_cast<std::size_t>(row)];
    // Reused cells carry the previous row's look, so colour and all five texts are set on each
    // pass. Rows 0, 2, 4 get the lighter shade, rows 1, 3, 5 the darker one.
    cell->setBackgroundColor(row % 2 == 1 ? ui::Color::rgb255(249, 249, 249) : ui::Color::rgb255(252, 252, 252));
    cell->firstLabel()->setText(order.orderName().value_or(""));
    cell->secondLabel()->setTextColor(palette::darkText());
    cell->secondLabel()->setText(amountText(order.money()));
    cell->thirdLabel()->setText(order.orderId().value_or(""));
    cell->fourthLabel()->setText(stateText(order.statusName()));
    cell->fifthLabel()->setText(validityText(order.cancelTime()));
    cell->layoutColumns(cell->frame().width(), kRowHeight);
    return cell;
}
