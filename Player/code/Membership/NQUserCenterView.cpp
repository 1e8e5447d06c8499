/*
 * Shows either a login form or, once a user id is stored in the account engine, a category bar
 * with account, membership and records sections. The constructor builds the views and didMake then
 * wires delegates, targets and observers, so nothing responds until both have run.
 * setCategorySelectedIndex is the hub: appearing, tapping the bar, reloading after a failure and
 * finishing a login go through it, and it ends editing before it hides or loads sections. The
 * login form, registration and third-party pages reach it through their success callbacks. Loading
 * indicators are passed on to a weakly held host.
 */
#include "Player/code/Membership/NQUserCenterView.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Membership/NQUserCenterVIPViewController.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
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
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/TextView.h"
#include "service/ServiceConfiguration.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <numbers>

using namespace account_form;

namespace {

constexpr const char* kLoginCellId = "loginInfoCell";
// textFieldChange applies these two limits after each edit, 255 to the name and 20 to the
// password.
constexpr std::size_t kNameLimit = 255;
constexpr std::size_t kPasswordLimit = 20;
constexpr int kEmptyEntryAlertId = 42;
constexpr int kBadNameAlertId = 43;
constexpr int kNoNetworkAlertId = 28;
constexpr int kActionCategory = 51;

// One test shared by all instances, created on first use. It is empty until setMyPageShownTest
// installs one, so callers must check it before calling it.
std::function<bool()>& myPageShownTest() {
    static std::function<bool()> test;
    return test;
}

std::shared_ptr<ui::Label> greyLabel(const ui::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(palette::greyText());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    return label;
}

} // namespace

void NQUserCenterView::setMyPageShownTest(std::function<bool()> test) {
    myPageShownTest() = std::move(test);
}

// Builds views only. No weak reference to this object can be taken while its constructor runs, so
// data sources, delegates and button targets wait for didMake. height_ keeps the initial height,
// from which the failure panel and the keyboard handlers later compute their frames.
NQUserCenterView::NQUserCenterView(const ui::Rect& frame) : ui::View(frame), height_(frame.height()) {
    const double w = frame.width();
    buildLoginForm(w);
    categoryMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect(47, 35, 750, 36));
    categoryMatrixView_->setBackgroundColor(ui::Color::clearColor());
    categoryMatrixView_->setScrollEnabled(true);
    categoryMatrixView_->setBounces(false);
    categoryMatrixView_->setAlwaysBounceVertical(false);
    categoryMatrixView_->setShowsVerticalScrollIndicator(false);
    categoryMatrixView_->setShowsHorizontalScrollIndicator(false);
    categoryMatrixView_->setSelectedColumnNumber(0);
    categoryMatrixView_->setSelectedRowNumber(0);
    auto indicator = std::make_shared<ui::View>(ui::Rect(0, 0, 250, 4));
    indicator->setBackgroundColor(palette::brandBlue());
    categoryMatrixView_->setViewIndicator(indicator);
    categoryMatrixView_->setEdgeIndicator({0, 1, -1, 1});
    addSubview(categoryMatrixView_);
    // The bar's underline, in the bar so it hides with it.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 35, 750, 1));
    line->setBackgroundColor(palette::brandBlue());
    line->setUserInteractionEnabled(false);
    categoryMatrixView_->addSubview(line);
    // The position in this array is the bar's row number, and the same number is passed to
    // setCategorySelectedIndex. Reordering the titles therefore means changing the section
    // constants with them.
    categoryArray_ = {"个人信息", "开通悦映会员", "消费记录", "充值记录"};
    buildAccountSection(w, frame.height());
    buildRecordsSections(w, frame.height());
}

// Ends editing while the fields still exist, then detaches this object from the fields, the
// notification centre, the engine and the membership view. The engine comes from a shared accessor
// and the field and membership objects are reference counted, so any of them may outlive this
// view. The null checks cover members that were never set.
NQUserCenterView::~NQUserCenterView() {
    for (const auto& field : {textFieldUsr_, textFieldPwd_}) {
        if (field) {
            field->resignFirstResponder();
            field->setDelegate({});
        }
    }
    ns::NotificationCenter::shared()->removeObserver(this);
    consumeData_.reset();
    if (userCenterEngine_) {
        userCenterEngine_->setDelegate({});
    }
    loadingDelegate_.reset();
    if (vipView_) {
        vipView_->setLoadingDelegate({});
    }
}

