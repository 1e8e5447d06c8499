// The user centre panel hosted on a page, against the demo account service: the login form and its checks, a
// login through it, the three sections switching (the account with the member's record, the membership view, the
// consumption records of the service), the account edits and their local checks, the logout, and the reload strip
// without network.

#include "Player/code/Membership/NQUserCenterView.h"

#include "Player/code/Account/NQRegisterViewController.h"
#include "Player/code/Account/NQThirdPartyLoginViewController.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Membership/NQPayOrderViewController.h"
#include "Player/code/Membership/NQUserCenterOrderCell.h"
#include "Player/code/Membership/NQUserCenterVIPViewController.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;

// The page that places the panel: it counts the loading the panel asks for.
class LoadingHost : public NQAddLoadingDelegate {
public:
    // Records the type and counts the request as open; the tests read the types in the order they
    // were asked for, with front() as the first and back() as the latest.
    void addLoading(int loadingType) override {
        shown.push_back(loadingType);
        ++open;
    }
    // Sets the count to zero instead of subtracting one, so one removal ends however many requests
    // came before it. An open count of 0 therefore means that nothing was asked for since the last
    // removal.
    void removeLoading() override { open = 0; }
    std::vector<int> shown;
    int open = 0;
};

// Fixture for the panel's tests. It installs process-wide hooks for alert texts and the no-network
// prompt, hosts a panel on the window's root page, and wraps the usual user actions. Tests that
// want the account section call logIn before hosted(); the others start on the login form.
class UserCentreTest : public MembershipTest {
protected:
    void SetUp() override {
        MembershipTest::SetUp();
        // The built-in texts: these tests never load the server's.
        AlertTexts::install([](int id) { return NQAlertMsgManager::getNQLocalAlertMsgByAlertID(id); },
                            [](int) { return std::optional<std::string>(); });
        // The hook captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed; a later prompt would otherwise write to a dead counter.
        NetworkReachability::setOutOfServicePrompt([this](bool) { ++noNetworkPrompts; });
    }
    // Undoes SetUp with the base class last: open alerts are answered first, while the texts and
    // the prompt hook are still in place, then both hooks are emptied so that nothing carries over
    // into the next test.
    void TearDown() override {
        closeAlerts();
        NetworkReachability::setOutOfServicePrompt({});
        AlertTexts::install({}, {});
        MembershipTest::TearDown();
    }
    // Builds the panel at 843 x 669, the size the expected frames below are worked out from, and
    // makes it appear.
    std::shared_ptr<NQUserCenterView> hosted() {
        auto panel = ns::make<NQUserCenterView>(ui::Rect(90, 50, 843, 669));
        auto page = window->rootViewController()->view();
        page->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
        page->addSubview(panel);
        // Attached before the appearance call, so that loading asked for during that call is
        // recorded by the host as well.
        panel->setLoadingDelegate(host);
        panel->userCenterViewWillAppear();
        return panel;
    }
    // Message of the last alert in the visible list, or an empty string when there is none.
    // Comparing with "" is thus how a test states that no alert came up.
    static std::string topAlertText() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
    // Closes every alert, answering each with its first button.
    static void closeAlerts() {
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
    }
    // A tap on the bar's cell of the section.
    void select(NQUserCenterView& panel, int section) {
        // The bar needs its final layout before a tap is aimed at a position inside it.
        window->layoutIfNeeded();
        // Cells are 250 wide, so the tap lands in the middle of one: section 0 at x = 125, section
        // 1 at 250 + 125 = 375.
        driver.tap(*panel.categoryMatrixView(), ui::Point{250.0 * section + 125, 18});
        // Moves the test clock on half a second, so that timed work started by the tap can run
        // before the test looks at the result.
        clock.advance(0.5);
    }
    // Asks the panel for the cell directly, as the table would, so the row need not be drawn or
    // scrolled into view. Index 0 is the header and orders start at 1; a cell of another type
    // gives null.
    std::shared_ptr<NQUserCenterOrderCell> row(NQUserCenterView& panel, int index) {
        return std::dynamic_pointer_cast<NQUserCenterOrderCell>(
            panel.tableViewCellForRowAtIndexPath(panel.orderTableView().get(), {0, index}));
    }
    // Fires the button's touch-up actions directly instead of tapping at a position, so layout and
    // overlapping views play no part.
    void press(ui::Button& button) { button.sendActionsForControlEvents(ui::ControlEventTouchUpInside); }
    // The account section's fields exist once its tables drew their rows.
    void drawTables(NQUserCenterView& panel) {
        // Reloading alone leaves the rows to the next layout pass, so the layout is forced here.
        // Call this again after the record changes, before reading the fields.
        for (const auto& table : {panel.bindTableView(), panel.editTableView()}) {
            table->reloadData();
            table->layoutIfNeeded();
        }
    }

