#include <gtest/gtest.h>

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/AppShell/Base/NQCustomPopViewWithNavigator.h"
#include "Player/code/AppShell/Base/SubCommonViewController.h"
#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationController.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"

namespace {

TEST(NQLoginViewController, OpensInTheTabPagesPopUpAndNeverReportsASuccess) {
    PopUpHarness h;
    ns::testing::TempSandbox sandbox;
    NQLoginViewController::installNavigationEntry();
    auto page = std::make_shared<SubCommonViewController>();
    h.window->setRootViewController(std::make_shared<ui::NavigationController>(page));

    testing::internal::CaptureStderr();
    page->showLoginPopView();
    auto login = std::dynamic_pointer_cast<NQLoginViewController>(
        page->popViewWithNavigator()->navController()->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->delegate().get(), static_cast<NQLoginViewControllerDelegate*>(page.get()));
    EXPECT_EQ(page->popViewWithNavigator()->superview(), h.window);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("login is not available"), std::string::npos);

    // Its close button closes the pop-up; no login notice was ever sent.
    h.driver.tap(*login->btnClose());
    h.clock.advance(1);
    EXPECT_EQ(page->popViewWithNavigator()->superview(), nullptr);
    ViewControllerNavManager::resetTargets();
}

} // namespace
