#pragma once
// NQFinishVipPreViewController: the one page of the membership pop-up: a title line about membership (with " 已是会员 "
// and a "登录" button for a logged-out user) over the membership page. With a trial state of 1 to 4 (a preview
// ended) the title says the preview is over; with 0 (the pay button, the vouchers page) the page reads the stored
// user: a member is handed straight to the delegate's becomeVip. The login button pushes the login page (the
// navigation entry ViewControllerNavTargets::makeLoginPage); its success reloads the page as trial state 0.
//
// A logged-in user without a stored record is asked for once per appearance; a refresh that brings none shows the
// logged-out title and removes the loading view.
//
// Holds the delegate weakly; owns the membership page and its engine. Thread: main thread only.
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/PageBase/CommonPopViewController.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"
#include "ui/NQAddLoadingDelegate.h"

#include <memory>
#include <string>

class NQUserCenterEngine;
class NQVipPurchaseView;
class UserInfo;

class NQFinishVipPreViewController : public CommonPopViewController,
                                     public NQAddLoadingDelegate,
                                     public NQLoginViewControllerDelegate,
                                     public NQUserCenterEngineDelegate,
                                     public NQFinishVipPreviewDelegate {
public:
    static constexpr const char* kPreviewEndedTitle = "试看已结束,继续观看请开通会员";
    static constexpr const char* kMemberFilmTitle = "观看会员影片请开通会员";

    NQFinishVipPreViewController();
    ~NQFinishVipPreViewController() override;
    std::string className() const override { return "NQFinishVipPreViewController"; }

    std::shared_ptr<NQFinishVipPreviewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQFinishVipPreviewDelegate> d) { delegate_ = std::move(d); }
    int trialState() const { return trialState_; }
    void setTrialState(int state) { trialState_ = state; }
    bool isLoginSuccess() const { return isLoginSuccess_; }
    void setIsLoginSuccess(bool value) { isLoginSuccess_ = value; }
    const std::shared_ptr<NQVipPurchaseView>& purchaseView() const { return purchaseView_; }
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void reloadView();
    void refreshView();
    void configureTitleIsLogin(const std::string& text, bool isLogin);
    void clearViewTitle();
    // The title bar's "登录" button; null while the title has none.
    const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
    void buttonAction(ui::Button* sender);
    void getUserInfo();
    // Tells the delegate closeViewWithNothing.
    void close(bool animated);

    // NQAddLoadingDelegate, for the membership page.
    void addLoading(int loadingType) override;
    void removeLoading() override;
    // NQFinishVipPreviewDelegate: the membership page left for a channel, a detail or the player.
    void closeVipPreviewAndPlayer() override;
    void NQLoginViewControllerDidSuccess() override;
    void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& engine,
                                                      std::shared_ptr<UserInfo> info) override;

private:
    std::weak_ptr<NQFinishVipPreviewDelegate> delegate_;
    int trialState_ = 0;
    bool isLoginSuccess_ = false;
    bool userInfoAsked_ = false; // this appearance already asked for the user record
    std::shared_ptr<NQVipPurchaseView> purchaseView_;
    std::shared_ptr<UserInfo> userInfo_;
    std::shared_ptr<NQUserCenterEngine> userCenterEngine_;
    std::shared_ptr<ui::Button> loginButton_;
};
