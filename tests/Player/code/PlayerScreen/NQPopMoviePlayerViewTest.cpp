// The player container: its entries, show and the two closes, the traffic warnings and the drag gesture switch.
// Plays here go to an address the demo service does not have, so no picture ever arrives; the road to a picture
// is in NQMoviePlayerViewControllerTest.

#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "ui/NQToastView.h"

namespace {

using playertest::PlayerScreenTest;

class ContainerTest : public PlayerScreenTest {
protected:
    std::shared_ptr<NQPopMoviePlayerView> openLive() {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        container->refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(service.url("/media/clip_640x360.mp4"), "直播",
                                                                         7);
        NQPopMoviePlayerView::show();
        return container;
    }
    bool onWindow(const std::shared_ptr<ui::View>& view) const { return view && view->superview() == window; }
    std::size_t indexOnWindow(const ui::View* view) const {
        const auto& subviews = window->subviews();
        for (std::size_t i = 0; i < subviews.size(); ++i) {
            if (subviews[i].get() == view) {
                return i;
            }
        }
        return subviews.size();
    }
};

TEST_F(ContainerTest, EveryEntryOpensFullScreenOverABlackBackdrop) {
    EXPECT_EQ(NQPopMoviePlayerView::getInitialPlayerStyle(), 0); // no container
    for (int albumType : {1, 2, 3}) {
        SCOPED_TRACE(albumType);
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        EXPECT_EQ(NQPopMoviePlayerView::getInitialPlayerStyle(), 0); // made, no entry yet
        container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(albumType, "a1", "",
                                                                                                  0, "电影", 7);
        EXPECT_EQ(NQPopMoviePlayerView::getInitialPlayerStyle(), 1);
        NQPopMoviePlayerView::show();

        auto controller = container->popMoivePlayer();
        EXPECT_EQ(controller->playerStyle(), 1);
        EXPECT_EQ(container->playControlDelegate(), std::static_pointer_cast<NQPlayControlDelegate>(controller));
        EXPECT_EQ(container->rootController()->topViewController(), controller);
        EXPECT_TRUE(container->rootController()->isNavigationBarHidden());
        EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);

        // The backdrop is black, covers the window and lies under the player.
        auto backdrop = container->backgroundView();
        ASSERT_TRUE(onWindow(backdrop));
        ASSERT_TRUE(onWindow(container));
        EXPECT_EQ(backdrop->backgroundColor(), ui::Color::blackColor());
        EXPECT_EQ(backdrop->frame(), window->frame());
        EXPECT_EQ(container->frame(), window->frame());
        EXPECT_LT(indexOnWindow(backdrop.get()), indexOnWindow(container.get()));
        // As the user sees it the player is the landscape screen, and the controller fills it.
        EXPECT_EQ(container->bounds().size, (ui::Size{1024, 768}));
        EXPECT_EQ(controller->view()->frame(), (ui::Rect{0, 0, 1024, 768}));

        NQPopMoviePlayerView::dismiss(false);
        EXPECT_FALSE(onWindow(backdrop));
        EXPECT_FALSE(onWindow(container));
        EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
    }
}

TEST_F(ContainerTest, ARequestWhileShownReusesTheContainerAndController) {
    auto container = openLive();
    auto controller = container->popMoivePlayer();
    EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayer(), container);
    container->refreshPopMoviePlayerWithLivingUrlAndTitleAndPlayFrom(service.url("/media/other.mp4"), "二", 7);
    NQPopMoviePlayerView::show();
    EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(), container);
    EXPECT_EQ(container->popMoivePlayer(), controller);
    EXPECT_EQ(controller->titleInitinal(), "二");
}

// Animated, the player shrinks into the corner for 0.25 s and only then goes; the notification follows the removal.
TEST_F(ContainerTest, AnimatedDismissShrinksThenRemovesThenPosts) {
    std::weak_ptr<NQPopMoviePlayerView> container = openLive();
    std::weak_ptr<NQMoviePlayerViewController> controller = container.lock()->popMoivePlayer();
    posts.clear();
    NQPopMoviePlayerView::dismiss(true);
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(container.lock()->frame(), (ui::Rect{768, 1024, 0, 0})); // the animation's end state
    clock.advance(0.2);
    EXPECT_TRUE(onWindow(container.lock()));
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 0);
    clock.advance(0.1);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(container.expired());
    EXPECT_TRUE(controller.expired()); // released with the container
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 1);
    EXPECT_EQ(posted(kNQRefreshAfterPlayerBackNotification), 1); // the exit command ran
    EXPECT_EQ(posted(kExitMoviePlayerNotification), 1);
    EXPECT_FALSE(ui::Application::shared()->isStatusBarHidden());
}