    std::shared_ptr<LoadingHost> host = std::make_shared<LoadingHost>();
    // Starts at zero for each test, because the framework builds a new fixture object every time.
    int noNetworkPrompts = 0;
};

// Walks the form without ever logging in: first the visible parts, then completion and length
// limits, and last the refusals, which must leave no login request in the log.
TEST_F(UserCentreTest, LoggedOutTheLoginFormChecksBeforeAnyRequest) {
    auto panel = hosted();
    EXPECT_FALSE(panel->unloginView()->isHidden());
    EXPECT_TRUE(panel->categoryMatrixView()->isHidden());
    EXPECT_TRUE(panel->userInfoView()->isHidden());
    EXPECT_TRUE(panel->orderTableView()->isHidden());
    EXPECT_TRUE(panel->vipView()->isHidden());
    // Centred across the panel: (843 - 520) / 2 leaves 161.5 on either side.
    EXPECT_EQ(panel->tableViewLogin()->frame(), ui::Rect((843 - 520) / 2.0, 138, 520, 92));
    snapshot("user-centre-old-login.png", 400, 200);

    // Completions follow the typed domain; without "@" the list hides.
    panel->textFieldUsr()->setText("someone@q");
    // The text is set by code, so the change handler is called by hand to stand for typing.
    panel->textFieldChange(*panel->textFieldUsr());
    EXPECT_FALSE(panel->tableViewRelatedEmail()->isHidden());
    for (const auto& completion : panel->arrayFilterEmail()) {
        // With start position 0, rfind can match at the very beginning and nowhere else, which
        // makes this a prefix test.
        EXPECT_EQ(completion.rfind("someone@q", 0), 0u) << completion;
    }
    panel->textFieldUsr()->setText("someone");
    panel->textFieldChange(*panel->textFieldUsr());
    EXPECT_TRUE(panel->tableViewRelatedEmail()->isHidden());

    // Length limits of the two fields.
    panel->textFieldUsr()->setText(std::string(300, 'a'));
    panel->textFieldChange(*panel->textFieldUsr());
    // 300 characters go in and 255 stay; the password below is cut from 25 to 20.
    EXPECT_EQ(panel->textFieldUsr()->text().size(), 255u);
    panel->textFieldPwd()->setText(std::string(25, 'p'));
    panel->textFieldChange(*panel->textFieldPwd());
    EXPECT_EQ(panel->textFieldPwd()->text().size(), 20u);

    // Refused locally: a blank password (42), a name neither address nor number (43), and no network.
    struct Case {
        const char* name;
        const char* password;
        bool online;
        std::string alert;
    };
    // The first two cases are online, so their refusal comes from the input. The third has a
    // well-formed number and password, so the missing network is what stops it; its expected alert
    // is empty because that refusal goes through the prompt hook instead.
    const Case cases[] = {
        {"13900139000", "", true, "用户名或密码不能为空"},
        {"not-a-name", "secret12", true, "登录名或密码不正确"},
        {"13900139000", "vip12345", false, ""},
    };
    for (const Case& c : cases) {
        reachability->setFlags(c.online ? net::ReachabilityReachable : net::FakeReachability::kNone);
        panel->textFieldUsr()->setText(c.name);
        panel->textFieldPwd()->setText(c.password);
        press(*panel->loginButton());
        EXPECT_EQ(topAlertText(), c.alert) << c.name;
        // Needed between cases: a leftover alert would be read as the next one's answer, and the
        // third case expects none.
        closeAlerts();
    }
    // Exactly one of the three cases was offline, so the two input refusals must not have raised
    // the network prompt.
    EXPECT_EQ(noNetworkPrompts, 1);
    EXPECT_EQ(requestsWith("act=newLogin"), 0u);
}

