// The user panel hosted as the my page hosts it (181 x 282): the logged-out look, a member's and a non-member's
// looks with the voucher count, the pages its buttons open, the stored record when the refresh fails, and the
// logout after its confirmation.

#include "Player/code/Membership/NQUserInfoView.h"

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/Account/NQRegisterViewController.h"
#include "Player/code/Membership/MyVoucherViewController.h"
#include "Player/code/Membership/NQUserOrderRecordViewController.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;

// Puts the panel into a window and reads its labels, buttons and frames. The login state is the
// input: a test logs in, or stays logged out, before hosted() builds the panel, because the panel
// starts out from the state it finds. With a login the panel sends a query, so those tests wait
// for a visible sign or a logged request before they check the rest. Taps are sent straight to the
// buttons, and the page that follows is read from the top of the panel's pop-up navigator.
class UserPanelTest : public MembershipTest {
protected:
    // Creation and adding to the window both happen here, so anything the panel should find at its
    // start, such as a login or expired tickets, has to be arranged before the call.
    std::shared_ptr<NQUserInfoView> hosted() {
        auto panel = ns::make<NQUserInfoView>(ui::Rect(0, 0, 181, 282));
        auto page = window->rootViewController()->view();
        page->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
        page->addSubview(panel);
        return panel;
    }
    // A button without a title gives an empty string, so a waitFor on the title goes on polling
    // instead of reading an empty optional.
    static std::string title(const NQUIButton& button) {
        return button.titleForState(ui::ControlStateNormal).value_or("");
    }
};

TEST_F(UserPanelTest, LoggedOutItInvitesToLogInOrRegister) {
    auto panel = hosted();
    EXPECT_FALSE(panel->loginButton()->isHidden());
    EXPECT_FALSE(panel->registerButton()->isHidden());
    EXPECT_TRUE(panel->logoutButton()->isHidden());
    EXPECT_TRUE(panel->filmTicketButton()->isHidden());
    EXPECT_EQ(panel->tipLabel()->text(), NQUserInfoView::kLoggedOutTip);
    // Both buttons are centred: (181 - 120) / 2 = 30.5. The login button ends at 190 + 34 = 224,
    // which leaves 10 points to the register button at 234.
    EXPECT_EQ(panel->registerButton()->frame(), ui::Rect(30.5, 234, 120, 34));
    EXPECT_EQ(panel->loginButton()->frame(), ui::Rect(30.5, 190, 120, 34));
    snapshot("user-panel-logged-out.png", 20, 20);
    // Counted before the first tap, since the pages behind the buttons may send requests of their
    // own.
    EXPECT_EQ(service.requestLog().size(), 0u);

    panel->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The cast gives null for a page of another class, so this checks which page is on top and not
    // merely that there is one.
    EXPECT_TRUE(std::dynamic_pointer_cast<NQLoginViewController>(
        panel->popViewWithNavigator()->navController()->topViewController()));
    panel->registerButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(std::dynamic_pointer_cast<NQRegisterViewController>(
        panel->popViewWithNavigator()->navController()->topViewController()));
}

