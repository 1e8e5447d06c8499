// The sections of the user centre panel: the account (picture, name, badge, membership end, bindings, password
// change, logout), the membership view and the consumption records.
#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Membership/NQPayOrderViewController.h"
#include "Player/code/Membership/NQUserCenterOrderCell.h"
#include "Player/code/Membership/NQUserCenterVIPViewController.h"
#include "Player/code/Membership/NQUserCenterView.h"
#include "Player/code/Membership/NQUserOrderRecordViewController.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/NQDataModelEngine.h"
#include "service/NQOrderInfo.h"
#include "service/URLModule.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <cmath>

using namespace account_form;

namespace {

// Passed to addLoading while a mobile, e-mail or password change is being sent; the refreshes in
// this file pass 0.
constexpr int kChangeLoadingType = 10;
// The ids from here to kPasswordFailedAlertId go to showAlertTipWithIdentifierWithCancelFlag.
// kPasswordChangedAlertId is looked up through NQAlertMsgManager instead, because its text is
// shown as a tip.
constexpr int kEmailFailedAlertId = 50;
constexpr int kMobileFailedAlertId = 55;
constexpr int kEmptyPasswordAlertId = 56;
constexpr int kBadPasswordAlertId = 57;
// Serves two cases in submitPassword: a blank confirmation and one that differs from the new
// password.
constexpr int kConfirmationAlertId = 58;
constexpr int kOldPasswordAlertId = 59;
constexpr int kPasswordFailedAlertId = 60;
constexpr int kPasswordChangedAlertId = 126;
constexpr int kPlayFrom = 8;

// Width of the text on one line in the system font. The size must match the font of the label
// being measured, or whatever is placed after the text will overlap it or leave a gap.
double textWidth(const std::string& text, double size) {
    return ui::TextMeasurer::shared()->sizeOfLine(text, ui::Font::systemFont(size)).width;
}

std::shared_ptr<NQTableViewWithShadow> sectionTable(const ui::Rect& frame) {
    auto table = std::make_shared<NQTableViewWithShadow>(frame, ui::TableViewStyle::Plain);
    styleWhiteBox(*table);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    return table;
}

std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const std::string& text, double size,
                                   const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(colour);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    return label;
}

struct FieldRow {
    const char* label;
    const char* placeholder;
};
// The index in these arrays is the table row and also the tag of the row's field. accountCell
// hard-codes the lengths, 2 and 3, so adding a row means changing them there, along with the table
// heights in buildAccountSection.
constexpr FieldRow kBindRows[] = {{"手机号:", "马上绑定"}, {"邮箱地址:", "马上绑定"}};
constexpr FieldRow kEditRows[] = {
    {"旧密码:", "请输入旧密码"}, {"新密码:", "6-16位数字或字母"}, {"确认密码:", "请确认新密码"}};

} // namespace

