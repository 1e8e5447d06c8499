/*
 * Drives a pop-up that shows a navigation flow in a centred box over a dimmed backdrop, using
 * simulated taps and waits. Showing it puts a root page into its navigation controller and the
 * view into the window. A close, from the page's button, the backdrop or a direct call, empties
 * the controller and takes the view out again. The pop-up acts as delegate of both the navigation
 * controller and the pages, and reports a close to a delegate of its own.
 */
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/uikit/Button.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQImageView.h"

#include <gtest/gtest.h>

namespace {

class CloseCounter : public NQCustomPopViewWithNavigatorDelegate {
public:
    void closeCustomPopViewWithNavigator() override { ++closes; }
    int closes = 0;
};

// Overrides nothing, and can be created only because the interface leaves no method purely
// virtual. It stands for an owner that does not care about the close.
class SilentDelegate : public NQCustomPopViewWithNavigatorDelegate {};

class NQCustomPopViewWithNavigatorTest : public ::testing::Test {
protected:
    PopUpHarness h;
    std::shared_ptr<NQCustomPopViewWithNavigator> pop =
        std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 600, 500));
    std::shared_ptr<CommonPopViewController> rootPage = std::make_shared<CommonPopViewController>();
    std::shared_ptr<CommonPopViewController> secondPage = std::make_shared<CommonPopViewController>();

    // A backdrop point outside the centred 600 x 500 content, as the user sees the screen.
    ui::Point backdrop() const { return h.screen(20, 20); }
};

TEST_F(NQCustomPopViewWithNavigatorTest, HostsTheFlowOverADimmedBackdrop) {
    EXPECT_TRUE(pop->navController()->isNavigationBarHidden());
    EXPECT_EQ(pop->viewContent()->frame(), ui::Rect(0, 0, 600, 500));
    EXPECT_TRUE(pop->viewContent()->clipsToBounds());
    EXPECT_EQ(pop->navController()->view()->superview(), pop->viewContent());
    EXPECT_EQ(pop->navController()->view()->frame(), ui::Rect(0, 0, 600, 500));
    EXPECT_EQ(pop->viewBack()->backgroundColor(), ui::Color::colorWithWhiteAlpha(0, 0.7));

    pop->showWithRootViewControllerWithAnimated(rootPage, false);
    EXPECT_EQ(pop->superview(), h.window);
    // The box keeps its size and is centred: 212 + 600 + 212 = 1024 across and 134 + 500 + 134 =
    // 768 down.
    EXPECT_EQ(pop->viewContent()->frame(), ui::Rect(212, 134, 600, 500));
    EXPECT_EQ(pop->contentViewController(), rootPage);
    ASSERT_EQ(pop->navController()->viewControllers().size(), 1u);
    // The cast picks out the base that the page's delegate pointer refers to, so that like is
    // compared with like. The navigation delegate below is a different base of the same object.
    EXPECT_EQ(rootPage->delegatePopController().get(), static_cast<CommonPopViewControllerDelegate*>(pop.get()));
    // The root has no page before it to return to, so its back button is hidden; a pushed page
    // keeps its own.
    EXPECT_TRUE(rootPage->btnBack()->isHidden());
    EXPECT_EQ(pop->navController()->delegate().get(), static_cast<ui::NavigationControllerDelegate*>(pop.get()));
}

TEST_F(NQCustomPopViewWithNavigatorTest, PushedPagesKeepTheirBackButtonAndPopInside) {
    pop->showWithRootViewControllerWithAnimated(rootPage, false);
    // The page is pushed straight onto the controller, not through a call on the pop-up, and must
    // still end up with the pop-up as its delegate.
    pop->navController()->pushViewController(secondPage, false);
    h.driver.wait(0.01);
    EXPECT_EQ(secondPage->delegatePopController().get(), static_cast<CommonPopViewControllerDelegate*>(pop.get()));
    EXPECT_FALSE(secondPage->btnBack()->isHidden());
    ASSERT_EQ(pop->navController()->viewControllers().size(), 2u);

    h.driver.tap(*secondPage->btnBack());
    h.driver.wait(0.5);
    EXPECT_EQ(pop->navController()->viewControllers().size(), 1u);
    // Back only leaves the second page. The pop-up itself stays in the window.
    EXPECT_EQ(pop->superview(), h.window);

    // Showing again with the same root drops what was pushed.
    pop->navController()->pushViewController(secondPage, false);
    pop->showWithRootViewControllerWithAnimated(rootPage, false);
    ASSERT_EQ(pop->navController()->viewControllers().size(), 1u);
    EXPECT_EQ(pop->navController()->viewControllers().front(), rootPage);
}

