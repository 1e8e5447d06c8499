// The membership page and its video list against the demo service: the scale and tab layout, the promotion and
// the list asked once each and kept, a tab switch, the reload view without network, and where the list's
// entries and title rows lead.

#include "Player/code/Membership/NQVipPurchaseView.h"

#include "Player/code/Membership/NQVipControlButton.h"
#include "Player/code/Membership/NQVipVideoListView.h"
#include "demo/src/DemoAnswers.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/NQMatrixViewEx.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;
using membershiptest::PromptHost;

// Loads the membership page at several widths and follows what it sends, keeps and shows.
// loadedView() gives a page whose promotion and list have both arrived; tests about creation, a
// lost network or bad answers build the page themselves to control it before the load. Two hosts
// listen: this one counts the loading calls, the other notes what the list asks of the page's
// surroundings. Targets that the list opens end up in the fixture's record, which is cleared
// between cases so that an entry is judged by its own effect.
class LoadingHost : public NQAddLoadingDelegate {
public:
    void addLoading(int) override { ++shown; }
    void removeLoading() override { ++removed; }
    int shown = 0;
    int removed = 0;
};

// GoogleTest builds a new fixture for each test, so the counters and the notes of the hosts start
// empty.
class PurchaseViewTest : public MembershipTest {
protected:
    // The delegates are set before the load so that they hear its first calls. Two answers arrive
    // independently, hence the wait for both models. EXPECT is used because a fatal ASSERT returns
    // without a value, which a function with a result does not allow.
    std::shared_ptr<NQVipPurchaseView> loadedView(double width = 780) {
        auto view = ns::make<NQVipPurchaseView>(ui::Rect(0, 0, width, 500));
        view->setLoadingDelegate(loading);
        view->setVipDelegate(host);
        view->loadViewWithType(0);
        EXPECT_TRUE(waitFor([&] { return view->vipPrivilegeModel() && view->vipVideoListModel(); }));
        return view;
    }
    // Builds a list entry the way an answer would, from JSON. The parse result is dereferenced
    // unchecked, so the text has to be valid JSON.
    static std::shared_ptr<NQVipVideoListContent> entryOf(const std::string& json) {
        return NQJSONModel::modelWithJSON<NQVipVideoListContent>(*ns::JSONSerialization::parse(json));
    }

    std::shared_ptr<LoadingHost> loading = std::make_shared<LoadingHost>();
    std::shared_ptr<PromptHost> host = std::make_shared<PromptHost>();
};

TEST_F(PurchaseViewTest, TheScaleFollowsTheWidthAtCreation) {
    const struct {
        double width;
        double scale;
        double buttonX;
    } cases[] = {{780, 1.0, 40}, {657, 0.85, 31}, {700, 0.85, 52.5}, {701, 1.0, 0.5}};
    for (const auto& c : cases) {
        auto view = ns::make<NQVipPurchaseView>(ui::Rect(0, 0, c.width, 518));
        // The width is added to the message because the same lines run for four cases.
        EXPECT_DOUBLE_EQ(view->interfaceScale(), c.scale) << c.width;
        const ui::Rect mobile = view->vipControlButton()->frame();
        EXPECT_DOUBLE_EQ(mobile.minX(), c.buttonX) << c.width;
        EXPECT_DOUBLE_EQ(mobile.width(), 350 * c.scale) << c.width;
        EXPECT_DOUBLE_EQ(mobile.height(), 56 * c.scale) << c.width;
        EXPECT_DOUBLE_EQ(view->seniorVipControlButton()->frame().minX(), mobile.maxX()) << c.width;
        // The list has to be given the page's scale, or its tiles and title rows would not match
        // the tabs above them.
        EXPECT_DOUBLE_EQ(view->vipVideoListView()->scale(), c.scale) << c.width;
    }
    EXPECT_EQ(service.requestLog().size(), 0u); // creating sends nothing
}