// Runs once the object is owned by a shared pointer, which ns::weakSelf needs. It dereferences the
// tables, buttons and fields without checks, so the constructor must have created them all.
void NQUserCenterView::didMake() {
    categoryMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    categoryMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    for (const auto& table :
         {tableViewLogin_, tableViewRelatedEmail_, bindTableView_, editTableView_, orderTableView_}) {
        table->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
        table->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    }
    for (const auto& button : {loginButton_, registerButton_, editButton_, cancelButton_}) {
        addButtonTarget(*button, &NQUserCenterView::buttonAction);
    }
    sinaWeiboButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { sinaWeiboLoginClicked(); },
        ui::ControlEventTouchUpInside);
    qqButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { qqLoginClicked(); },
        ui::ControlEventTouchUpInside);
    autoLoginBox_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { autoLoginNexttimeAction(); },
        ui::ControlEventTouchUpInside);
    auto center = ns::NotificationCenter::shared();
    for (const auto& field : {textFieldUsr_, textFieldPwd_}) {
        field->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
        // The raw pointer filters the notification to this one field and is handed back to
        // textFieldChange, which tells the two fields apart by address. It stays valid because the
        // member keeps the field alive and the destructor removes the observers.
        ui::TextField* sender = field.get();
        center->addObserver(ns::weakSelf(this), ui::TextFieldTextDidChangeNotification, sender,
                            [this, sender](const ns::Notification&) { textFieldChange(*sender); });
    }
    vipView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
    // The engine has to be set before isLoggedIn is called below, because that method dereferences
    // it without a check.
    userCenterEngine_ = NQUserCenterEngine::userCenterEngine();
    userCenterEngine_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
    currentEditingUserInfo_ = 0;
    if (!isLoggedIn()) {
        categoryMatrixView_->setHidden(true);
        userInfoView_->setHidden(true);
        orderTableView_->setHidden(true);
        vipView_->setHidden(true);
    }
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillShowNotification, nullptr,
                        [this](const ns::Notification& note) { keyboardWillAppear(note); });
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillHideNotification, nullptr,
                        [this](const ns::Notification&) { keyboardWillDisappear(); });
}