// Follows a login from the pressed button to the filled account section. The service answers
// later, so the section and the validity line are waited for separately before their contents are
// checked.
TEST_F(UserCentreTest, ALoginThroughTheFormOpensTheAccountWithTheMembersRecord) {
    reachability->setFlags(net::ReachabilityReachable);
    auto panel = hosted();
    panel->textFieldUsr()->setText(demo::AccountRoutes::kMemberMobile);
    panel->textFieldPwd()->setText(demo::AccountRoutes::kMemberPassword);
    press(*panel->loginButton());
    ASSERT_TRUE(waitFor([&] { return !panel->userInfoView()->isHidden(); }));
    EXPECT_TRUE(panel->unloginView()->isHidden());
    EXPECT_FALSE(panel->categoryMatrixView()->isHidden());
    EXPECT_EQ(panel->userNameLabel()->text(), "悦映达人");
    EXPECT_FALSE(panel->vipImageView()->isHidden());
    // The left edge has just a lower bound, 268 + 6 = 274, while the top edge is exact.
    EXPECT_GT(panel->vipImageView()->frame().minX(), 268 + 6);
    EXPECT_DOUBLE_EQ(panel->vipImageView()->frame().minY(), 5);
    ASSERT_TRUE(waitFor([&] { return !panel->vipCancelTimeLabel()->isHidden(); }));
    // Checks the prefix and leaves the date after it open.
    EXPECT_EQ(panel->vipCancelTimeLabel()->text().rfind("会员有效期: ", 0), 0u);
    EXPECT_EQ(panel->vipCancelTimeLabel()->frame(), ui::Rect(268, 40, 390, 30));
    // The loading shown for the login must have been taken away again by now.
    EXPECT_EQ(host->open, 0);
    EXPECT_EQ(host->shown.front(), 0);
    // Three sections are offered; a member renews.
    EXPECT_EQ(panel->matrixViewNumberOfCellsInSection(panel->categoryMatrixView().get(), 0), 3);
    EXPECT_EQ(panel->categoryTitle(1), "悦映会员续费");
    drawTables(*panel);
    ASSERT_TRUE(panel->editingMobile());
    EXPECT_EQ(panel->editingMobile()->text(), demo::AccountRoutes::kMemberMobile);
    clock.advance(5); // the login's toast closes
    EXPECT_EQ(panel->editingEmail()->text(), demo::AccountRoutes::kMemberEmail);
    EXPECT_TRUE(snapshot("user-centre-old-account.png", 700, 300));
}