TEST_F(NQCustomPopViewWithNavigatorTest, CloseButtonAndBackdropClose) {
    auto counter = std::make_shared<CloseCounter>();
    pop->setDelegate(counter);
    pop->showWithRootViewControllerWithAnimated(rootPage, false);
    h.driver.tap(*rootPage->btnClose());
    // The delegate is told and the pages are dropped during the tap itself. The view leaves the
    // window later, which is why its check comes after the wait.
    EXPECT_EQ(counter->closes, 1);
    EXPECT_TRUE(pop->navController()->viewControllers().empty());
    h.driver.wait(0.25);
    EXPECT_EQ(pop->superview(), nullptr);

    // A closed pop-up can be shown again with the same root. The wait lets the opening animation
    // end before the backdrop is tapped.
    pop->showWithRootViewControllerWithAnimated(rootPage, true);
    h.driver.wait(0.25);
    h.driver.tap(backdrop());
    h.driver.wait(0.25);
    EXPECT_EQ(counter->closes, 2);
    EXPECT_EQ(pop->superview(), nullptr);
}

TEST_F(NQCustomPopViewWithNavigatorTest, BusyPageBlocksTheBackdrop) {
    pop->showWithRootViewControllerWithAnimated(rootPage, false);
    // One switch on the page governs both ways out: its close button is disabled and the pop-up
    // ignores the backdrop as well.
    rootPage->enableClose(false);
    EXPECT_FALSE(rootPage->btnClose()->isEnabled());
    h.driver.tap(backdrop());
    // The same wait is enough for the close further down, so a pop-up still in the window here was
    // refused and is not merely slow.
    h.driver.wait(0.3);
    EXPECT_EQ(pop->superview(), h.window);

    rootPage->enableClose(true);
    h.driver.tap(backdrop());
    h.driver.wait(0.3);
    EXPECT_EQ(pop->superview(), nullptr);
}

TEST_F(NQCustomPopViewWithNavigatorTest, PlainRootAndSilentDelegate) {
    auto silent = std::make_shared<SilentDelegate>();
    pop->setDelegate(silent);
    // A plain controller has no pop-up delegate and no back or close button, so showing it must
    // not depend on them.
    auto plain = std::make_shared<ui::ViewController>();
    pop->showWithRootViewControllerWithAnimated(plain, false);
    EXPECT_EQ(pop->navController()->topViewController(), plain);
    // Without animation the view is gone when the call returns, so no wait is needed before the
    // checks.
    pop->close(false);
    EXPECT_EQ(pop->superview(), nullptr);
    EXPECT_TRUE(pop->navController()->viewControllers().empty());
}

// A delegate that lets the pop-up go as it is told of the close.
class DroppingDelegate : public NQCustomPopViewWithNavigatorDelegate {
public:
    void closeCustomPopViewWithNavigator() override {
        ++closes;
        // The window and this member both own the pop-up, and both let go here, while the pop-up
        // is still in the middle of its close call.
        held->removeFromSuperview();
        held.reset();
    }
    std::shared_ptr<NQCustomPopViewWithNavigator> held;
    int closes = 0;
};

TEST_F(NQCustomPopViewWithNavigatorTest, TheDelegateMayLetThePopUpGoWhileToldOfTheClose) {
    auto dropping = std::make_shared<DroppingDelegate>();
    dropping->held = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 600, 500));
    dropping->held->setDelegate(dropping);
    auto page = std::make_shared<CommonPopViewController>();
    dropping->held->showWithRootViewControllerWithAnimated(page, false);
    // A weak pointer watches the pop-up without keeping it alive, so the last check can tell
    // whether it was really freed.
    std::weak_ptr<NQCustomPopViewWithNavigator> weak = dropping->held;
    // As the page's close button calls it: through the pop-up's own pointer, nothing else holding it.
    auto* raw = dropping->held.get();
    raw->commonPopViewControllerBtnCloseAction(page.get(), page->btnClose().get());
    h.driver.wait(0.3);
    EXPECT_EQ(dropping->closes, 1);
    // Whatever keeps the pop-up alive to the end of its close must let go afterwards, or it would
    // leak and this check would fail.
    EXPECT_TRUE(weak.expired());
}

} // namespace
