#pragma once
// NQUserCenterView: a whole user centre in one view. Logged out it shows a login form (password login with e-mail
// completion, the automatic-login box, registration, Sina Weibo and QQ); logged in a bar of three sections: the
// account ("个人信息": picture, name, badge, membership end, binding of a mobile number and an e-mail address,
// the password change and the logout), the membership (the user centre's membership view) and the consumption
// records ("消费记录", the user's orders with a play button for paid films).
//
// No page places it: its host gives the frame, the loading delegate (held weakly) and the calls to
// userCenterViewWillAppear. The panel is the loading delegate of its membership view and passes the calls on.
// Answers that arrive after the user moved to another section update the records but show nothing over the
// section now shown.
//
// Made with ns::make. Owns its engine and pop-ups; observes the keyboard and its login fields while it lives.
// Thread: main thread only.
#include "Player/code/Account/NQRegisterViewController.h"
#include "Player/code/Account/NQThirdPartyLoginViewController.h"
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"
#include "service/UCConsumeModel.h"
#include "ui/NQAddLoadingDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace ui
class NQAlertView;
class NQButtonWithCheckBox;
class NQCustomPopViewWithNavigator;
class NQMatrixViewEx;
class NQTableViewWithShadow;
class NQTextField;
class NQUIButton;
class NQUserCenterEngine;
class NQUserCenterVIPView;
class UserInfo;