void NQUserCenterView::buildLoginForm(double w) {
    unloginView_ = std::make_shared<ui::View>(frame());
    // frame() is expressed in the superview's coordinates, so the form is moved to the origin of
    // this view; otherwise the offset would be applied twice.
    unloginView_->setFrame(ui::Rect(0, 0, w, height_));
    unloginView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(unloginView_);
    const double headingX = (w - kFormWidth) / 2;
    unloginView_->addSubview(greyLabel(ui::Rect(headingX, 100, 200, 30), "使用悦映网账号登录"));
    tableViewLogin_ = makeFormTable(ui::Rect(headingX, 138, kFormWidth, 2 * kRowHeight));
    unloginView_->addSubview(tableViewLogin_);
    const double x = tableViewLogin_->frame().minX();

    autoLoginBox_ = std::make_shared<NQButtonWithCheckBox>(ui::Rect(x, 242, 180, 22));
    autoLoginBox_->setTitleForState(std::string("下次自动登录"), ui::ControlStateNormal);
    autoLoginBox_->setBackgroundColor(palette::paleBackground());
    autoLoginBox_->lblTitle()->setTextColor(palette::greyText());
    // The box starts from the saved setting, and autoLoginNexttimeAction writes it back on each
    // tap.
    autoLoginBox_->setSelected(SettingManager::userCenterAutoLoginFlag());
    unloginView_->addSubview(autoLoginBox_);

    auto forgot = std::make_shared<ui::Button>(ui::Rect(x + kFormWidth - 205, 242, 200, 22));
    forgot->setTitleForState("忘记密码？请去" + ServiceConfiguration::shared()->accountWebDomain() + "找回",
                             ui::ControlStateNormal);
    forgot->titleLabel()->setFont(ui::Font::systemFont(15));
    forgot->titleLabel()->setAdjustsFontSizeToFitWidth(true); // a long domain shrinks rather than losing its end
    forgot->titleLabel()->setMinimumFontSize(10);
    forgot->setTitleColorForState(palette::greyText(), ui::ControlStateNormal);
    unloginView_->addSubview(forgot);

    loginButton_ = makeOutlinedButton(ui::Rect((w - 100) / 2, 278, 98, 34), "登录", palette::brandBlue(), 18);
    loginButton_->setTag(kLoginTag);
    unloginView_->addSubview(loginButton_);
    const ui::Rect login = loginButton_->frame();
    // Placed from the login button's right edge. For w = 750 the login button starts at (750 -
    // 100) / 2 = 325 and ends at 423, so this one starts at 455.
    registerButton_ = std::make_shared<NQUIButton>(ui::Rect(login.maxX() + 32, login.minY(), 98, 34));
    registerButton_->setTitleForState(std::string("马上注册 >>"), ui::ControlStateNormal);
    registerButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    registerButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    registerButton_->setTag(kRegisterTag);
    unloginView_->addSubview(registerButton_);

    thirdPartyLabel_ = greyLabel(ui::Rect(headingX, 330, 200, 20), "其他账号登录：");
    unloginView_->addSubview(thirdPartyLabel_);
    // The services' pictures fill the small buttons; their names stay as titles but are not drawn over them.
    const auto iconButton = [this](const ui::Rect& frame, const std::string& title, const char* image) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setTitleForState(title, ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::clearColor(), ui::ControlStateNormal);
        button->setBackgroundImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
        unloginView_->addSubview(button);
        return button;
    };
    sinaWeiboButton_ = iconButton(ui::Rect(headingX, 370, 32, 32), "新浪微博", "sina");
    qqButton_ = iconButton(ui::Rect(sinaWeiboButton_->frame().maxX() + 25, 370, 32, 32), "QQ", "qq");

    auto about = std::make_shared<ui::TextView>(ui::Rect(x, 435, kFormWidth, 250));
    about->setEditable(false);
    about->setScrollEnabled(false);
    about->setBackgroundColor(ui::Color::clearColor());
    about->setFont(ui::Font::systemFont(16));
    about->setTextColor(palette::greyText());
    about->setText("注册悦映\n\n  1.同步播放记录，换了终端也能接着看。\n\n  2.注册悦映后，无限下载视频。\n\n"
                   "  3.付费加入会员，享受更多高清品质影视。\n\n");
    unloginView_->addSubview(about);

    // Added after the login box and buttons so that it draws over them: it covers y 184 to 345,
    // while the box sits at 242 and the buttons at 278. textFieldChange shows it when there are
    // completions.
    tableViewRelatedEmail_ = makeCompletionList(ui::Rect(x, 184, kFormWidth, 161));
    unloginView_->addSubview(tableViewRelatedEmail_);

    // The two fields get no parent here. loginCell puts them into the login table's rows, and
    // because the members own them, typed text survives a table reload.
    textFieldUsr_ = makeField(kFormWidth, "请输入邮箱/手机号");
    textFieldUsr_->setKeyboardType(ui::KeyboardType::EmailAddress);
    textFieldUsr_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textFieldUsr_->setReturnKeyType(ui::ReturnKeyType::Next);
    textFieldPwd_ = makeField(kFormWidth, "请输入密码");
    textFieldPwd_->setSecureTextEntry(true);
    textFieldPwd_->setClearsOnBeginEditing(true);
    textFieldPwd_->setReturnKeyType(ui::ReturnKeyType::Done);
}

// Binds a touch to a member function that receives the pressed button. The cast skips a sender
// that is not an NQUIButton, and the target is held weakly so that the button does not keep this
// view alive.
void NQUserCenterView::addButtonTarget(NQUIButton& button, void (NQUserCenterView::*action)(NQUIButton&)) {
    button.addTarget(
        ns::weakSelf(this),
        [this, action](ui::Control* sender, const ui::Event*) {
            if (auto* pressed = dynamic_cast<NQUIButton*>(sender)) {
                (this->*action)(*pressed);
            }
        },
        ui::ControlEventTouchUpInside);
}

// A blank stored user id counts as signed out. Requires didMake to have set the engine.
bool NQUserCenterView::isLoggedIn() const {
    return !isBlankString(userCenterEngine_->alreadyLoginUserID());
}

// ---------------------------------------------------------------------------------------------------------------
// Appearing and the sections

void NQUserCenterView::userCenterViewWillAppear() {
    // Starts from a known state: the form and the bar are made opposites, and the records and
    // membership sections are hidden. For a signed-in user setCategorySelectedIndex then reloads
    // the section chosen last time and shows what it needs, so returning to the page also
    // refreshes its data.
    const bool in = isLoggedIn();
    categoryMatrixView_->setHidden(!in);
    if (!in) {
        userInfoView_->setHidden(true);
    }
    orderTableView_->setHidden(true);
    vipView_->setHidden(true);
    unloginView_->setHidden(in);
    if (!in) {
        return;
    }
    setCategorySelectedIndex(categorySelectedIndex_);
    categoryMatrixView_->reloadData();
    categoryMatrixView_->setSelectedColumnNumber(0);
    // The bar has one column, 0, and its rows are the categories, so the remembered index is
    // restored as a row before the indicator slides to it.
    categoryMatrixView_->setSelectedRowNumber(categorySelectedIndex_);
    categoryMatrixView_->slipToCurrentSelectIndexPathWithAnimated(true);
}

