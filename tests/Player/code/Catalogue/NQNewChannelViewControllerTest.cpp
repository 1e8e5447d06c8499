/*
 * Checks how a channel page chooses between its main view of poster blocks and its filtered list,
 * and where taps on items and block links lead. The index answer decides the first: with data the
 * main view shows, without it the filtered list or the no-network state. Taps are followed to
 * their end through recorders: play, detail and live calls land in the fixture's opened list,
 * block links in a delegate double or a replaced dispatcher target. Dispatcher calls are checked
 * after the main run loop has been drained.
 */
#include "Player/code/Catalogue/NQNewChannelViewController.h"

#include "Player/code/Catalogue/NQMainChannelView.h"
#include "Player/code/Catalogue/NQSubchannelView.h"
#include "Player/code/Catalogue/ScrollFocusImageView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/service/JSONFixtures.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQUI7SgementedControl.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the page as the main view's delegate. A call becomes one string with its kind, its
// title or channel id and the number of filters, so order and arguments can be compared in a
// single check.
class Links : public NQMainChannelViewDelegate {
public:
    void enterSubChannelWithFilterArrayWithFilterTitle(const Filters& filters, const std::string& title) override {
        calls.push_back("sub " + title + " " + std::to_string(filters.size()));
    }
    // The title is left unnamed and unrecorded; a push is told by its channel id and filter count.
    void pushToSubchannelViewControllerWithCidWithTitleWithFilterArray(const std::string& cid, const std::string&,
                                                                       const Filters& filters) override {
        calls.push_back("push " + cid + " " + std::to_string(filters.size()));
    }
    std::vector<std::string> calls;
};

class ChannelPageTest : public cataloguetest::CataloguePageTest {
protected:
    void TearDown() override {
        page.reset();
        CataloguePageTest::TearDown();
    }
    void open(const std::string& cid) {
        // A test may open twice: the assignment lets go of the page opened before.
        page = std::make_shared<NQNewChannelViewController>(cid, "频道", true);
        page->view();
        page->viewWillAppear(false);
        // The page's own index answer closes its loading box; other requests (pictures, filters) may answer first.
        ASSERT_TRUE(page->ltloadingView());
        // This relies on the box already spinning when viewWillAppear returns; a box not yet
        // started would end the wait at once.
        ASSERT_TRUE(waitFor([&] { return !page->ltloadingView()->activityIndicatorView()->isAnimating(); }));
        ns::RunLoop::main().runUntilIdle();
    }
    // Builds an item through the same JSON reading as service data, so codes and ids are given as
    // text.
    std::shared_ptr<FocusPicModel> item(const std::string& json) {
        return NQJSONModel::modelWithJSON<FocusPicModel>(servicetest::parse(json));
    }

    std::shared_ptr<NQNewChannelViewController> page;
};

TEST_F(ChannelPageTest, AChannelWithBlocksOpensOnItsMainView) {
    open("2");
    const auto& main = page->mainChannelView();
    ASSERT_TRUE(main->channelIndexData());
    EXPECT_FALSE(main->isHidden());
    EXPECT_TRUE(page->subChannelView()->isHidden());
    EXPECT_FALSE(page->segment()->isHidden());
    EXPECT_EQ(page->segment()->selectedSegmentIndex(), 0);
    // As the table's header view the carousel scrolls away with the blocks instead of staying
    // fixed above them.
    EXPECT_EQ(main->contentTableView()->tableHeaderView(), main->scrollFocusImage());
    EXPECT_EQ(main->contentTableView()->numberOfSections(), 5);
    // Blocks of 15, 10, 7, 12 and 9 posters: whole and partial rows of five.
    const double heights[] = {3 * 204, 2 * 204, 2 * 204, 3 * 204, 2 * 204};
    // A partly filled row takes the full 204: 7 posters need 2 rows, so 408, and 12 need 3, so
    // 612.
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(main->rowHeightOfBlock(b), heights[b]) << b;
    }
    // Block 5 is one past the last of the five; it has height 0 rather than being read out of
    // range.
    EXPECT_EQ(main->rowHeightOfBlock(5), 0);
    EXPECT_EQ(main->tableViewHeightForHeaderInSection(main->contentTableView().get(), 0), 35);
    EXPECT_EQ(main->tableViewHeightForHeaderInSection(main->contentTableView().get(), 1), 25);
}

