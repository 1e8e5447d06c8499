/*
 * Lays out the login page and takes a user from entry to a finished login by three routes. Typed
 * credentials and those of a fresh registration both go to the account engine, whose answer comes
 * back in the NQUserCenterEngine callbacks. An external account is handled on a page of its own,
 * and its answer comes to loginSuccessed, which stores the login here. A successful login on each
 * route ends with a tip and a call to the page's delegate. The two text fields belong to the page
 * and are only lent to the table's cells.
 */
#include "Player/code/Account/NQLoginViewController.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQResetPasswordViewController.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "service/ServiceConfiguration.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

using namespace account_form;

namespace {

// Both tables use this identifier. Reuse queues belong to a single table, so a field row's cell
// does not turn up in the completion list.
constexpr const char* kCellId = "loginInfoCell";

std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(palette::darkText());
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

NQLoginViewController::~NQLoginViewController() {
    // Both fields are null if loadView never ran. Clearing the delegate keeps a field that
    // outlives the page from calling back into it.
    for (const auto& field : {textFieldUsr_, textFieldPwd_}) {
        if (field) {
            field->resignFirstResponder();
            field->setDelegate({});
        }
    }
}

void NQLoginViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText("登录");
    auto content = viewContent();
    const double width = content->frame().width();
    // In a content area 800 wide the form starts at (800 - 520) / 2 = 140.
    const double left = formLeft(width);

    // The table is exactly two rows high, 92 points from y 50 to y 142, and what follows is placed
    // from its lower edge: the check box at 154, the login button from 198 to 232, the third-party
    // line at 262, the icons at 302 and their captions at 384. Moving the table or changing the
    // row height shifts them together.
    tableViewLogin_ = makeFormTable(ui::Rect(left, 50, kFormWidth, 2 * kRowHeight));
    tableViewLogin_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableViewLogin_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    content->addSubview(tableViewLogin_);
    // Has to come after the table, whose width sets the fields' width, and before the table asks
    // for its cells, which hold these fields.
    makeFields();
    const ui::Rect table = tableViewLogin_->frame();