// Switches section, and also reloads the current one when called with the same index, which
// reloadFailRequestData and userCenterViewWillAppear rely on. The failure panel, any open edit and
// the tip are cleared first so that nothing from the previous section stays on top. The index is
// stored before the network check, so an offline attempt can be repeated by the reload button. An
// index without a case changes no section's visibility.
void NQUserCenterView::setCategorySelectedIndex(int index) {
    hideRequestFailView();
    leaveEditMode();
    tipLabel_->setHidden(true);
    categorySelectedIndex_ = index;
    const bool online = NetworkReachability::connectedToNetwork();
    switch (index) {
    case kAccount:
        orderTableView_->setHidden(true);
        vipView_->setHidden(true);
        // Unlike the other two sections, the account one shows no failure panel when offline. It
        // raises an alert, and just when a shown test is installed and returns true, so a page
        // that is not in view stays silent. With no test installed there is no alert.
        if (!online) {
            removeLoading();
            if (myPageShownTest() && myPageShownTest()()) {
                showOutOfNetWork();
            }
            return;
        }
        // The indicator goes up before the request starts, so that an answer arriving at once
        // still finds it there to remove.
        addLoading(0);
        requestUserInfoOnceAtTheSameTime();
        return;
    case kMembership:
        userInfoView_->setHidden(true);
        orderTableView_->setHidden(true);
        if (!online) {
            removeLoading();
            NetworkReachability::theNetOutOfSeverce();
            showRequestFailView();
            return;
        }
        vipView_->setHidden(false);
        // Each entry starts again at level 0, the ordinary membership, whatever was selected
        // before.
        vipView_->loadViewWithSelectedVip(0);
        return;
    case kRecords:
        userInfoView_->setHidden(true);
        vipView_->setHidden(true);
        if (!online) {
            removeLoading();
            NetworkReachability::theNetOutOfSeverce();
            tipLabel_->setHidden(true);
            orderTableView_->setHidden(true);
            showRequestFailView();
            return;
        }
        requestConsumeRecords();
        return;
    default:
        return;
    }
}

// One button serves both modes, and its tag is the record of the mode: buttonAction uses it to
// choose between editAction and doneAction, and textFieldShouldBeginEditing refuses the account
// fields unless it is kDoneTag. Change the mode through this method so that the title, the tag and
// the tables' touch handling stay in step.
void NQUserCenterView::setEditMode(bool editing) {
    if (editing) {
        editButton_->markSelected(std::string("完成"));
    } else {
        editButton_->markUnSelected(std::string("编辑"));
    }
    editButton_->setTag(editing ? kDoneTag : kEditTag);
    bindTableView_->setUserInteractionEnabled(editing);
    editTableView_->setUserInteractionEnabled(editing);
}

// Drops an unfinished edit without submitting it. Resigning can already clear selectedTextField_
// through textFieldShouldEndEditing, so the reset after it may find it empty, which does no harm.
void NQUserCenterView::leaveEditMode() {
    setEditMode(false);
    if (selectedTextField_) {
        selectedTextField_->resignFirstResponder();
        selectedTextField_.reset();
    }
    currentEditingUserInfo_ = 0;
}

// The membership title depends on the loaded account: a current member sees the renewal text,
// while before userInfo_ arrives the ordinary title is used. A row outside the array gives an
// empty string; with four titles, rows 0 to 3 are valid.
std::string NQUserCenterView::categoryTitle(int row) const {
    if (row == kMembership && userInfo_ && userInfo_->isvip()) {
        return "悦映会员续费";
    }
    return row >= 0 && row < static_cast<int>(categoryArray_.size()) ? categoryArray_[static_cast<std::size_t>(row)]
                                                                     : std::string();
}

std::shared_ptr<ui::TableViewCell>
NQUserCenterView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                   ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell = sectionTable->dequeueReusableCellWithIdentifier("categoryCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "categoryCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->textLabel()->setFont(ui::Font::systemFont(18));
        cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
        cell->textLabel()->setBackgroundColor(ui::Color::clearColor());
        // The quarter turn is set once at creation and kept when the cell is reused. Colour and
        // title are set below on each call, because they depend on the selection and on the
        // account.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    const bool selected =
        path.section == matrixView->selectedColumnNumber() && path.row == matrixView->selectedRowNumber();
    cell->textLabel()->setTextColor(selected ? palette::brandBlue() : ui::Color::rgb255(39, 39, 39));
    cell->textLabel()->setText(categoryTitle(path.row));
    return cell;
}