// One long visit through the sections in order: account, membership, records, account, records.
// The request counts build on each other, so a step added in between can change the later numbers.
TEST_F(UserCentreTest, TheSectionsSwitchBetweenAccountMembershipAndRecords) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    auto panel = hosted();
    // The record arrives asynchronously; switching sections before it is there would test a
    // different state.
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    EXPECT_FALSE(panel->userInfoView()->isHidden());

    select(*panel, NQUserCenterView::kMembership);
    EXPECT_EQ(panel->categorySelectedIndex(), 1);
    EXPECT_FALSE(panel->vipView()->isHidden());
    EXPECT_TRUE(panel->userInfoView()->isHidden());
    EXPECT_TRUE(panel->orderTableView()->isHidden());
    EXPECT_EQ(panel->vipView()->selectedVipType(), 0);
    EXPECT_FALSE(panel->vipView()->privilegeView()->privileges().empty());
    EXPECT_TRUE(snapshot("user-centre-old-membership.png", 400, 300));

    select(*panel, NQUserCenterView::kRecords);
    EXPECT_TRUE(panel->vipView()->isHidden());
    // The table stays hidden until the orders are answered, so its appearance marks the point from
    // which frame and rows can be checked.
    ASSERT_TRUE(waitFor([&] { return !panel->orderTableView()->isHidden(); }));
    EXPECT_EQ(requestsWith("act=sale"), 1u);
    EXPECT_EQ(requestsWith("status=2"), 1u);
    EXPECT_EQ(requestsWith("day=0"), 1u);
    // Two orders and the header row: 46 x 3.
    EXPECT_EQ(panel->orderTableView()->frame(), ui::Rect(47, 106, 750, 138));
    ASSERT_EQ(panel->orderTableView()->numberOfRowsInSection(0), 3);
    auto header = row(*panel, 0);
    EXPECT_EQ(header->thirdLabel()->text(), "订单号");
    EXPECT_TRUE(header->actionButton()->isHidden());
    // e = (750 - 90) / 5 = 132: columns at 10, 142, 241, 439 and 538.
    EXPECT_EQ(header->fourthLabel()->frame(), ui::Rect(439, 0, 99, 46));
    EXPECT_EQ(header->fifthLabel()->frame(), ui::Rect(538, 0, 132, 46));
    auto month = row(*panel, 1);
    EXPECT_EQ(month->firstLabel()->text(), "高级会员1个月");
    EXPECT_EQ(month->secondLabel()->text(), "￥30.00");
    EXPECT_EQ(month->fourthLabel()->text(), "已支付");
    EXPECT_EQ(month->fifthLabel()->text().size(), 16u); // "yyyy-MM-dd HH:mm"
    EXPECT_FALSE(month->actionButton()->isHidden());
    // The tag tells the panel which action the row's button stands for; further down the same
    // button is retagged to reach the payment.
    EXPECT_EQ(month->actionButton()->tag(), NQUserCenterView::kPlayTag);
    EXPECT_EQ(month->actionButton()->frame(), ui::Rect(750 - 62, 10, 52, 26));
    auto film = row(*panel, 2); // its two days ran out: neither paid nor payable here
    EXPECT_EQ(film->fourthLabel()->text(), "未支付");
    EXPECT_TRUE(film->actionButton()->isHidden());
    EXPECT_TRUE(snapshot("user-centre-old-records.png", 300, 200));

    press(*month->actionButton());
    clock.advance(1);
    // Has to stop the test when nothing was opened, because back() on an empty list is undefined.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().what, "play");
    EXPECT_EQ(opened.back().playFrom, 8);

    // Back to the account: asked again; each visit of the records asks again.
    const std::size_t before = requestsWith("act=getUserByTk");
    select(*panel, NQUserCenterView::kAccount);
    EXPECT_TRUE(panel->orderTableView()->isHidden());
    ASSERT_TRUE(waitFor([&] { return requestsWith("act=getUserByTk") == before + 1; }));
    select(*panel, NQUserCenterView::kRecords);
    EXPECT_TRUE(waitFor([&] { return requestsWith("act=sale") == 2; }));

    auto paidRow = row(*panel, 1);
    // An unpaid row's button, were it pressed, opens the order's payment.
    paidRow->actionButton()->setTag(NQUserCenterView::kPayTag);
    panel->consumeAction(*paidRow->actionButton());
    ASSERT_TRUE(panel->payPopUp());
    // The first controller on the pop-up's navigation stack shows which page was opened.
    EXPECT_TRUE(std::dynamic_pointer_cast<NQPayOrderViewController>(
        panel->payPopUp()->navController()->viewControllers().front()));
}

