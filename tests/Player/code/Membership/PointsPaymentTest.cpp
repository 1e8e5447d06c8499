// Paying an order with points against the demo accounts: the order id, the balance, the payment and its confirmed
// result; too few points; a result that never comes; an order that is expired or paid; and the pages around it.

#include "Player/code/Membership/NQPayOrderResultViewController.h"
#include "Player/code/Membership/NQPayOrderViewController.h"
#include "Player/code/Membership/NQUserCenterVIPViewController.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "demo/src/AccountRoutes.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "service/NQOrderInfo.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/NQTableViewWithShadow.h"

#include <gtest/gtest.h>

namespace {

using demo::AccountRoutes;

// Follows an order through the points page. order() describes a purchase without an id, open()
// shows it, and the enabled pay button tells that the page is ready. Paying locks the way out and
// starts a poll driven by the test clock; a confirmation, or the poll's limit, pushes the result
// page, which result() finds on top of the navigator. The tests wait for each stage before they
// move the clock, because a tick before the poll has started would be lost.
class PointsPaymentTest : public membershiptest::MembershipTest {
protected:
    // Visible alerts are held outside the fixture, so one left open would be read by
    // alertMessage() in the next test.
    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        MembershipTest::TearDown();
    }
    // The price is in yuan and the page turns it into points, 30 becoming 300. No order id is set,
    // so the page has to fetch one unless a test fills it in.
    static std::shared_ptr<NQOrderInfo> order(float price) {
        auto info = std::make_shared<NQOrderInfo>();
        info->setProductName(std::string("高级会员1个月"));
        info->setPtype(std::string("1"));
        info->setPid(std::string("2"));
        info->setSinglePrice(price);
        return info;
    }
    // A second call in the same test replaces the pop-up, and result() then looks at the new one.
    std::shared_ptr<NQPayOrderViewController> open(std::shared_ptr<NQOrderInfo> info) {
        popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
        auto page = ns::make<NQPayOrderViewController>(std::move(info));
        popUp->showWithRootViewControllerWithAnimated(page, false);
        return page;
    }
    // Null while another page is on top, which lets waitFor use it as its condition. It needs a
    // pop-up from open() with at least one page.
    std::shared_ptr<NQPayOrderResultViewController> result() const {
        const auto& stack = popUp->navController()->viewControllers();
        return std::dynamic_pointer_cast<NQPayOrderResultViewController>(stack.back());
    }
    // The newest alert is the last one. "(none)" stands for no alert, so it can be told apart from
    // an alert with an empty message.
    static std::string alertMessage() {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? "(none)" : alerts.back()->message();
    }

    std::shared_ptr<NQCustomPopViewWithNavigator> popUp;
};

TEST_F(PointsPaymentTest, AnOrderGetsItsIdIsPaidAndItsConfirmedResultShows) {
    logIn(AccountRoutes::kMemberMobile, AccountRoutes::kMemberPassword);
    auto page = open(order(30));
    // The button is enabled once the order has its id and the balance is known, which is what the
    // next three checks rely on.
    ASSERT_TRUE(waitFor([&] { return page->payButton()->isEnabled(); }));
    EXPECT_FALSE(page->orderInfo()->orderId().value_or("").empty());
    EXPECT_EQ(page->leftQiPoint(), 5000);
    EXPECT_EQ(page->pointsNeeded(), 300);

    page->payAction();
    // Checked straight after the call, before the run loop has had a chance to deliver an answer.
    EXPECT_FALSE(page->btnBack()->isEnabled()) << "closing is locked while paying";
    ASSERT_TRUE(waitFor([&] { return page->isPolling(); }));
    // One interval brings the first poll, and the demo service already confirms the payment then.
    clock.advance(NQPayOrderViewController::kPollSeconds);
    ASSERT_TRUE(waitFor([&] { return result() != nullptr; }));
    EXPECT_TRUE(page->orderInfo()->isPaySuccess());
    auto shown = result();
    EXPECT_EQ(shown->lblTitle()->text(), "支付成功");
    EXPECT_EQ(shown->lblResultInfo()->text(), "恭喜，购买成功！");
    ASSERT_TRUE(shown->tblResultInfo());
    // The order names no film; the last test sets one and gets the button.
    EXPECT_FALSE(shown->playButton()) << "no film, no play button";
    EXPECT_TRUE(shown->btnBack()->isHidden());
    EXPECT_TRUE(snapshot("pay-result.png", 512, 500));
}

TEST_F(PointsPaymentTest, TooFewPointsShowTheRechargeAlertAndNothingIsPaid) {
    logIn(AccountRoutes::kPlainUserMobile, AccountRoutes::kPlainUserPassword);
    // 500 yuan come to 5000 points, more than this account has.
    auto page = open(order(500));
    ASSERT_TRUE(waitFor([&] { return page->payButton()->isEnabled(); }));
    EXPECT_TRUE(snapshot("pay-order.png", 512, 500));
    // Cleared once the page is ready, so the loop below sees only what payAction() sends.
    service.clearRequestLog();
    page->payAction();
    ASSERT_TRUE(waitFor([&] { return alertMessage() != "(none)"; }));
    EXPECT_NE(alertMessage().find("悦点余额不足"), std::string::npos) << alertMessage();
    EXPECT_TRUE(page->btnBack()->isEnabled());
    EXPECT_FALSE(page->isPolling());
    for (const auto& logged : service.requestLog()) {
        // Not every request has to carry an "act", so the absence of one is allowed for before its
        // value is read.
        const auto act = logged.params.find("act");
        EXPECT_FALSE(act != logged.params.end() && act->second == "offline") << "nothing is paid";
    }
}

