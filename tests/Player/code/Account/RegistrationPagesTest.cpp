// The registration pages against the demo service's account routes, reached from the login page: the checks of
// both forms as tables, a phone registration with the SMS code that ends logged in, the code's 15-second guard,
// a registered number, a wrong code, and an e-mail registration that ends back on the login page.

#include "Player/code/Account/NQRegisterByEmailViewController.h"
#include "Player/code/Account/NQRegisterByPhoneViewController.h"
#include "Player/code/Account/NQRegisterViewController.h"
#include "Utility/SettingManager.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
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

// Eleven digits long, so a test can type one digit more and see it dropped. The same text is later
// expected as the stored user name.
constexpr const char* kNewMobile = "18600000001"; // the demo sends its fixed code to this range

// The static check is called without a page, and 0 means the form may be sent. The rows also fix
// the order: an empty number gives 40 and not the format's 32, and an empty password gives 40 and
// not the length's 36. An empty confirmation beside a filled password is a mismatch, 37, so the
// emptiness check does not cover that field.
TEST(RegistrationRules, ThePhoneFormsChecksInTheirOrder) {
    struct Case {
        const char* mobile;
        const char* code;
        const char* password;
        const char* confirmation;
        bool agreed;
        int alertId;
    } cases[] = {
        {"", "1", "abc123", "abc123", true, 40},
        {"13912345678", "", "abc123", "abc123", true, 40},
        {"13912345678", "1", "", "", true, 40},
        {"1391234567", "1", "abc123", "abc123", true, 32},
        {"15412345678", "1", "abc123", "abc123", true, 32},
        {"13912345678", "1", "abc12", "abc12", true, 36},                         // five characters
        {"13912345678", "1", "abcdefgh123456789", "abcdefgh123456789", true, 36}, // seventeen
        {"13912345678", "1", "abc 123", "abc 123", true, 36},
        {"13912345678", "1", "密码密码密码", "密码密码密码", true, 36},
        {"13912345678", "1", "abc123", "", true, 37},
        {"13912345678", "1", "abc123", "abc124", true, 37},
        {"13912345678", "1", "abc123", "abc123", false, 35},
        {"13912345678", "1", "abc123", "abc123", true, 0}, // any code passes: the service judges it
    };
    for (const Case& c : cases) {
        // The trace leaves out the code and the agreement, so three rows print the same text,
        // "13912345678 / abc123 / abc123": the one without a code, the unticked one and the
        // passing one. The expected id in the failure message tells them apart.
        SCOPED_TRACE(std::string(c.mobile) + " / " + c.password + " / " + c.confirmation);
        EXPECT_EQ(NQRegisterByPhoneViewController::registrationProblem(c.mobile, c.code, c.password, c.confirmation,
                                                                       c.agreed),
                  c.alertId);
    }
}

// An address needs text on both sides of the @, as "fan@" and "@demo.qiro" both give 38. The
// unticked row is valid in everything else, so 35 can only come from the agreement.
TEST(RegistrationRules, TheEmailFormsChecksInTheirOrder) {
    struct Case {
        const char* email;
        const char* password;
        const char* confirmation;
        bool agreed;
        int alertId;
    } cases[] = {
        {"", "abc123", "abc123", true, 40},
        {"fan@demo.qiro", "", "", true, 40},
        {"fan", "abc123", "abc123", true, 38},
        {"fan@", "abc123", "abc123", true, 38},
        {"@demo.qiro", "abc123", "abc123", true, 38},
        {"fan@demo.qiro", "ab", "ab", true, 36},
        {"fan@demo.qiro", "abc123", "abc1234", true, 37},
        {"fan@demo.qiro", "abc123", "abc123", false, 35},
        {"fan@demo.qiro", "abc123", "abc123", true, 0},
    };
    for (const Case& c : cases) {
        // The confirmation is not in the trace, so the mismatched, the unticked and the passing
        // row share one text here too.
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        EXPECT_EQ(NQRegisterByEmailViewController::registrationProblem(c.email, c.password, c.confirmation, c.agreed),
                  c.alertId);
    }
}

