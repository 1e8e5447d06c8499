/*
 * Picks the pop-up's title line from the trial state and the stored user, then has the purchase
 * view load beneath it. Appearing, a successful login and the engine's answer all lead to
 * reloadView, which passes a non-zero trial state to refreshView and otherwise works from the
 * stored record. A missing record is asked for, and the answer runs reloadView again, so
 * userInfoAsked_ is what keeps the two from calling each other without end. The purchase view
 * reports loading and leaving to this page, which passes the leaving on to its own delegate.
 */
#include "Player/code/Membership/NQFinishVipPreViewController.h"

#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Membership/MembershipViewParts.h"
#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {} // namespace

NQFinishVipPreViewController::NQFinishVipPreViewController() = default;
NQFinishVipPreViewController::~NQFinishVipPreViewController() = default;

void NQFinishVipPreViewController::loadView() {
    CommonPopViewController::loadView();
    view()->setBackgroundColor(ui::Color::clearColor());
    view()->setClipsToBounds(true);
    lblTitle()->setText("");
    purchaseView_ = ns::make<NQVipPurchaseView>(ui::Rect(20, 12, 657, 518));
    // Both delegates are weak references: the page owns the purchase view, so a strong one back
    // would keep the pair alive for good.
    purchaseView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
    purchaseView_->setVipDelegate(ns::weakSelf<NQFinishVipPreviewDelegate>(this));
    viewContent()->addSubview(purchaseView_);
    viewContent()->setScrollEnabled(false);
}

void NQFinishVipPreViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    // Must be cleared before reloadView, which tests it; this is what lets a new appearance ask
    // again after an earlier one got no record.
    userInfoAsked_ = false;
    reloadView();
}

void NQFinishVipPreViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    // A user record still on its way would otherwise leave the loading view up after the page has
    // gone.
    removeLoading();
}

void NQFinishVipPreViewController::reloadView() {
    // A non-zero state settles the title by itself, so the stored user is not read and becomeVip
    // is not reached from here.
    if (trialState_ != 0) {
        refreshView();
        return;
    }
    if (SettingManager::isUserLogin()) {
        userInfo_ = UserInfo::fromDictionary(SettingManager::userCenterUserInfo());
        if (!userInfo_) {
            // With no record, the first pass asks and returns before any title is built; the
            // answer brings a second pass, which finds the flag set and goes on to the logged-out
            // title.
            if (!userInfoAsked_) {
                if (!userCenterEngine_) {
                    userCenterEngine_ = NQUserCenterEngine::userCenterEngine();
                    userCenterEngine_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
                }
                if (NetworkReachability::connectedToNetwork()) {
                    // Set before the request, so that even an answer delivered from inside
                    // getUserInfo would find it set and not ask again.
                    userInfoAsked_ = true;
                    getUserInfo();
                }
                return;
            }
            // The refresh brought no record: the page reads as logged out rather than asking again.
            removeLoading();
            configureTitleIsLogin(kMemberFilmTitle, false);
        } else if (userInfo_->isvip()) {
            // For a member neither the title nor the purchase view is loaded, since the delegate
            // takes over from here.
            if (auto d = delegate()) {
                d->becomeVip();
            }
            return;
        } else {
            configureTitleIsLogin(kMemberFilmTitle, true);
        }
    } else {
        configureTitleIsLogin(kMemberFilmTitle, false);
    }
    purchaseView_->loadViewWithType(0);
}

// States 1 and 2 get the title with the login button, 3 and 4 the one without. Any other value, 5
// for example, shrinks the page to an empty frame and loads nothing.
void NQFinishVipPreViewController::refreshView() {
    if (trialState_ == 1 || trialState_ == 2) {
        configureTitleIsLogin(kPreviewEndedTitle, false);
    } else if (trialState_ == 3 || trialState_ == 4) {
        configureTitleIsLogin(kPreviewEndedTitle, true);
    } else {
        view()->setFrame(ui::Rect());
        return;
    }
    purchaseView_->loadViewWithType(0);
}