class NQUserCenterView : public ui::View,
                         public ns::Object,
                         public NQAddLoadingDelegate,
                         public NQMatrixViewExDataSource,
                         public NQMatrixViewExDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public NQUserCenterEngineDelegate,
                         public NQLoginViewControllerDelegate,
                         public NQRegisterViewControllerDelegate,
                         public ui::TextFieldDelegate,
                         public ui::AlertViewDelegate,
                         public NQThirdPartyLoginDelegate {
public:
    enum Section { kAccount = 0, kMembership = 1, kRecords = 2, kRecharge = 3 };
    // Button tags of buttonAction.
    static constexpr int kLoginTag = 100;
    static constexpr int kEditTag = 200;
    static constexpr int kLogoutTag = 300;
    static constexpr int kDoneTag = 400;
    static constexpr int kRegisterTag = 500;
    static constexpr int kLogoutAlertTag = 110;
    static constexpr int kPayTag = 1;
    static constexpr int kPlayTag = 2;
    static constexpr double kRowHeight = 46;
    static constexpr const char* kNoRecordsText = "暂无消费记录";
    static constexpr const char* kLoginExpiredText = "登录失效，请重新登录";

    explicit NQUserCenterView(const ui::Rect& frame);
    ~NQUserCenterView() override;
    std::string className() const override { return "NQUserCenterView"; }

    // Whether the root tab bar shows the my page now; the app installs it (uninstalled: NO, no prompt).
    static void setMyPageShownTest(std::function<bool()> test);

    void setLoadingDelegate(std::weak_ptr<NQAddLoadingDelegate> delegate) { loadingDelegate_ = std::move(delegate); }
    void userCenterViewWillAppear();
    void setCategorySelectedIndex(int index);
    int categorySelectedIndex() const { return categorySelectedIndex_; }
    void buttonAction(NQUIButton& button);
    void sinaWeiboLoginClicked();
    void qqLoginClicked();
    void autoLoginNexttimeAction();
    void consumeAction(NQUIButton& button);
    void requestUserInfoOnceAtTheSameTime();

    // Prompts.
    void showTip(const std::string& text);
    void showAlertTipWithCancelFlag(const std::string& text, bool cancelFlag);
    void showAlertTipWithIdentifierWithCancelFlag(int alertId, bool cancelFlag);
    void showOutOfNetWork();
    void showRequestFailView();
    void hideRequestFailView();
    void reloadFailRequestData();
    void addStatisticsWithPosition(int position);

    // Loading, for the hosted membership view: passed on to the host.
    void addLoading(int loadingType) override;
    void removeLoading() override;
    void addScreenLoading(int loadingType) override;

    // The category bar.
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return 1; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 250; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 36; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx*) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return std::string("categorySectionCell");
    }
    std::optional<ui::Size> matrixViewIndictorViewSizeInIndex() override;
    // The bar's title of a section (the membership title reads as a renewal for a member).
    std::string categoryTitle(int row) const;

    // The five tables: login, completions, bind, edit and records.
    int tableViewNumberOfRowsInSection(ui::TableView* table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, ns::IndexPath path) override;

    // Text fields.
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldChange(ui::TextField& field);

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // Engine, login page, registration and external-account answers.
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine&) override;
    void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& message) override;
    void NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine&) override;
    void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine&, std::shared_ptr<UserInfo> info) override;
    void NQUserCenterEngineDidGetVipCancelTimeCancelTime(NQUserCenterEngine&, const std::string& time) override;
    void NQUserCenterEngineDidChangeEmailIsSuccessWithError(NQUserCenterEngine&, bool success,
                                                            const std::optional<std::string>& message) override;
    void NQUserCenterEngineDidChangeMobileIsSuccessWithErrorWithErrorCode(
        NQUserCenterEngine&, bool success, const std::optional<std::string>& message,
        const std::optional<std::string>& errorCode) override;
    void NQUserCenterEngineDidChangePasswordIsSuccessWithErrorWithErrorCode(
        NQUserCenterEngine&, bool success, const std::optional<std::string>& message,
        const std::optional<std::string>& errorCode) override;
    void NQLoginViewControllerDidSuccess() override;
    void NQRegisterViewControllerDidSuccessIDPassword(const std::string& name, const std::string& password) override;
    void NQRegisterEmailDidSucess() override;
    void loginSuccessed(const ns::Value& answer) override;

    // Login form.
    const std::shared_ptr<ui::View>& unloginView() const { return unloginView_; }
    const std::shared_ptr<NQTableViewWithShadow>& tableViewLogin() const { return tableViewLogin_; }
    const std::shared_ptr<NQTableViewWithShadow>& tableViewRelatedEmail() const { return tableViewRelatedEmail_; }
    const std::vector<std::string>& arrayFilterEmail() const { return arrayFilterEmail_; }
    const std::shared_ptr<NQTextField>& textFieldUsr() const { return textFieldUsr_; }
    const std::shared_ptr<NQTextField>& textFieldPwd() const { return textFieldPwd_; }
    const std::shared_ptr<NQButtonWithCheckBox>& autoLoginBox() const { return autoLoginBox_; }
    const std::shared_ptr<NQUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<NQUIButton>& registerButton() const { return registerButton_; }
    const std::shared_ptr<ui::Button>& sinaWeiboButton() const { return sinaWeiboButton_; }
    const std::shared_ptr<ui::Button>& qqButton() const { return qqButton_; }
    const std::shared_ptr<NQCustomPopViewWithNavigator>& loginView() const { return loginView_; }
    const std::shared_ptr<NQCustomPopViewWithNavigator>& thirdpartyLoginNavView() const {
        return thirdpartyLoginNavView_;
    }
    // Category bar and the reload strip.
    const std::shared_ptr<NQMatrixViewEx>& categoryMatrixView() const { return categoryMatrixView_; }
    const std::shared_ptr<ui::View>& viewRequestFail() const { return viewRequestFail_; }
    // Account section.
    const std::shared_ptr<ui::ScrollView>& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<ui::ImageView>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::Label>& userNameLabel() const { return userNameLabel_; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { return vipImageView_; }
    const std::shared_ptr<ui::Label>& vipCancelTimeLabel() const { return vipCancelTimeLabel_; }
    const std::shared_ptr<NQTableViewWithShadow>& bindTableView() const { return bindTableView_; }
    const std::shared_ptr<NQTableViewWithShadow>& editTableView() const { return editTableView_; }
    const std::shared_ptr<NQUIButton>& editButton() const { return editButton_; }
    const std::shared_ptr<NQUIButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<NQTextField>& editingMobile() const { return editingMobile_; }
    const std::shared_ptr<NQTextField>& editingEmail() const { return editingEmail_; }
    const std::shared_ptr<NQTextField>& editingPwdOld() const { return editingPwdOld_; }
    const std::shared_ptr<NQTextField>& editingPwdNew() const { return editingPwdNew_; }
    const std::shared_ptr<NQTextField>& editingPwdConfirm() const { return editingPwdConfirm_; }
    int currentEditingUserInfo() const { return currentEditingUserInfo_; }
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    // Membership and records sections.
    const std::shared_ptr<NQUserCenterVIPView>& vipView() const { return vipView_; }
    const std::shared_ptr<NQTableViewWithShadow>& orderTableView() const { return orderTableView_; }
    const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }
    const std::shared_ptr<UCConsumeModel>& consumeData() const { return consumeData_; }
    // The pop-up of an unpaid order's payment (made by its row button).
    const std::shared_ptr<NQCustomPopViewWithNavigator>& payPopUp() const { return payPopUp_; }