class RegistrationPagesTest : public AccountPagesTest {
protected:
    // The login page, its chooser, and the form of `row` (0 phone, 1 e-mail) on top.
    template <class Form> std::shared_ptr<Form> openForm(int row) {
        login = openLoginPage();
        // A gtest ASSERT cannot be used in a function that returns a value, so a missing page
        // comes back as null. Each test therefore has to assert the returned form before using it.
        if (!login) {
            return nullptr;
        }
        tap(*login->registerButton());
        clock.advance(1);
        auto chooser = top<NQRegisterViewController>();
        if (!chooser) {
            return nullptr;
        }
        EXPECT_EQ(chooser->lblTitle()->text(), "注册");
        const std::string rows = ui::TestDriver::dumpTree(*chooser->tableView());
        EXPECT_NE(rows.find(" 手机注册"), std::string::npos);
        EXPECT_NE(rows.find(" 邮箱注册"), std::string::npos);
        // The row is chosen through the table's delegate method and not by a tap on a cell, so the
        // test depends on the row numbers and not on the layout.
        chooser->tableViewDidSelectRowAtIndexPath(chooser->tableView().get(), {0, row});
        clock.advance(1);
        return top<Form>();
    }
    // One password goes into both fields, so the mismatch check cannot stop a form filled here.
    // The phone number is left to the caller.
    void fillPhone(NQRegisterByPhoneViewController& form, const std::string& code, const std::string& password) {
        form.textFieldAuthCode()->setText(code);
        form.textFieldPassword()->setText(password);
        form.textFieldPwdConfirm()->setText(password);
    }

    // Set by openForm and kept so that a test can check that this very page, and not a new login
    // page, is on top at the end.
    std::shared_ptr<NQLoginViewController> login;
};

TEST_F(RegistrationPagesTest, APhoneRegistrationWithTheSMSCodeEndsLoggedIn) {
    auto form = openForm<NQRegisterByPhoneViewController>(0);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->textFieldUserPhone()->isFirstResponder());
    // Typed and not set with setText, because the length limit is meant to act on the user's
    // input: twelve digits go in and the first eleven stay.
    type(*form->textFieldUserPhone(), std::string(kNewMobile) + "9");
    EXPECT_EQ(form->textFieldUserPhone()->text(), kNewMobile) << "a twelfth digit is cut";

    tap(*form->codeButton());
    // The focus moving to the code field is the sign that the request was answered, so the toast
    // is read only after this wait.
    ASSERT_TRUE(waitFor([&] { return form->textFieldAuthCode()->isFirstResponder(); }));
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), "验证码已发送");
    // The keyboard for a field of the lower form scrolls the form up; for the number, back to the top.
    clock.advance(0.5);
    EXPECT_EQ(form->viewContent()->contentOffset().y, 150);
    form->textFieldUserPhone()->becomeFirstResponder();
    clock.advance(0.5);
    EXPECT_EQ(form->viewContent()->contentOffset().y, 0);
    EXPECT_TRUE(accountLogSays(std::string("SMS code for ") + kNewMobile));

    // A second request within 15 seconds sends nothing; after them it goes through again.
    const std::size_t before = service.requestCount("/android/dynamic.php");
    // The two half seconds spent on scrolling count as well: this tap comes about 11 seconds after
    // the first request, inside the guard. The 6 seconds added below make it about 17, which is
    // past it.
    clock.advance(10);
    tap(*form->codeButton());
    // Read without waiting, since the page refuses the tap itself and no reply is involved.
    EXPECT_EQ(alertMessage(), NQRegisterByPhoneViewController::kSMSTooSoonText);
    EXPECT_EQ(service.requestCount("/android/dynamic.php"), before);
    dismissAlerts();
    clock.advance(6);
    tap(*form->codeButton());
    // One accepted tap makes two requests to this route, so the count has to grow by two. The
    // refused tap before it added none, which is why `before` is still the right base.
    ASSERT_TRUE(waitFor([&] { return service.requestCount("/android/dynamic.php") >= before + 2; }));

    fillPhone(*form, AccountRoutes::kFixedSmsCode, "abc123");
    tap(*form->registerButton());
    // Registering also logs the user in, with no second form in between. The notice marks the end
    // of that chain; the second advanced after it lets the pages go away before popUpShown is
    // asked.
    ASSERT_TRUE(waitFor([&] { return loginSuccessNotices == 1; }));
    clock.advance(1);
    EXPECT_TRUE(SM::isUserLogin());
    EXPECT_EQ(SM::userCenterUserName(), kNewMobile) << "the number as typed";
    EXPECT_EQ(SM::userCenterPassword(), "abc123");
    EXPECT_FALSE(popUpShown()) << "the page that asked for the login is on top again";
}

