/*
 * Runs the phone sign-up in two exchanges with the engine. The code button checks the number, asks
 * whether it is already registered and, if it is free, has a code sent; the register button then
 * sends number, password and code together. lastSendSMSTime_ links the steps of the first
 * exchange: it is set when the request starts and cleared when the number is refused or the
 * sending fails. While the page is visible, keyboard notifications scroll the content so that the
 * lower fields stay in view. Success ends at the delegate, which receives the number and the
 * password.
 */
#include "Player/code/Account/NQRegisterByPhoneViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQPopWebViewController.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

using namespace account_form;

namespace {

constexpr const char* kCellId = "registerEmailCell";
// Offset for editing the table fields: the table starts at 175, so its first row then appears 25
// below the top edge.
constexpr double kKeyboardScroll = 150;
constexpr double kScrollSeconds = 0.3;

// Ids from 30 to 32 are shown as alerts. The one for the sent code is used differently: its text
// is looked up and shown as a passing tip.
constexpr int kEmptyMobileAlertId = 30;
constexpr int kRegisteredMobileAlertId = 31;
constexpr int kBadMobileAlertId = 32;
constexpr int kCodeSentAlertId = 133;
// Kinds for addLoading, numbered separately from the alert ids above.
constexpr int kRegisteringLoading = 4;
constexpr int kSendingCodeLoading = 5;
constexpr int kCheckingMobileLoading = 6;

} // namespace

// Reports the first problem found, or 0 when the entries pass. Of the code only its presence is
// tested here; whether it is the right one is left to the engine.
int NQRegisterByPhoneViewController::registrationProblem(const std::string& mobile, const std::string& code,
                                                         const std::string& password, const std::string& confirmation,
                                                         bool agreed) {
    if (isBlankString(mobile) || isBlankString(password) || isBlankString(code)) {
        return kEmptyRegistrationAlertId;
    }
    // The number is judged before the passwords: a malformed number with two different passwords
    // gives 32.
    return isValidPhoneNumber(mobile) ? passwordProblem(password, confirmation, agreed) : kBadMobileAlertId;
}

// The number field stands in a box of its own because the code button lies between it and the
// other fields. From top to bottom the blocks start at 50, 114, 175, 325 and 369; these are fixed,
// so a change of height in one means moving those below.
void NQRegisterByPhoneViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("注册");
    auto content = viewContent();
    const double width = content->frame().width();
    const double left = formLeft(width);

    auto numberBox = std::make_shared<ui::View>(ui::Rect(left, 50, kFormWidth, kRowHeight));
    styleWhiteBox(*numberBox);
    content->addSubview(numberBox);
    textFieldUserPhone_ = makeField(kFormWidth, "请输入11位手机号码");
    // Placed over the box as a sibling, not inside it, so the frame is in content coordinates: 10
    // in from the sides and 2 from top and bottom. Moving the box means moving the field too.
    textFieldUserPhone_->setFrame(ui::Rect(left + 10, 52, kFormWidth - 20, kRowHeight - 4));
    textFieldUserPhone_->setKeyboardType(ui::KeyboardType::NumberPad);
    textFieldUserPhone_->setReturnKeyType(ui::ReturnKeyType::Send);
    observe(textFieldUserPhone_);
    content->addSubview(textFieldUserPhone_);

    codeButton_ = makeOutlinedButton(ui::Rect((width - 400) / 2, 114, 400, 40), "获取验证码", palette::brandBlue(), 18);
    codeButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { getAuthCodeAction(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(codeButton_);

    textFieldAuthCode_ = makeField(kFormWidth, "请输入获取的验证码");
    // Entering the field empties it, so a newly requested code is not typed behind an old one.
    // Going back to correct a single digit means typing the whole code again.
    textFieldAuthCode_->setClearsOnBeginEditing(true);
    textFieldAuthCode_->setKeyboardType(ui::KeyboardType::NumberPad);
    textFieldAuthCode_->setReturnKeyType(ui::ReturnKeyType::Next);
    auto passwords = makePasswordFields(kFormWidth);
    textFieldPassword_ = passwords.password;
    textFieldPwdConfirm_ = passwords.confirmation;
    for (const auto& field : {textFieldAuthCode_, textFieldPassword_, textFieldPwdConfirm_}) {
        observe(field);
    }
    // Three rows for code, password and confirmation; the height must agree with the row count
    // below.
    formTable_ = makeFormTable(ui::Rect(left, 175, kFormWidth, 3 * kRowHeight));
    // Weak references, since the page already owns the table and an owning pointer back would form
    // a cycle.
    formTable_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    formTable_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    content->addSubview(formTable_);

    btnAgree_ = makeAgreeBox(ui::Rect(left, 325, 62, 22));
    btnAgree_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { agreenAction(); }, ui::ControlEventTouchUpInside);
    content->addSubview(btnAgree_);
    agreementLink_ = makeAgreementLink(ui::Rect(left + 62, 325, 152, 22), ui::Color::rgb255(33, 193, 255));
    agreementLink_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { showProtocal(); }, ui::ControlEventTouchUpInside);
    content->addSubview(agreementLink_);

    registerButton_ = makeOutlinedButton(ui::Rect((width - 400) / 2, 369, 400, 40), "注册", palette::brandRed(), 18);
    registerButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { registerAction(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(registerButton_);

    textFieldUserPhone_->becomeFirstResponder();
}

// The observers live from here to viewWillDisappear, so a keyboard opened on a page above this one
// does not scroll the hidden form.
void NQRegisterByPhoneViewController::viewWillAppear(bool animated) {
    AccountFormPage::viewWillAppear(animated);
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillShowNotification, nullptr, [this](const ns::Notification&) {
        // The choice is made when the keyboard is about to appear: a table field with the focus
        // scrolls by 150, while the number field, near the top, gives 0.
        viewContent()->setContentOffsetAnimated(ui::Point{0, formFieldEditing() ? kKeyboardScroll : 0}, true);
    });
    center->addObserver(ns::weakSelf(this), ui::KeyboardDidHideNotification, nullptr, [this](const ns::Notification&) {
        viewContent()->setContentOffsetAnimated({0, 0}, true);
    });
    // Does not take the focus away from a field that still has it, for instance on return from the
    // agreement page. The null test covers a field not built yet.
    if (textFieldUserPhone_ && !textFieldUserPhone_->isFirstResponder() && !formFieldEditing()) {
        textFieldUserPhone_->becomeFirstResponder();
    }
}