TEST_F(ChannelPageTest, EmptyIndexOpensTheFilteredListOrTheNoNetworkState) {
    open("7"); // the demo has no index for it: status 2
    EXPECT_FALSE(page->mainChannelView()->channelIndexData());
    EXPECT_TRUE(page->mainChannelView()->isHidden());
    EXPECT_FALSE(page->subChannelView()->isHidden());
    EXPECT_TRUE(page->segment()->isHidden());
    EXPECT_FALSE(page->networkAlert());

    // Added before open(), because the page asks for its index while it opens. The pattern accepts
    // further path parts after the channel id.
    service.addRoute("*", R"(/android/mod/mob/ctl/channelindex/act/index/cid/1004(/.*)?\.mindex\.html)",
                     [](const demo::Request&, demo::Response& response) {
                         response.setJSON(R"({"header":{"status":"2","markid":""},"body":{}})");
                     });
    open("1004");
    EXPECT_TRUE(page->isNewAddedChannel());
    EXPECT_FALSE(page->segment()->superview()) << "no segment for the NBA channel";
    ASSERT_TRUE(page->networkAlert());
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    // Unlike channel 7, this one does not fall back to the filtered list when its index is empty;
    // the failure view shows instead.
    EXPECT_TRUE(page->subChannelView()->isHidden());
}

TEST_F(ChannelPageTest, JumpCodesAreConvertedForTheDispatcher) {
    // Channel code on the left, dispatcher code on the right. 3 and 4 change their number, 2 and 5
    // keep it, and 0, 6, 7 and 8 end up as 1.
    const std::pair<int, int> conversions[] = {{0, 1}, {1, 1}, {2, 2}, {3, 6}, {4, 3}, {5, 5}, {6, 1}, {7, 1}, {8, 1}};
    for (const auto& [channelAt, dispatcherAt] : conversions) {
        EXPECT_EQ(NQMainChannelView::convertNewAtToOldAt(channelAt), dispatcherAt) << channelAt;
    }

    auto main = ns::make<NQMainChannelView>(ui::Rect{0, 0, 1024, 629});
    // No answer is awaited here. The call is made for the channel id, which decides whether
    // dealSelect plays an item or opens its details.
    main->requestChannelDataCompletionHandler("1", {}); // a film channel: nothing plays at once
    main->dealSelect(item(R"({"at":"3","nameCn":"直播","streamUrl":"http://live/s.m3u8","streamCode":"c","tm":"1"})"));
    // Without a stream address a live item opens nothing, which is why five selections leave four
    // entries.
    main->dealSelect(item(R"({"at":"3","nameCn":"no stream"})"));
    main->dealSelect(item(R"({"at":"2","pid":"55","vid":"66","type":"1"})"));
    // A pid of "0" counts as no album, so the vid 123 serves as the id and the item's own type 3
    // is kept.
    main->dealSelect(item(R"({"at":"1","pid":"0","vid":"123","type":"3"})"));
    // Code 7 converts to 1, the detail case. The album id 55 is present and wins, and the type
    // becomes 1 although the item says 3.
    main->dealSelect(item(R"({"at":"7","pid":"55","vid":"","type":"3"})"));
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].what, "live");
    EXPECT_TRUE(opened[0].url.starts_with("http://live/s.m3u8"));
    EXPECT_EQ(opened[0].playFrom, 7);
    EXPECT_EQ(opened[1].what, "play");
    EXPECT_EQ(opened[1].albumId, "55");
    EXPECT_EQ(opened[1].vid, "66");
    EXPECT_EQ(opened[2].what, "detail") << "a video without an album opens under its own id";
    EXPECT_EQ(opened[2].albumId, "123");
    EXPECT_EQ(opened[2].type, "3");
    EXPECT_EQ(opened[3].what, "detail") << "a video of an album opens as the album";
    EXPECT_EQ(opened[3].albumId, "55");
    EXPECT_EQ(opened[3].type, "1");

    opened.clear();
    main->requestChannelDataCompletionHandler("9", {}); // music plays every item at once but live ones
    // The same code 1 that opened details on channel 1 plays here, since channel 9 changes the
    // outcome.
    main->dealSelect(item(R"({"at":"1","pid":"77","vid":"88","type":"1"})"));
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].albumId, "77");
}

