// The preview-ended prompts: the voucher card's two states, the membership pop-up's title by trial state and
// login, the member handed straight to becomeVip, the login inside the pop-up, and a user record that cannot be
// had (asked for once, the loading view gone).

#include "Player/code/Membership/NQFinishVipPreViewController.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/Membership/NQVipControlButton.h"
#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/LoadingView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;
using membershiptest::PromptHost;

// Works the voucher card and the membership pop-up through their own buttons and reads back
// labels, frames and superviews. What the prompts report ends up in two recording hosts, one
// keeping messages by name, the other the flag passed on closing. Views leave the window only
// after the test's clock has been advanced, while answers from the service are awaited with
// waitFor. The login lives in shared settings, so within a test the order of logins and openings
// decides what a pop-up finds.
const ui::Color kOrange = ui::Color::rgb255(246, 135, 3);

// Looks at direct subviews only and keeps their order, so an index in a test is the label's place
// among its sibling labels. Buttons and other views fail the cast and are skipped.
std::vector<std::shared_ptr<ui::Label>> labelsOf(const ui::View& view) {
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& sub : view.subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
            labels.push_back(label);
        }
    }
    return labels;
}

// Keeps one entry for each closing, so a test can check both how often the pop-up closed and which
// flag came with it.
class PopUpHost : public NQPopVipPreViewDelegate {
public:
    void closePopVipPreView(bool loggedIn) override { closes.push_back(loggedIn); }
    std::vector<bool> closes;
};

class PromptsTest : public MembershipTest {
protected:
    // Hands over the state and both hosts before showing, so nothing is reported to a missing
    // host. The window check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::shared_ptr<NQPopVipPreView> openPopUp(int trialState) {
        auto popUp = std::make_shared<NQPopVipPreView>();
        popUp->updateTrialStateAndDelegate(trialState, host);
        popUp->setPopVipPreViewDelegate(popUpHost);
        popUp->show(false);
        EXPECT_EQ(popUp->superview().get(), window.get());
        return popUp;
    }
    // Puts a bar after each filled label, so the pieces "a", "20" and "b" read "a|20|b|" and a
    // wrong split shows up as well as a wrong word. A title that has not been filled yet gives an
    // empty string, which the tests below use as the sign that the page is still waiting.
    static std::string titleText(const NQFinishVipPreViewController& page) {
        std::string text;
        for (const auto& label : labelsOf(*page.viewTitle())) {
            if (!label->text().empty()) { // the base page's own title stays empty
                text += label->text() + "|";
            }
        }
        return text;
    }

    // gtest builds a new fixture for each test, so both records start empty. Within one test they
    // add up over all the pop-ups opened.
    std::shared_ptr<PromptHost> host = std::make_shared<PromptHost>();
    std::shared_ptr<PopUpHost> popUpHost = std::make_shared<PopUpHost>();
};

