// The vouchers page against the demo service: 20 batches a page until all are loaded, the rows' states, the
// empty state with and without the service's lines, the buttons, and the answers that show nothing.

#include "Player/code/Membership/MyVoucherViewController.h"

#include "Player/code/Membership/MyVoucherTableCell.h"
#include "Player/code/Membership/NQPopVipPreView.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/LoadingView.h"
#include "ui/NQDropDownRefreshTableView.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;

class VoucherHost : public MyVoucherViewControllerDelegate {
public:
    // Counted rather than flagged, so that a second close for one tap would fail a test.
    void closeVoucher() override { ++closes; }
    int closes = 0;
};

class VoucherPageTest : public MembershipTest {
protected:
    // The page as the root of its pop-up, as the user information panel opens it.
    std::shared_ptr<MyVoucherViewController> openPage() {
        // The fixture holds the pop-up so that it lives on after this returns. A test that opens a
        // second page closes the first pop-up before this assignment replaces it.
        popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
        auto page = std::make_shared<MyVoucherViewController>();
        page->setDelegate(host);
        popUp->showWithRootViewControllerWithAnimated(page, false);
        return page;
    }
    // Stores a user record as a login would, without the service.
    static void storeUser(const std::string& uid, bool member) {
        // Call it before openPage: the page takes the uid for its voucher request from the stored
        // user. The membership flag is stored as the text "1" or "0".
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid},
                                                                       {"username", "u" + uid},
                                                                       {"nickname", ""},
                                                                       {"picture", ""},
                                                                       {"email", ""},
                                                                       {"isvip", member ? "1" : "0"}}));
    }
    // Asks the page for the cell as the table would, so a row can be examined without being
    // scrolled into view. The result is null if the page hands out another kind of cell.
    std::shared_ptr<MyVoucherTableCell> cellAt(MyVoucherViewController& page, int row) {
        return std::dynamic_pointer_cast<MyVoucherTableCell>(
            page.tableViewCellForRowAtIndexPath(page.tableView().get(), {0, row}));
    }

    std::shared_ptr<VoucherHost> host = std::make_shared<VoucherHost>();
    std::shared_ptr<NQCustomPopViewWithNavigator> popUp;
};

TEST_F(VoucherPageTest, BatchesLoadTwentyAPageUntilAllAreLoaded) {
    storeUser(demo::AccountRoutes::kMemberId, true);
    auto page = openPage();
    // The page number moves on once an answer has been taken in, so waiting for it also means that
    // the rows are there to be checked.
    ASSERT_TRUE(waitFor([&] { return page->page() == 1; }));
    // One match exactly: opening the page must not ask for the first batches twice.
    EXPECT_EQ(requestsWith("page=1"), 1u);
    EXPECT_EQ(requestsWith("size=20"), 1u);
    EXPECT_EQ(requestsWith("userId=7001"), 1u);
    EXPECT_EQ(page->itemArray().size(), 20u);
    EXPECT_EQ(page->totalSize(), demo::MembershipRoutes::kMemberBatches);
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_TRUE(page->errorView()->isHidden());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 20);
    // 20 batches of the total are loaded, so there is more to fetch.
    EXPECT_TRUE(page->isNeedRefresh());

    // Called directly, in place of the user dragging the table to its end.
    page->DropDownRefreshViewLoadData();
    ASSERT_TRUE(waitFor([&] { return page->page() == 2; }));
    EXPECT_EQ(requestsWith("page=2"), 1u);
    page->DropDownRefreshViewLoadData();
    ASSERT_TRUE(waitFor([&] { return page->page() == 3; }));
    EXPECT_EQ(requestsWith("page=3"), 1u);
    // The third page is a short one: 20 + 20 + 5 = 45. With the total reached, the page stops
    // asking for more.
    EXPECT_EQ(page->currentPageSize(), 45);
    EXPECT_FALSE(page->isNeedRefresh());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 45);
    EXPECT_FALSE(page->tableView()->isGettingNextPage());

    EXPECT_TRUE(snapshot("vouchers.png", 512, 200));
    // Row 0 expired, row 1 used up, row 2 usable; the first two rows lighter than the rest.
    auto expired = cellAt(*page, 0);
    EXPECT_TRUE(expired->useButton()->isHidden());
    EXPECT_EQ(expired->expiredLabel()->text(), "已过期");
    EXPECT_TRUE(expired->name()->textColor() == ui::Color::rgb255(161, 161, 161));
    auto usedUp = cellAt(*page, 1);
    EXPECT_EQ(usedUp->expiredLabel()->text(), "已用完");
    // This label shows what is left of a batch, not what was spent, hence 0 on a used-up row.
    EXPECT_EQ(usedUp->useLabel()->text(), "0");
    EXPECT_TRUE(usedUp->backgroundColor() == ui::Color::rgb255(252, 252, 252));
    auto usable = cellAt(*page, 2);
    EXPECT_FALSE(usable->useButton()->isHidden());
    EXPECT_TRUE(usable->expiredLabel()->isHidden());
    EXPECT_EQ(usable->name()->text(), "第3批观影券 (会员赠送)");
    EXPECT_EQ(usable->useLabel()->text(), "18");
    EXPECT_DOUBLE_EQ(usable->useButton()->frame().minX(), 557);
    EXPECT_DOUBLE_EQ(usable->totalLabel()->frame().minX(), 212);
    EXPECT_TRUE(usable->name()->textColor() == ui::Color::rgb255(57, 57, 57));
    EXPECT_TRUE(usable->backgroundColor() == ui::Color::rgb255(249, 249, 249));
    EXPECT_TRUE(cellAt(*page, 3)->backgroundColor() == ui::Color::rgb255(249, 249, 249));

    // "立即使用" opens the paid-film channel and closes the page.
    usable->useButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The recorded jump keeps the channel's id in its albumId field, which is why that field is
    // compared below.
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].what, "channel");
    EXPECT_EQ(opened[0].albumId, "1000");
    EXPECT_EQ(host->closes, 1);
}

