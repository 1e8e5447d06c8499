#pragma once

// The e-mail registration form: address (with the e-mail completions), password twice, the agreement box and
// "注册", which checks that the address is free and then registers it. A registration shows the service's message
// ("注册成功，请去邮箱邮箱验证" without one) and goes back to the login page when the flow started there, else tells
// the chooser. Every failure leaves the entries as they were.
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

class NQRegisterByEmailViewController : public AccountFormPage {
public:
    static constexpr std::size_t kEmailLimit = 255;
    static constexpr std::size_t kPasswordLimit = 20;
    static constexpr int kActionCategory = 54;
    static constexpr const char* kRegisteredText = "注册成功，请去邮箱邮箱验证";

    std::string className() const override { return "NQRegisterByEmailViewController"; }

    std::shared_ptr<NQRegisterByEmailViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQRegisterByEmailViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The alert id the registration checks stop at (0 when the entries pass), in the page's order: an empty
    // address or password 40, an address that is not an e-mail address 38, a password that is not 6-16 letters or
    // digits 36, a confirmation empty or different 37, the agreement not ticked 35.
    static int registrationProblem(const std::string& email, const std::string& password,
                                   const std::string& confirmation, bool agreed);

    void loadView() override;

    void registerAction();
    void agreenAction();
    void showProtocal();

    void NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
        NQUserCenterEngine&, bool success, bool registered, const std::optional<std::string>& message) override;
    void NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&, const std::string& message) override;
    void NQUserCenterEngineDidFailToRegisterWithError(NQUserCenterEngine&,
                                                      const std::optional<std::string>& message) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldChange(ui::TextField& field) override;

    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    const std::shared_ptr<NQTextField>& textFieldUserId() const { return textFieldUserId_; }
    const std::shared_ptr<NQTextField>& textFieldPassword() const { return textFieldPassword_; }
    const std::shared_ptr<NQTextField>& textFieldPwdConfirm() const { return textFieldPwdConfirm_; }
    const std::shared_ptr<NQButtonWithCheckBox>& btnAgree() const { return btnAgree_; }
    const std::shared_ptr<NQUIButton>& registerButton() const { return registerButton_; }
    const std::shared_ptr<NQTableViewWithShadow>& formTable() const { return formTable_; }

private:
    void resignFields();

    std::weak_ptr<NQRegisterByEmailViewControllerDelegate> delegate_;
    std::shared_ptr<NQTextField> textFieldUserId_;
    std::shared_ptr<NQTextField> textFieldPassword_;
    std::shared_ptr<NQTextField> textFieldPwdConfirm_;
    std::shared_ptr<NQButtonWithCheckBox> btnAgree_;
    std::shared_ptr<ui::Button> agreementLink_;
    std::shared_ptr<NQUIButton> registerButton_;
    std::shared_ptr<NQTableViewWithShadow> formTable_;
};