TEST_F(UserPanelTest, AMemberSeesTheBadgeTheEndDateAndTheVoucherCount) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    auto panel = hosted();
    // The count comes with an answer from the service, so the title is what the test waits for
    // before it looks at the rest of the panel.
    ASSERT_TRUE(waitFor([&] { return title(*panel->filmTicketButton()) == "我的观影券(12)"; }));
    EXPECT_TRUE(panel->loginButton()->isHidden());
    EXPECT_FALSE(panel->logoutButton()->isHidden());
    EXPECT_EQ(panel->nameLabel()->text(), "悦映达人");
    EXPECT_TRUE(panel->tipLabel()->isHidden());
    EXPECT_FALSE(panel->vipTitleLabel()->isHidden());
    EXPECT_EQ(panel->vipTitleLabel()->text(), "会员TV版");
    // Both packages end together: only the TV line, 10 + 15 under a one-line name.
    EXPECT_FALSE(panel->seniorVipTimeLabel()->isHidden());
    EXPECT_TRUE(panel->vipTimeLabel()->isHidden());
    // rfind with position 0 can match only at the start, which makes this a test of the prefix;
    // the date after it is left out of the comparison.
    EXPECT_EQ(panel->seniorVipTimeLabel()->text().rfind("TV版套餐 至", 0), 0u);
    EXPECT_DOUBLE_EQ(panel->seniorVipTimeLabel()->frame().minY(), panel->nameLabel()->frame().maxY() + 25);
    EXPECT_EQ(requestsWith("act=queryServlet"), 1u);
    EXPECT_EQ(requestsWith("uname=demo_member"), 1u);
    snapshot("user-panel-member.png", 20, 20);

    panel->orderRecordButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(std::dynamic_pointer_cast<NQUserOrderRecordViewController>(
        panel->popViewWithNavigator()->navController()->topViewController()));
    panel->filmTicketButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto vouchers = std::dynamic_pointer_cast<MyVoucherViewController>(
        panel->popViewWithNavigator()->navController()->topViewController());
    ASSERT_TRUE(vouchers);
    // The cast brings the panel to the delegate's type, so that both sides point at the same base
    // part of the object; the address of the whole panel could differ from it.
    EXPECT_EQ(vouchers->delegate().get(), static_cast<MyVoucherViewControllerDelegate*>(panel.get()));
}

TEST_F(UserPanelTest, ANonMemberSeesTheMembershipHint) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return requestsWith("act=queryServlet") == 1; }));
    // A logged request does not mean that its answer has been handled, so the hint needs a wait of
    // its own before the frames are read.
    ASSERT_TRUE(waitFor([&] { return panel->tipLabel()->text() == NQUserInfoView::kNoMemberTip; }));
    EXPECT_TRUE(panel->vipTimeLabel()->isHidden());
    EXPECT_TRUE(panel->vipTitleLabel()->isHidden());
    // The hint stands 15 points under the name, where the member's end date in the test above
    // stands 25 under it.
    EXPECT_DOUBLE_EQ(panel->tipLabel()->frame().minY(), panel->nameLabel()->frame().maxY() + 15);
    EXPECT_EQ(title(*panel->filmTicketButton()), "我的观影券(0)");
}

TEST_F(UserPanelTest, AFailedRefreshShowsTheStoredRecord) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    // The order matters: the login has to succeed first so that there is a record to fall back on,
    // and the tickets have to be gone before the panel sends its query.
    accounts->expireTickets(); // the refresh answers "status" 0: no record
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return requestsWith("act=queryServlet") == 1; }));
    EXPECT_FALSE(panel->logoutButton()->isHidden());
    EXPECT_EQ(panel->nameLabel()->text(), "悦映达人");
    EXPECT_TRUE(panel->loginButton()->isHidden());
}

TEST_F(UserPanelTest, LogoutAsksFirstThenClearsTheLogin) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return !panel->logoutButton()->isHidden(); }));
    int logouts = 0;
    // Declared after the counter, so it is destroyed before the variable that its lambda refers
    // to.
    const auto subscription =
        ns::NotificationCenter::shared()->addObserver(kLogoutNotification, nullptr, [&](const ns::Notification&) {
            ++logouts;
            EXPECT_FALSE(SettingManager::isUserLogin()); // cleared before the notice
        });
    panel->logoutButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "确定注销吗");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0)); // "取消"
    // The clock moves on before the check, so a logout that followed the cancelled alert with a
    // short delay would be noticed too.
    clock.advance(1);
    EXPECT_TRUE(SettingManager::isUserLogin());
    panel->logoutButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1)); // "确定"
    clock.advance(1);
    EXPECT_FALSE(SettingManager::isUserLogin());
    // One notice for two taps on the logout button: the cancelled one posted nothing.
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(panel->loginButton()->isHidden());
    EXPECT_TRUE(panel->logoutButton()->isHidden());
}

} // namespace