TEST_F(PurchaseViewTest, LoadsThePromotionTheListAndTheStripOnce) {
    auto view = loadedView();
    EXPECT_EQ(requestsWith("ctl=vipproduct"), 1u);
    // The promotion is asked for per tab: svip=1 for the mobile tab shown first, svip=9 below for
    // the TV tab.
    EXPECT_EQ(requestsWith("svip=1"), 1u);
    EXPECT_EQ(requestsWith("ctl=channelindexvip"), 1u);
    EXPECT_EQ(requestsWith("cid=1"), 1u);
    EXPECT_FALSE(view->promotionView()->isHidden());
    EXPECT_TRUE(view->vipControlButton()->vipTitleLabel()->textColor() == ui::Color::whiteColor());

    // Three blocks; the first has five films of which four show, and filters ("更多").
    auto matrix = view->vipVideoListView()->tableView();
    EXPECT_EQ(matrix->numberOfSections(), 3);
    EXPECT_EQ(view->vipVideoListView()->matrixViewNumberOfCellsInSection(matrix.get(), 0), 4);
    EXPECT_EQ(view->vipVideoListView()->matrixViewNumberOfCellsInSection(matrix.get(), 1), 2);
    EXPECT_DOUBLE_EQ(view->vipVideoListView()->matrixCellHeightHeightForRowAtIndexPath(matrix.get(), {0, 0}), 198);
    auto header = view->vipVideoListView()->matrixViewViewForHeaderInSection(matrix.get(), 0);
    // Fatal, because the next line reads the second subview by index.
    ASSERT_EQ(header->subviews().size(), 2u);
    EXPECT_FALSE(header->subviews()[1]->isHidden());
    header = view->vipVideoListView()->matrixViewViewForHeaderInSection(matrix.get(), 1);
    // The second block has no filters, so its "更多" is hidden rather than left out.
    EXPECT_TRUE(header->subviews()[1]->isHidden());

    // The mobile package's privileges, five cards of 780 / 5 = 156.
    EXPECT_EQ(view->vipPrivilegeTitleLabel()->text(), "会员移动版套餐特权");
    // Fatal for the same reason: an index into a shorter list would be undefined.
    ASSERT_EQ(view->vipPrivilegeList().size(), 5u);
    EXPECT_EQ(view->vipPrivilegeList()[3].first, "1080P高清画质");
    // The strip's row height is the width of a card.
    EXPECT_DOUBLE_EQ(view->tableViewHeightForRowAtIndexPath(view->vipPrivilegeListView().get(), {0, 0}), 156);

    // Tapping the tab shown sends nothing; the TV tab asks for its own promotion, not the list again.
    view->vipControlButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    view->seniorVipControlButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The tab changes at the tap, before the answer is there; the model has to be waited for.
    EXPECT_EQ(view->selectedVipType(), 1);
    ASSERT_TRUE(waitFor([&] { return view->superVipPrivilegeModel() != nullptr; }));
    EXPECT_EQ(requestsWith("svip=9"), 1u);
    EXPECT_EQ(requestsWith("ctl=channelindexvip"), 1u);
    EXPECT_EQ(view->vipPrivilegeTitleLabel()->text(), "会员TV版套餐特权");
    EXPECT_EQ(view->vipPrivilegeList()[0].first, "TV畅享全频道视频");
    // Back on the mobile tab everything is kept.
    view->vipControlButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(view->promotionView()->isHidden());
    // Two promotion requests in all: the first load and the first visit to the TV tab. The tap on
    // the tab already shown and the way back to the mobile tab added none.
    EXPECT_EQ(requestsWith("ctl=vipproduct"), 2u);
}

TEST_F(PurchaseViewTest, TheNarrowPageScalesItsListAndItsStrip) {
    auto view = loadedView(657);
    auto matrix = view->vipVideoListView()->tableView();
    // 198 x 0.85 = 168.3, and the title row 22 x 0.85 = 18.7. A tolerance is used since 0.85 has
    // no exact binary form.
    EXPECT_NEAR(view->vipVideoListView()->matrixCellHeightHeightForRowAtIndexPath(matrix.get(), {0, 0}), 168.3, 1e-9);
    EXPECT_NEAR(view->vipVideoListView()->matrixViewHeightForHeaderInSection(matrix.get(), 0), 18.7, 1e-9);
    // 657 / 5 = 131.4 is above the smallest card (150 x 0.85 = 127.5): the cards share the width.
    EXPECT_NEAR(view->tableViewHeightForRowAtIndexPath(view->vipPrivilegeListView().get(), {0, 0}), 131.4, 1e-9);
}

