#include "Player/code/AppShell/NQFirstPagePopView.h"
#include "Player/code/AppShell/NQTabPages.h"
#include "Player/code/Catalogue/FilterModel.h"
#include "Player/code/Catalogue/NQNewChannelModel.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Player/code/Live/NQLiveViewController.h"
#include "demo/src/LaunchRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Toolbar.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"
#include "ui/NQCustomPopView.h"
#include "ui/NQMatrixViewEx.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

// A channel model of `count` server entries taken from the demo's list, in its order.
std::shared_ptr<NQNewChannelModel> modelOf(int count) {
    auto answer = ns::JSONSerialization::parse(demo::LaunchRoutes::channelListAnswer(0));
    ns::Value body = answer->value("body");
    ns::Value list = ns::Value::arrayOf({});
    for (int i = 0; i < count; ++i) {
        list.append(body.value("channel").at(i));
    }
    return NQJSONModel::modelWithJSON<NQNewChannelModel>(ns::Value::dictionaryOf({{"channel", list}}));
}

class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = harness.launch();
        tabBar = delegate->rootViewController();
        ASSERT_TRUE(tabBar);
        // The launch's channel list from the demo service arrives first, so later rebuilds are the tests' own.
        ASSERT_TRUE(harness.waitFor([&] { return tabBar->channelModel() != nullptr; }));
    }

    std::vector<int> barTags() const {
        std::vector<int> tags;
        for (const auto& view : tabBar->tabBackground()->subviews()) {
            if (view->tag() >= NQTabBarController::kHomeTag) {
                tags.push_back(view->tag());
            }
        }
        return tags;
    }
    std::set<int> panelTags() const {
        std::set<int> tags;
        for (const auto& button : tabBar->buttonArray()) {
            if (button->tag() >= NQTabBarController::kFirstMoreTag) {
                tags.insert(button->tag());
            }
        }
        return tags;
    }
    std::shared_ptr<ui::View> bar(int tag) const { return tabBar->tabBackground()->viewWithTag(tag); }
    std::shared_ptr<ui::ViewController> shownPage() const {
        auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(tabBar->selectedViewController());
        return navigator && !navigator->viewControllers().empty() ? navigator->viewControllers().front() : nullptr;
    }
    std::string shownTitle() const {
        auto channel = std::dynamic_pointer_cast<tab_pages::ChannelPage>(shownPage());
        return channel ? channel->channelTitle() : (shownPage() ? shownPage()->className() : "");
    }
    void rebuildWith(std::shared_ptr<NQNewChannelModel> model) {
        tabBar->setChannelModel(std::move(model));
        tabBar->updateTabBarItems();
        // The panel asks its cells as it lays them out.
        if (tabBar->moreView()) {
            tabBar->moreView()->layoutIfNeeded();
        }
    }

    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    std::shared_ptr<NQTabBarController> tabBar;
};

TEST_F(TabBarTest, ButtonCountsAndThePanelFollowTheChannelList) {
    struct Case {
        int serverChannels; // -1: no model, the 18 defaults
        std::vector<int> bar;
        std::set<int> panel;
    };
    const std::vector<Case> cases = {
        {-1,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110},
         {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210}},
        {7, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, {200, 201}},
        {6, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, {}},
    };
    for (const auto& c : cases) {
        rebuildWith(c.serverChannels < 0 ? nullptr : modelOf(c.serverChannels));
        auto tags = barTags();
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, c.bar) << c.serverChannels;
        EXPECT_EQ(panelTags(), c.panel) << c.serverChannels;
        EXPECT_EQ(tabBar->viewControllerArray().size(), 11u) << c.serverChannels;
        EXPECT_EQ(tabBar->moreControllerArray().size(), c.panel.size()) << c.serverChannels;
        EXPECT_EQ(bar(110)->frame().origin.x, 750) << c.serverChannels;
        EXPECT_EQ(shownPage()->className(), "IndexViewController") << c.serverChannels;
    }
    // Six server channels: the last two bar buttons are the live and topics pages, and nothing is in a panel.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<NQLiveViewController>(tabBar->viewControllerArray()[9]->viewControllers()[0]));
    EXPECT_EQ(tabBar->viewControllerArray()[10]->viewControllers()[0]->className(), "SubjectViewController");
}