// Ten answers without a confirmation end as a failed payment; an expired order asks nothing.
TEST_F(PointsPaymentTest, AResultThatNeverComesIsAFailureAndAnExpiredOrderAsksNothing) {
    logIn(AccountRoutes::kMemberMobile, AccountRoutes::kMemberPassword);
    auto info = order(30);
    // An id that the service does not know, so no poll can be confirmed.
    info->setOrderId(std::string("no-such-order"));
    auto page = open(info);
    ASSERT_TRUE(waitFor([&] { return page->payButton()->isEnabled(); }));
    // Starts the poll directly, without a payment before it.
    page->startRequestResultTimer();
    for (int poll = 1; poll <= NQPayOrderViewController::kMaxPolls; ++poll) {
        clock.advance(NQPayOrderViewController::kPollSeconds);
        // Each answer is awaited before the next tick, so the count rises one by one. The last
        // poll may bring the result page right away, which is why that ends the wait as well.
        ASSERT_TRUE(waitFor([&] { return page->nTimesOfRequestResult() == poll || result(); })) << poll;
    }
    ASSERT_TRUE(waitFor([&] { return result() != nullptr; }));
    EXPECT_EQ(result()->lblTitle()->text(), "支付失败");
    EXPECT_NE(result()->lblResultInfo()->text().find("400 000 0000"), std::string::npos);
    // The table with the order's details belongs to a successful result.
    EXPECT_FALSE(result()->tblResultInfo());
    EXPECT_FALSE(page->isPolling());

    auto expired = order(30);
    expired->setIsExpired(true);
    service.clearRequestLog();
    auto closed = open(expired);
    // The alert needs no answer from the service; letting the run loop empty itself is enough and
    // also gives a stray request the chance to show in the log.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(alertMessage(), "订单已过期");
    EXPECT_TRUE(service.requestLog().empty());
    EXPECT_FALSE(closed->payButton()->isEnabled());
}

// The network goes while the result is polled: each tick counts as a failed answer, so after the poll's limit
// closing comes back and the result page tells the failure.
TEST_F(PointsPaymentTest, WithoutANetworkThePollStillEndsAndClosingComesBack) {
    logIn(AccountRoutes::kMemberMobile, AccountRoutes::kMemberPassword);
    auto page = open(order(30));
    ASSERT_TRUE(waitFor([&] { return page->payButton()->isEnabled(); }));
    driver.tap(*page->payButton());
    ASSERT_TRUE(waitFor([&] { return page->isPolling(); }));
    EXPECT_FALSE(page->btnBack()->isEnabled());
    // The network goes only after the poll has begun: the payment itself still needs it. The log
    // is cleared afterwards so that it holds the offline ticks alone.
    reachability->setFlags(net::FakeReachability::kNone);
    service.clearRequestLog();
    // No wait between the ticks, unlike in the test above: without a network a tick counts as
    // failed on its own and no answer is on its way.
    for (int tick = 0; tick < NQPayOrderViewController::kMaxPolls; ++tick) {
        clock.advance(NQPayOrderViewController::kPollSeconds);
    }
    ASSERT_TRUE(waitFor([&] { return result() != nullptr; }));
    EXPECT_EQ(result()->lblTitle()->text(), "支付失败");
    EXPECT_FALSE(page->isPolling());
    EXPECT_TRUE(page->btnBack()->isEnabled());
    EXPECT_TRUE(page->btnClose()->isEnabled());
    EXPECT_TRUE(service.requestLog().empty()) << "nothing is asked without a network";
}

// The payment centre's two ways, and a paid film's play button.
TEST_F(PointsPaymentTest, ThePaymentCentreLeadsToThePointsPageOrTheMembershipPage) {
    popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto centre = ns::make<NQPaymentModeSelectViewController>(order(30));
    popUp->showWithRootViewControllerWithAnimated(centre, false);
    EXPECT_EQ(centre->lblTitle()->text(), "支付中心");
    centre->tableViewDidSelectRowAtIndexPath(centre->table().get(), {0, 1});
    EXPECT_TRUE(
        std::dynamic_pointer_cast<NQUserCenterVIPViewController>(popUp->navController()->viewControllers().back()));
    // Back to the payment centre, so the page found on top after the next selection is a new one.
    popUp->navController()->popViewControllerAnimated(false);
    centre->tableViewDidSelectRowAtIndexPath(centre->table().get(), {0, 0});
    EXPECT_TRUE(std::dynamic_pointer_cast<NQPayOrderViewController>(popUp->navController()->viewControllers().back()));

    auto film = order(30);
    // The result page takes its look from the order, so a paid film can be shown without going
    // through a payment.
    film->setIsPaySuccess(true);
    film->setMovieId(std::string("900001"));
    film->setMovieType(std::string("1"));
    auto paid = ns::make<NQPayOrderResultViewController>(film);
    popUp->navController()->pushViewController(paid, false);
    ASSERT_TRUE(paid->playButton());
    paid->playButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Fatal, because back() on an empty record would be undefined.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().albumId, "900001");
}

} // namespace