TEST_F(PromptsTest, TheVoucherCardOffersAVoucherWhileSomeAreLeft) {
    auto card = ns::make<NQFinishVipPreview>(5);
    // The 3 has to turn up again as the fourth piece of the line below, in labels[4].
    card->updateVoucherCount(3);
    card->setFinishDelegate(host);
    card->setBCloseWhenClickBack(false);
    card->show(false);
    ASSERT_EQ(card->superview().get(), window.get());
    // The middle of this frame is at (312 + 200, 284 + 100) = (512, 384), the centre of a 1024 by
    // 768 area.
    EXPECT_EQ(card->viewContent()->frame(), ui::Rect(312, 284, 400, 200));

    const auto labels = labelsOf(*card->backgroundView());
    // The headline and the five pieces of the second line. It is an ASSERT because the code below
    // indexes up to labels[5].
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0]->text(), "试看已结束,使用观影券48小时内可重复观看当前影片");
    const std::vector<std::string> line = {"继续观看需使用", "1", "张观影券 (现有", "3", "张)"};
    double width = 0;
    // labels[0] is the headline, hence i + 1. The first piece has no left neighbour, so its x is
    // checked after the loop, when the total width is known.
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(labels[i + 1]->text(), line[i]);
        EXPECT_DOUBLE_EQ(labels[i + 1]->frame().minY(), 80);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(labels[i + 1]->frame().minX(), labels[i]->frame().maxX()); // edge to edge
        }
        width += labels[i + 1]->frame().width();
    }
    // The five pieces are centred as one row: if their widths added up to 240, the first would
    // start at (400 - 240) / 2 = 80.
    EXPECT_NEAR(labels[1]->frame().minX(), (400 - width) / 2, 1e-9);
    // Only the two numbers stand out, the vouchers needed and the vouchers held. The text between
    // them serves as the check that the colour is not applied to the whole line.
    EXPECT_TRUE(labels[2]->textColor() == kOrange);
    EXPECT_TRUE(labels[4]->textColor() == kOrange);
    EXPECT_FALSE(labels[3]->textColor() == kOrange);
    EXPECT_EQ(card->useButton()->superview().get(), card->backgroundView().get());
    // Centred on the card as well: (400 - 120) / 2 = 140.
    EXPECT_EQ(card->useButton()->frame(), ui::Rect(140, 127, 120, 40));
    EXPECT_FALSE(card->knownButton()->superview());

    EXPECT_TRUE(snapshot("vip-voucher-card.png", 512, 300));
    // "立即使用" asks the host and leaves the card up; the backdrop does nothing.
    card->useButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(host->heard, std::vector<std::string>{"useVoucher"});
    card->NQImageViewTouchEnd(card->viewBack().get());
    // Gives a closing time to finish. Without it the card could still be on the window merely
    // because its removal was pending.
    clock.advance(1);
    EXPECT_EQ(card->superview().get(), window.get());
    // The cross closes it and tells nobody.
    card->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    clock.advance(1);
    EXPECT_FALSE(card->superview());
    EXPECT_EQ(host->heard.size(), 1u);
}

TEST_F(PromptsTest, TheVoucherCardOnlyInformsWhenNoneAreLeft) {
    // State 6 alone selects the informing form; no voucher count is passed in.
    auto card = ns::make<NQFinishVipPreview>(6);
    card->setFinishDelegate(host);
    card->show(false);
    EXPECT_TRUE(snapshot("vip-voucher-card-used-up.png", 512, 300));
    EXPECT_TRUE(snapshot("vip-prompt-state-6.png", 512, 300));
    const auto labels = labelsOf(*card->backgroundView());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), "试看已结束,本月赠送的观影券已用完");
    EXPECT_EQ(labels[1]->text(), "您可到悦映网PC端购买影片,会员享受半价优惠");
    EXPECT_FALSE(card->useButton()->superview());
    ASSERT_EQ(card->knownButton()->superview().get(), card->backgroundView().get());
    card->knownButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    clock.advance(1);
    EXPECT_FALSE(card->superview());
    EXPECT_TRUE(host->heard.empty());
    // Any other state leaves the card empty.
    auto other = ns::make<NQFinishVipPreview>(2);
    other->show(false);
    // Checks all subviews instead of the labels, so a stray button would fail too.
    EXPECT_TRUE(other->backgroundView()->subviews().empty());
}

