/*
 * Lays out the e-mail sign-up form and runs a registration as a chain of engine answers. The
 * button or the Return key of the confirmation field checks the entries locally, then asks the
 * engine whether the address is taken, and the answer to that question starts the registration
 * itself. Nothing typed is copied into members: later steps read the text fields again, so these
 * must keep their contents until the last answer. The handlers use the controls without null
 * checks, so loadView has to run before them.
 */
#include "Player/code/Account/NQRegisterByEmailViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/PageBase/NQPopWebViewController.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

using namespace account_form;

namespace {

// The form table and the completion list both dequeue with this id, but each call passes its own
// table along.
constexpr const char* kCellId = "registerEmailCell";

// Ids for showAlertTipWithIdentifierWithCancelFlag; the two loading constants below go to
// addLoading and are a separate numbering.
constexpr int kBadEmailAlertId = 38;
constexpr int kRegisteredEmailAlertId = 39;
constexpr int kRegisteringLoading = 4;
constexpr int kCheckingEmailLoading = 7;

} // namespace

// The first failed check decides the result, so one tap reports one problem even when several
// entries are wrong.
int NQRegisterByEmailViewController::registrationProblem(const std::string& email, const std::string& password,
                                                         const std::string& confirmation, bool agreed) {
    // The confirmation is left out here on purpose of the result: when it alone is empty, the call
    // goes on to passwordProblem and is reported as a confirmation problem, not as an empty form.
    if (isBlankString(email) || isBlankString(password)) {
        return kEmptyRegistrationAlertId;
    }
    // The address is judged before the passwords: a malformed address together with two different
    // passwords gives 38, and the passwords are not looked at.
    return isValidEmail(email) ? passwordProblem(password, confirmation, agreed) : kBadEmailAlertId;
}

