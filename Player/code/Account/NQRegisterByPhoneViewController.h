#pragma once

// The phone registration form: the mobile number with its "获取验证码" button (a number check, then the SMS code,
// at most one request every 15 seconds once a code went out), then the code, the password twice, the agreement box
// and "注册". A registration tells the chooser the number and password exactly as typed; the chooser's opener logs
// the new user in. Every failure leaves the entries as they were.
//
// Made with ns::make. The delegate is held weakly. Main thread only; the engine answers on the main thread.

#include "Player/code/Account/AccountFormPage.h"
#include "Player/code/Account/NQRegisterViewController.h"

#include <memory>
#include <string>

class NQButtonWithCheckBox;
class NQTableViewWithShadow;
class NQTextField;
class NQUIButton;
namespace ui {
class Button;
} // namespace ui

class NQRegisterByPhoneViewController : public AccountFormPage {
public:
    static constexpr std::size_t kMobileLimit = 11;
    static constexpr std::size_t kCodeLimit = 20;
    static constexpr std::size_t kPasswordLimit = 20;
    static constexpr double kSMSInterval = 15;
    static constexpr int kActionCategory = 53;
    static constexpr const char* kSMSTooSoonText = "您的验证码已发送，15秒内请勿重复提交";

    std::string className() const override { return "NQRegisterByPhoneViewController"; }

    std::shared_ptr<NQRegisterByPhoneViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQRegisterByPhoneViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The alert id the registration checks stop at (0 when the entries pass), in the page's order: an empty
    // number, password or code 40, a number that is no mainland mobile number 32, a password that is not 6-16
    // letters or digits 36, a confirmation empty or different 37, the agreement not ticked 35.
    static int registrationProblem(const std::string& mobile, const std::string& code, const std::string& password,
                                   const std::string& confirmation, bool agreed);

    void getAuthCodeAction();
    void registerAction();
    void agreenAction();
    void showProtocal();

    void NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
        NQUserCenterEngine&, bool success, bool registered, const std::optional<std::string>& message) override;
    void NQUserCenterEngineDidSendAuthCodeSMSIsSuccess(NQUserCenterEngine&, bool success) override;
    void NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&, const std::string& message) override;
    void NQUserCenterEngineDidFailToRegisterWithError(NQUserCenterEngine&,
                                                      const std::optional<std::string>& message) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldChange(ui::TextField& field) override;

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    const std::shared_ptr<NQTextField>& textFieldUserPhone() const { return textFieldUserPhone_; }
    const std::shared_ptr<NQTextField>& textFieldAuthCode() const { return textFieldAuthCode_; }
    const std::shared_ptr<NQTextField>& textFieldPassword() const { return textFieldPassword_; }
    const std::shared_ptr<NQTextField>& textFieldPwdConfirm() const { return textFieldPwdConfirm_; }
    const std::shared_ptr<NQButtonWithCheckBox>& btnAgree() const { return btnAgree_; }
    const std::shared_ptr<NQUIButton>& codeButton() const { return codeButton_; }
    const std::shared_ptr<NQUIButton>& registerButton() const { return registerButton_; }
    const std::shared_ptr<ui::Button>& agreementLink() const { return agreementLink_; }
    const std::shared_ptr<NQTableViewWithShadow>& formTable() const { return formTable_; }
    double lastSendSMSTime() const { return lastSendSMSTime_; }

private:
    bool formFieldEditing() const;

    std::weak_ptr<NQRegisterByPhoneViewControllerDelegate> delegate_;
    std::shared_ptr<NQTextField> textFieldUserPhone_;
    std::shared_ptr<NQTextField> textFieldAuthCode_;
    std::shared_ptr<NQTextField> textFieldPassword_;
    std::shared_ptr<NQTextField> textFieldPwdConfirm_;
    std::shared_ptr<NQButtonWithCheckBox> btnAgree_;
    std::shared_ptr<NQUIButton> codeButton_;
    std::shared_ptr<NQUIButton> registerButton_;
    std::shared_ptr<ui::Button> agreementLink_;
    std::shared_ptr<NQTableViewWithShadow> formTable_;
    double lastSendSMSTime_ = 0;
};
