// The order records page against the demo account service: the member's orders in five columns, asked again at
// every appearance, a failed request keeping the list and an answer without a total emptying it.

#include "Player/code/Membership/NQUserOrderRecordViewController.h"

#include "Player/code/Membership/NQUserCenterOrderCell.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/LoadingView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using membershiptest::MembershipTest;

// Opens the page inside a pop-up, as its container, and reads the table through the page's own
// data source methods. Two tests log in first and wait for the first answer, then call
// viewWillAppear again to make the page send another request. The middle test needs neither page
// nor login, because the column texts come from static functions. The second request of the last
// test meets a replaced route, which lets the test choose between a failing answer and an empty
// one.
class OrderPageTest : public MembershipTest {
protected:
    // The pop-up is kept in the fixture because the caller gets only the page; a local one would
    // lose its owner here when the function returns.
    std::shared_ptr<NQUserOrderRecordViewController> openPage() {
        popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
        auto page = std::make_shared<NQUserOrderRecordViewController>();
        popUp->showWithRootViewControllerWithAnimated(page, false);
        return page;
    }
    // Asks the page for the cell as the table would, in section 0. The result is null if the cell
    // is of another class.
    std::shared_ptr<NQUserCenterOrderCell> rowAt(NQUserOrderRecordViewController& page, int row) {
        return std::dynamic_pointer_cast<NQUserCenterOrderCell>(
            page.tableViewCellForRowAtIndexPath(page.orderRecordView().get(), {0, row}));
    }
    std::shared_ptr<NQCustomPopViewWithNavigator> popUp;
};

TEST_F(OrderPageTest, TheMembersOrdersShowInFiveColumnsAtEveryAppearance) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    auto page = openPage();
    // The model is null until an answer has been taken in, which makes it the sign that the table
    // can be read.
    ASSERT_TRUE(waitFor([&] { return page->consumeModel() != nullptr; }));
    EXPECT_EQ(requestsWith("act=sale"), 1u);
    EXPECT_EQ(requestsWith("status=2"), 1u);
    EXPECT_EQ(requestsWith("day=0"), 1u);
    // The name in the request comes from the login, so logIn has to run before the page opens.
    EXPECT_EQ(requestsWith("uname=demo_member"), 1u);
    EXPECT_EQ(page->lblTitle()->text(), "消费记录");
    ASSERT_EQ(page->orderRecordView()->numberOfRowsInSection(0), 2);

    auto header = std::dynamic_pointer_cast<NQUserCenterOrderCell>(
        page->tableViewViewForHeaderInSection(page->orderRecordView().get(), 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->thirdLabel()->text(), "订单号");
    // The last column takes what is left of the width: it starts at 548, where the fourth ends
    // (467 + 81), and is 697 - 548 = 149 wide.
    EXPECT_EQ(header->fifthLabel()->frame(), ui::Rect(548, 0, 697 - 548, 37.5));

    auto first = rowAt(*page, 0);
    EXPECT_EQ(first->firstLabel()->text(), "高级会员1个月");
    EXPECT_EQ(first->secondLabel()->text(), "￥30.00");
    EXPECT_EQ(first->thirdLabel()->text(), "QZ1000000001");
    EXPECT_EQ(first->fourthLabel()->text(), "已支付");
    // size() counts bytes, which equals the number of characters here because the date pattern is
    // plain ASCII.
    EXPECT_EQ(first->fifthLabel()->text().size(), 16u); // "yyyy-MM-dd HH:mm"
    EXPECT_EQ(first->fourthLabel()->frame(), ui::Rect(467, 0, 81, 54));
    EXPECT_TRUE(first->backgroundColor() == ui::Color::rgb255(252, 252, 252));
    // Neighbouring rows differ slightly in shade, 252 for row 0 and 249 for row 1.
    EXPECT_TRUE(rowAt(*page, 1)->backgroundColor() == ui::Color::rgb255(249, 249, 249));
    EXPECT_TRUE(snapshot("orders.png", 300, 300));

    // Coming back to the page asks again.
    page->viewWillAppear(false);
    EXPECT_TRUE(waitFor([&] { return requestsWith("act=sale") == 2; }));
}