// A plain user with no orders, first offline and then online: the offline visit shows the strip
// and sends nothing, and the reload ends in the tip text instead of a table.
TEST_F(UserCentreTest, WithoutOrdersTheRecordsSayNoneAndWithoutNetworkTheStripReloads) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    EXPECT_TRUE(panel->vipImageView()->isHidden());
    EXPECT_TRUE(panel->vipCancelTimeLabel()->isHidden());
    EXPECT_EQ(panel->categoryTitle(1), "开通悦映会员");

    // Cut after the record has arrived, so the one prompt counted below comes from opening the
    // records.
    reachability->setFlags(net::FakeReachability::kNone);
    select(*panel, NQUserCenterView::kRecords);
    EXPECT_EQ(noNetworkPrompts, 1);
    ASSERT_TRUE(panel->viewRequestFail());
    EXPECT_FALSE(panel->viewRequestFail()->isHidden());
    EXPECT_TRUE(panel->orderTableView()->isHidden());
    EXPECT_EQ(requestsWith("act=sale"), 0u);

    reachability->setFlags(net::ReachabilityReachable);
    // Takes no section: the panel repeats the request of the section it is on. The strip must be
    // gone as soon as the call returns, while the tip waits for the answer.
    panel->reloadFailRequestData();
    EXPECT_TRUE(panel->viewRequestFail()->isHidden());
    ASSERT_TRUE(waitFor([&] { return !panel->tipLabel()->isHidden(); }));
    EXPECT_EQ(panel->tipLabel()->text(), NQUserCenterView::kNoRecordsText);
    EXPECT_TRUE(panel->orderTableView()->isHidden());
}

// Covers a late answer: the orders may be stored, but they must not bring up the table or the tip
// once another section is selected.
TEST_F(UserCentreTest, RecordsAnsweredAfterTheUserLeftTheSectionShowNothingOverTheAccount) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    // Both switches are made in code with no wait between them, so the records request is still
    // unanswered when the account is selected again.
    panel->setCategorySelectedIndex(NQUserCenterView::kRecords);
    panel->setCategorySelectedIndex(NQUserCenterView::kAccount);
    // Waiting for consumeData proves that the late answer really came in; without it the checks
    // below could pass simply because nothing had arrived yet.
    ASSERT_TRUE(waitFor([&] { return panel->consumeData() != nullptr && panel->userInfoView()->isHidden() == false; }));
    EXPECT_TRUE(panel->orderTableView()->isHidden());
    EXPECT_TRUE(panel->tipLabel()->isHidden());
    EXPECT_EQ(host->open, 0);
}

// The pages are opened from the form first. The external login is then imitated by handing
// loginSuccessed an answer, so no external page has to run.
TEST_F(UserCentreTest, RegistrationAndTheExternalAccountsOpenTheirPagesAndTheirLoginOpensTheAccount) {
    auto panel = hosted();
    press(*panel->registerButton());
    ASSERT_TRUE(panel->loginView());
    EXPECT_TRUE(std::dynamic_pointer_cast<NQRegisterViewController>(
        panel->loginView()->navController()->viewControllers().front()));
    // Closes the registration page without animation before the next button opens its own.
    panel->loginView()->close(false);
    press(*panel->sinaWeiboButton());
    ASSERT_TRUE(panel->thirdpartyLoginNavView());
    auto weibo = std::dynamic_pointer_cast<NQThirdPartyLoginViewController>(
        panel->thirdpartyLoginNavView()->navController()->viewControllers().front());
    ASSERT_TRUE(weibo);
    EXPECT_EQ(weibo->loginType(), NQThirdPartyLoginViewController::kSinaWeibo);

    // The callback page's answer: the member's record and a token the service issued. A password of an
    // earlier login is dropped.
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    // Built from what logIn has just stored, so the record and the token belong together and the
    // service accepts the requests that follow.
    const ns::Value answer = ns::Value::dictionaryOf({{"status", "1"},
                                                      {"bean", SettingManager::userCenterUserInfo()},
                                                      {"sso_tk", SettingManager::userCenterTVToken()}});
    // A precondition: unless a password is stored here, its absence after the call would prove
    // nothing.
    ASSERT_TRUE(SettingManager::userCenterPassword().has_value());
    panel->loginSuccessed(answer);
    EXPECT_FALSE(SettingManager::userCenterPassword().has_value());
    EXPECT_TRUE(panel->unloginView()->isHidden());
    ASSERT_TRUE(waitFor([&] { return !panel->userInfoView()->isHidden(); }));
    EXPECT_EQ(panel->userNameLabel()->text(), "悦映达人");
}