// Lays out the account section once, with empty labels and no user data; showUserInfo fills it
// later. The tables start at x 258 with width w - 317, so they end at w - 59, the same right edge
// as the logout button (w - 159 + 100).
void NQUserCenterView::buildAccountSection(double w, double h) {
    userInfoView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 96, w, h - 81));
    userInfoView_->setBackgroundColor(ui::Color::clearColor());
    userInfoView_->setAlwaysBounceVertical(true);
    userInfoView_->setScrollEnabled(true);
    userInfoView_->setClipsToBounds(true);
    addSubview(userInfoView_);
    auto pictureFrame = std::make_shared<ui::ImageView>(ui::Rect(59, 0, 140, 140));
    pictureFrame->setImage(ui::Image::imageNamed("usercenter_default_photo"));
    pictureFrame->layer()->setCornerRadius(8);
    pictureFrame->setClipsToBounds(true);
    userInfoView_->addSubview(pictureFrame);
    // The user's picture sits 6 points inside the 140-point frame on each side (140 - 2 * 6 =
    // 128), so the default picture behind it shows as a border, and fills the whole square while
    // no picture is set.
    photoView_ = std::make_shared<ui::ImageView>(ui::Rect(65, 6, 128, 128));
    photoView_->setBackgroundColor(ui::Color::clearColor());
    photoView_->layer()->setCornerRadius(8);
    photoView_->setClipsToBounds(true);
    userInfoView_->addSubview(photoView_);
    userNameLabel_ = caption(ui::Rect(268, 0, 390, 30), "", 18, palette::darkText());
    userInfoView_->addSubview(userNameLabel_);
    // Has no frame yet, because its place depends on the width of the nickname; showUserInfo sets
    // it.
    vipImageView_ = std::make_shared<ui::ImageView>(ui::Rect());
    vipImageView_->setImage(ui::Image::imageNamed("vip_image"));
    vipImageView_->setHidden(true);
    userInfoView_->addSubview(vipImageView_);
    vipCancelTimeLabel_ = caption(ui::Rect(268, 70, 390, 30), "", 18, palette::greyText());
    vipCancelTimeLabel_->setHidden(true);
    userInfoView_->addSubview(vipCancelTimeLabel_);

    userInfoView_->addSubview(caption(ui::Rect(268, 118, w - 327, 20), "绑定", 16, palette::greyText()));
    // The height is two rows of kRowHeight (2 * 46 = 92); the password table below takes three (3
    // * 46 = 138). Both have bouncing turned off, so they must fit their rows exactly.
    bindTableView_ = sectionTable(ui::Rect(258, 146, w - 317, 92));
    userInfoView_->addSubview(bindTableView_);
    userInfoView_->addSubview(caption(ui::Rect(268, 253, w - 327, 20), "修改密码", 16, palette::greyText()));
    editTableView_ = sectionTable(ui::Rect(258, 281, w - 317, 138));
    userInfoView_->addSubview(editTableView_);
    for (const auto& table : {bindTableView_, editTableView_}) {
        table->setBounces(false);
        table->setAlwaysBounceVertical(false);
        // The fields take no touches until the user presses the edit button, which goes through
        // editAction to setEditMode.
        table->setUserInteractionEnabled(false);
    }

    editButton_ = std::make_shared<NQUIButton>(ui::Rect(w - 299, 454, 100, 40));
    editButton_->markUnSelected(std::string("编辑"));
    editButton_->setTag(kEditTag);
    userInfoView_->addSubview(editButton_);
    cancelButton_ = makeOutlinedButton(ui::Rect(w - 159, 454, 100, 40), "注销", palette::brandBlue(), 18);
    cancelButton_->setTag(kLogoutTag);
    userInfoView_->addSubview(cancelButton_);
    // The buttons end at 454 + 40 = 494, which sets the scrolling height. Anything added below
    // them needs a larger value here to be reachable.
    userInfoView_->setContentSize(ui::Size{w, 494});
}

// The membership view, the records table and the tip label share the same area of the panel, so
// showing one section relies on the others being hidden. The table height given here is
// provisional; showConsumeRecords fits it to the number of records.
void NQUserCenterView::buildRecordsSections(double w, double h) {
    vipView_ = ns::make<NQUserCenterVIPView>(ui::Rect(47, 93, 750, h - 140));
    vipView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(vipView_);
    orderTableView_ = sectionTable(ui::Rect(47, 106, 750, h - 140));
    orderTableView_->setAlwaysBounceVertical(true);
    addSubview(orderTableView_);
    tipLabel_ = caption(ui::Rect((w - 110) / 2, h / 2 - 40, 110, 40), "", 18, palette::darkText());
    tipLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipLabel_->setHidden(true);
    addSubview(tipLabel_);
}

// ---------------------------------------------------------------------------------------------------------------
// The account section

void NQUserCenterView::requestUserInfoOnceAtTheSameTime() {
    // A request already under way will also serve this caller, so a second one is not sent. The
    // flag goes down in NQUserCenterEngineDidGetUserInfoWithUserInfo, which has to run before
    // another refresh can start.
    if (isRequestingUserInfo_) {
        return;
    }
    isRequestingUserInfo_ = true;
    userCenterEngine_->getUserInfo();
}