// Every block of the list shows whole, its title row and its tiles, above the privileges' title: held to its first
// 230 points, the list let the second block's title run under "会员移动版套餐特权".
TEST_F(PurchaseViewTest, EveryBlockShowsWholeAboveThePrivileges) {
    // One width on either side of the change of scale; the trace names the width in a failure.
    for (const double width : {780.0, 657.0}) {
        SCOPED_TRACE(width);
        auto view = loadedView(width);
        const double s = view->interfaceScale();
        const auto list = view->vipVideoListView();
        ASSERT_EQ(list->tableView()->numberOfSections(), 3);
        // Three blocks of a 22 point title row and one 198 point row of tiles: 660 at full scale,
        // 561 at 0.85.
        const double blocks = 3 * (22 + 198) * s;
        EXPECT_NEAR(list->frame().height(), blocks, 1e-9);
        // The inner table has to be as tall as the list, otherwise the blocks would be cut off
        // although the frame around it is large enough.
        EXPECT_NEAR(list->tableView()->frame().height(), blocks, 1e-9);
        const ui::Rect title = view->vipPrivilegeTitleLabel()->frame();
        // The small allowance keeps a rounding error from failing a title that starts exactly at
        // the list's end.
        EXPECT_GE(title.minY(), list->frame().maxY() - 1e-9);
        const ui::Rect strip = view->vipPrivilegeListView()->frame();
        EXPECT_NEAR(strip.minY(), title.minY() + 30 * s, 1e-9);
        // The page's scroll height follows from the strip, so a taller list pushes everything
        // below it down and lengthens the page with it.
        EXPECT_NEAR(view->scrollView()->contentSize().height, strip.maxY() + 40 * s, 1e-9);
    }
}

TEST_F(PurchaseViewTest, WithoutNetworkTheReloadViewReplacesThePage) {
    // Set before the load, which looks at the network before it sends anything.
    reachability->setFlags(net::FakeReachability::kNone);
    auto view = ns::make<NQVipPurchaseView>(ui::Rect(0, 0, 780, 500));
    view->setLoadingDelegate(loading);
    view->loadViewWithType(1);
    // With no request under way no answer would ever take the loading display down, so the page
    // does it at once.
    EXPECT_EQ(loading->removed, 1);
    EXPECT_TRUE(view->scrollView()->isHidden());
    // Fatal, since the reload view is dereferenced on the next line.
    ASSERT_TRUE(view->viewRequestFail());
    EXPECT_FALSE(view->viewRequestFail()->isHidden());
    EXPECT_EQ(view->selectedVipType(), 1); // the buttons show the tab already
    EXPECT_TRUE(view->seniorVipControlButton()->vipTitleLabel()->textColor() == ui::Color::whiteColor());
    EXPECT_EQ(service.requestLog().size(), 0u);

    reachability->setFlags(net::FakeReachability::kWifi);
    view->reloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The page comes back at the tap, before any answer has arrived.
    EXPECT_FALSE(view->scrollView()->isHidden());
    EXPECT_TRUE(view->viewRequestFail()->isHidden());
    // The model waited for is the TV one: the reload repeats the type of the load that found no
    // network.
    ASSERT_TRUE(waitFor([&] { return view->superVipPrivilegeModel() && view->vipVideoListModel(); }));
}

TEST_F(PurchaseViewTest, BadOrEmptyAnswersLeaveThePageAsItWasAndAskAgain) {
    // The pattern takes in both address forms, as the list and the promotion need not use the same
    // one. Both answers carry a status of "1" and fail only in their body: one is empty, the other
    // an array of numbers.
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [](const demo::Request& request, demo::Response& response) {
                         const std::string ctl = demo::requestField(request, "ctl");
                         if (ctl == "channelindexvip") {
                             response.setJSON(R"({"header": {"status": "1"}, "body": {}})");
                         } else if (ctl == "vipproduct") {
                             response.setJSON(R"({"header": {"status": "1"}, "body": [1, 2]})");
                         } else {
                             response.passOn = true;
                         }
                     });
    auto view = ns::make<NQVipPurchaseView>(ui::Rect(0, 0, 780, 500));
    view->loadViewWithType(0);
    ASSERT_TRUE(
        waitFor([&] { return requestsWith("ctl=vipproduct") == 1 && requestsWith("ctl=channelindexvip") == 1; }));
    // Gives the answers time to be handled. They are expected to leave no trace, so there is
    // nothing to wait for.
    waitFor([] { return false; }, 0.3);
    EXPECT_FALSE(view->vipPrivilegeModel());
    EXPECT_FALSE(view->vipVideoListModel());
    EXPECT_TRUE(view->promotionView()->isHidden());
    EXPECT_EQ(view->vipVideoListView()->tableView()->numberOfSections(), 0);
    view->loadViewWithType(0);
    // Nothing was stored, so a second load asks for both again, whereas a page that has its models
    // sends nothing more.
    EXPECT_TRUE(
        waitFor([&] { return requestsWith("ctl=vipproduct") == 2 && requestsWith("ctl=channelindexvip") == 2; }));
}