void NQUserCenterView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) {
    // A tap on the current category is ignored, so it does not discard an edit or repeat a
    // request.
    if (path.row == categorySelectedIndex_) {
        return;
    }
    setCategorySelectedIndex(path.row);
    // Redraws the titles so that the blue colour moves to the new selection.
    matrixView->reloadData();
}

std::optional<ui::Size> NQUserCenterView::matrixViewIndictorViewSizeInIndex() {
    // One width serves all categories. It is measured from a six-character title plus a space; the
    // renewal title has six characters too and the others have four.
    const double width = ui::TextMeasurer::shared()->sizeOfLine("开通悦映会员 ", ui::Font::systemFont(18)).width;
    return ui::Size{width, 6};
}

// ---------------------------------------------------------------------------------------------------------------
// Prompts and loading

void NQUserCenterView::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

// The flag picks just the text of the single button, 取消 or 确定. The alert has no delegate, so
// pressing it has no further effect here.
void NQUserCenterView::showAlertTipWithCancelFlag(const std::string& text, bool cancelFlag) {
    auto alert = std::make_shared<NQAlertView>("提示", text, std::weak_ptr<ui::AlertViewDelegate>(),
                                               std::string(cancelFlag ? "取消" : "确定"), std::vector<std::string>{});
    alert->show();
}

void NQUserCenterView::showAlertTipWithIdentifierWithCancelFlag(int alertId, bool cancelFlag) {
    if (auto alert = NQAlertView::alertWithIdentifier(alertId, {}, std::string(cancelFlag ? "取消" : "确定"), {})) {
        alert->show();
    }
}

void NQUserCenterView::showOutOfNetWork() {
    // A non-null networkAlert_ means the alert is still up, so repeated offline switches do not
    // stack alerts. It is cleared in alertViewClickedButtonAtIndex. If no alert could be made, the
    // member stays null and the next call tries again.
    if (networkAlert_) {
        return;
    }
    networkAlert_ = NQAlertView::alertWithIdentifier(kNoNetworkAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                     std::string("确定"), {});
    if (networkAlert_) {
        networkAlert_->show();
    }
}

void NQUserCenterView::showRequestFailView() {
    if (!viewRequestFail_) {
        // Built on first use and then reused. The panel is centred on x = 375, the middle of the
        // 750-point bar: 375 - 145 = 230 for a width of 290. With height_ = 700 its top is (700 -
        // 140) / 2 - 25 = 255.
        viewRequestFail_ = std::make_shared<ui::View>(ui::Rect(375 - 145, (height_ - 140) / 2 - 25, 290, 50));
        viewRequestFail_->setBackgroundColor(ui::Color::clearColor());
        viewRequestFail_->setHidden(true);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
        picture->setImage(ui::Image::imageNamed("common_nodata_tips"));
        viewRequestFail_->addSubview(picture);
        auto text = std::make_shared<ui::Label>(ui::Rect(55, 0, 160, 50));
        text->setBackgroundColor(ui::Color::clearColor());
        text->setFont(ui::Font::systemFont(20));
        text->setTextColor(ui::Color::rgb255(166, 166, 166));
        text->setTextAlignment(ui::TextAlignment::Left);
        text->setText(AlertTexts::kLoadFailedText);
        viewRequestFail_->addSubview(text);
        auto reload = std::make_shared<ui::Button>(ui::Rect(213, 0, 100, 50));
        reload->setTitleForState(std::string(AlertTexts::kReloadText), ui::ControlStateNormal);
        reload->setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
        reload->titleLabel()->setFont(ui::Font::systemFont(24));
        reload->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { reloadFailRequestData(); },
            ui::ControlEventTouchUpInside);
        viewRequestFail_->addSubview(reload);
        addSubview(viewRequestFail_);
    }
    viewRequestFail_->setHidden(false);
    // Sections may have been added or raised since the panel was built, so it is brought forward
    // on each showing to keep its reload button reachable.
    bringSubviewToFront(viewRequestFail_.get());
}

void NQUserCenterView::hideRequestFailView() {
    if (viewRequestFail_) {
        viewRequestFail_->setHidden(true);
    }
}

void NQUserCenterView::reloadFailRequestData() {
    setCategorySelectedIndex(categorySelectedIndex_);
}

void NQUserCenterView::addStatisticsWithPosition(int position) {
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, position, "", -1, "", true);
}