TEST_F(TabBarTest, BarPressesOpenTheirPagesAndTheMoreButtonTogglesThePanel) {
    rebuildWith(nullptr); // the 18 defaults
    tabBar->buttonAction(bar(103).get());
    EXPECT_EQ(shownTitle(), "电视剧");
    EXPECT_TRUE(std::static_pointer_cast<ui::Button>(bar(103))->isSelected());
    EXPECT_FALSE(std::static_pointer_cast<ui::Button>(bar(100))->isSelected());
    tabBar->buttonAction(bar(102).get());
    EXPECT_EQ(shownTitle(), "DownloadViewController");

    // The more button opens and closes the panel; the shown page stays.
    tabBar->buttonAction(bar(110).get());
    EXPECT_TRUE(tabBar->moreContainer()->superview());
    EXPECT_EQ(shownTitle(), "DownloadViewController");
    tabBar->buttonAction(bar(110).get());
    harness.clock.advance(1);
    EXPECT_FALSE(tabBar->moreContainer()->superview());

    // A panel entry takes the more button's slot; the bar buttons still open their own pages afterwards.
    const auto panelButton = *std::find_if(tabBar->buttonArray().begin(), tabBar->buttonArray().end(),
                                           [](const auto& b) { return b->tag() == 201; });
    tabBar->moreChannelBtnAction(panelButton.get());
    EXPECT_EQ(shownTitle(), "公开课"); // local id 8
    EXPECT_EQ(tabBar->selectedTabBarBtn()->tag(), 110);
    for (auto [tag, title] : std::vector<std::pair<int, std::string>>{{100, "IndexViewController"},
                                                                      {101, "SubjectViewController"},
                                                                      {102, "DownloadViewController"},
                                                                      {104, "电影"},
                                                                      {109, "会员"}}) {
        tabBar->buttonAction(bar(tag).get());
        EXPECT_EQ(shownTitle(), title) << tag;
    }
    // A tag that names no button changes nothing.
    ui::View stray;
    stray.setTag(150);
    tabBar->buttonAction(&stray);
    EXPECT_EQ(shownTitle(), "会员");
}

TEST_F(TabBarTest, TheBarRebuildsFromAChangedChannelListOverLoopback) {
    harness.service.addRoute("*", demo::LaunchRoutes::kChannelListPattern, [](const demo::Request&, demo::Response& r) {
        r.setJSON(demo::LaunchRoutes::channelListAnswer(1));
    });
    tabBar->buttonAction(bar(104).get());
    const auto oldButton = bar(103);
    tabBar->requestChannelList();
    ASSERT_TRUE(harness.waitFor([&] { return tabBar->channelModel()->channel().size() == 7; }));
    // Seven channels of type 1 or 2 (the type-3 entry is dropped), then live and topics: nine buttons, so the
    // eighth bar slot is the more button and the panel holds live and topics.
    EXPECT_NE(bar(103), oldButton);
    EXPECT_FALSE(std::static_pointer_cast<ui::Button>(bar(103))->isSelected());
    EXPECT_EQ(shownPage()->className(), "IndexViewController");
    EXPECT_EQ(tabBar->moreControllerArray().size(), 2u);
    tabBar->buttonAction(bar(103).get());
    EXPECT_EQ(shownTitle(), "电影");
    tabBar->buttonAction(bar(107).get());
    EXPECT_EQ(shownTitle(), "微电影"); // a server id without icon still opens its channel with the entry's name
    EXPECT_EQ(std::static_pointer_cast<ui::Button>(bar(107))->backgroundImageForState(ui::ControlStateNormal), nullptr);
}

TEST_F(TabBarTest, LiveJumpOpensThePanelEntryThatHoldsTheLivePage) {
    rebuildWith(modelOf(10)); // panel: channels 8-10, then live (k = 3) and topics
    tabBar->gotoLiveController("cctv5");
    auto live = std::dynamic_pointer_cast<NQLiveViewController>(shownPage());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->firstChannelCode(), "cctv5");
    EXPECT_EQ(live->enterLiveType(), 2);
    EXPECT_EQ(tabBar->currentSelectedIndex(), 203);
    EXPECT_TRUE(tabBar->isCurrentInLiveController());
    EXPECT_EQ(tabBar->liveCode(), "");

    // Six channels: live is on the bar (entry 9), no panel holds it; the bar's button opens it with the code.
    rebuildWith(modelOf(6));
    tabBar->buttonAction(bar(100).get());
    tabBar->gotoLiveController("cctv1");
    live = std::dynamic_pointer_cast<NQLiveViewController>(shownPage());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->firstChannelCode(), "cctv1");
    EXPECT_EQ(live->enterLiveType(), 2);
    EXPECT_EQ(tabBar->selectedTabBarBtn()->tag(), 109);
    EXPECT_TRUE(tabBar->isCurrentInLiveController());
    EXPECT_EQ(tabBar->liveCode(), "");
}

// A push naming a live channel: its prompt's 去观看 opens the live page at that channel wherever the channel list
// placed the page, in the more panel (a long list) or on the bar itself (a short one).
class LivePushTest : public TabBarTest, public ::testing::WithParamInterface<int> {};

