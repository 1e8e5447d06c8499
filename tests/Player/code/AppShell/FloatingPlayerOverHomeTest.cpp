// The floating player window over the running app: the demo film plays, the half-screen player is dragged into
// the bottom-right corner and the home page shows around it. With QIRO_SNAPSHOT_DIR set the pictures of the
// half screen and of the window are also written there (halfscreen.png, floating-player.png) for a look.

#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "demo/src/PlayRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Window.h"
#include "tests/Player/code/AppShell/PlayingAppTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool isBlack(std::uint32_t argb) {
    return (argb & 0xffffffu) == 0;
}

class FloatingOverHomeTest : public appshelltest::PlayingAppTest {
protected:
    void SetUp() override {
        PlayingAppTest::SetUp();
        launchByPush();
    }
};

TEST_F(FloatingOverHomeTest, TheFilmFloatsInTheCornerOverTheHomePage) {
    harness.clock.advance(5);                                                 // the boot screen's count-down
    ASSERT_TRUE(harness.waitFor([&] { return shows("NQIndexMatrixCell"); })); // posters of the home page

    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    auto player = playDemoFilm();
    ASSERT_TRUE(player);

    player->NQPlayControlSwitchPlayerStyle(0);
    harness.clock.advance(0.5);
    render::Renderer renderer;
    renderer.setRoot(delegate->window());
    renderer.render();
    if (const char* folder = std::getenv("QIRO_SNAPSHOT_DIR")) {
        renderer.snapshot(std::string(folder) + "/halfscreen.png");
    }
    // Half screen, upright on the landscape screen: the film on top, the panel's white page below it in the
    // middle column, the black backdrop beside the column.
    EXPECT_FALSE(isBlack(renderer.pixelAt(512, 216)));
    EXPECT_EQ(renderer.pixelAt(512, 740) & 0xffffffu, 0xffffffu);
    EXPECT_TRUE(isBlack(renderer.pixelAt(60, 700)));

    container->handleZoomPan(1, {500, 100});
    container->handleZoomPan(2, {530, 900});
    container->handleZoomPan(3, {530, 900});
    harness.clock.advance(0.25);
    ASSERT_TRUE(container->isFloating());
    EXPECT_EQ(container->interfaceFrame(), (ui::Rect{507, 475, 517, 293}));

    renderer.render();
    if (const char* folder = std::getenv("QIRO_SNAPSHOT_DIR")) {
        renderer.snapshot(std::string(folder) + "/floating-player.png");
    }
    // The home page around the window (no black backdrop), the film in the window's corner.
    EXPECT_FALSE(isBlack(renderer.pixelAt(200, 300)));
    EXPECT_FALSE(isBlack(renderer.pixelAt(900, 200)));
    EXPECT_FALSE(isBlack(renderer.pixelAt(300, 700)));
    EXPECT_NE(renderer.pixelAt(520, 700), renderer.pixelAt(300, 700));
    // The whole film inside the window, which ends 5 points from the screen's right and bottom edges.
    EXPECT_FALSE(isBlack(renderer.pixelAt(730, 745)));
    EXPECT_NE(renderer.pixelAt(730, 470), renderer.pixelAt(730, 745));

    // A tap on the window brings the half-screen player back over a black backdrop.
    NQPopMoviePlayerView::switchFloatingToZoomIn();
    harness.clock.advance(0.25);
    EXPECT_FALSE(container->isFloating());
    EXPECT_EQ(container->interfaceFrame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_FALSE(container->backgroundView()->isHidden());
}

} // namespace