// The host is held weakly, so the three loading calls do nothing once it has gone.
void NQUserCenterView::addLoading(int loadingType) {
    if (auto host = loadingDelegate_.lock()) {
        host->addLoading(loadingType);
    }
}

void NQUserCenterView::removeLoading() {
    if (auto host = loadingDelegate_.lock()) {
        host->removeLoading();
    }
}

void NQUserCenterView::addScreenLoading(int loadingType) {
    if (auto host = loadingDelegate_.lock()) {
        host->addScreenLoading(loadingType);
    }
}

void NQUserCenterView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // The network alert is recognised by address, which is why the member keeps it. Clearing the
    // member here lets showOutOfNetWork raise a new one.
    if (networkAlert_ && &alert == networkAlert_.get()) {
        networkAlert_->setDelegate({});
        networkAlert_.reset();
        return;
    }
    // The cancel button is index 0 and 确定 is index 1, so logging out needs the explicit
    // confirmation.
    if (alert.tag() == kLogoutAlertTag && index == 1) {
        logout();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The login form

void NQUserCenterView::buttonAction(NQUIButton& button) {
    switch (button.tag()) {
    case kLoginTag:
        loginAction();
        return;
    case kRegisterTag:
        registerAction();
        return;
    case kEditTag:
        editAction();
        return;
    case kDoneTag:
        doneAction();
        return;
    case kLogoutTag: {
        auto alert = std::make_shared<NQAlertView>("提示", "确定注销吗", ns::weakSelf<ui::AlertViewDelegate>(this),
                                                   std::string("取消"), std::vector<std::string>{"确定"});
        alert->setTag(kLogoutAlertTag);
        alert->show(); // a shown alert keeps itself alive
        return;
    }
    default:
        return;
    }
}

// Checks run from cheapest to last: network, blank entries, then the form of the name. An offline
// press is not counted in the statistics, while a press with a bad entry is. The keyboard is
// dismissed only once the entries pass, so that a rejected one can be corrected at once. The
// outcome comes back through the engine's delegate methods below.
void NQUserCenterView::loginAction() {
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    addStatisticsWithPosition(1);
    const std::string name = textFieldUsr_->text();
    const std::string password = textFieldPwd_->text();
    if (isBlankString(name) || isBlankString(password)) {
        showAlertTipWithIdentifierWithCancelFlag(kEmptyEntryAlertId, true);
        return;
    }
    if (!isValidUserName(name)) {
        showAlertTipWithIdentifierWithCancelFlag(kBadNameAlertId, true);
        return;
    }
    textFieldUsr_->resignFirstResponder();
    textFieldPwd_->resignFirstResponder();
    userCenterEngine_->logInWithUserIDAndPassword(name, password);
}

// Opens registration in a popup kept in loginView_, which the success callbacks close. After a
// registration with name and password the popup stays open while the engine logs in, and
// NQLoginViewControllerDidSuccess closes it; after an e-mail registration it is closed with no
// login.
void NQUserCenterView::registerAction() {
    addStatisticsWithPosition(2);
    loginView_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto page = ns::make<NQRegisterViewController>();
    page->setDelegate(ns::weakSelf<NQRegisterViewControllerDelegate>(this));
    loginView_->showWithRootViewControllerWithAnimated(page, true);
}

void NQUserCenterView::sinaWeiboLoginClicked() {
    openThirdParty(NQThirdPartyLoginViewController::kSinaWeibo, 3);
}

void NQUserCenterView::qqLoginClicked() {
    openThirdParty(NQThirdPartyLoginViewController::kQQ, 4);
}

// Common path for both services. The statistics positions continue those of the form: 1 login, 2
// register, 3 Sina Weibo, 4 QQ. A successful login returns through loginSuccessed, which closes
// this popup.
void NQUserCenterView::openThirdParty(int loginType, int position) {
    addStatisticsWithPosition(position);
    thirdpartyLoginNavView_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto page = ns::make<NQThirdPartyLoginViewController>(loginType);
    page->setDelegate(ns::weakSelf<NQThirdPartyLoginDelegate>(this));
    thirdpartyLoginNavView_->showWithRootViewControllerWithAnimated(page, true);
    page->show();
}

void NQUserCenterView::autoLoginNexttimeAction() {
    autoLoginBox_->setSelected(!autoLoginBox_->isSelected());
    SettingManager::setUserCenterAutoLoginFlag(autoLoginBox_->isSelected());
}

void NQUserCenterView::NQUserCenterEngineDidLogIn(NQUserCenterEngine&) {
    // Keeps this object alive to the end of the method, because the host and the popup called from
    // here could release the last reference to it.
    const auto keep = weak_from_this().lock();
    removeLoading();
    NQLoginViewControllerDidSuccess();
    showTip(AlertTexts::kLoginSucceededTip);
}

void NQUserCenterView::NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& message) {
    removeLoading();
    showAlertTipWithCancelFlag(message, false);
}