TEST_P(LivePushTest, GoWatchOpensTheLivePageWhereverItIs) {
    // The first run's recommendation card comes with the home page's answers; it would lie over the prompt.
    ASSERT_TRUE(harness.waitFor([] {
        auto card = NQFirstPagePopView::shardedFirstPageViewIfExisted();
        return card && card->window();
    }));
    NQFirstPagePopView::shardedFirstPageViewIfExisted()->close(false);
    rebuildWith(modelOf(GetParam()));
    harness.clock.runUntilIdle();
    ASSERT_EQ(shownPage()->className(), "IndexViewController");

    ui::Application::shared()->receiveRemoteNotification(
        ns::Value::dictionaryOf({{"aps", ns::Value::dictionaryOf({{"alert", "体育频道直播"}})}, {"code", "sport5"}}));
    harness.clock.runUntilIdle();
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "体育频道直播");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1)); // 去观看
    harness.clock.runUntilIdle();

    auto live = std::dynamic_pointer_cast<NQLiveViewController>(shownPage());
    ASSERT_TRUE(live) << shownPage()->className();
    EXPECT_EQ(live->firstChannelCode(), "sport5");
    EXPECT_TRUE(live->isViewActive());
    EXPECT_TRUE(tabBar->isCurrentInLiveController());
}

INSTANTIATE_TEST_SUITE_P(Placements, LivePushTest, ::testing::Values(10, 6),
                         [](const auto& info) { return info.param == 10 ? "InThePanel" : "OnTheBar"; });

TEST_F(TabBarTest, ChannelJumpsFindTheirButtonOrChangeNothing) {
    rebuildWith(modelOf(16));
    const ns::Value filters = ns::Value::arrayOf(
        {ns::Value::dictionaryOf({{"id", "3"}, {"key", "area"}, {"value", "内地"}}), ns::Value("not a filter")});
    tabBar->gotoNewChannelControllerInitTypeWithFilterArray("11", 1, filters); // fourth entry: on the bar
    auto page = std::dynamic_pointer_cast<tab_pages::ChannelPage>(shownPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->channelTitle(), "综艺");
    EXPECT_EQ(page->initType(), 1);
    ASSERT_EQ(page->enterFilterArray().size(), 1u);
    EXPECT_EQ(page->enterFilterArray()[0]->key(), "area");

    tabBar->gotoNewChannelControllerInitTypeWithFilterArray("14", 0, {}); // twelfth entry: in the panel
    EXPECT_EQ(shownTitle(), "汽车");
    EXPECT_EQ(tabBar->currentSelectedIndex(), 204);

    tabBar->gotoNewChannelControllerInitTypeWithFilterArray("777", 0, {});
    EXPECT_EQ(shownTitle(), "汽车");
}

TEST_F(TabBarTest, TheRootViewComingOnScreenClosesAnOpenPanelAndNeverShowsAClosedOne) {
    rebuildWith(nullptr); // the 18 defaults: a panel exists
    harness.clock.advance(1);
    ASSERT_FALSE(tabBar->moreContainer()->superview());
    tabBar->viewDidAppear(false);
    EXPECT_FALSE(tabBar->moreContainer()->superview()); // not even while a fade would run

    tabBar->buttonAction(bar(110).get());
    ASSERT_TRUE(tabBar->moreContainer()->superview());
    tabBar->viewDidAppear(false);
    harness.clock.advance(1);
    EXPECT_FALSE(tabBar->moreContainer()->superview());
}

TEST_F(TabBarTest, HidingTheBarMovesItBelowThePage) {
    QiroZazeClientAppDelegate::hideTabBar(true);
    EXPECT_EQ(tabBar->tabBackground()->alpha(), 0);
    EXPECT_EQ(tabBar->tabBackground()->frame(), ui::Rect(0, 768, 1024, 55));
    QiroZazeClientAppDelegate::hideTabBar(false);
    EXPECT_EQ(tabBar->tabBackground()->alpha(), 1);
    EXPECT_EQ(tabBar->tabBackground()->frame(), ui::Rect(0, 713, 1024, 55));
}

TEST_F(TabBarTest, OfflineTheDownloadCentreIsSelectedAfterEveryRebuild) {
    harness.reachability->setFlags(net::FakeReachability::kNone);
    rebuildWith(modelOf(16));
    EXPECT_TRUE(tabBar->isTabbarSelectedOfClass<DownloadViewController>());
    EXPECT_EQ(tabBar->selectedTabBarBtn(), tabBar->downloadBtn());

    // Offline at launch: the cached list (from the first launch's answer) builds the bar, downloads shown.
    ns::ScopedOverride<ui::Application> again(std::make_shared<ui::Application>());
    auto offline = harness.launch();
    EXPECT_TRUE(offline->rootViewController()->isTabbarSelectedOfClass<DownloadViewController>());
    EXPECT_EQ(offline->rootViewController()->channelModel()->channel().size(), 16u);
}

} // namespace
