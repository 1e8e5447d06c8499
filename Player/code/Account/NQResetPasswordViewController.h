#pragma once

// The password help pages: NQResetPasswordViewController offers the two ways, " 发送短信找回" (pushes the SMS page)
// and " 邮箱找回" (the account service's recovery page in the pop-up's web page, with a network only);
// NQResetPasswordBySMSViewController says which text to send to the reset number. They send no request of their
// own. The login page can push the first (pwdForgotAction), though none of its controls does.
//
// Made with ns::make. Main thread only.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <string>

class NQTableViewWithShadow;

class NQResetPasswordViewController : public CommonPopViewController,
                                      public ns::Object,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    std::string className() const override { return "NQResetPasswordViewController"; }

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    const std::shared_ptr<NQTableViewWithShadow>& tableView() const { return tableView_; }

private:
    std::shared_ptr<NQTableViewWithShadow> tableView_;
};

class NQResetPasswordBySMSViewController : public CommonPopViewController {
public:
    std::string className() const override { return "NQResetPasswordBySMSViewController"; }
    void loadView() override;
};