void NQUserCenterView::NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine&) {
    removeLoading();
}

// Also reached from the plain login form, where loginView_ may be null as no popup was opened.
void NQUserCenterView::NQLoginViewControllerDidSuccess() {
    if (loginView_) {
        loginView_->close(true);
    }
    unloginView_->setHidden(true);
    setCategorySelectedIndex(kAccount);
}

void NQUserCenterView::NQRegisterViewControllerDidSuccessIDPassword(const std::string& name,
                                                                    const std::string& password) {
    removeLoading();
    userCenterEngine_->logInWithUserIDAndPassword(name, password);
}

void NQUserCenterView::NQRegisterEmailDidSucess() {
    removeLoading();
    if (loginView_) {
        loginView_->close(true);
    }
}

void NQUserCenterView::loginSuccessed(const ns::Value& answer) {
    const auto keep = weak_from_this().lock();
    // The answer is stored before the switch to the account section, which starts a request for
    // the user's data. The self reference above guards against release during these calls, as in
    // NQUserCenterEngineDidLogIn.
    NQThirdPartyLoginViewController::storeLogin(answer);
    removeLoading();
    if (thirdpartyLoginNavView_) {
        thirdpartyLoginNavView_->close(true);
    }
    unloginView_->setHidden(true);
    setCategorySelectedIndex(kAccount);
    showTip(AlertTexts::kLoginSucceededTip);
    NQDataCenter::loginToUserCenter();
}

// ---------------------------------------------------------------------------------------------------------------
// Fields and the tables

void NQUserCenterView::textFieldChange(ui::TextField& field) {
    if (&field == textFieldUsr_.get()) {
        // No result is treated as an empty list, which hides the completions. Matching uses the
        // text as typed, and the length limit is applied afterwards.
        arrayFilterEmail_ = getFilterEmailDictionary(field.text()).value_or(std::vector<std::string>{});
        tableViewRelatedEmail_->setHidden(arrayFilterEmail_.empty());
        if (!arrayFilterEmail_.empty()) {
            tableViewRelatedEmail_->reloadData();
        }
        applyLengthLimit(field, kNameLimit);
    } else if (&field == textFieldPwd_.get()) {
        applyLengthLimit(field, kPasswordLimit);
    }
}

bool NQUserCenterView::textFieldShouldReturn(ui::TextField& field) {
    if (&field == textFieldUsr_.get()) {
        textFieldPwd_->becomeFirstResponder();
        tableViewRelatedEmail_->setHidden(true);
    } else if (&field == textFieldPwd_.get()) {
        loginAction(); // the return key of the password logs in, as the login button does
    }
    return true;
}

// The two login fields may be edited at any time; any other field needs edit mode. The field is
// recorded here, before editing starts, so that the keyboard handler can find it. Running
// textFieldDidBeginEditing again later is harmless, since it sets the same values.
bool NQUserCenterView::textFieldShouldBeginEditing(ui::TextField& field) {
    if (&field == textFieldUsr_.get() || &field == textFieldPwd_.get()) {
        return true;
    }
    if (editButton_->tag() != kDoneTag) {
        return false;
    }
    textFieldDidBeginEditing(field);
    return true;
}

void NQUserCenterView::textFieldDidBeginEditing(ui::TextField& field) {
    // Takes shared ownership from the reference, so the field must already be held by a shared
    // pointer; shared_from_this throws otherwise.
    selectedTextField_ = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
    // The codes are 1 for the mobile number, 2 for the e-mail, 3 for the three password fields and
    // 0 for none of these. The login fields fall under 0.
    if (&field == editingEmail_.get()) {
        currentEditingUserInfo_ = 2;
    } else if (&field == editingMobile_.get()) {
        currentEditingUserInfo_ = 1;
    } else if (&field == editingPwdOld_.get() || &field == editingPwdNew_.get() || &field == editingPwdConfirm_.get()) {
        currentEditingUserInfo_ = 3;
    } else {
        currentEditingUserInfo_ = 0;
    }
}

bool NQUserCenterView::textFieldShouldEndEditing(ui::TextField& /*field*/) {
    selectedTextField_.reset();
    return true;
}

