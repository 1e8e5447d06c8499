// The half-screen player and its floating window on the landscape screen the user sees (1024 x 768): the film
// and the panel behind it lie upright inside the screen, and the floating film fits its window in the corner.
// With QIRO_SNAPSHOT_DIR set both pictures are also written there (halfscreen-harness.png, floating-harness.png)
// for a look.

#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlHSBottomView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Utility/SettingManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/media/MovieView.h"
#include "platform/render/Renderer.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using playertest::PlayerScreenTest;
using ui::Rect;

const Rect kScreen{0, 0, 1024, 768};

class HalfScreenLandscapeTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
    }
    // The view's own rectangle as the user sees it, and whether it stands upright there: its top edge runs left
    // to right along the screen's top.
    Rect onScreen(const ui::View& view) const { return view.convertRectToView(view.bounds(), root->view().get()); }
    bool upright(const ui::View& view) const {
        const ui::Point a = view.convertPointToView({0, 0}, root->view().get());
        const ui::Point b = view.convertPointToView({view.bounds().size.width, 0}, root->view().get());
        return std::abs(a.y - b.y) < 1e-6 && b.x > a.x;
    }
    static bool inside(const Rect& r, const Rect& outer) {
        return r.origin.x >= outer.origin.x - 1e-6 && r.origin.y >= outer.origin.y - 1e-6 &&
               r.maxX() <= outer.maxX() + 1e-6 && r.maxY() <= outer.maxY() + 1e-6;
    }
    static bool isPicture(std::uint32_t argb) {
        const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
        return r + g + b > 60;
    }
    void snapshot(render::Renderer& renderer, const std::string& name) {
        if (const char* folder = std::getenv("QIRO_SNAPSHOT_DIR")) {
            renderer.snapshot(std::string(folder) + "/" + name);
        }
    }
};

TEST_F(HalfScreenLandscapeTest, FilmAndPanelStandUprightOnTheLandscapeScreen) {
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
    container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, "100001", "200001", 0,
                                                                                              "春潮往事", 7);
    NQPopMoviePlayerView::show();
    auto player = container->popMoivePlayer();
    // Ready (the screen has taken in the player's report, which lays the film out) and showing pictures: the
    // pictures come on the player's own thread and can be seen before the report is.
    ASSERT_TRUE(waitFor([&] {
        auto view = player->moviePlayer()
                        ? std::dynamic_pointer_cast<media::MovieView>(player->moviePlayer()->viewVideo())
                        : nullptr;
        return view && view->frameCount() > 0 && player->timerProgress();
    }));
    player->NQPlayControlSwitchPlayerStyle(0);
    clock.advance(0.5);
    auto panel = player->viewBehindPlayControl();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitFor([&] { return panel->videoList() && panel->movieDetail(); }));
    clock.advance(0.3);

    // Half screen: the film on top at the short side's 16:9 height, centred in a box across the screen; the
    // panel below it in a column of the short side's width, down to the screen's bottom.
    auto film = player->moviePlayer()->viewVideo();
    const auto box = player->viewPlayerContainer();
    EXPECT_EQ(onScreen(*box), (Rect{0, 0, 1024, 432}));
    EXPECT_EQ(onScreen(*panel), (Rect{128, 432, 768, 336}));
    // The progress strip lies along the box's bottom; its track spans the picture's column, over the panel.
    auto strip = player->viewHSBottomPlayControl();
    ASSERT_TRUE(strip && strip->superview());
    EXPECT_EQ(onScreen(*strip), (Rect{0, 407, 1024, 25}));
    EXPECT_EQ(onScreen(*strip->viewProgress()), (Rect{128, 407, 768, 25}));
    EXPECT_EQ(onScreen(*strip->viewProgress()->viewDuration()).size.width, 768);
    for (const ui::View* view : std::initializer_list<const ui::View*>{film.get(), box.get(), panel.get()}) {
        EXPECT_TRUE(inside(onScreen(*view), kScreen)) << ui::stringFromRect(onScreen(*view));
        EXPECT_TRUE(upright(*view));
    }
    render::Renderer renderer;
    renderer.setRoot(window);
    renderer.render();
    snapshot(renderer, "halfscreen-harness.png");
    EXPECT_TRUE(isPicture(renderer.pixelAt(512, 216)));
    EXPECT_EQ(renderer.pixelAt(512, 700) & 0xffffffu, 0xffffffu); // the panel's white page
    EXPECT_EQ(renderer.pixelAt(60, 700) & 0xffffffu, 0u);         // the black backdrop beside the column

    // Dragged into the floating window: the whole film fills it, 5 points from the right and bottom edges.
    container->handleZoomPan(1, {500, 100});
    container->handleZoomPan(2, {530, 700});
    container->handleZoomPan(3, {530, 700});
    clock.advance(0.25);
    ASSERT_TRUE(container->isFloating());
    const Rect window{507, 475, 512, 288};
    EXPECT_EQ(onScreen(*box), window);
    EXPECT_EQ(onScreen(*player->viewPlayControl()), window); // a tap anywhere on it reaches the layer
    for (const ui::View* view : std::initializer_list<const ui::View*>{film.get(), box.get()}) {
        EXPECT_TRUE(inside(onScreen(*view), kScreen)) << ui::stringFromRect(onScreen(*view));
        EXPECT_TRUE(upright(*view));
    }
    renderer.render();
    snapshot(renderer, "floating-harness.png");
    EXPECT_TRUE(isPicture(renderer.pixelAt(763, 619)));
    EXPECT_FALSE(isPicture(renderer.pixelAt(763, 470))); // above the window: the page, no film
}

} // namespace