TEST_F(PromptsTest, ThePopUpsTitleFollowsTheTrialStateWhateverTheLogin) {
    // The logged-out round has to come first, since nothing in the loop logs the user out again.
    for (const bool loggedIn : {false, true}) {
        if (loggedIn) {
            logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
        }
        for (int state = 1; state <= 4; ++state) {
            auto popUp = openPopUp(state);
            auto page = popUp->page();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->trialState(), state);
            // States 1 and 2 carry the extra login piece even for a logged-in user, and 3 and 4
            // lack it even for a logged-out one.
            EXPECT_EQ(titleText(*page), state <= 2
                                            ? "试看已结束,继续观看请开通会员,开通会员每月获赠|20|张观影券.| 已是会员 |"
                                            : "试看已结束,继续观看请开通会员,开通会员每月获赠|20|张观影券.|")
                << state << loggedIn;
            EXPECT_EQ(page->loginButton() != nullptr, state <= 2) << state << loggedIn;
            EXPECT_EQ(page->btnClose()->superview().get(), page->viewTitle().get());
            // Each picture belongs to one state and one login round, so it is taken once in the
            // eight passes. The wait for the list model keeps a half-loaded page out of it.
            if (state == 1 && !loggedIn) {
                EXPECT_TRUE(waitFor([&] { return page->purchaseView()->vipVideoListModel() != nullptr; }));
                EXPECT_TRUE(snapshot("vip-popup-preview-ended.png", 512, 120));
            } else if (state == 3 && loggedIn) {
                EXPECT_TRUE(waitFor([&] { return page->purchaseView()->vipVideoListModel() != nullptr; }));
                EXPECT_TRUE(snapshot("vip-popup-preview-ended-logged-in.png", 512, 120));
                EXPECT_TRUE(snapshot("vip-prompt-state-3.png", 512, 120));
            } else if (state == 4 && loggedIn) {
                EXPECT_TRUE(waitFor([&] { return page->purchaseView()->vipVideoListModel() != nullptr; }));
                EXPECT_TRUE(snapshot("vip-prompt-state-4.png", 512, 120));
            }
            // The backdrop does not close it; the page's close button does and tells both hosts.
            popUp->NQImageViewTouchEnd(popUp->viewBack().get());
            EXPECT_EQ(popUp->superview().get(), window.get());
            page->btnClose()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            clock.advance(1);
            EXPECT_FALSE(popUp->superview());
        }
    }
    // Two login rounds of four states give eight closings. The flag is false for the last four as
    // well, so it does not simply mirror whether a user is logged in.
    EXPECT_EQ(popUpHost->closes, std::vector<bool>(8, false));
    EXPECT_EQ(host->heard, std::vector<std::string>(8, "closeViewWithNothing"));
    EXPECT_TRUE(waitFor([&] { return requestsWith("ctl=channelindexvip") >= 1; }));
}

// State 0 leaves the choice to the stored user, so the same call is made three times: logged out,
// as a plain user and as a member.
TEST_F(PromptsTest, ThePayButtonsPopUpReadsTheStoredUser) {
    // Logged out: the member-film title with the login button.
    auto popUp = openPopUp(0);
    EXPECT_EQ(titleText(*popUp->page()), "观看会员影片请开通会员,开通会员每月获赠|20|张观影券.| 已是会员 |");
    ASSERT_TRUE(waitFor([&] { return popUp->page()->purchaseView()->vipVideoListModel() != nullptr; }));
    EXPECT_TRUE(snapshot("vip-prompt-state-0.png", 512, 120));
    popUp->page()->purchaseView()->seniorVipControlButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Choosing the senior package needs a model of its own, which must have arrived before the
    // picture is taken.
    ASSERT_TRUE(waitFor([&] { return popUp->page()->purchaseView()->superVipPrivilegeModel() != nullptr; }));
    EXPECT_TRUE(snapshot("vip-popup-pay-tv-package.png", 512, 120));
    popUp->close(false);

    // A user who is no member: the title without the login button.
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    popUp = openPopUp(0);
    EXPECT_EQ(titleText(*popUp->page()), "观看会员影片请开通会员,开通会员每月获赠|20|张观影券.|");
    EXPECT_FALSE(popUp->page()->loginButton());
    popUp->close(false);

    // A member is handed straight to becomeVip; the page loads nothing.
    SettingManager::resetUserInfo();
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    // Drops what the first two pop-ups reported, so the list can be compared with the single
    // message expected now.
    host->heard.clear();
    // The request log runs on through the test, so the check below compares with this count and
    // not with zero.
    const std::size_t asked = requestsWith("ctl=vipproduct");
    popUp = openPopUp(0);
    EXPECT_EQ(host->heard, std::vector<std::string>{"becomeVip"});
    EXPECT_EQ(titleText(*popUp->page()), "");
    EXPECT_EQ(requestsWith("ctl=vipproduct"), asked);
}

