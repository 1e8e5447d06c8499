#pragma once

// The login page of the navigator pop-up: name and password with e-mail completion, the automatic-login box, the
// way to registration, and the Sina Weibo and QQ buttons that lead to the external-account page. It logs in
// through its own account engine and tells its opener (tab pages, player, home banner, detail) through
// NQLoginViewControllerDelegate; the opener closes or pops it and posts the login notification, the page posts
// none. An external-account login stores its login state here.
//
// Made with ns::make. The delegate is held weakly. Main thread only.

#include "Player/code/Account/AccountFormPage.h"
#include "Player/code/Account/NQRegisterViewController.h"
#include "Player/code/Account/NQThirdPartyLoginViewController.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"

#include <memory>
#include <string>

class NQButtonWithCheckBox;
class NQTableViewWithShadow;
class NQTextField;
class NQUIButton;
namespace ui {
class Button;
class Label;
} // namespace ui

class NQLoginViewController : public AccountFormPage,
                              public NQThirdPartyLoginDelegate,
                              public NQRegisterViewControllerDelegate {
public:
    static constexpr std::size_t kNameLimit = 255;
    static constexpr std::size_t kPasswordLimit = 20;
    static constexpr int kEmptyEntryAlertId = 42;
    static constexpr int kBadNameAlertId = 43;
    static constexpr int kLoggingInLoadingType = 3;
    static constexpr int kThirdPartyActionCategory = 51;

    ~NQLoginViewController() override;
    std::string className() const override { return "NQLoginViewController"; }

    std::shared_ptr<NQLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    // The alert id the login checks stop at (0 when the entries pass): a blank name or password 42, a name that
    // is neither an e-mail address nor a mainland mobile number 43.
    static int loginProblem(const std::string& name, const std::string& password);

    // Controls.
    void loginAction();
    void registerAction();
    void autoLoginNexttimeAction();
    void sinaWeiboLoginClicked();
    void qqLoginClicked();
    // Reached from no control: the password help pages.
    void pwdForgotAction();

    // Engine.
    void NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine&) override;
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine&) override;
    void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& message) override;
    // Registration chooser: a phone registration logs the new user in; an e-mail one has its own ending.
    void NQRegisterViewControllerDidSuccessIDPassword(const std::string& name, const std::string& password) override;
    // External-account page: the callback page's dictionary.
    void loginSuccessed(const ns::Value& answer) override;

    // Text fields.
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldChange(ui::TextField& field) override;

    // Both tables.
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    const std::shared_ptr<NQTableViewWithShadow>& tableViewLogin() const { return tableViewLogin_; }
    const std::shared_ptr<NQTextField>& textFieldUsr() const { return textFieldUsr_; }
    const std::shared_ptr<NQTextField>& textFieldPwd() const { return textFieldPwd_; }
    const std::shared_ptr<NQButtonWithCheckBox>& autoLoginBox() const { return autoLoginBox_; }
    const std::shared_ptr<NQUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<ui::Button>& registerButton() const { return registerButton_; }
    const std::shared_ptr<ui::Button>& sinaButton() const { return sinaButton_; }
    const std::shared_ptr<ui::Button>& qqButton() const { return qqButton_; }
    const std::shared_ptr<ui::Button>& forgotButton() const { return forgotButton_; }

    // Makes this page the login page the tab pages open (ViewControllerNavTargets::makeLoginPage).
    static void installNavigationEntry();

private:
    void makeFields();
    void openThirdParty(int loginType, int position);

    std::weak_ptr<NQLoginViewControllerDelegate> delegate_;
    std::shared_ptr<NQTableViewWithShadow> tableViewLogin_;
    std::shared_ptr<NQTextField> textFieldUsr_;
    std::shared_ptr<NQTextField> textFieldPwd_;
    std::shared_ptr<NQButtonWithCheckBox> autoLoginBox_;
    std::shared_ptr<ui::Button> forgotButton_;
    std::shared_ptr<NQUIButton> loginButton_;
    std::shared_ptr<ui::Button> registerButton_;
    std::shared_ptr<ui::Button> sinaButton_;
    std::shared_ptr<ui::Button> qqButton_;
};