TEST_F(VoucherPageTest, ABatchReadsAsExpiredWithoutItsFlag) {
    // A batch is usable only if it is explicitly marked as not expired and has tickets left: 20 -
    // 3 leaves 17, 20 - 20 leaves none. A missing flag counts as expired, and the label then says
    // so even though tickets remain.
    const struct {
        const char* json;
        bool usable;
        const char* state;
    } cases[] = {
        {R"({"totalNumber": "20", "usedNumber": "3"})", false, "已过期"},
        {R"({"totalNumber": "20", "usedNumber": "3", "isExpired": "0"})", true, ""},
        {R"({"totalNumber": "20", "usedNumber": "20", "isExpired": "0"})", false, "已用完"},
        {R"({"totalNumber": "20", "usedNumber": "3", "isExpired": "1"})", false, "已过期"},
    };
    for (const auto& c : cases) {
        auto item = NQJSONModel::modelWithJSON<MovieVoucherTicketShows>(*ns::JSONSerialization::parse(c.json));
        ASSERT_TRUE(item);
        EXPECT_EQ(MyVoucherTableCell::isUsable(*item), c.usable) << c.json;
        MyVoucherTableCell cell(ui::TableViewCellStyle::Default, "VoucherCell");
        cell.configureCellWithItemAndIndex(*item, 0);
        EXPECT_EQ(cell.expiredLabel()->isHidden(), c.usable) << c.json;
        if (!c.usable) {
            EXPECT_EQ(cell.expiredLabel()->text(), c.state) << c.json;
        }
    }
    // The milliseconds go before the day is taken.
    EXPECT_EQ(MyVoucherTableCell::endDateText("86399999"), MyVoucherTableCell::endDateText("86399000"));
}

TEST_F(VoucherPageTest, NoBatchesShowTheEmptyStateWithTheServicesLines) {
    storeUser(demo::AccountRoutes::kPlainUserId, false);
    auto page = openPage();
    ASSERT_TRUE(waitFor([&] { return !page->errorView()->isHidden(); }));
    EXPECT_TRUE(page->tableView()->isHidden());
    EXPECT_TRUE(page->topView()->isHidden());
    EXPECT_EQ(page->emptyLabel()->text(), "暂无观影券历史记录");
    EXPECT_DOUBLE_EQ(page->emptyLabel()->frame().minY(), 21);
    ASSERT_EQ(page->severInfoArray().size(), 3u);
    EXPECT_EQ(page->severInfoArray()[0]->text(), demo::MembershipRoutes::kEmptyStateFirstLine);
    // The empty state is stacked from the top, each part placed from the foot of the one above: 57
    // points to the first line, 15 between lines, 60 to the picture. A change in one height moves
    // everything below it.
    EXPECT_DOUBLE_EQ(page->severInfoArray()[0]->frame().minY(), page->emptyLabel()->frame().maxY() + 57);
    EXPECT_DOUBLE_EQ(page->severInfoArray()[1]->frame().minY(), page->severInfoArray()[0]->frame().maxY() + 15);
    EXPECT_DOUBLE_EQ(page->emptyImageView()->frame().minY(), page->severInfoArray()[2]->frame().maxY() + 60);
    EXPECT_DOUBLE_EQ(page->emptyImageView()->frame().width(), 520);
    // The button has to sit in the empty state's own view, since the frames compared below are
    // only meaningful in the same coordinates.
    ASSERT_EQ(page->inviteButton()->superview().get(), page->errorView().get());
    // 45 points below the picture where its holder has the room, never below the holder's foot.
    EXPECT_LE(page->inviteButton()->frame().minY(), page->emptyImageView()->frame().maxY() + 45);
    // However little room there is, the button may move up towards the picture but not onto it.
    EXPECT_GT(page->inviteButton()->frame().minY(), page->emptyImageView()->frame().maxY());
    EXPECT_LE(page->inviteButton()->frame().maxY(), page->errorView()->bounds().maxY());
    EXPECT_LE(page->errorView()->frame().maxY(), page->viewContent()->bounds().maxY());
    EXPECT_FALSE(page->voucherModel()->servletInfo()->padPic().value_or("").empty());
    EXPECT_FALSE(page->isNeedRefresh());
    EXPECT_TRUE(snapshot("vouchers-empty.png", 300, 450));

    // "加入会员", tapped, opens the membership pop-up, which stays when the page closes.
    driver.tap(*page->inviteButton());
    EXPECT_EQ(host->closes, 1);
    std::shared_ptr<NQPopVipPreView> membership;
    // The membership pop-up is looked for directly under the window, not inside the vouchers
    // pop-up; that is what lets it outlast the page.
    for (const auto& view : window->subviews()) {
        if (auto found = std::dynamic_pointer_cast<NQPopVipPreView>(view)) {
            membership = found;
        }
    }
    ASSERT_TRUE(membership);
    EXPECT_EQ(membership->trialState(), 0);
}