// Three refusals on one form, each relying on what the step before left in the fields.
TEST_F(RegistrationPagesTest, ARefusedCodeRequestOrRegistrationLeavesTheEntries) {
    auto form = openForm<NQRegisterByPhoneViewController>(0);
    ASSERT_TRUE(form);
    type(*form->textFieldUserPhone(), AccountRoutes::kPlainUserMobile);
    tap(*form->codeButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "该号码已被注册，请更换手机号");
    // A refused request must not start the 15-second guard. Were the time kept, the user would
    // have to wait before trying another number.
    EXPECT_EQ(form->lastSendSMSTime(), 0) << "the code can be asked for again at once";
    // Closed before the next attempt, so that the following wait and message belong to the new
    // alert.
    dismissAlerts();

    // A code nobody sent: the service's message; the entries stay.
    form->textFieldUserPhone()->setText("18600000002");
    // Any code that is not empty passes the form's own check, so this one reaches the service and
    // its answer has to be waited for.
    fillPhone(*form, "111111", "abc123");
    tap(*form->registerButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "验证码错误");
    EXPECT_EQ(form->textFieldAuthCode()->text(), "111111");
    EXPECT_FALSE(SM::isUserLogin());
    dismissAlerts();

    // Unticked agreement: stopped after every other check passed, nothing sent.
    const std::size_t before = service.requestCount("/android/dynamic.php");
    // The box starts out ticked, so one tap clears it. The entries kept from the refused attempt
    // still pass the other checks, which leaves the agreement as the only reason to stop.
    tap(*form->btnAgree());
    tap(*form->registerButton());
    EXPECT_EQ(alertMessage(), "请同意《悦映服务使用协议》");
    EXPECT_EQ(service.requestCount("/android/dynamic.php"), before);
}

TEST_F(RegistrationPagesTest, AnEmailRegistrationGoesBackToTheLoginPage) {
    auto form = openForm<NQRegisterByEmailViewController>(1);
    ASSERT_TRUE(form);
    type(*form->textFieldUserId(), AccountRoutes::kPlainUserEmail);
    form->textFieldPassword()->setText("abc123");
    form->textFieldPwdConfirm()->setText("abc123");
    tap(*form->registerButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "邮箱已被占用，请更换邮箱");
    EXPECT_TRUE(form->textFieldUserId()->isFirstResponder());
    dismissAlerts();

    form->textFieldUserId()->setText("newfan@demo.qiro");
    // Only the address was replaced after the refusal, so this attempt succeeds only if both
    // password fields kept their text.
    tap(*form->registerButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "注册成功");
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->title(), "提示");
    clock.advance(1);
    // Both the form and the chooser beneath it have to be gone for the login page to be on top.
    EXPECT_EQ(navigator()->topViewController(), login);
    EXPECT_FALSE(SM::isUserLogin()) << "an e-mail registration does not log in";
    EXPECT_TRUE(accountLogSays("registered"));
}

} // namespace