TEST_F(OrderPageTest, ColumnTextsFollowTheirRules) {
    EXPECT_EQ(NQUserOrderRecordViewController::amountText(std::string("12.5")), "￥12.50");
    EXPECT_EQ(NQUserOrderRecordViewController::amountText(std::nullopt), "￥0.00");
    // Only these two codes of those tried count as paid; a negative, a zero, an unlisted or a
    // missing code reads as unpaid.
    for (const char* paid : {"1", "2"}) {
        EXPECT_EQ(NQUserOrderRecordViewController::stateText(std::string(paid)), "已支付");
    }
    for (const char* unpaid : {"-1", "0", "3"}) {
        EXPECT_EQ(NQUserOrderRecordViewController::stateText(std::string(unpaid)), "未支付");
    }
    EXPECT_EQ(NQUserOrderRecordViewController::stateText(std::nullopt), "未支付");
    // 999 milliseconds cut down to seconds are 0, so this text is treated like "0" and like a
    // missing one: no date at all.
    EXPECT_EQ(NQUserOrderRecordViewController::validityText(std::string("999")), "");
    EXPECT_EQ(NQUserOrderRecordViewController::validityText(std::string("0")), "");
    EXPECT_EQ(NQUserOrderRecordViewController::validityText(std::nullopt), "");
    // The milliseconds are cut before the minute is taken: 59.999 s into a minute stays in it.
    EXPECT_EQ(NQUserOrderRecordViewController::validityText(std::string("1700000039999")),
              NQUserOrderRecordViewController::validityText(std::string("1700000039000")));
    EXPECT_NE(NQUserOrderRecordViewController::validityText(std::string("1700000039999")),
              NQUserOrderRecordViewController::validityText(std::string("1700000040000")));
}

TEST_F(OrderPageTest, AFailedRequestKeepsTheListAndAnAnswerWithoutTotalEmptiesIt) {
    logIn(demo::AccountRoutes::kMemberMobile, demo::AccountRoutes::kMemberPassword);
    auto page = openPage();
    // The list has to be filled by the demo service before the route is replaced, otherwise there
    // would be no rows for the failure to keep.
    ASSERT_TRUE(waitFor([&] { return page->orderRecordView()->numberOfRowsInSection(0) == 2; }));
    // Read on the service's threads, which may still answer as the test ends.
    const auto mode = std::make_shared<std::atomic<int>>(0);
    // Takes over the sale request alone and passes the others on, so the login's other traffic is
    // answered as before. The lambda holds its own share of the mode and refers to nothing on the
    // test's stack.
    service.addRoute("*", R"(/android/dynamic\.php)", [mode](const demo::Request& request, demo::Response& response) {
        if (request.param("act") != "sale") {
            response.passOn = true;
        } else if (*mode == 0) {
            response.setJSON(R"({"error": "down"})", 500);
        } else {
            response.setJSON(R"({"data": []})");
        }
    });
    page->viewWillAppear(false);
    ASSERT_TRUE(waitFor([&] { return requestsWith("act=sale") == 2; }));
    // The condition is never true, so this simply lets 0.3 seconds pass. A failed answer changes
    // nothing that could be waited for, and the request is counted before its answer is handled.
    waitFor([] { return false; }, 0.3);
    EXPECT_EQ(page->orderRecordView()->numberOfRowsInSection(0), 2);
    clock.advance(1);
    // The loading view has to leave after a failure as well; the clock is moved on first to give
    // its removal time.
    EXPECT_FALSE(page->ltloadingView()->superview());
    *mode = 1;
    page->viewWillAppear(false);
    // The model going back to null shows that the empty answer was handled, so no fixed pause is
    // needed before the rows are counted.
    ASSERT_TRUE(waitFor([&] { return page->consumeModel() == nullptr; }));
    EXPECT_EQ(page->orderRecordView()->numberOfRowsInSection(0), 0);
}

} // namespace