void NQUserCenterView::NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine&,
                                                                    std::shared_ptr<UserInfo> info) {
    // Lowered before any early return, so an answer without a record does not block later
    // refreshes.
    isRequestingUserInfo_ = false;
    // A first refresh that brings nothing shows the stored record rather than an empty panel.
    if (!info && !userInfo_ && SettingManager::isUserLogin()) {
        info = UserInfo::fromDictionary(SettingManager::userCenterUserInfo());
    }
    // With a record already on screen, an empty answer leaves it as it is and only takes the
    // loading away.
    if (!info) {
        removeLoading();
        return;
    }
    showUserInfo(info);
}

// Makes the record the current one and redraws everything that depends on it: the category bar,
// picture, name, badge, membership end and both tables. The membership end needs a second request,
// whose answer arrives in NQUserCenterEngineDidGetVipCancelTimeCancelTime.
void NQUserCenterView::showUserInfo(const std::shared_ptr<UserInfo>& info) {
    // Set before the reloads below, because accountCell reads the stored mobile number and e-mail
    // address from it.
    userInfo_ = info;
    categoryMatrixView_->setHidden(false);
    // Queued on the main queue, so the bar reloads after this method has finished. Its membership
    // title depends on the user's membership and has to be built again for the new record.
    ns::dispatchAsyncMain(ns::guard(this, [this] { categoryMatrixView_->reloadData(); }));
    vipCancelTimeLabel_->setFrame(ui::Rect(268, 40, 390, 30));
    if (info->isvip()) {
        userCenterEngine_->getVipCancelTime();
    } else {
        vipCancelTimeLabel_->setHidden(true);
    }
    // The panel is released as soon as the record is there, without waiting for the membership
    // end.
    removeLoading();
    // The answer of a section left meanwhile fills the account section without showing it.
    userInfoView_->setHidden(categorySelectedIndex_ != kAccount);
    // Cleared first, so the picture of an earlier record does not stay when the new one has none
    // or is still loading.
    photoView_->setImage(nullptr);
    if (info->picture() && !info->picture()->empty()) {
        photoView_->setImageWithURL(*info->picture());
    }
    const std::string nickname = info->nickname().value_or("");
    userNameLabel_->setText(nickname);
    if (info->isvip()) {
        const ui::Rect name = userNameLabel_->frame();
        // Places the badge 6 points after the nickname. For a nickname 60 points wide, x is 268 +
        // 60 + 6 = 334 and y is 0 + 5 = 5. The 18 must stay equal to the font size given to
        // userNameLabel_ in buildAccountSection.
        vipImageView_->setFrame(ui::Rect(name.minX() + textWidth(nickname, 18) + 6, name.minY() + 5, 32, 19));
        vipImageView_->setHidden(false);
    } else {
        vipImageView_->setHidden(true);
    }
    // The reload builds the fields anew through accountCell, so text typed into the mobile and
    // e-mail fields gives way to the stored values.
    bindTableView_->reloadData();
    editTableView_->reloadData();
    categoryMatrixView_->slipToCurrentSelectIndexPathWithAnimated(true);
}

// Second half of the membership display begun in showUserInfo. It needs no check of the selected
// section, because the label lies inside userInfoView_ and is hidden along with it.
void NQUserCenterView::NQUserCenterEngineDidGetVipCancelTimeCancelTime(NQUserCenterEngine&, const std::string& time) {
    if (isBlankString(time)) {
        vipCancelTimeLabel_->setHidden(true);
        return;
    }
    vipCancelTimeLabel_->setText("会员有效期: " + time);
    vipCancelTimeLabel_->setHidden(false);
}

