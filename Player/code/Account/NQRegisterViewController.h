#pragma once

// The registration chooser: a two-row list, " 手机注册" and " 邮箱注册", each pushing its form. It passes a phone
// registration's number and password on to its opener (which logs the new user in) and tells it of an e-mail
// registration without them. Opened by the login page (pushed) and the user information panel (as a root).
//
// Made with ns::make. The delegate is held weakly. Main thread only.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <string>

class NQTableViewWithShadow;

class NQRegisterViewControllerDelegate {
public:
    virtual ~NQRegisterViewControllerDelegate() = default;
    virtual void NQRegisterViewControllerDidSuccessIDPassword(const std::string& /*name*/,
                                                              const std::string& /*password*/) {}
    virtual void NQRegisterEmailDidSucess() {}
};

class NQRegisterByPhoneViewControllerDelegate {
public:
    virtual ~NQRegisterByPhoneViewControllerDelegate() = default;
    virtual void NQRegisterByPhoneViewControllerDidSuccessIDPassword(const std::string& /*mobile*/,
                                                                     const std::string& /*password*/) {}
};

class NQRegisterByEmailViewControllerDelegate {
public:
    virtual ~NQRegisterByEmailViewControllerDelegate() = default;
    virtual void NQRegisterByEmailViewControllerDidSuccessIDPassword(const std::string& /*email*/,
                                                                     const std::string& /*password*/) {}
};

class NQRegisterViewController : public CommonPopViewController,
                                 public ns::Object,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public NQRegisterByPhoneViewControllerDelegate,
                                 public NQRegisterByEmailViewControllerDelegate {
public:
    static constexpr int kActionCategory = 52;

    std::string className() const override { return "NQRegisterViewController"; }

    std::shared_ptr<NQRegisterViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQRegisterViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    void NQRegisterByPhoneViewControllerDidSuccessIDPassword(const std::string& mobile,
                                                             const std::string& password) override;
    void NQRegisterByEmailViewControllerDidSuccessIDPassword(const std::string& email,
                                                             const std::string& password) override;

    const std::shared_ptr<NQTableViewWithShadow>& tableView() const { return tableView_; }

private:
    std::weak_ptr<NQRegisterViewControllerDelegate> delegate_;
    std::shared_ptr<NQTableViewWithShadow> tableView_;
};