TEST_F(ChannelPageTest, BlockLinksOpenTheFilteredListOrAnotherChannel) {
    open("2");
    // The local pointer keeps the recorder alive through the test, whatever kind of reference the
    // view holds.
    auto links = std::make_shared<Links>();
    const auto& main = page->mainChannelView();
    main->setDelegate(links);
    // The demo's blocks: 0 and 1 link to this channel, 2 to channel 1, 3 has no filter, 4 to this channel.
    for (int tag : {0, 2, 3, 9}) {
        main->enterChannel(tag);
    }
    // Four tags leave three calls, as 9 is past the last block. A link to the same channel is a
    // "sub" with its title, one to another channel a "push" with its id. Block 3 still enters,
    // with 0 filters.
    EXPECT_EQ(links->calls, (std::vector<std::string>{"sub 最新上线 1", "push 1 1", "sub 经典回顾 0"}));
    // "更多" shows only for links with a filter.
    auto header = main->tableViewViewForHeaderInSection(main->contentTableView().get(), 3);
    // The link is told by the number of subviews: 1 in section 3, which has no filter, and 2 in
    // section 0, which has one.
    EXPECT_EQ(header->subviews().size(), 1u);
    header = main->tableViewViewForHeaderInSection(main->contentTableView().get(), 0);
    EXPECT_EQ(header->subviews().size(), 2u);
}

TEST_F(ChannelPageTest, ALinkToAnotherChannelGoesThroughTheDispatcherWithItsFilter) {
    open("2");
    std::string cid;
    int initType = 0;
    ns::Value filters;
    // The handler writes to this test's locals by reference, so it must not be called once the
    // test body has ended.
    ViewControllerNavManager::targets().gotoNewChannelController = [&](const std::string& c, int type,
                                                                       const ns::Value& f) {
        cid = c;
        initType = type;
        filters = f;
    };
    page->mainChannelView()->enterChannel(2); // the demo's third block links to channel 1, sorted by "最新"
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cid, "1");
    EXPECT_EQ(initType, 1);
    ASSERT_EQ(filters.count(), 1u);
    // The filters travel as a plain value, not as models, so they have to survive being read back
    // through the JSON model.
    auto filter = NQJSONModel::modelWithJSON<FilterModel>(filters.at(0));
    ASSERT_TRUE(filter) << "the tab bar reads the filters back as filter models";
    EXPECT_EQ(filter->id(), "1");
    EXPECT_EQ(filter->key(), "or");
}

TEST_F(ChannelPageTest, SegmentSwitchesViewsAndAPullKeepsTheViewShown) {
    open("2");
    page->segementAction(1);
    EXPECT_TRUE(page->isSelectSubchannel());
    EXPECT_TRUE(page->mainChannelView()->isHidden());
    EXPECT_FALSE(page->subChannelView()->isHidden());
    page->segementAction(0);
    EXPECT_FALSE(page->isSelectSubchannel());
    EXPECT_FALSE(page->mainChannelView()->isHidden());
    EXPECT_FALSE(page->subChannelView()->categoryBtn()->isSelected()) << "the filter panel closes";

    // Only the channel-index request counts: other modules share the API path and may be in flight.
    auto indexRequests = [this] {
        std::size_t n = 0;
        for (const auto& r : service.requestLog()) {
            n += r.path.find("/ctl/channelindex/") != std::string::npos;
        }
        return n;
    };
    // Opening the page made one index request; the later counts build on this 1.
    ASSERT_EQ(indexRequests(), 1u);
    page->mainChannelView()->refreshTableHeaderDidTriggerRefresh(nullptr);
    clock.advance(0.1);
    EXPECT_EQ(indexRequests(), 1u) << "the pull reloads 0.2 s later";
    // Read before the second advance, because that one completes the 0.2 s and sends the request.
    const int before = answered;
    clock.advance(0.1);
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    EXPECT_EQ(indexRequests(), 2u);
    EXPECT_TRUE(page->mainChannelView()->channelIndexData());
    EXPECT_FALSE(page->mainChannelView()->isHidden()) << "a pull never changes the view shown";
    EXPECT_FALSE(page->segment()->isHidden());
}

} // namespace
