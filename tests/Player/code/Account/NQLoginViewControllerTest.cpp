// The login page against the demo service's account routes, opened as the tab pages open it: a wrong then a right
// password, the form's checks, the e-mail completions, the length limits, the automatic-login box and the
// password help pages it can push.

#include "Player/code/Account/NQResetPasswordViewController.h"
#include "Player/code/PageBase/NQPopWebViewController.h"
#include "Utility/SettingManager.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Account/AccountPagesSupport.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

using accounttest::AccountPagesTest;
using demo::AccountRoutes;
using SM = SettingManager;

// The check is static and needs neither a page nor a service; it returns the id of the alert to
// show, or 0 when the form may be sent. Emptiness is judged before shape: an empty name is no
// mobile number or e-mail either, yet it gives 42 and not 43, and a name of three spaces counts as
// empty. "17012345678" has the right eleven digits and still gives 43 for its prefix, while
// "14512345678" passes.
TEST(NQLoginViewControllerRules, TheFormChecksInTheirOrder) {
    struct Case {
        const char* name;
        const char* password;
        int alertId;
    } cases[] = {
        {"", "demo1234", 42},
        {"   ", "demo1234", 42},
        {"user@demo.qiro", "", 42},
        {"", "", 42},
        {"user", "demo1234", 43},
        {"1380013800", "demo1234", 43},   // ten digits
        {"138001380001", "demo1234", 43}, // twelve
        {"17012345678", "demo1234", 43},  // no mainland mobile prefix
        {"user@", "demo1234", 43},
        {"13800138000", "x", 0}, // the password is the service's to judge
        {"user@demo.qiro", "demo1234", 0},
        {"14512345678", "demo1234", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        EXPECT_EQ(NQLoginViewController::loginProblem(c.name, c.password), c.alertId);
    }
}

TEST_F(AccountPagesTest, AWrongThenARightPasswordLogsInAndClosesThePopUp) {
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    // The page reports to the tab page that opened it, which is also the page expected on top once
    // the pop-up has closed.
    EXPECT_EQ(login->delegate().get(), static_cast<NQLoginViewControllerDelegate*>(tabPage.get()));
    EXPECT_EQ(login->lblTitle()->text(), "登录");

    type(*login->textFieldUsr(), AccountRoutes::kPlainUserMobile);
    type(*login->textFieldPwd(), "wrong-password");
    tap(*login->loginButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "用户名或密码错误");
    EXPECT_FALSE(SM::isUserLogin());
    EXPECT_TRUE(popUpShown());
    EXPECT_EQ(login->textFieldUsr()->text(), AccountRoutes::kPlainUserMobile) << "the name stays for another try";
    dismissAlerts();

    // The password field empties as it begins editing again; the return key logs in.
    login->textFieldPwd()->resignFirstResponder();
    type(*login->textFieldPwd(), AccountRoutes::kPlainUserPassword);
    EXPECT_EQ(login->textFieldPwd()->text(), AccountRoutes::kPlainUserPassword);
    login->textFieldShouldReturn(*login->textFieldPwd());
    ASSERT_TRUE(waitFor([&] { return loginSuccessNotices == 1; }));
    // The wait above covers the service's answer; this step runs what the page still has scheduled
    // on the test clock, after which the pop-up is gone.
    clock.advance(1);
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(SM::alreadyLoginUserID(), AccountRoutes::kPlainUserId);
    EXPECT_FALSE(popUpShown()) << "the tab page that asked is on top again";
    EXPECT_EQ(alertMessage(), std::nullopt);
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), "登录成功");
}