TEST_F(PurchaseViewTest, EntriesOpenTheirTargetsAndTellTheHost) {
    auto view = loadedView();
    auto list = view->vipVideoListView();
    // Each row gives an entry and what should open for it. The album id is not compared for a live
    // entry, and the type is compared only for a detail page. toldHost tells whether the host
    // should hear of it, which here is so for detail pages alone.
    const struct {
        const char* entry;
        const char* what;
        const char* albumId;
        const char* type;
        bool toldHost;
    } cases[] = {
        // Detail pop-up by default (a missing, unknown or non-number jump code).
        {R"({"pid": "100011", "type": "1"})", "detail", "100011", "1", true},
        {R"({"at": "9", "pid": "100012", "type": "1"})", "detail", "100012", "1", true},
        {R"({"at": "x", "pid": "100001", "type": "1"})", "detail", "100001", "1", true},
        // A video without album plays at once, its id standing for the album.
        {R"({"at": "2", "type": "3", "pid": "0", "vid": "200020"})", "play", "200020", "", false},
        // A video of a real album opens as type 1 with the album id as video id.
        {R"({"at": "1", "type": "3", "pid": "100003"})", "detail", "100003", "1", true},
        // A live entry with its stream.
        {R"({"at": "3", "streamUrl": "http://127.0.0.1:1/live.m3u8", "streamCode": "c", "tm": "0"})", "live", "", "",
         false},
    };
    for (const auto& c : cases) {
        // Both records are cleared for each case, or the wait below would end at once on what the
        // previous entry opened.
        opened.clear();
        host->heard.clear();
        // Calls the list's selection directly with a built entry, so jump codes that the demo list
        // need not contain can be tried.
        list->dealSelect(*entryOf(c.entry));
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); })) << c.entry;
        EXPECT_EQ(opened[0].what, c.what) << c.entry;
        if (opened[0].what != "live") {
            EXPECT_EQ(opened[0].albumId, c.albumId) << c.entry;
        }
        if (opened[0].what == "detail") {
            EXPECT_EQ(opened[0].type, c.type) << c.entry;
        }
        EXPECT_EQ(host->heard.size(), c.toldHost ? 1u : 0u) << c.entry;
    }
    // A live entry without a stream opens nothing.
    opened.clear();
    // Without a stream there is nothing to play, and the short pause afterwards shows that nothing
    // opens late.
    list->dealSelect(*entryOf(R"({"at": "3"})"));
    waitFor([] { return false; }, 0.1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(NQVipVideoListView::convertNewAtToOldAt(4), 3);
    EXPECT_EQ(NQVipVideoListView::convertNewAtToOldAt(5), 5);
    EXPECT_EQ(NQVipVideoListView::convertNewAtToOldAt(0), 1);
}

TEST_F(PurchaseViewTest, ATitleRowOpensItsChannelAndClosesThePrompt) {
    auto view = loadedView();
    auto matrix = view->vipVideoListView()->tableView();
    // The title row is itself a button, so a tap on it can be sent like any other.
    auto header = std::dynamic_pointer_cast<ui::Button>(
        view->vipVideoListView()->matrixViewViewForHeaderInSection(matrix.get(), 0));
    ASSERT_TRUE(header);
    header->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].what, "channel");
    // A channel is noted in the same fields as an album: albumId holds the channel's id.
    EXPECT_EQ(opened[0].albumId, "1000");
    EXPECT_EQ(opened[0].type, "0");
    EXPECT_EQ(host->heard, std::vector<std::string>{"closeVipPreviewAndPlayer"});
    // The live block has no channel: its title row does nothing.
    opened.clear();
    // Section 2 is the third and last block.
    header = std::dynamic_pointer_cast<ui::Button>(
        view->vipVideoListView()->matrixViewViewForHeaderInSection(matrix.get(), 2));
    header->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitFor([] { return false; }, 0.1);
    EXPECT_TRUE(opened.empty());
    // The host's notes were not cleared, so the single entry is still the one from the first title
    // row.
    EXPECT_EQ(host->heard.size(), 1u);
}

} // namespace