int NQUserCenterView::tableViewNumberOfRowsInSection(ui::TableView* table, int /*section*/) {
    if (table == tableViewLogin_.get() || table == bindTableView_.get()) {
        return 2;
    }
    if (table == tableViewRelatedEmail_.get()) {
        return static_cast<int>(arrayFilterEmail_.size());
    }
    if (table == editTableView_.get()) {
        return 3;
    }
    // The records table has one row more than there are records: 5 records give 6 rows, and none
    // still gives 1. An unknown table gets 0.
    return table == orderTableView_.get() ? numberOfRecords() + 1 : 0;
}

std::shared_ptr<ui::TableViewCell> NQUserCenterView::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                    ns::IndexPath path) {
    if (table == tableViewLogin_.get() || table == tableViewRelatedEmail_.get()) {
        return loginCell(*table, path.row);
    }
    if (table == orderTableView_.get()) {
        return recordCell(*table, path.row);
    }
    // The bind and edit tables of the account section both end up here; accountCell gets the table
    // to tell them apart.
    return accountCell(*table, path.row);
}

std::shared_ptr<ui::TableViewCell> NQUserCenterView::loginCell(ui::TableView& table, int row) {
    if (&table == tableViewRelatedEmail_.get()) {
        const int rows = static_cast<int>(arrayFilterEmail_.size());
        auto cell = formCell(table, kLoginCellId, row, rows, RowContent::Text);
        cell->textLabel()->setTextColor(palette::darkText());
        cell->textLabel()->setFont(ui::Font::systemFont(16));
        // The list is replaced at each keystroke, so a row beyond its current end gets an empty
        // text instead of reading outside the array.
        cell->textLabel()->setText(row < rows ? "  " + arrayFilterEmail_[static_cast<std::size_t>(row)] : "");
        return cell;
    }
    auto cell = formCell(table, kLoginCellId, row, 2, RowContent::Field);
    // The field is moved, not copied: adding it to this cell takes it out of the cell that held it
    // before.
    cell->contentView()->addSubview(row == 0 ? textFieldUsr_ : textFieldPwd_);
    return cell;
}

void NQUserCenterView::tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) {
    // Rows of the other tables are not selectable actions. The range check protects against a tap
    // on a row that the latest keystroke has removed.
    if (table != tableViewRelatedEmail_.get() || path.row < 0 ||
        path.row >= static_cast<int>(arrayFilterEmail_.size())) {
        return;
    }
    textFieldUsr_->setText(arrayFilterEmail_[static_cast<std::size_t>(path.row)]);
    tableViewRelatedEmail_->setHidden(true);
    textFieldPwd_->becomeFirstResponder();
}

// ---------------------------------------------------------------------------------------------------------------
// The keyboard: the account section shortens so the edited field can be scrolled into view.

void NQUserCenterView::keyboardWillAppear(const ns::Notification& note) {
    // Acts once per showing of the keyboard: the flag blocks further notifications until
    // keyboardWillDisappear clears it. Nothing is done when no recorded field has the focus.
    if (!selectedTextField_ || !selectedTextField_->isFirstResponder() || isKeyboardShow_) {
        return;
    }
    isKeyboardShow_ = true;
    const double k = ui::Keyboard::rectFromValue(note.userInfo.value(ui::KeyboardFrameEndUserInfoKey)).width();
    const ui::Rect f = userInfoView_->frame();
    // For height_ = 700 and k = 352 the section shrinks to 700 - 81 - (352 - 55) = 322.
    const double shortened = height_ - 81 - (k - 55);
    // The animation holds its own reference to the section and copies of the numbers, so it does
    // not depend on this object.
    ui::View::animate(0.3, [section = userInfoView_, f, shortened] {
        section->setFrame(ui::Rect(f.minX(), f.minY(), f.width(), shortened));
    });
    // Scrolling needs the rectangle in the scroll view's own coordinates, while the field sits
    // several views deep inside a table cell.
    const ui::Rect field = selectedTextField_->convertRectToView(selectedTextField_->bounds(), userInfoView_.get());
    userInfoView_->scrollRectToVisible(field, true);
}

// Restores the full height from height_ instead of a saved value, 700 - 81 = 619 for height_ =
// 700, so it gives the right result even if the section was never shortened.
void NQUserCenterView::keyboardWillDisappear() {
    isKeyboardShow_ = false;
    const ui::Rect f = userInfoView_->frame();
    userInfoView_->setFrame(ui::Rect(f.minX(), f.minY(), f.width(), height_ - 81));
}
