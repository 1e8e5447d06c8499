/*
 * Builds two help pages in one dark style: a table that offers two ways to recover a password, and
 * a fixed instruction sheet for the SMS way. A tap on row 0 pushes the sheet at once, while the
 * other row first needs a network because its page comes from the account service. Neither page
 * keeps any result or reports to a delegate; the user finishes the recovery in a text message or
 * on the web page.
 */
#include "Player/code/Account/NQResetPasswordViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/PageBase/NQPopWebViewController.h"
#include "Utility/NetworkReachability.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQViewWithShadow.h"
#include "ui/Palette.h"

using namespace account_form;

namespace {

// The box and border colours are shared by the chooser's table and the SMS page's box, so a change
// here alters both pages alike.
ui::Color darkBox() {
    return ui::Color::rgb255(41, 41, 41);
}
ui::Color darkBorder() {
    return ui::Color::rgb255(26, 26, 26);
}
ui::Color lightText() {
    return ui::Color::rgb255(191, 191, 191);
}

// The label is returned without a parent, so its frame counts from whichever view the caller adds
// it to. The clear background lets the dark box show through.
std::shared_ptr<ui::Label> helpLabel(const ui::Rect& frame, const std::string& text, double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(lightText());
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    return label;
}

} // namespace

void NQResetPasswordViewController::viewDidLoad() {
    CommonPopViewController::viewDidLoad();
    lblTitle()->setText("找回密码");
    const double left = formLeft(viewContent()->frame().width());
    tableView_ = std::make_shared<NQTableViewWithShadow>(ui::Rect(left, 50, kFormWidth, 2 * kRowHeight),
                                                         ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(darkBox());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Both rows fit the frame exactly, so there is nothing to scroll and bouncing is switched off.
    tableView_->setAlwaysBounceVertical(false);
    tableView_->setBounces(false);
    tableView_->layer()->setCornerRadius(10);
    tableView_->layer()->setBorderWidth(1);
    tableView_->layer()->setBorderColor(darkBorder());
    tableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(tableView_);
}

int NQResetPasswordViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return 2;
}

double NQResetPasswordViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQResetPasswordViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                                 ns::IndexPath path) {
    auto cell = formCell(*table, "resetPasswordCell", path.row, 2, RowContent::Text);
    cell->textLabel()->setTextColor(palette::darkText());
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->textLabel()->setText(path.row == 0 ? " 发送短信找回" : " 邮箱找回");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void NQResetPasswordViewController::tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) {
    // With no navigation controller the SMS row does nothing, while the e-mail row can still show
    // the network notice.
    auto nav = navigationController();
    if (path.row == 0) {
        if (nav) {
            nav->pushViewController(std::make_shared<NQResetPasswordBySMSViewController>(), true);
        }
        return;
    }
    // This check comes after the SMS branch, so the SMS instructions still open without a network.
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    if (nav) {
        nav->pushViewController(
            std::make_shared<NQPopWebViewController>(accountPageUrl("/user/backpwdemail"), "邮箱找回"), true);
    }
}

void NQResetPasswordBySMSViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("发送短信找回");
    const double left = formLeft(viewContent()->frame().width());
    auto box = std::make_shared<NQViewWithShadow>(ui::Rect(left, 50, kFormWidth, 2 * kRowHeight));
    box->layer()->setCornerRadius(10);
    box->setBackgroundColor(darkBox());
    box->layer()->setBorderWidth(1);
    box->layer()->setBorderColor(darkBorder());
    box->addSubview(helpLabel(ui::Rect(10, 0, 100, kRowHeight), "请发送", 16));
    // The leading spaces push the second line in from the left. The reset number is read while the
    // view is built, so an open page does not follow a later change in the configuration.
    box->addSubview(helpLabel(
        ui::Rect(10, kRowHeight, 500, kRowHeight),
        std::string(12, ' ') + "“pw+新密码” 到 " + ServiceConfiguration::shared()->passwordResetSmsNumber(), 16));
    viewContent()->addSubview(box);
    // This label sits in the page, not in the box, so left + 10 lines it up with the box's texts,
    // which start 10 points inside it. The box ends at 50 + 2 * kRowHeight, which puts the label's
    // top at 64 + 2 * kRowHeight.
    viewContent()->addSubview(helpLabel(ui::Rect(left + 10, box->frame().maxY() + 14, 500, kRowHeight),
                                        "密码格式：6-16位，英文、数字或符号均可", 15));
}