// Builds a row for the bind table or the password table, told apart by the table's address. Each
// call makes a new field and points the matching editing member at it, so those members stay null
// until their row is first built; doneAction and the submit methods therefore test them.
std::shared_ptr<ui::TableViewCell> NQUserCenterView::accountCell(ui::TableView& table, int row) {
    const bool bind = &table == bindTableView_.get();
    const int rows = bind ? 2 : 3;
    // A row out of range gets a plain empty cell, which keeps the array lookups below within
    // bounds.
    if (row < 0 || row >= rows) {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
    auto cell = formCell(table, bind ? "bindCell" : "editCell", row, rows, RowContent::Field);
    const FieldRow& spec = bind ? kBindRows[row] : kEditRows[row];
    const double tableWidth = table.frame().width();
    auto label = caption(ui::Rect(10, 0, tableWidth - 20, kRowHeight), spec.label, 16, palette::darkText());
    cell->contentView()->addSubview(label);
    // The field starts 10 points after its label and ends 10 points before the table's edge. A
    // label 60 points wide gives x = 10 + 60 + 10 = 80 and a width of tableWidth - 90.
    const double x = 10 + textWidth(spec.label, 16) + 10;
    auto field = makeField(tableWidth, spec.placeholder);
    field->setFrame(ui::Rect(x, 0, tableWidth - x - 10, kRowHeight));
    field->setReturnKeyType(ui::ReturnKeyType::Next);
    // Only the password rows hide their text and clear when editing begins; a mobile number or
    // e-mail address stays visible so it can be corrected.
    field->setSecureTextEntry(!bind);
    field->setClearsOnBeginEditing(!bind);
    field->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
    field->setTag(row);
    cell->contentView()->addSubview(field);
    if (bind) {
        (row == 0 ? editingMobile_ : editingEmail_) = field;
        // Because one arm is std::nullopt, the expression yields a temporary; binding it to a
        // const reference keeps it alive to the end of the block. With no record, the field is
        // left empty.
        const OptionalText& stored = userInfo_ ? (row == 0 ? userInfo_->mobile() : userInfo_->email()) : std::nullopt;
        field->setText(stored.value_or(""));
    } else {
        (row == 0 ? editingPwdOld_ : row == 1 ? editingPwdNew_ : editingPwdConfirm_) = field;
    }
    return cell;
}

// Offline, the panel stays out of edit mode, so the user does not type a change that could not be
// sent.
void NQUserCenterView::editAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    setEditMode(true);
}

// Ends editing and submits the one group named by currentEditingUserInfo_: 1 is the mobile number,
// 2 the e-mail address, 3 the three password fields. Any other value submits nothing.
void NQUserCenterView::doneAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        // The stored number and address go back into their fields, so an unsent change does not
        // look saved. The return comes before setEditMode(false), so the panel stays in edit mode
        // and the user can try again.
        if (userInfo_) {
            if (editingMobile_) {
                editingMobile_->setText(userInfo_->mobile().value_or(""));
            }
            if (editingEmail_) {
                editingEmail_->setText(userInfo_->email().value_or(""));
            }
        }
        return;
    }
    setEditMode(false);
    if (selectedTextField_) {
        selectedTextField_->resignFirstResponder();
    }
    switch (currentEditingUserInfo_) {
    case 1:
        submitMobileOrEmail(true);
        return;
    case 2:
        submitMobileOrEmail(false);
        return;
    case 3:
        submitPassword();
        return;
    default:
        return;
    }
}

// Checks and sends one binding. The result comes back through the matching engine callback, which
// removes the loading added here.
void NQUserCenterView::submitMobileOrEmail(bool mobile) {
    const auto& field = mobile ? editingMobile_ : editingEmail_;
    if (!field) {
        return;
    }
    const std::string stored =
        userInfo_ ? (mobile ? userInfo_->mobile() : userInfo_->email()).value_or("") : std::string();
    const std::string text = field->text();
    // Unchanged text sends no request. An untouched empty field is covered too: with nothing
    // stored, both sides are "".
    if (text == stored) {
        return;
    }
    if (mobile ? isValidPhoneNumber(text) : isValidEmail(text)) {
        addLoading(kChangeLoadingType);
        if (mobile) {
            userCenterEngine_->changeMobile(text);
        } else {
            userCenterEngine_->changeEmail(text);
        }
        return;
    }
    showAlertTipWithCancelFlag(mobile ? "请输入正确的手机号码" : "请输入正确的邮箱地址", true);
    // Rejected input is replaced by the stored value, since edit mode has already ended and the
    // field should show what is really bound.
    field->setText(stored);
}