void NQRegisterByPhoneViewController::viewWillDisappear(bool animated) {
    // Takes back exactly the two registrations made in viewWillAppear. Without this, each new
    // appearance would add another pair.
    auto center = ns::NotificationCenter::shared();
    center->removeObserver(this, ui::KeyboardWillShowNotification);
    center->removeObserver(this, ui::KeyboardDidHideNotification);
    AccountFormPage::viewWillDisappear(animated);
}

bool NQRegisterByPhoneViewController::formFieldEditing() const {
    // The number field is left out because it needs no scrolling. The null tests allow a call
    // before the fields exist.
    for (const auto& field : {textFieldAuthCode_, textFieldPassword_, textFieldPwdConfirm_}) {
        if (field && field->isFirstResponder()) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// The SMS code

void NQRegisterByPhoneViewController::getAuthCodeAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    // Counted before the number is checked. Position 1 stands for the code button and 2 for the
    // register button, within the same category.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, 1, "", -1, "", true);
    const std::string mobile = textFieldUserPhone_->text();
    if (isBlankString(mobile)) {
        showAlertTipWithIdentifierWithCancelFlag(kEmptyMobileAlertId, false);
        return;
    }
    if (!isValidPhoneNumber(mobile)) {
        showAlertTipWithIdentifierWithCancelFlag(kBadMobileAlertId, false);
        return;
    }
    const double now = ns::Date::now().timeIntervalSince1970();
    // The comparison includes the limit, so a request exactly kSMSInterval seconds after the last
    // is still refused. A stored 0 passes, because the seconds since 1970 far exceed the interval.
    if (now - lastSendSMSTime_ <= kSMSInterval) {
        showAlertTipWithCancelFlag(kSMSTooSoonText, false);
        return;
    }
    addLoading(kCheckingMobileLoading);
    // Set before the answer arrives, so a second tap during the check is refused as too soon.
    lastSendSMSTime_ = now;
    ucEngine()->checkRegisterNameExists(mobile);
}

void NQRegisterByPhoneViewController::NQUserCenterEngineDidCheckRegisterNameExistsIsSuccessIsRegisteredWithError(
    NQUserCenterEngine&, bool success, bool registered, const std::optional<std::string>& message) {
    // Only a number that was checked and found free gets a code. The loading view changes its kind
    // and stays up until the sending is answered.
    if (success && !registered) {
        if (NetworkReachability::connectedToNetwork()) {
            addLoading(kSendingCodeLoading);
            ucEngine()->sendAuthCodeSMS(textFieldUserPhone_->text());
        } else {
            removeLoading();
            NetworkReachability::theNetOutOfSeverce();
        }
        return;
    }
    removeLoading();
    // No code went out, so the waiting time is dropped and a corrected number can be tried at
    // once.
    lastSendSMSTime_ = 0;
    if (success) {
        showAlertTipWithIdentifierWithCancelFlag(kRegisteredMobileAlertId, false);
    } else {
        // The service's text is used when there is one; a missing or empty message gives the fixed
        // text.
        showAlertTipWithCancelFlag(message && !message->empty() ? *message : "手机号码验证失败", false);
    }
}

void NQRegisterByPhoneViewController::NQUserCenterEngineDidSendAuthCodeSMSIsSuccess(NQUserCenterEngine&, bool success) {
    removeLoading();
    if (success) {
        showTip(NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(kCodeSentAlertId));
        // The keyboard moves to the code field, which also brings the form into its scrolled
        // position when the keyboard is announced again.
        textFieldAuthCode_->becomeFirstResponder();
    } else {
        showAlertTipWithCancelFlag("验证码发送失败", false);
        // A failed sending does not count against the interval, so the user may ask again straight
        // away.
        lastSendSMSTime_ = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Registration

void NQRegisterByPhoneViewController::registerAction() {
    // An offline tap ends here, before it is counted or the entries are judged.
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, 2, "", -1, "", true);
    const std::string mobile = textFieldUserPhone_->text();
    const std::string password = textFieldPassword_->text();
    // Any value other than 0 is an alert id and ends the attempt with the entries untouched.
    if (const int problem = registrationProblem(mobile, textFieldAuthCode_->text(), password,
                                                textFieldPwdConfirm_->text(), btnAgree_->isSelected())) {
        showAlertTipWithIdentifierWithCancelFlag(problem, false);
        return;
    }
    // Includes the number field, which formFieldEditing does not cover, so the keyboard closes
    // whichever field was being edited.
    for (const auto& field : {textFieldUserPhone_, textFieldAuthCode_, textFieldPassword_, textFieldPwdConfirm_}) {
        field->resignFirstResponder();
    }
    addLoading(kRegisteringLoading);
    ucEngine()->registerWithPhoneNumberAndPasswordAndAuthCode(mobile, password, textFieldAuthCode_->text());
}

void NQRegisterByPhoneViewController::NQUserCenterEngineDidRegisterWithMessage(NQUserCenterEngine&,
                                                                               const std::string&) {
    // The delegate may close this page and release its last owner; the reference keeps the object,
    // and the fields read below, alive until the method ends.
    const auto keep = weak_from_this().lock();
    removeLoading();
    showTip("注册成功");
    // This form does not leave the screen by itself; what follows is up to the receiver. It gets
    // the password as well, so that it can log the new user in. With no delegate left, the tip is
    // all that happens.
    if (auto receiver = delegate()) {
        receiver->NQRegisterByPhoneViewControllerDidSuccessIDPassword(textFieldUserPhone_->text(),
                                                                      textFieldPassword_->text());
    }
}

void NQRegisterByPhoneViewController::NQUserCenterEngineDidFailToRegisterWithError(
    NQUserCenterEngine&, const std::optional<std::string>& message) {
    showRegisterFailure(message);
}

void NQRegisterByPhoneViewController::agreenAction() {
    // The box itself holds the consent; registerAction reads its selected state.
    btnAgree_->setSelected(!btnAgree_->isSelected());
}

void NQRegisterByPhoneViewController::showProtocal() {
    // The agreement is a web page, so without a connection the network notice is shown instead of
    // pushing it.
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    if (auto nav = navigationController()) {
        nav->pushViewController(
            std::make_shared<NQPopWebViewController>(accountPageUrl("/user/protocol"), kAgreementTitle), true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fields

void NQRegisterByPhoneViewController::textFieldChange(ui::TextField& field) {
    // Number and code have limits of their own; the last branch serves both password fields.
    if (&field == textFieldUserPhone_.get()) {
        applyLengthLimit(field, kMobileLimit);
    } else if (&field == textFieldAuthCode_.get()) {
        applyLengthLimit(field, kCodeLimit);
    } else {
        applyLengthLimit(field, kPasswordLimit);
    }
}

bool NQRegisterByPhoneViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == textFieldUserPhone_.get()) {
        // Return here does the same as the code button, so the number checks and the waiting time
        // apply as well.
        getAuthCodeAction();
    } else if (&field == textFieldAuthCode_.get()) {
        textFieldPassword_->becomeFirstResponder();
    } else if (&field == textFieldPassword_.get()) {
        textFieldPwdConfirm_->becomeFirstResponder();
    } else {
        registerAction();
    }
    return true;
}

int NQRegisterByPhoneViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    // The form table is the only one on this page, so the table argument is not needed.
    return 3;
}

double NQRegisterByPhoneViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQRegisterByPhoneViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                                   ns::IndexPath path) {
    auto cell = formCell(*table, kCellId, path.row, 3, RowContent::Field);
    // This order, code, password, confirmation, is also the one textFieldShouldReturn follows; a
    // change here needs the same change there.
    const auto& field = path.row == 0 ? textFieldAuthCode_ : path.row == 1 ? textFieldPassword_ : textFieldPwdConfirm_;
    cell->contentView()->addSubview(field);
    return cell;
}