// Membership takes the invitation away: the button is in no view, although its frame is still
// worked out. Without the service's lines the picture hangs 60 points below the label itself.
TEST_F(VoucherPageTest, AMemberWithoutVouchersSeesNoLinesAndNoInvitation) {
    storeUser("7777", true);
    auto page = openPage();
    ASSERT_TRUE(waitFor([&] { return !page->errorView()->isHidden(); }));
    EXPECT_TRUE(page->severInfoArray().empty());
    EXPECT_FALSE(page->inviteButton()->superview());
    EXPECT_EQ(page->emptyImageView()->superview().get(), page->errorView().get());
    EXPECT_DOUBLE_EQ(page->emptyImageView()->frame().minY(), page->emptyLabel()->frame().maxY() + 60);
    EXPECT_DOUBLE_EQ(page->inviteButton()->frame().minY(), page->emptyLabel()->frame().maxY() + 45);
}

TEST_F(VoucherPageTest, AnswersThatDoNotFitShowWhatThePartSays) {
    const struct {
        const char* uid;
        bool emptyState;
        bool serverLines;
    } cases[] = {
        {"bad1", false, false},   // no JSON: the headers alone
        {"fail1", false, false},  // code 1: nothing shown
        {"nocode1", true, false}, // no "code": read as no vouchers, without the service's lines
    };
    for (const auto& c : cases) {
        storeUser(c.uid, false);
        auto page = openPage();
        // The request log runs on through the cases, so each case needs a uid of its own for the
        // count to be 1.
        ASSERT_TRUE(waitFor([&] { return requestsWith(std::string("userId=") + c.uid) == 1; })) << c.uid;
        // A logged request does not mean that its answer has been handled. The condition never
        // holds, so this simply lets the time run out before the page is examined; the result is
        // of no interest.
        waitFor([] { return false; }, 0.3);
        EXPECT_EQ(page->errorView()->isHidden(), !c.emptyState) << c.uid;
        // The headers and the empty state exclude each other: one is hidden exactly when the other
        // shows.
        EXPECT_EQ(page->topView()->isHidden(), c.emptyState) << c.uid;
        EXPECT_TRUE(page->tableView()->isHidden()) << c.uid;
        EXPECT_EQ(page->severInfoArray().empty(), !c.serverLines) << c.uid;
        // Whatever the answer, the loading view must be gone and the table free to ask again.
        EXPECT_FALSE(page->ltloadingView()->superview()) << c.uid;
        EXPECT_FALSE(page->tableView()->isGettingNextPage()) << c.uid;
        popUp->close(false);
    }
}

TEST_F(VoucherPageTest, WithoutAUserNothingIsAskedAndNoLoadingStays) {
    // Logged out: the headers alone.
    auto page = openPage();
    // There is no event to wait for when nothing should happen, so some time passes before the log
    // is checked for the absent request.
    waitFor([] { return false; }, 0.2);
    EXPECT_FALSE(page->topView()->isHidden());
    EXPECT_EQ(requestsWith("act=queryServletList"), 0u);
    popUp->close(false);

    // Logged in with a record that does not map, and no record to be had from the service.
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", "7002"}, {"isvip", ns::Value::arrayOf({1})}}));
    // The stored "isvip" is an array, which keeps the record from mapping. The page therefore
    // shows its loading view and asks the service for the user first; vouchers are not requested
    // until there is one.
    page = openPage();
    ASSERT_TRUE(page->ltloadingView());
    ASSERT_TRUE(waitFor([&] { return requestsWith("act=getUserByTk") == 1; }));
    waitFor([] { return false; }, 0.3);
    // Moves the clock past the fade, after which the loading view has left its parent.
    clock.advance(1);
    EXPECT_FALSE(page->ltloadingView()->superview());
    EXPECT_FALSE(page->topView()->isHidden());
    EXPECT_EQ(requestsWith("act=queryServletList"), 0u);
}

} // namespace