// Checks the three fields in a fixed order, so that one alert at most appears: blank old, blank
// new, blank confirmation, format, then equality. The request is sent only when all of them pass.
void NQUserCenterView::submitPassword() {
    if (!editingPwdOld_ || !editingPwdNew_ || !editingPwdConfirm_) {
        return;
    }
    const std::string old = editingPwdOld_->text();
    const std::string fresh = editingPwdNew_->text();
    const std::string confirmation = editingPwdConfirm_->text();
    // All three blank means the user changed nothing, so no alert appears.
    if (isBlankString(old) && isBlankString(fresh) && isBlankString(confirmation)) {
        return;
    }
    if (isBlankString(old)) {
        showAlertTipWithIdentifierWithCancelFlag(kOldPasswordAlertId, false);
    } else if (isBlankString(fresh)) {
        showAlertTipWithIdentifierWithCancelFlag(kEmptyPasswordAlertId, false);
    } else if (isBlankString(confirmation)) {
        showAlertTipWithIdentifierWithCancelFlag(kConfirmationAlertId, false);
    } else if (!isValidPassword(fresh) || !isValidPassword(confirmation)) {
        // Both new entries are cleared even if only one has a bad format; the old password stays,
        // so the user need not type it again.
        editingPwdNew_->setText("");
        editingPwdConfirm_->setText("");
        showAlertTipWithIdentifierWithCancelFlag(kBadPasswordAlertId, false);
    } else if (confirmation != fresh) {
        // Two well-formed but different entries, such as abc123 and abc124, clear only the
        // confirmation.
        editingPwdConfirm_->setText("");
        showAlertTipWithIdentifierWithCancelFlag(kConfirmationAlertId, false);
    } else {
        addLoading(kChangeLoadingType);
        // The new password goes first and the old one second. At this point confirmation equals
        // fresh, so either could be passed.
        userCenterEngine_->changePasswordAndOldPassword(confirmation, old);
    }
}

// Runs after failed changes as well as successful ones, so the fields return to what the server
// holds. The loading stays until the user record is answered; if a refresh is already running, its
// answer serves here too.
void NQUserCenterView::afterChange() {
    addLoading(0);
    requestUserInfoOnceAtTheSameTime();
}

void NQUserCenterView::NQUserCenterEngineDidChangeEmailIsSuccessWithError(NQUserCenterEngine&, bool success,
                                                                          const std::optional<std::string>& message) {
    // Takes away the loading of the change request before afterChange puts up the one for the
    // refresh.
    removeLoading();
    if (success) {
        // Success here means that an activation mail was sent, so the refreshed record may still
        // carry the previous address.
        showTip("已发送激活邮件");
    } else if (isBlankString(message.value_or(""))) {
        // A missing message is tested as "" and gets the standard alert, so *message is read only
        // when there is a text.
        showAlertTipWithIdentifierWithCancelFlag(kEmailFailedAlertId, false);
    } else {
        showAlertTipWithCancelFlag(*message, false);
    }
    afterChange();
}

void NQUserCenterView::NQUserCenterEngineDidChangeMobileIsSuccessWithErrorWithErrorCode(
    NQUserCenterEngine&, bool success, const std::optional<std::string>& message,
    const std::optional<std::string>& errorCode) {
    removeLoading();
    if (success) {
        showTip("已成功绑定手机号码");
    } else if (isBlankString(message.value_or(""))) {
        // Tested before the error code, so an expired login that comes without a message shows the
        // standard failure alert, not the login text.
        showAlertTipWithIdentifierWithCancelFlag(kMobileFailedAlertId, false);
    } else if (errorCode == std::to_string(NQUserCenterEngine::kLoginExpiredCode)) {
        // A missing error code compares unequal to any string, so it falls through to the server's
        // own message.
        showAlertTipWithCancelFlag(kLoginExpiredText, false);
    } else {
        showAlertTipWithCancelFlag(*message, false);
    }
    afterChange();
}

