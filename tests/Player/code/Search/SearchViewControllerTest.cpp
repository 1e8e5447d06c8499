#include <gtest/gtest.h>

#include "Player/code/AppShell/Base/SubCommonViewController.h"
#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "Player/code/Search/SearchViewController.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationController.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"

namespace {

TEST(SearchViewController, TheTabPagesSearchButtonOpensItWithThePageName) {
    PopUpHarness h;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<net::ReachabilitySource> network{std::make_shared<net::FakeReachability>()};
    SearchViewController::installNavigationEntry();
    auto page = std::make_shared<SubCommonViewController>();
    page->setTitle("电影");
    auto nav = std::make_shared<ui::NavigationController>(page);
    h.window->setRootViewController(nav);

    testing::internal::CaptureStderr();
    page->searchBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    h.clock.runUntilIdle();
    auto search = std::dynamic_pointer_cast<SearchViewController>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->entry(), "电影");
    EXPECT_TRUE(search->topBar()) << "the base page's frame";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("search is not available"), std::string::npos);
    ViewControllerNavManager::resetTargets();
}

} // namespace