TEST_F(UserCentreTest, TheKeyboardShortensTheAccountSectionWhileAnEditedFieldHasIt) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    drawTables(*panel);
    // Editing has to be switched on first, because the fields refuse the focus while the account
    // is merely viewed.
    press(*panel->editButton());
    ASSERT_TRUE(panel->editingPwdConfirm()->becomeFirstResponder());
    // 669 - 81 - (352 - 55): the keyboard's landscape height less the bottom bar it covers anyway.
    clock.advance(1);
    EXPECT_DOUBLE_EQ(panel->userInfoView()->frame().height(), 291);
    // The panel notes which field is being edited; the confirmation field is number 3.
    EXPECT_EQ(panel->currentEditingUserInfo(), 3);
    panel->editingPwdConfirm()->resignFirstResponder();
    // Back to 669 - 81 = 588 without moving the clock, so the full height must return as soon as
    // the field gives up the focus.
    EXPECT_DOUBLE_EQ(panel->userInfoView()->frame().height(), 669 - 81);
}

// Goes from edits that send nothing, through the refused ones, to one that is sent. The counts of
// zero in the middle depend on this order.
TEST_F(UserCentreTest, EditsAreCheckedLocallyAndAChangedNumberIsSentAndShown) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    drawTables(*panel);
    ASSERT_TRUE(panel->editingMobile() && panel->editingPwdConfirm());
    // Viewing: the fields refuse editing.
    EXPECT_FALSE(panel->textFieldShouldBeginEditing(*panel->editingMobile()));

    // Enters editing and fills one field, leaving the submit to the caller. It has to start from
    // the viewing state, because the same button submits when editing is already on.
    const auto edit = [&](const std::shared_ptr<NQTextField>& field, const std::string& text) {
        press(*panel->editButton());
        ASSERT_EQ(panel->editButton()->tag(), NQUserCenterView::kDoneTag);
        ASSERT_TRUE(panel->textFieldShouldBeginEditing(*field));
        field->setText(text);
    };
    // The number unchanged: nothing is sent, nothing shown.
    edit(panel->editingMobile(), demo::AccountRoutes::kPlainUserMobile);
    // The second press submits. The number equals the one in the record, so editing simply ends.
    press(*panel->editButton());
    EXPECT_EQ(panel->editButton()->tag(), NQUserCenterView::kEditTag);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // A blank number: refused and restored.
    edit(panel->editingMobile(), "");
    press(*panel->editButton());
    EXPECT_EQ(topAlertText(), "请输入正确的手机号码");
    EXPECT_EQ(panel->editingMobile()->text(), demo::AccountRoutes::kPlainUserMobile);
    closeAlerts();

    struct PasswordCase {
        const char* old;
        const char* fresh;
        const char* confirmation;
        std::string alert;
        const char* freshAfter;
        const char* confirmationAfter;
    };
    // Each row breaks one rule, and the last two columns tell what is left in the fields. A
    // mismatch such as abc123 against abc124 clears the confirmation and keeps the new password;
    // abc, with 3 characters where at least 6 are needed, clears both.
    const PasswordCase cases[] = {
        {"", "abc123", "abc123", "旧密码不正确", "abc123", "abc123"},
        {"demo1234", "", "", "密码不能为空", "", ""},
        {"demo1234", "abc123", "", "确认密码与密码不一致", "abc123", ""},
        {"demo1234", "abc", "abc", "密码必须为6-16位字母/数字", "", ""},
        {"demo1234", "abc123", "abc124", "确认密码与密码不一致", "abc123", ""},
    };
    for (const PasswordCase& c : cases) {
        edit(panel->editingPwdOld(), c.old);
        // Set directly, not through edit, whose press on the button would submit the half-filled
        // form.
        panel->editingPwdNew()->setText(c.fresh);
        panel->editingPwdConfirm()->setText(c.confirmation);
        press(*panel->editButton());
        EXPECT_EQ(topAlertText(), c.alert) << c.fresh << "/" << c.confirmation;
        EXPECT_EQ(panel->editingPwdNew()->text(), c.freshAfter);
        EXPECT_EQ(panel->editingPwdConfirm()->text(), c.confirmationAfter);
        closeAlerts();
    }
    EXPECT_EQ(requestsWith("act=modifyPwd"), 0u);
    EXPECT_EQ(requestsWith("act=modifyMobile"), 0u);

    // A valid new number goes to the service; the section asks the record again and shows it.
    const std::size_t asked = requestsWith("act=getUserByTk");
    edit(panel->editingMobile(), "13800138999");
    press(*panel->editButton());
    // Checked right after the press, before any waiting: loading of type 10 must be asked for when
    // the change is sent, not when it is answered.
    EXPECT_EQ(host->shown.back(), 10);
    // Waits for the repeated request and for its result, since the request is logged before the
    // record is replaced. The null check comes first because mobile() is read through the pointer.
    ASSERT_TRUE(waitFor([&] {
        return requestsWith("act=getUserByTk") == asked + 1 && panel->userInfo() &&
               panel->userInfo()->mobile() == std::optional<std::string>("13800138999");
    }));
    EXPECT_EQ(requestsWith("act=modifyMobile"), 1u);
    EXPECT_EQ(NQAutocloseToastView::sharedView()->lblToast()->text(), "已成功绑定手机号码");
    // The rows were drawn from the old record, so they are rebuilt before the field is read.
    drawTables(*panel);
    EXPECT_EQ(panel->editingMobile()->text(), "13800138999");
}

