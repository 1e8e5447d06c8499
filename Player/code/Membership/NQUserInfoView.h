#pragma once
// NQUserInfoView: the user panel of the my page (181 x 282). Logged out: a hint with "登录" and "注册".
// Logged in: the user's picture and nickname, the membership badge and the end dates of the packages (or a
// membership hint), "注销", "消费记录" and the voucher button with the user's voucher count. Its buttons open the
// login, registration, order records and vouchers pages as the root of the panel's own navigator pop-up; it logs
// in after a phone registration and performs the logout (after a confirmation).
//
// When the user record cannot be refreshed the panel shows the stored record (the logged-out look only when none
// is stored).
//
// Owns its pop-up and engine; observes the login notice while it lives. Made with ns::make. Thread: main thread.
#include "Player/code/Account/NQRegisterViewController.h"
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/Membership/MyVoucherViewController.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQAutoResizeLabel;
class NQCustomPopViewWithNavigator;
class NQUIButton;
class NQUserCenterEngine;
class UserInfo;

class NQUserInfoView : public ui::View,
                       public ns::Object,
                       public NQLoginViewControllerDelegate,
                       public NQRegisterViewControllerDelegate,
                       public NQUserCenterEngineDelegate,
                       public MyVoucherViewControllerDelegate,
                       public ui::AlertViewDelegate {
public:
    static constexpr int kLogoutAlertTag = 100;
    static constexpr const char* kLoggedOutTip = "登录可同步您在网站和手机端的播放记录；无限下载视频。";
    static constexpr const char* kNoMemberTip = "开通会员，即可马上观看最新最热影片！";

    explicit NQUserInfoView(const ui::Rect& frame);
    ~NQUserInfoView() override;
    std::string className() const override { return "NQUserInfoView"; }

    void reloadView();
    void reloadWithUserInfo(const std::shared_ptr<UserInfo>& info);
    void requestFilmTicketNumber();
    void loginAction();
    void registerAction();
    void orderRecordAction();
    void filmTicketAction();
    void logoutAction();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void NQLoginViewControllerDidSuccess() override;
    void NQRegisterViewControllerDidSuccessIDPassword(const std::string& name, const std::string& password) override;
    void NQRegisterEmailDidSucess() override;
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine& engine) override;
    void NQUserCenterEngineAlreadyLoggedIn(NQUserCenterEngine& engine) override;
    void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine& engine, const std::string& message) override;
    void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& engine,
                                                      std::shared_ptr<UserInfo> info) override;
    void closeVoucher() override;

    const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }
    const std::shared_ptr<NQUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<NQUIButton>& registerButton() const { return registerButton_; }
    const std::shared_ptr<NQAutoResizeLabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& seniorVipTimeLabel() const { return seniorVipTimeLabel_; }
    const std::shared_ptr<ui::Label>& vipTimeLabel() const { return vipTimeLabel_; }
    const std::shared_ptr<NQUIButton>& logoutButton() const { return logoutButton_; }
    const std::shared_ptr<NQUIButton>& orderRecordButton() const { return orderRecordButton_; }
    const std::shared_ptr<NQUIButton>& filmTicketButton() const { return filmTicketButton_; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { return vipImageView_; }
    const std::shared_ptr<ui::Label>& vipTitleLabel() const { return vipTitleLabel_; }
    const std::shared_ptr<NQCustomPopViewWithNavigator>& popViewWithNavigator() const { return popViewWithNavigator_; }

protected:
    void didMake() override;

private:
    std::shared_ptr<NQUIButton> blueButton(const ui::Rect& frame, const std::string& title);
    void showPage(const std::shared_ptr<ui::ViewController>& page);
    void closePopUp();
    void postLoginSuccess();

    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> tipLabel_;
    std::shared_ptr<NQUIButton> loginButton_, registerButton_;
    std::shared_ptr<NQAutoResizeLabel> nameLabel_;
    std::shared_ptr<ui::Label> seniorVipTimeLabel_, vipTimeLabel_;
    std::shared_ptr<NQUIButton> logoutButton_, orderRecordButton_, filmTicketButton_;
    std::shared_ptr<ui::ImageView> vipImageView_;
    std::shared_ptr<ui::Label> vipTitleLabel_;
    std::shared_ptr<NQCustomPopViewWithNavigator> popViewWithNavigator_;
    std::shared_ptr<NQUserCenterEngine> userCenterEngine_;
};