// A close of its own (the player exiting on a failure) during the shrinking ends the close at once; the
// animation's end and further dismisses change nothing.
TEST_F(ContainerTest, ADismissDuringTheShrinkingClosesOnce) {
    std::weak_ptr<NQPopMoviePlayerView> container = openLive();
    posts.clear();
    NQPopMoviePlayerView::dismiss(true);
    NQPopMoviePlayerView::dismiss(true);
    clock.advance(0.1);
    EXPECT_TRUE(onWindow(container.lock()));
    NQPopMoviePlayerView::dismiss(false);
    EXPECT_FALSE(onWindow(container.lock()));
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 1);
    clock.advance(0.5);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(container.expired());
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 1);
    EXPECT_EQ(posted(kExitMoviePlayerNotification), 1);
}

TEST_F(ContainerTest, DismissWithoutContainerPostsNothing) {
    ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::LightContent);
    NQPopMoviePlayerView::dismiss(true);
    clock.advance(1);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
}

// The tool bar's back button closes without the notification and leaves the status bar's visibility alone;
// its other buttons do nothing here.
TEST_F(ContainerTest, ToolBarBackClosesQuietly) {
    auto container = openLive();
    container->playerToolBarActionSelected(2, true);
    EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(), container);
    ui::Application::shared()->setStatusBarHidden(true);
    posts.clear();
    std::weak_ptr<NQCustomPopView> backdrop = container->backgroundView();
    container->playerToolBarActionSelected(1, false);
    EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
    EXPECT_FALSE(onWindow(container));
    EXPECT_TRUE(backdrop.expired());
    EXPECT_EQ(posted(kNQPopMoviePlayerDismissNotification), 0);
    EXPECT_EQ(posted(kNQRefreshAfterPlayerBackNotification), 1);
    EXPECT_TRUE(ui::Application::shared()->isStatusBarHidden());
}

struct TipCase {
    std::uint32_t flags;
    bool shown;
};

// On a cellular network the play warning shows every time, the download warning once per container; on Wi-Fi and
// without network neither shows.
TEST_F(ContainerTest, TrafficWarningsFollowTheNetwork) {
    EXPECT_FALSE(NQPopMoviePlayerView::show3GTip(0)); // no container
    auto toast = NQToastView::sharedView();
    for (const TipCase& c :
         {TipCase{net::FakeReachability::kCellular, true}, TipCase{net::FakeReachability::kWifi, false},
          TipCase{net::FakeReachability::kNone, false}}) {
        SCOPED_TRACE(c.flags);
        reachability->setFlags(c.flags);
        NQPopMoviePlayerView::sharedPopMoviePlayer();
        toast->lblToast()->setText("");
        EXPECT_EQ(NQPopMoviePlayerView::show3GTip(0), c.shown);
        EXPECT_EQ(toast->lblToast()->text(), c.shown ? "您使用2G/3G网络观看会消耗流量" : "");
        EXPECT_EQ(NQPopMoviePlayerView::show3GTip(0), c.shown);
        EXPECT_EQ(NQPopMoviePlayerView::show3GTip(1), c.shown);
        EXPECT_EQ(NQPopMoviePlayerView::show3GTip(1), false);
        EXPECT_FALSE(NQPopMoviePlayerView::show3GTip(2));
        NQPopMoviePlayerView::dismiss(false);
    }
    reachability->setFlags(net::FakeReachability::kCellular);
    NQPopMoviePlayerView::sharedPopMoviePlayer(); // a new container warns of downloads again
    EXPECT_TRUE(NQPopMoviePlayerView::show3GTip(1));
    EXPECT_EQ(toast->lblToast()->text(), "您使用2G/3G网络下载会消耗流量");
    toast->removeFromSuperview();
}

TEST_F(ContainerTest, TheDragGestureExistsOnlyInHalfScreen) {
    auto container = openLive();
    auto attached = [&] {
        for (const auto& r : container->gestureRecognizers()) {
            if (r == container->zoomGesture()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(attached()); // full screen after show
    container->popMoivePlayer()->NQPlayControlSwitchPlayerStyle(0);
    EXPECT_TRUE(attached());
    container->popMoivePlayer()->NQPlayControlSwitchPlayerStyle(1);
    EXPECT_FALSE(attached());
}

TEST_F(ContainerTest, InterruptionBitsReachTheController) {
    auto container = openLive();
    auto controller = container->popMoivePlayer();
    const std::uint32_t before = controller->playInterruptFlag();
    container->playInterrupt(512);
    EXPECT_EQ(controller->playInterruptFlag(), before | 512);
    container->playResume(512);
    EXPECT_EQ(controller->playInterruptFlag(), before);
}

} // namespace