protected:
    void didMake() override;

private:
    void buildLoginForm(double w);
    void buildAccountSection(double w, double h);
    void buildRecordsSections(double w, double h);
    std::shared_ptr<ui::TableViewCell> loginCell(ui::TableView& table, int row);
    std::shared_ptr<ui::TableViewCell> accountCell(ui::TableView& table, int row);
    std::shared_ptr<ui::TableViewCell> recordCell(ui::TableView& table, int row);
    // The button's touch-up calls `action` with the button.
    void addButtonTarget(NQUIButton& button, void (NQUserCenterView::*action)(NQUIButton&));
    void loginAction();
    void registerAction();
    void openThirdParty(int loginType, int position);
    void editAction();
    void doneAction();
    void submitMobileOrEmail(bool mobile);
    void submitPassword();
    void afterChange();
    // The edit button's look and tag and whether the account tables take touches.
    void setEditMode(bool editing);
    void leaveEditMode();
    void logout();
    void showUserInfo(const std::shared_ptr<UserInfo>& info);
    void requestConsumeRecords();
    void showConsumeRecords(const ns::Value& answer);
    void keyboardWillAppear(const ns::Notification& note);
    void keyboardWillDisappear();
    bool isLoggedIn() const;
    int numberOfRecords() const;

    std::weak_ptr<NQAddLoadingDelegate> loadingDelegate_;
    std::shared_ptr<NQUserCenterEngine> userCenterEngine_;
    double height_ = 0;

    std::shared_ptr<ui::View> unloginView_;
    std::shared_ptr<NQTableViewWithShadow> tableViewLogin_, tableViewRelatedEmail_;
    std::vector<std::string> arrayFilterEmail_;
    std::shared_ptr<NQTextField> textFieldUsr_, textFieldPwd_;
    std::shared_ptr<NQButtonWithCheckBox> autoLoginBox_;
    std::shared_ptr<NQUIButton> loginButton_, registerButton_;
    std::shared_ptr<ui::Label> thirdPartyLabel_;
    std::shared_ptr<ui::Button> sinaWeiboButton_, qqButton_;
    std::shared_ptr<NQCustomPopViewWithNavigator> loginView_, thirdpartyLoginNavView_, payPopUp_;

    std::shared_ptr<NQMatrixViewEx> categoryMatrixView_;
    std::vector<std::string> categoryArray_;
    int categorySelectedIndex_ = kAccount;
    bool isKeyboardShow_ = false;
    std::shared_ptr<ui::TextField> selectedTextField_;
    std::shared_ptr<NQAlertView> networkAlert_;
    std::shared_ptr<ui::View> viewRequestFail_;
    bool isRequestingUserInfo_ = false;

    std::shared_ptr<ui::ScrollView> userInfoView_;
    std::shared_ptr<ui::ImageView> photoView_, vipImageView_;
    std::shared_ptr<ui::Label> userNameLabel_, vipCancelTimeLabel_;
    std::shared_ptr<NQTableViewWithShadow> bindTableView_, editTableView_;
    std::shared_ptr<NQUIButton> editButton_, cancelButton_;
    std::shared_ptr<NQTextField> editingMobile_, editingEmail_, editingPwdOld_, editingPwdNew_, editingPwdConfirm_;
    int currentEditingUserInfo_ = 0;
    std::shared_ptr<UserInfo> userInfo_;

    std::shared_ptr<NQUserCenterVIPView> vipView_;
    std::shared_ptr<NQTableViewWithShadow> orderTableView_;
    std::shared_ptr<ui::Label> tipLabel_;
    std::shared_ptr<UCConsumeModel> consumeData_;
};