void NQUserCenterView::NQUserCenterEngineDidChangePasswordIsSuccessWithErrorWithErrorCode(
    NQUserCenterEngine&, bool success, const std::optional<std::string>& message,
    const std::optional<std::string>& errorCode) {
    removeLoading();
    if (success) {
        // A tip takes its text directly, so the message is looked up by id here.
        showTip(NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(kPasswordChangedAlertId));
    } else if (isBlankString(message.value_or(""))) {
        showAlertTipWithIdentifierWithCancelFlag(kPasswordFailedAlertId, false);
    } else if (errorCode == std::to_string(NQUserCenterEngine::kLoginExpiredCode)) {
        showAlertTipWithCancelFlag(kLoginExpiredText, false);
    } else {
        showAlertTipWithCancelFlag(*message, false);
    }
    afterChange();
}

// Forgets the login, returns the panel to its first section and then tells the rest of the
// program.
void NQUserCenterView::logout() {
    // Holds the view until the method returns, because the calls below reach the host and
    // notification observers, which may let go of it while its members are still in use.
    const auto keep = weak_from_this().lock();
    userCenterEngine_->resetLoginUserID();
    // Set before userCenterViewWillAppear, so the panel is set up with the account section
    // selected rather than the one the user left.
    categorySelectedIndex_ = kAccount;
    userCenterViewWillAppear();
    if (selectedTextField_) {
        selectedTextField_->resignFirstResponder();
    }
    // Cleared after userCenterViewWillAppear, so both fields end up empty whatever that call put
    // in them.
    textFieldUsr_->setText("");
    textFieldPwd_->setText("");
    // Posted last, so observers find the login reset and the form cleared.
    ns::NotificationCenter::shared()->post(kLogoutNotification);
}

// ---------------------------------------------------------------------------------------------------------------
// The records section

int NQUserCenterView::numberOfRecords() const {
    // Counts the records without the heading row, and gives 0 before the first answer or when an
    // answer holds no list.
    return consumeData_ && consumeData_->data() ? static_cast<int>(consumeData_->data()->size()) : 0;
}

// Hides the table and loads the orders of the logged-in user. The answer goes to
// showConsumeRecords; a failure shows the reload strip, but only if the records are still the
// selected section.
void NQUserCenterView::requestConsumeRecords() {
    orderTableView_->reloadData();
    orderTableView_->setHidden(true);
    addLoading(0);
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kConsumeRecords, {"2", "", "0", userCenterEngine_->alreadyLoginUserName()}, "GET", ns::Value(),
        ns::guard(this, [this](const ns::Value& answer) { showConsumeRecords(answer); }),
        ns::guard(this, [this](const std::optional<net::Error>&) {
            // Comes before the section check, because the loading must go even when the user has
            // moved on.
            removeLoading();
            if (categorySelectedIndex_ != kRecords) {
                return;
            }
            tipLabel_->setHidden(true);
            orderTableView_->setHidden(true);
            showRequestFailView();
        }));
}

void NQUserCenterView::showConsumeRecords(const ns::Value& answer) {
    // Stored before the section check, so a late answer still replaces the old records.
    consumeData_ = UCConsumeModel::fromAnswer(answer);
    removeLoading();
    if (categorySelectedIndex_ != kRecords) {
        return; // the user has moved to another section: keep the list, show nothing over it
    }
    const int n = numberOfRecords();
    const double h = height_;
    const ui::Rect f = orderTableView_->frame();
    // One extra row for the heading. With 3 records it is 46 * 3 + 46 = 184; if height_ is 768,
    // 106 + 184 = 290 stays under 698, so the table is 184 high. With 20 records, 106 + 966 passes
    // 698, so the table gets 768 - 140 = 628 and scrolls.
    const double wanted = kRowHeight * n + kRowHeight;
    orderTableView_->setFrame(ui::Rect(47, 106, 750, f.minY() + wanted > h - 70 ? h - 140 : wanted));
    if (n > 0) {
        orderTableView_->setHidden(false);
        orderTableView_->reloadData();
        tipLabel_->setHidden(true);
        // Brings the heading back to the top after an earlier list was scrolled.
        orderTableView_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    } else {
        tipLabel_->setText(kNoRecordsText);
        tipLabel_->setHidden(false);
        orderTableView_->setHidden(true);
    }
}