TEST_F(PromptsTest, ALoginInsideThePopUpReloadsItAndIsToldWhenItCloses) {
    std::shared_ptr<ui::ViewController> loginPage;
    std::weak_ptr<NQLoginViewControllerDelegate> told;
    // Puts a plain controller in place of the login page and keeps the delegate it is given, so
    // the test can report the login itself.
    ViewControllerNavManager::targets().makeLoginPage = [&](std::weak_ptr<NQLoginViewControllerDelegate> delegate) {
        told = delegate;
        loginPage = std::make_shared<CommonPopViewController>();
        return loginPage;
    };
    int notices = 0;
    const auto subscription = ns::NotificationCenter::shared()->addObserver(
        kUserLoginSuccessNotification, nullptr, [&](const ns::Notification&) { ++notices; });
    auto popUp = openPopUp(1);
    auto page = popUp->page();
    ASSERT_TRUE(page->loginButton());
    page->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(popUp->navController()->topViewController(), loginPage);
    // The cast yields the address of the page's delegate part, which is what the weak pointer
    // holds and which need not equal the address of the page object.
    EXPECT_EQ(told.lock().get(), static_cast<NQLoginViewControllerDelegate*>(page.get()));

    // The login page logged a plain user in: back on the page as trial state 0, the title without the button.
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    page->NQLoginViewControllerDidSuccess();
    clock.advance(1);
    EXPECT_EQ(popUp->navController()->topViewController(), page);
    EXPECT_EQ(page->trialState(), 0);
    EXPECT_TRUE(page->isLoginSuccess());
    EXPECT_EQ(titleText(*page), "观看会员影片请开通会员,开通会员每月获赠|20|张观影券.|");
    EXPECT_EQ(notices, 1);

    popUp->close(true);
    EXPECT_EQ(popUpHost->closes, std::vector<bool>{true});
    // The flag is reset by the closing, yet the host above was told true, so it is passed on
    // before it is cleared.
    EXPECT_FALSE(page->isLoginSuccess());
    EXPECT_EQ(host->heard, std::vector<std::string>{"closeViewWithNothing"});
}

TEST_F(PromptsTest, AUserRecordThatCannotBeHadIsAskedForOnce) {
    // Logged in (a user id) with a record that does not map, and a token the service does not know.
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", "7002"}, {"isvip", ns::Value::arrayOf({1})}}));
    ASSERT_TRUE(SettingManager::isUserLogin());
    auto popUp = openPopUp(0);
    auto page = popUp->page();
    ASSERT_TRUE(page->ltloadingView());
    EXPECT_TRUE(page->ltloadingView()->superview());
    // The title stays empty while the record is being asked for, so the first text marks the end
    // of the wait.
    ASSERT_TRUE(waitFor([&] { return !titleText(*page).empty(); }));
    EXPECT_EQ(requestsWith("act=getUserByTk"), 1u);
    // With no record to be had, the page falls back to the logged-out title, login button
    // included, although a uid is stored.
    EXPECT_EQ(titleText(*page), "观看会员影片请开通会员,开通会员每月获赠|20|张观影券.| 已是会员 |");
    clock.advance(1);
    EXPECT_FALSE(page->ltloadingView()->superview());
    // The condition is never met, so this just lets the run loop turn for a while, giving a
    // repeated request the chance to show up in the count below.
    waitFor([] { return false; }, 0.2);
    EXPECT_EQ(requestsWith("act=getUserByTk"), 1u);
    EXPECT_TRUE(host->heard.empty());
}

// A stored record that does not map is asked for again; a non-member's record from the service ends the wait:
// the title for a logged-in user, and no loading view left behind.
TEST_F(PromptsTest, ARefreshedRecordOfANonMemberEndsTheLoading) {
    // A real login comes first, so the service knows the user when the record is asked for; only
    // then is the stored record replaced by one that does not map.
    logIn(demo::AccountRoutes::kPlainUserMobile, demo::AccountRoutes::kPlainUserPassword);
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", demo::AccountRoutes::kPlainUserId}, {"isvip", ns::Value::arrayOf({1})}}));
    const std::size_t asked = requestsWith("act=getUserByTk");
    auto popUp = openPopUp(0);
    auto page = popUp->page();
    ASSERT_TRUE(page->ltloadingView());
    EXPECT_TRUE(page->ltloadingView()->superview());
    ASSERT_TRUE(waitFor([&] { return !titleText(*page).empty(); }));
    // Counted from before the opening, because the login may have made requests of its own.
    EXPECT_EQ(requestsWith("act=getUserByTk"), asked + 1);
    EXPECT_EQ(titleText(*page), "观看会员影片请开通会员,开通会员每月获赠|20|张观影券.|");
    clock.advance(1);
    EXPECT_FALSE(page->ltloadingView()->superview());
    EXPECT_TRUE(host->heard.empty());
}

} // namespace