void NQFinishVipPreViewController::clearViewTitle() {
    // The list is copied first because each removal changes the one the title view holds. The
    // close button goes too, so whoever clears the title has to put it back.
    const auto subviews = viewTitle()->subviews();
    for (const auto& view : subviews) {
        view->removeFromSuperview();
    }
    loginButton_.reset();
}

void NQFinishVipPreViewController::configureTitleIsLogin(const std::string& text, bool isLogin) {
    clearViewTitle();
    const double barHeight = kTitleBarHeight;
    double x = 20;
    // Places one run of text at x, centred on the bar's height, and moves x past it. A first piece
    // 100 wide starts at 20 and leaves x at 120 for the next, so the calls must follow reading
    // order.
    auto piece = [&](const std::string& words, const ui::Color& colour) {
        auto label = membership_views::fittedLabel(words, 15, colour, ui::TextAlignment::Left);
        const ui::Size size = label->frame().size;
        label->setFrame(ui::Rect(x, (barHeight - size.height) / 2, size.width, size.height));
        x += size.width;
        viewTitle()->addSubview(label);
    };
    piece(text + ",开通会员每月获赠", palette::greyText());
    piece("20", ui::Color::rgb255(246, 135, 3));
    piece("张观影券.", palette::greyText());
    if (!isLogin) {
        piece(" 已是会员 ", palette::brandBlue());
        // x now stands at the right edge of the last piece, so the button follows the words
        // whatever their width.
        auto button = std::make_shared<NQUIButton>(ui::Rect(x, 9.5, 52, 26));
        button->setBackgroundColor(ui::Color::clearColor());
        button->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
        button->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
        button->setTitleForState(std::string("登录"), ui::ControlStateNormal);
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { buttonAction(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
        viewTitle()->addSubview(button);
        loginButton_ = button;
    }
    // Added again each time because clearViewTitle took it out, and last so that it lies above the
    // text.
    viewTitle()->addSubview(btnClose());
}

void NQFinishVipPreViewController::buttonAction(ui::Button* /*sender*/) {
    const auto& make = ViewControllerNavManager::targets().makeLoginPage;
    auto nav = navigationController();
    if (!make || !nav) {
        ns::log::info("membership: no login page to open");
        return;
    }
    if (auto login = make(ns::weakSelf<NQLoginViewControllerDelegate>(this))) {
        nav->pushViewController(login, true);
    }
}

// Needs userCenterEngine_ to exist; reloadView makes it before calling.
void NQFinishVipPreViewController::getUserInfo() {
    addLoading(0);
    userCenterEngine_->getUserInfo();
}

void NQFinishVipPreViewController::NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& /*engine*/,
                                                                                std::shared_ptr<UserInfo> info) {
    // With trial state 0 and a logged-in user this value is soon replaced: reloadView reads the
    // record from SettingManager again, so the stored one decides what is shown.
    userInfo_ = std::move(info);
    // The record came (or not): the wait is over whatever it says.
    removeLoading();
    reloadView();
}

// The purchase view calls this through NQAddLoadingDelegate; forwarding to the base class makes
// its wait appear as this page's own loading view.
void NQFinishVipPreViewController::addLoading(int loadingType) {
    CommonPopViewController::addLoading(loadingType);
}

void NQFinishVipPreViewController::removeLoading() {
    CommonPopViewController::removeLoading();
}

void NQFinishVipPreViewController::close(bool /*animated*/) {
    if (auto d = delegate()) {
        d->closeViewWithNothing();
    }
}

void NQFinishVipPreViewController::closeVipPreviewAndPlayer() {
    if (auto d = delegate()) {
        d->closeVipPreviewAndPlayer();
    }
}

void NQFinishVipPreViewController::NQLoginViewControllerDidSuccess() {
    // Popping the login page or becomeVip may drop the last outside owner of this page, so a
    // reference is held until the notification has been posted.
    const auto keep = weak_from_this().lock();
    isLoginSuccess_ = true;
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
    // Has to precede reloadView: with the old state 1 to 4 the preview-ended title would return,
    // and a user who logs in as a member would not reach becomeVip.
    trialState_ = 0;
    reloadView();
    ns::NotificationCenter::shared()->post(kUserLoginSuccessNotification);
}