// Row 0 is the heading, and row r shows record r - 1. Cells are reused, so whatever depends on the
// row has to be set again on each call.
std::shared_ptr<ui::TableViewCell> NQUserCenterView::recordCell(ui::TableView& table, int row) {
    auto cell =
        std::dynamic_pointer_cast<NQUserCenterOrderCell>(table.dequeueReusableCellWithIdentifier("consumeCell"));
    const double c = table.frame().width();
    // Colours and the touch target are set only when a cell is made; a reused cell keeps them, so
    // its target is not added again.
    if (!cell) {
        cell = std::make_shared<NQUserCenterOrderCell>(ui::TableViewCellStyle::Default, "consumeCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
        const auto& button = cell->actionButton();
        button->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
        button->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
        button->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
        button->layer()->setCornerRadius(2);
        addButtonTarget(*button, &NQUserCenterView::consumeAction);
    }
    cell->setFrame(ui::Rect(0, 0, c, kRowHeight));
    cell->layoutEvenColumns(c, kRowHeight);
    cell->actionButton()->setFrame(ui::Rect(c - 10 - 52, (kRowHeight - 26) / 2, 52, 26));
    // The button carries its table row, from which consumeAction finds the record. It must be
    // renewed on each reuse, or a tap would act on the order the cell showed before.
    cell->actionButton()->setRow(row);
    const int rows = numberOfRecords() + 1;
    cell->viewSeparator()->setFrame(ui::Rect(0, 45, c, 1));
    // The last row has no line under it, as the table's border closes the list. With 3 records
    // there are 4 rows, and row 3 hides its line.
    cell->viewSeparator()->setHidden(row == rows - 1);
    if (row == 0) {
        cell->setTexts({"名称", "消费", "订单号", "订单状态", "有效期"});
        cell->actionButton()->setHidden(true);
        return cell;
    }
    // Keeps row - 1 inside the list for the lookup below.
    if (row > numberOfRecords()) {
        return cell;
    }
    const auto& order = (*consumeData_->data())[static_cast<std::size_t>(row - 1)];
    if (!order) {
        return cell;
    }
    const std::string state = NQUserOrderRecordViewController::stateText(order->statusName());
    cell->setTexts({order->orderName().value_or(""), NQUserOrderRecordViewController::amountText(order->money()),
                    order->orderId().value_or(""), state,
                    NQUserOrderRecordViewController::validityText(order->cancelTime())});
    const auto& button = cell->actionButton();
    // Compares the display text made by stateText, so a change of that wording must be made here
    // as well.
    if (state == "已支付") {
        const std::string type = order->orderType().value_or("");
        // Only paid orders of type "0" or "1" get the play button; a missing type becomes "" and
        // gets none.
        const bool playable = type == "0" || type == "1";
        button->setHidden(!playable);
        if (playable) {
            button->setTitleForState(std::string("播放"), ui::ControlStateNormal);
            button->setTag(kPlayTag);
        }
    } else {
        button->setHidden(true);
        button->setTitleForState(std::string("支付"), ui::ControlStateNormal);
        button->setTag(kPayTag);
    }
    return cell;
}

// Turns the tapped button's row back into a record and acts according to its tag.
void NQUserCenterView::consumeAction(NQUIButton& button) {
    const int index = button.row() - 1;
    // The row was stored when the cell was built, and the records may have been replaced since, so
    // it is checked again. The heading row gives -1 and is turned away here.
    if (index < 0 || index >= numberOfRecords()) {
        return;
    }
    const auto order = (*consumeData_->data())[static_cast<std::size_t>(index)];
    if (!order) {
        return;
    }
    if (button.tag() == kPayTag) {
        if (auto info = order->getOrderInfo()) {
            payPopUp_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
            payPopUp_->showWithRootViewControllerWithAnimated(ns::make<NQPayOrderViewController>(info), true);
        }
    } else if (button.tag() == kPlayTag) {
        // A missing film id or name is passed on as empty text.
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            2, false, order->aid2().value_or(""), "", order->orderName().value_or(""), "", "", kPlayFrom);
    }
}
