/*
 * Shows two rows and turns a tap into a pushed form that reports back to this page. Row drawing
 * and selection share one convention: row 0 is the phone form and the other row is the e-mail
 * form, so a new row means changing both. A finished form calls this page through its delegate
 * interface, and the page relays the result to its own delegate. That delegate is looked up only
 * at that moment, so if the opener has gone the result is dropped quietly.
 */
#include "Player/code/Account/NQRegisterViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQRegisterByEmailViewController.h"
#include "Player/code/Account/NQRegisterByPhoneViewController.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/Palette.h"

using namespace account_form;

void NQRegisterViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("注册");
    const double left = formLeft(viewContent()->frame().width());
    // The height is exactly two rows, so it has to change together with the count that
    // tableViewNumberOfRowsInSection returns.
    tableView_ = makeFormTable(ui::Rect(left, 67, kFormWidth, 2 * kRowHeight));
    tableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(tableView_);
}

int NQRegisterViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return 2;
}

double NQRegisterViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQRegisterViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                            ns::IndexPath path) {
    // The 2 repeats the row count. Text, colour and accessory are set on each call, so a reused
    // cell cannot keep the label of another row.
    auto cell = formCell(*table, "registerSelectCell", path.row, 2, RowContent::Text);
    cell->textLabel()->setTextColor(palette::darkText());
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->textLabel()->setText(path.row == 0 ? " 手机注册" : " 邮箱注册");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void NQRegisterViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) {
    // The choice is recorded before the push, as 1 for the phone row and 2 for the e-mail row, and
    // so it counts even when there is no navigation controller to push on.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, path.row == 0 ? 1 : 2, "", -1, "", true);
    std::shared_ptr<ui::ViewController> form;
    if (path.row == 0) {
        auto phone = ns::make<NQRegisterByPhoneViewController>();
        phone->setDelegate(ns::weakSelf<NQRegisterByPhoneViewControllerDelegate>(this));
        form = phone;
    } else {
        auto email = ns::make<NQRegisterByEmailViewController>();
        email->setDelegate(ns::weakSelf<NQRegisterByEmailViewControllerDelegate>(this));
        form = email;
    }
    // Without a navigation controller nothing else holds the new form, so it is released when this
    // method returns.
    if (auto nav = navigationController()) {
        nav->pushViewController(form, true);
    }
}

void NQRegisterViewController::NQRegisterByPhoneViewControllerDidSuccessIDPassword(const std::string& mobile,
                                                                                   const std::string& password) {
    if (auto receiver = delegate()) {
        receiver->NQRegisterViewControllerDidSuccessIDPassword(mobile, password);
    }
}

void NQRegisterViewController::NQRegisterByEmailViewControllerDidSuccessIDPassword(const std::string&,
                                                                                   const std::string&) {
    if (auto receiver = delegate()) {
        receiver->NQRegisterEmailDidSucess();
    }
}