TEST_F(AccountPagesTest, BadEntriesAreRefusedBeforeAnyRequest) {
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    // Counted once the page is open, so that only the attempts below matter. The single comparison
    // at the end covers the three bad forms and the attempt without a network.
    const std::size_t before = service.requestCount("/android/dynamic.php");
    struct Case {
        const char* name;
        const char* password;
        const char* alert;
    } cases[] = {
        {"", "demo1234", "用户名或密码不能为空"},
        {"13800138000", "", "用户名或密码不能为空"},
        {"no-such-name", "demo1234", "登录名或密码不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set whole in each round, so nothing of the case before is left in the
        // form.
        login->textFieldUsr()->setText(c.name);
        login->textFieldPwd()->setText(c.password);
        login->textFieldShouldReturn(*login->textFieldPwd());
        EXPECT_EQ(alertMessage(), c.alert);
        // The alert has to go before the next round, or alertMessage() could read the old one
        // there.
        dismissAlerts();
    }
    // Without a network: the no-network prompt, nothing sent.
    reachability->setFlags(net::FakeReachability::kNone);
    // This pair passes the form check, which leaves the missing network as the only reason to send
    // nothing.
    login->textFieldUsr()->setText(AccountRoutes::kPlainUserMobile);
    login->textFieldPwd()->setText(AccountRoutes::kPlainUserPassword);
    login->loginAction();
    EXPECT_EQ(noNetworkPrompts, 1);
    EXPECT_EQ(service.requestCount("/android/dynamic.php"), before);
    EXPECT_FALSE(SM::isUserLogin());
}

// The completion list and the bouncing of the content view switch together: while the list is
// shown the content does not bounce, and it bounces again once the list is hidden.
TEST_F(AccountPagesTest, EmailCompletionsFollowTheTypedDomain) {
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    auto& name = *login->textFieldUsr();
    type(name, "fan@q");
    EXPECT_FALSE(login->tableViewRelatedEmail()->isHidden());
    ASSERT_FALSE(login->arrayFilterEmail().empty());
    for (const auto& completion : login->arrayFilterEmail()) {
        EXPECT_TRUE(completion.starts_with("fan@q")) << completion;
    }
    EXPECT_NE(ui::TestDriver::dumpTree(*login->tableViewRelatedEmail()).find(login->arrayFilterEmail().front()),
              std::string::npos)
        << "the rows show the completions";
    EXPECT_FALSE(login->viewContent()->bounces());

    // Deleting back over the "@" hides the list.
    name.deleteBackward();
    // Two deletions are needed: "fan@q" becomes "fan@", then "fan".
    name.deleteBackward();
    EXPECT_EQ(name.text(), "fan");
    EXPECT_TRUE(login->tableViewRelatedEmail()->isHidden());
    EXPECT_TRUE(login->viewContent()->bounces());

    // Choosing one fills the name and moves on to the password.
    name.insertText("@1");
    ASSERT_FALSE(login->arrayFilterEmail().empty());
    // Kept as a copy, because choosing a row changes the name that the list is filtered by.
    const std::string chosen = login->arrayFilterEmail().front();
    // Section 0, row 0 is the row of the first completion, the one copied above.
    login->tableViewDidSelectRowAtIndexPath(login->tableViewRelatedEmail().get(), {0, 0});
    EXPECT_EQ(name.text(), chosen);
    EXPECT_TRUE(login->tableViewRelatedEmail()->isHidden());
    EXPECT_TRUE(login->textFieldPwd()->isFirstResponder());
}

TEST_F(AccountPagesTest, NamesAndPasswordsAreCutToTheirLimits) {
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    // Twenty characters fill the limit exactly and must stay; the "b" after them is the first one
    // too many.
    type(*login->textFieldPwd(), std::string(20, 'a'));
    login->textFieldPwd()->insertText("b");
    EXPECT_EQ(login->textFieldPwd()->text(), std::string(20, 'a')) << "a 21st character is removed as it is typed";
    // A pasted name over 255 units is cut there, and a character outside the first plane is never split.
    type(*login->textFieldUsr(), std::string(254, 'n') + "😀");
    EXPECT_EQ(login->textFieldUsr()->text(), std::string(254, 'n'));
}

TEST_F(AccountPagesTest, TheAutomaticLoginBoxIsTheStoredSwitch) {
    // Set before the page opens, so the box has a stored value to show. The tap must then change
    // the box and the setting together.
    SM::setUserCenterAutoLoginFlag(true);
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->autoLoginBox()->isSelected());
    tap(*login->autoLoginBox());
    EXPECT_FALSE(login->autoLoginBox()->isSelected());
    EXPECT_FALSE(SM::userCenterAutoLoginFlag());
    // This shows only that the switch reached the settings file; its value is checked through the
    // accessor above.
    EXPECT_NE(settingsFileText().find(SM::kUserCenterAutoLoginFlagKey), std::string::npos);
}

TEST_F(AccountPagesTest, ThePasswordHelpPages) {
    auto login = openLoginPage();
    ASSERT_TRUE(login);
    EXPECT_NE(login->forgotButton()->titleForState(ui::ControlStateNormal).value_or("").find("demo.qiro"),
              std::string::npos);
    login->pwdForgotAction();
    clock.advance(1);
    auto help = top<NQResetPasswordViewController>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->lblTitle()->text(), "找回密码");

    // The e-mail way needs a network; the SMS way does not.
    reachability->setFlags(net::FakeReachability::kNone);
    // Row 1 is the e-mail way and row 0 the SMS way. The help page staying on top shows that the
    // prompt came instead of a new page.
    help->tableViewDidSelectRowAtIndexPath(help->tableView().get(), {0, 1});
    EXPECT_EQ(noNetworkPrompts, 1);
    EXPECT_EQ(top<NQResetPasswordViewController>(), help);
    // The network is still off here, which is what proves that the SMS page opens without one.
    help->tableViewDidSelectRowAtIndexPath(help->tableView().get(), {0, 0});
    clock.advance(1);
    auto sms = top<NQResetPasswordBySMSViewController>();
    ASSERT_TRUE(sms);
    sms->view();
    EXPECT_EQ(sms->lblTitle()->text(), "发送短信找回");
    // Brings the help page back on top for the e-mail way; without animation, no clock step is
    // needed.
    navigator()->popViewControllerAnimated(false);

    reachability->setFlags(net::FakeReachability::kWifi);
    help->tableViewDidSelectRowAtIndexPath(help->tableView().get(), {0, 1});
    clock.advance(1);
    auto web = top<NQPopWebViewController>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->requestUrl(), service.baseURL() + "/user/backpwdemail");
    // The web view is tested for null on each turn, since the wait may begin before it exists. The
    // title shows that the page really loaded, beyond the address being right.
    ASSERT_TRUE(waitFor([&] { return web->webView() && web->webView()->pageTitle() == "邮箱找回"; }));
}

} // namespace