// The logout takes effect on the alert's second button, not on the press itself; everything after
// that tap is checked without waiting.
TEST_F(UserCentreTest, LogoutAsksThenReturnsToAnEmptyLoginForm) {
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    auto panel = hosted();
    ASSERT_TRUE(waitFor([&] { return panel->userInfo() != nullptr; }));
    // Typed into the hidden login form beforehand, so that finding it empty later shows that the
    // logout cleared it.
    panel->textFieldUsr()->setText("typed@demo.qiro");
    int logouts = 0;
    const auto subscription = ns::NotificationCenter::shared()->addObserver(
        kLogoutNotification, nullptr, [&](const ns::Notification&) { ++logouts; });
    press(*panel->cancelButton());
    EXPECT_EQ(topAlertText(), "确定注销吗");
    // Index 1 confirms. Index 0 is the answer closeAlerts gives, so cleaning up would not stand in
    // for this step.
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1)); // "确定"
    EXPECT_FALSE(SettingManager::isUserLogin());
    // Exactly one notification, and already delivered when the tap returns.
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(panel->unloginView()->isHidden());
    EXPECT_TRUE(panel->categoryMatrixView()->isHidden());
    EXPECT_TRUE(panel->userInfoView()->isHidden());
    EXPECT_EQ(panel->textFieldUsr()->text(), "");
    // The selection is back at the first section although the bar itself is hidden.
    EXPECT_EQ(panel->categorySelectedIndex(), 0);
}

} // namespace