    autoLoginBox_ = std::make_shared<NQButtonWithCheckBox>(ui::Rect(left, table.maxY() + 12, 180, 22));
    autoLoginBox_->setTitleForState(std::string("下次自动登录"), ui::ControlStateNormal);
    autoLoginBox_->lblTitle()->setTextColor(palette::greyText());
    // The box starts from the saved setting, so the first tap in autoLoginNexttimeAction reverses
    // what was saved.
    autoLoginBox_->setSelected(SettingManager::userCenterAutoLoginFlag());
    autoLoginBox_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { autoLoginNexttimeAction(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(autoLoginBox_);

    // The button is 200 wide and starts 205 before the table's right edge, which leaves 5 points
    // free there.
    forgotButton_ = std::make_shared<ui::Button>(ui::Rect(table.maxX() - 205, table.maxY() + 12, 200, 22));
    forgotButton_->setTitleForState("忘记密码？请去" + ServiceConfiguration::shared()->accountWebDomain() + "找回",
                                    ui::ControlStateNormal);
    forgotButton_->titleLabel()->setFont(ui::Font::systemFont(15));
    // A long web domain shrinks the line rather than losing its end.
    forgotButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    forgotButton_->titleLabel()->setMinimumFontSize(10);
    forgotButton_->setTitleColorForState(palette::greyText(), ui::ControlStateNormal);
    content->addSubview(forgotButton_);

    loginButton_ =
        makeOutlinedButton(ui::Rect((width - 98) / 2, table.maxY() + 56, 98, 34), "登录", palette::brandBlue(), 18);
    loginButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { loginAction(); }, ui::ControlEventTouchUpInside);
    content->addSubview(loginButton_);

    const ui::Rect login = loginButton_->frame();
    // Placed from the login button: in an 800-point area that button spans x 351 to 449, so this
    // one starts at 481. The login button alone is centred, not the pair.
    registerButton_ = std::make_shared<ui::Button>(ui::Rect(login.maxX() + 32, login.minY(), 98, 34));
    registerButton_->setTitleForState(std::string("马上注册 >>"), ui::ControlStateNormal);
    registerButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    registerButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    registerButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { registerAction(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(registerButton_);

    auto thirdParty = std::make_shared<ui::Label>(ui::Rect(left, registerButton_->frame().maxY() + 30, kFormWidth, 20));
    thirdParty->setText("您可以使用第三方账号登录：");
    thirdParty->setBackgroundColor(ui::Color::clearColor());
    thirdParty->setFont(ui::Font::systemFont(16));
    thirdParty->setTextColor(palette::greyText());
    content->addSubview(thirdParty);

    const double iconTop = thirdParty->frame().maxY() + 20;
    // The icons keep 220 points from their own side of the content area, not from the form: at a
    // width of 800 they start at x 220 and x 506.
    sinaButton_ = std::make_shared<ui::Button>(ui::Rect(220, iconTop, 74, 74));
    sinaButton_->setImageForState(ui::Image::imageNamed("sina"), ui::ControlStateNormal);
    sinaButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { sinaWeiboLoginClicked(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(sinaButton_);
    content->addSubview(caption(ui::Rect(220, iconTop + 82, 74, 20), "新浪微博"));

    qqButton_ = std::make_shared<ui::Button>(ui::Rect(width - 220 - 74, iconTop, 74, 74));
    qqButton_->setImageForState(ui::Image::imageNamed("qq"), ui::ControlStateNormal);
    qqButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { qqLoginClicked(); },
        ui::ControlEventTouchUpInside);
    content->addSubview(qqButton_);
    content->addSubview(caption(ui::Rect(width - 220 - 74, iconTop + 82, 74, 20), "QQ"));

    // Added last: it covers the password row and what lies below while it shows.
    addCompletionList(ui::Rect(left, table.minY() + kRowHeight, kFormWidth, 161));
}

void NQLoginViewController::makeFields() {
    const double width = tableViewLogin_->frame().width();
    textFieldUsr_ = makeField(width, "请输入邮箱/手机号");
    textFieldUsr_->setKeyboardType(ui::KeyboardType::EmailAddress);
    textFieldUsr_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textFieldUsr_->setReturnKeyType(ui::ReturnKeyType::Next);
    textFieldPwd_ = makeField(width, "请输入密码");
    textFieldPwd_->setSecureTextEntry(true);
    textFieldPwd_->setClearsOnBeginEditing(true);
    textFieldPwd_->setReturnKeyType(ui::ReturnKeyType::Done);
    // Without this call a field would reach neither textFieldChange nor textFieldShouldReturn, and
    // so have no length limit and no action on the return key.
    observe(textFieldUsr_);
    observe(textFieldPwd_);
}

// ---------------------------------------------------------------------------------------------------------------
// Password login

int NQLoginViewController::loginProblem(const std::string& name, const std::string& password) {
    // Blank entries are looked for first, so an empty name is reported as missing and not as
    // malformed. The password is only required not to be blank; its length and characters are not
    // checked here, unlike in passwordProblem.
    if (isBlankString(name) || isBlankString(password)) {
        return kEmptyEntryAlertId;
    }
    return isValidUserName(name) ? 0 : kBadNameAlertId;
}

// Runs from the login button and from the return key of the password field. It stops at the first
// obstacle, the network before the entries, and only then calls the engine, which answers later
// through the delegate callbacks.
void NQLoginViewController::loginAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    const std::string name = textFieldUsr_ ? textFieldUsr_->text() : "";
    const std::string password = textFieldPwd_ ? textFieldPwd_->text() : "";
    // The result doubles as the alert's identifier; 0 means the entries passed.
    if (const int problem = loginProblem(name, password)) {
        showAlertTipWithIdentifierWithCancelFlag(problem, true);
        return;
    }
    textFieldUsr_->resignFirstResponder();
    textFieldPwd_->resignFirstResponder();
    // The loading view goes up before the request because the engine's callbacks take it down. The
    // other way round, an answer given during the call would leave it standing.
    addLoading(kLoggingInLoadingType);
    ucEngine()->logInWithUserIDAndPassword(name, password);
}

void NQLoginViewController::NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine&) {
    // Only the loading view is closed: the delegate is not told and no tip appears, unlike after a
    // new login.
    removeLoading();
}

void NQLoginViewController::NQUserCenterEngineDidLogIn(NQUserCenterEngine&) {
    // The strong reference lasts to the end of the function, so the page still exists for showTip
    // after the delegate has let go of it.
    const auto keep = weak_from_this().lock(); // the opener closes this page
    removeLoading();
    // The delegate is held weakly, so it may be gone by the time the answer arrives.
    if (auto receiver = delegate()) {
        receiver->NQLoginViewControllerDidSuccess();
    }
    showTip(AlertTexts::kLoginSucceededTip);
}

void NQLoginViewController::NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& message) {
    removeLoading();
    // The engine's message is shown as it comes; there is no fixed alert for an empty one as in
    // showRegisterFailure.
    showAlertTipWithCancelFlag(message, false);
}

void NQLoginViewController::NQRegisterViewControllerDidSuccessIDPassword(const std::string& name,
                                                                         const std::string& password) {
    removeLoading();
    // The new account is logged in directly, without filling the text fields or passing through
    // loginAction and its checks. The outcome arrives in the same callbacks as for a typed login.
    ucEngine()->logInWithUserIDAndPassword(name, password);
}

// ---------------------------------------------------------------------------------------------------------------
// External-account login

void NQLoginViewController::sinaWeiboLoginClicked() {
    openThirdParty(NQThirdPartyLoginViewController::kSinaWeibo, 3);
}

void NQLoginViewController::qqLoginClicked() {
    openThirdParty(NQThirdPartyLoginViewController::kQQ, 4);
}

void NQLoginViewController::openThirdParty(int loginType, int position) {
    // Recorded at the tap, before the outcome of the login is known, so it counts attempts; the
    // position tells the two icons apart.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kThirdPartyActionCategory, position, "", -1, "", true);
    auto page = ns::make<NQThirdPartyLoginViewController>(loginType);
    // The delegate is set before the page is shown, so that an answer finds its receiver.
    page->setDelegate(ns::weakSelf<NQThirdPartyLoginDelegate>(this));
    page->show();
    if (auto nav = navigationController()) {
        nav->pushViewController(page, true);
    }
}

void NQLoginViewController::loginSuccessed(const ns::Value& answer) {
    // Held to the end because the navigation calls and the delegate below may drop the last other
    // reference to the page.
    const auto keep = weak_from_this().lock();
    // Stored first, so that the login data is already in place when the statistics call and the
    // delegate run.
    NQThirdPartyLoginViewController::storeLogin(answer);
    removeLoading();
    showTip(AlertTexts::kLoginSucceededTip);
    // Pops only when another page, such as the external login, lies on top of this one. There is
    // no animation, so this page is back on top before the delegate acts on the stack.
    if (auto nav = navigationController(); nav && nav->topViewController().get() != this) {
        nav->popToViewController(this, false);
    }
    NQDataCenter::loginToUserCenter();
    // Comes last, since the opener may close the page in this call.
    if (auto receiver = delegate()) {
        receiver->NQLoginViewControllerDidSuccess();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Registration, automatic login, password help

void NQLoginViewController::registerAction() {
    auto chooser = ns::make<NQRegisterViewController>();
    // A successful registration returns through this delegate to
    // NQRegisterViewControllerDidSuccessIDPassword, which logs the new account in.
    chooser->setDelegate(ns::weakSelf<NQRegisterViewControllerDelegate>(this));
    if (auto nav = navigationController()) {
        nav->pushViewController(chooser, true);
    }
}

void NQLoginViewController::autoLoginNexttimeAction() {
    // The box is flipped first and its new state is then saved, so the setting matches what the
    // user sees. Saving first would store the old choice.
    autoLoginBox_->setSelected(!autoLoginBox_->isSelected());
    SettingManager::setUserCenterAutoLoginFlag(autoLoginBox_->isSelected());
}

void NQLoginViewController::pwdForgotAction() {
    if (auto nav = navigationController()) {
        nav->pushViewController(ns::make<NQResetPasswordViewController>(), true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fields and completions

void NQLoginViewController::textFieldChange(ui::TextField& field) {
    // Fields are told apart by address, which works because observe passes on the very object the
    // page holds.
    if (&field == textFieldUsr_.get()) {
        // The completions are first looked up for the uncut text. If the limit then shortens the
        // name, that cut arrives here as another change and the list is rebuilt from the text that
        // remains.
        updateCompletions(field.text());
        applyLengthLimit(field, kNameLimit);
    } else if (&field == textFieldPwd_.get()) {
        applyLengthLimit(field, kPasswordLimit);
    }
}

bool NQLoginViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == textFieldUsr_.get()) {
        textFieldPwd_->becomeFirstResponder();
        // The list covers the password row, so it has to go when editing moves there.
        showCompletions(false);
    } else if (&field == textFieldPwd_.get()) {
        loginAction();
    }
    return true;
}

int NQLoginViewController::tableViewNumberOfRowsInSection(ui::TableView* table, int) {
    // A table other than the login form is taken to be the completion list. Its count comes from
    // the array that completionCell reads, so the rows and their texts agree.
    return table == tableViewLogin_.get() ? 2 : static_cast<int>(arrayFilterEmail().size());
}

double NQLoginViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    // The height serves both tables. The completion list is 161 points high, so it shows three and
    // a half rows (3.5 x 46) before it has to scroll.
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQLoginViewController::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                         ns::IndexPath path) {
    if (isCompletionList(table)) {
        return completionCell(*table, kCellId, path.row);
    }
    // The 2 has to match the row count given above, since formCell uses it to hide the separator
    // of the last row.
    auto cell = formCell(*table, kCellId, path.row, 2, RowContent::Field);
    // The cell only borrows the field. The page keeps it, so the typed text survives when the
    // table reuses or drops the cell, and adding the field to a new cell takes it out of the old
    // one.
    cell->contentView()->addSubview(path.row == 0 ? textFieldUsr_ : textFieldPwd_);
    return cell;
}

void NQLoginViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) {
    // Taps on the login form's own rows do nothing here; the fields inside them handle their own
    // touches.
    if (!isCompletionList(table)) {
        return;
    }
    // A row that is no longer in the array gives no value, and then both the name and the focus
    // stay as they are.
    if (const auto chosen = chooseCompletion(path.row)) {
        textFieldUsr_->setText(*chosen);
        textFieldPwd_->becomeFirstResponder();
    }
}

void NQLoginViewController::installNavigationEntry() {
    // Registers a factory, so the navigation manager can open a login page without knowing this
    // class. It has to be installed before makeLoginPage is first called. Each call makes a new
    // page and sets its delegate before handing it over.
    ViewControllerNavManager::targets().makeLoginPage = [](std::weak_ptr<NQLoginViewControllerDelegate> delegate) {
        auto page = ns::make<NQLoginViewController>();
        page->setDelegate(std::move(delegate));
        return page;
    };
}