// Positions are fixed offsets inside the content view, so a change of height in one block means
// moving the blocks under it by hand. The text fields get no parent here;
// tableViewCellForRowAtIndexPath puts them into the table rows.
void NQRegisterByEmailViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("注册");
    auto content = viewContent();
    const double width = content->frame().width();
    const double left = formLeft(width);

    textFieldUserId_ = makeField(kFormWidth, "请输入常用邮箱");
    textFieldUserId_->setKeyboardType(ui::KeyboardType::EmailAddress);
    textFieldUserId_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textFieldUserId_->setReturnKeyType(ui::ReturnKeyType::Next);
    auto passwords = makePasswordFields(kFormWidth);
    textFieldPassword_ = passwords.password;
    textFieldPassword_->setClearButtonMode(ui::TextFieldViewMode::Always);
    textFieldPwdConfirm_ = passwords.confirmation;
    for (const auto& field : {textFieldUserId_, textFieldPassword_, textFieldPwdConfirm_}) {
        observe(field);
    }

    // The height is exactly three rows. It has to agree with the row count given to the table and
    // with the count passed to formCell.
    formTable_ = makeFormTable(ui::Rect(left, 50, kFormWidth, 3 * kRowHeight));
    // The page owns the table, so the table gets weak references back; owning ones would keep both
    // alive forever.
    formTable_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    formTable_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    content->addSubview(formTable_);

    btnAgree_ = makeAgreeBox(ui::Rect(left, 200, 62, 22));
    btnAgree_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { agreenAction(); }, ui::ControlEventTouchUpInside);
    content->addSubview(btnAgree_);
    // The link begins where the 62-wide box ends and shares its top of 200, so the two read as one
    // line that ends at 222, 22 above the button.
    agreementLink_ = makeAgreementLink(ui::Rect(left + 62, 200, 152, 22), palette::brandBlue());
    agreementLink_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { showProtocal(); }, ui::ControlEventTouchUpInside);
    content->addSubview(agreementLink_);

    // Centred by halving the space left over: a content width of 600 puts the button at x = 100.
    registerButton_ = makeOutlinedButton(ui::Rect((width - 400) / 2, 244, 400, 40), "注册", palette::brandRed(), 18);
    registerButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { registerAction(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(registerButton_);

    // Added last: it lies over the rows below the address while it shows.
    addCompletionList(ui::Rect(left, 96, kFormWidth, 161));

    textFieldUserId_->becomeFirstResponder();
}

// Asks every field, so a caller need not know which one has the keyboard.
void NQRegisterByEmailViewController::resignFields() {
    for (const auto& field : {textFieldUserId_, textFieldPassword_, textFieldPwdConfirm_}) {
        field->resignFirstResponder();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Registration

void NQRegisterByEmailViewController::registerAction() {
    // Comes before the statistics and the checks, so an offline tap is neither counted nor judged.
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    // Recorded before the entries are checked, so a tap that ends in an alert counts as well.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, 1, "", -1, "", true);
    // A result of 0 is false and lets the registration go on; any other value is the id of the
    // alert to show.
    if (const int problem = registrationProblem(textFieldUserId_->text(), textFieldPassword_->text(),
                                                textFieldPwdConfirm_->text(), btnAgree_->isSelected())) {
        showAlertTipWithIdentifierWithCancelFlag(problem, false);
        return;
    }
    resignFields();
    // Stays up while the engine works. The answer either replaces it with the registering one or
    // removes it.
    addLoading(kCheckingEmailLoading);
    ucEngine()->checkRegisterNameExists(textFieldUserId_->text());
}

void NQRegisterByEmailViewController::NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
    NQUserCenterEngine&, bool success, bool registered, const std::optional<std::string>& message) {
    // The registered flag counts only when the check itself succeeded; a failed check goes to the
    // error branch whatever the flag says.
    if (success && !registered) {
        // The connection is tested again because it may have dropped while the check was running.
        if (NetworkReachability::connectedToNetwork()) {
            resignFields();
            addLoading(kRegisteringLoading);
            ucEngine()->registerWithEmailAndPassword(textFieldUserId_->text(), textFieldPassword_->text());
        } else {
            removeLoading();
            NetworkReachability::theNetOutOfSeverce();
        }
        return;
    }
    removeLoading();
    if (success) {
        showAlertTipWithIdentifierWithCancelFlag(kRegisteredEmailAlertId, false);
    } else {
        // A missing and an empty message both fall back to the fixed text. The test for presence
        // must come first, since an empty optional may not be dereferenced.
        showAlertTipWithCancelFlag(message && !message->empty() ? *message : "邮箱验证失败", false);
    }
    // Both failures concern the address, so the keyboard returns there.
    textFieldUserId_->becomeFirstResponder();
}

void NQRegisterByEmailViewController::NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&,
                                                                               const std::string& message) {
    // Popping the page or telling the delegate may release its last owner; this reference keeps
    // the object alive until the method ends.
    const auto keep = weak_from_this().lock();
    removeLoading();
    // The alert has no delegate, so its dismissal does not call back into a page that may be gone
    // by then.
    auto alert = std::make_shared<NQAlertView>("提示", message.empty() ? kRegisteredText : message,
                                               std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                               std::vector<std::string>{});
    alert->show();
    if (auto nav = navigationController()) {
        for (const auto& page : nav->viewControllers()) {
            // Searches from the bottom of the stack and stops at the first login page. Popping to
            // it removes whatever lies above, this form included, and the return skips the
            // delegate: one registration takes one of the two endings.
            if (std::dynamic_pointer_cast<NQLoginViewController>(page)) {
                nav->popToViewController(page.get(), true);
                return;
            }
        }
    }
    // Reached without a login page in the stack. If the weakly held delegate is gone, nothing more
    // happens.
    if (auto receiver = delegate()) {
        receiver->NQRegisterByEmailViewControllerDidSuccessIDPassword(textFieldUserId_->text(),
                                                                      textFieldPassword_->text());
    }
}

void NQRegisterByEmailViewController::NQUserCenterEngineDidFailToRegisterWithError(
    NQUserCenterEngine&, const std::optional<std::string>& message) {
    showRegisterFailure(message);
}

void NQRegisterByEmailViewController::agreenAction() {
    // The selected state is the only record of the consent; registerAction reads it from the box.
    btnAgree_->setSelected(!btnAgree_->isSelected());
}

void NQRegisterByEmailViewController::showProtocal() {
    if (auto nav = navigationController()) {
        nav->pushViewController(
            std::make_shared<NQPopWebViewController>(accountPageUrl("/user/protocol"), kAgreementTitle), true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fields and completions

void NQRegisterByEmailViewController::textFieldChange(ui::TextField& field) {
    // Fields are told apart by address. Only the account name feeds the completion list.
    if (&field == textFieldUserId_.get()) {
        updateCompletions(field.text());
        applyLengthLimit(field, kEmailLimit);
    } else {
        // The limit of 20 is wider than the 16 characters the check accepts, so a password of 17
        // can be typed and is then refused by registrationProblem.
        applyLengthLimit(field, kPasswordLimit);
    }
}

bool NQRegisterByEmailViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == textFieldUserId_.get()) {
        textFieldUserId_->resignFirstResponder();
        textFieldPassword_->becomeFirstResponder();
        // The completion list lies over the password rows and would hide the field that has just
        // received the keyboard.
        showCompletions(false);
    } else if (&field == textFieldPassword_.get()) {
        textFieldUserId_->resignFirstResponder();
        textFieldPassword_->resignFirstResponder();
        textFieldPwdConfirm_->becomeFirstResponder();
    } else {
        // Return in the confirmation field acts like the button, with the same checks.
        registerAction();
    }
    return true;
}

int NQRegisterByEmailViewController::tableViewNumberOfRowsInSection(ui::TableView* table, int) {
    // Any table other than the form is taken to be the completion list, whose row count follows
    // the current matches.
    return table == formTable_.get() ? 3 : static_cast<int>(arrayFilterEmail().size());
}

double NQRegisterByEmailViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQRegisterByEmailViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                                   ns::IndexPath path) {
    if (isCompletionList(table)) {
        return completionCell(*table, kCellId, path.row);
    }
    auto cell = formCell(*table, kCellId, path.row, 3, RowContent::Field);
    // The page owns the field and the cell merely hosts it, so typed text does not depend on the
    // life of a cell.
    const auto& field = path.row == 0 ? textFieldUserId_ : path.row == 1 ? textFieldPassword_ : textFieldPwdConfirm_;
    cell->contentView()->addSubview(field);
    return cell;
}

void NQRegisterByEmailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) {
    if (!isCompletionList(table)) {
        return;
    }
    // Without a choice for this row the typed address and the focus stay as they are.
    if (const auto chosen = chooseCompletion(path.row)) {
        textFieldUserId_->setText(*chosen);
        textFieldPassword_->becomeFirstResponder();
    }
}
