// The floating player window: the half-screen player dragged down into the bottom-right corner, slid sideways to
// close, dragged or tapped back, and settled when the app is active again. Frames are in the landscape interface
// the user sees (1024 x 768): the floating window holds the whole film, 512 x 288 (half the width, 16:9), its
// origin (1024 - 5 - 512, 768 - 5 - 288) = (507, 475).

#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "platform/uikit/TestDriver.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "ui/NQImageView.h"

#include <memory>

namespace {

using playertest::PlayerScreenTest;
using ui::Rect;

constexpr int kBegan = 1, kChanged = 2, kEnded = 3;
const Rect kFull{0, 0, 1024, 768};
const Rect kFloatingTarget{507, 475, 512, 288}; // where the settling animation puts it
const Rect kFloatingLaid{507, 475, 517, 293};   // the margins' layout once it ended: window less left and top

class FloatingWindowTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        openHalfScreen();
    }
    void openHalfScreen() {
        // An empty player: nothing plays, so nothing fails and closes it.
        container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        NQPopMoviePlayerView::show();
        player = container->popMoivePlayer();
        player->NQPlayControlSwitchPlayerStyle(0);
        clock.advance(0.5); // the style switch's turn
    }
    void TearDown() override {
        container.reset();
        player.reset();
        PlayerScreenTest::TearDown();
    }

    void pan(int state, double x, double y) { container->handleZoomPan(state, {x, y}); }
    // A vertical drag from the middle of the screen released at (x, endY), then the 0.25-s animation.
    void dragDownTo(double endY) {
        pan(kBegan, 500, 100);
        pan(kChanged, 530, endY);
        pan(kEnded, 530, endY);
        clock.advance(0.25);
    }
    void floatIt() {
        dragDownTo(900);
        ASSERT_TRUE(container->isFloating());
        ASSERT_EQ(container->interfaceFrame(), kFloatingLaid);
    }
    bool backdropShown() const { return container->backgroundView() && !container->backgroundView()->isHidden(); }
    double rootAlpha() const { return root->view()->alpha(); }

    std::shared_ptr<NQPopMoviePlayerView> container;
    std::shared_ptr<NQMoviePlayerViewController> player;
};

// Down: the player shrinks towards the corner, which stays put, the app fading in behind; released in the lower
// half it settles into the floating window; dragged up from there and released in the upper half it comes back.
TEST_F(FloatingWindowTest, DraggingDownFloatsAndDraggingUpRestores) {
    ASSERT_EQ(container->interfaceFrame(), kFull);
    EXPECT_TRUE(backdropShown());

    pan(kBegan, 500, 100);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(NQPopMoviePlayerView::isTouchMoving());
    pan(kChanged, 530, 130); // 30 down: 20 to the right (30 x 1024 / 1536)
    EXPECT_TRUE(NQPopMoviePlayerView::isTouchMoving());
    EXPECT_EQ(container->interfaceFrame(), (Rect{20, 30, 1004, 738}));
    EXPECT_EQ(player->viewPlayerContainer()->frame().size.width, 1004); // the refresh's width
    EXPECT_DOUBLE_EQ(rootAlpha(), 30.0 / 648);
    EXPECT_DOUBLE_EQ(container->viewBack()->alpha(), 1 - 40.0 / 1024);
    EXPECT_EQ(container->fLeftSpace(), 20);
    EXPECT_EQ(container->fTopSpace(), 30);

    pan(kChanged, 530, 730);                                            // each move counts from the last one
    EXPECT_EQ(container->interfaceFrame(), (Rect{420, 475, 604, 293})); // no lower than the window's top
    pan(kChanged, 530, 900);                                            // neither edge passes the floating window's
    EXPECT_EQ(container->interfaceFrame(), (Rect{507, 475, 517, 293}));

    pan(kEnded, 530, 900);
    EXPECT_EQ(container->interfaceFrame(), kFloatingTarget);
    EXPECT_TRUE(container->isFloating());
    EXPECT_TRUE(player->isFloating());
    EXPECT_FALSE(NQPopMoviePlayerView::isTouchMoving());
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_FALSE(backdropShown()); // the app shows around the window
    EXPECT_EQ(rootAlpha(), 1.0);
    clock.advance(0.25);
    EXPECT_EQ(container->interfaceFrame(), kFloatingLaid);
    EXPECT_EQ(container->fLeftSpace(), 507);
    EXPECT_EQ(container->fTopSpace(), 475);

    pan(kBegan, 700, 700);
    pan(kChanged, 690, 400); // more vertical than sideways: a drag, not a slide
    EXPECT_FALSE(container->isSlideToFinish());
    EXPECT_EQ(container->interfaceFrame(), (Rect{307, 175, 717, 593}));
    pan(kEnded, 690, 300);
    EXPECT_EQ(container->interfaceFrame(), kFull);
    EXPECT_FALSE(container->isFloating());
    EXPECT_FALSE(player->isFloating());
    EXPECT_TRUE(backdropShown());
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
    clock.advance(0.25);
    EXPECT_EQ(container->interfaceFrame(), kFull);
    EXPECT_EQ(container->fLeftSpace(), 0);
    EXPECT_EQ(container->fTopSpace(), 0);
}

// A move under 2 points on either axis starts nothing, however far it goes on the other; the release still
// decides by the finger's height, and exactly half the screen's height floats.
TEST_F(FloatingWindowTest, ReleaseHeightDecidesEvenWithoutAMovingDrag) {
    struct Case {
        double endY;
        bool floats;
    };
    for (const Case& c : {Case{383, false}, Case{384, true}}) {
        SCOPED_TRACE(c.endY);
        pan(kBegan, 500, 100);
        pan(kChanged, 500, 600); // straight down
        pan(kChanged, 501, c.endY);
        EXPECT_FALSE(NQPopMoviePlayerView::isTouchMoving());
        EXPECT_EQ(container->interfaceFrame(), kFull);
        pan(kEnded, 501, c.endY);
        clock.advance(0.25);
        EXPECT_EQ(container->isFloating(), c.floats);
        EXPECT_EQ(container->interfaceFrame(), c.floats ? kFloatingLaid : kFull);
        NQPopMoviePlayerView::switchFloatingToZoomIn();
        clock.advance(0.25);
    }
}

// Sideways from the floating window: the left edge stops at -30; the window fades towards either side; released
// left of 256 (W/4) or right of 532 (W/2 + 20) it closes the player, otherwise (the bounds included) it springs
// back.
TEST_F(FloatingWindowTest, SlidingTheWindowSidewaysClosesOrSpringsBack) {
    struct Case {
        double dx;
        Rect during;
        double alpha;
        bool closes;
    };
    const Case cases[] = {
        {-600, {-30, 475, 512, 293}, 1 - 537.0 / 542, true}, // never quite transparent
        {-251, {256, 475, 512, 293}, 1 - 251.0 / 542, false},
        {-252, {255, 475, 512, 293}, 1 - 252.0 / 542, true},
        {25, {532, 475, 492, 293}, 1 - 25 / (512.0 / 3), false},
        {26, {533, 475, 491, 293}, 1 - 26 / (512.0 / 3), true},
        {200, {707, 475, 317, 293}, 0, true}, // beyond a sixth of the width: transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        if (!NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted()) {
            openHalfScreen();
        }
        floatIt();
        pan(kBegan, 700, 700);
        pan(kChanged, 700 + c.dx, 703);
        EXPECT_TRUE(container->isSlideToFinish());
        EXPECT_EQ(container->interfaceFrame(), c.during);
        EXPECT_NEAR(container->alpha(), c.alpha, 1e-9);
        std::weak_ptr<NQPopMoviePlayerView> weak = container;
        pan(kEnded, 700 + c.dx, 703);
        EXPECT_EQ(rootAlpha(), 1.0);
        if (c.closes) {
            EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
            container.reset();
            player.reset();
            EXPECT_TRUE(weak.expired());
            continue;
        }
        clock.advance(0.25);
        EXPECT_EQ(container->interfaceFrame(), kFloatingLaid);
        EXPECT_EQ(container->alpha(), 1.0);
        EXPECT_TRUE(container->isFloating());
    }
}

// At exactly 45 degrees the drag is vertical; the window cannot go further into the corner.
TEST_F(FloatingWindowTest, ADiagonalDragOfTheWindowIsNoSlide) {
    floatIt();
    pan(kBegan, 700, 700);
    pan(kChanged, 710, 710);
    EXPECT_FALSE(container->isSlideToFinish());
    EXPECT_EQ(container->interfaceFrame(), kFloatingLaid);
    pan(kEnded, 710, 710);
    clock.advance(0.25);
    EXPECT_TRUE(container->isFloating());
}

// Leaving the app mid-drag leaves no ended event: becoming active again settles by the top edge.
TEST_F(FloatingWindowTest, ReturningToTheAppSettlesACutOffDrag) {
    struct Case {
        double toY;
        bool floats;
    };
    for (const Case& c : {Case{383, false}, Case{384, true}}) {
        SCOPED_TRACE(c.toY);
        pan(kBegan, 500, 0);
        pan(kChanged, 510, c.toY);
        ASSERT_EQ(container->interfaceFrame().origin.y, c.toY);
        ui::Application::shared()->enterBackground();
        ui::Application::shared()->becomeActive();
        EXPECT_FALSE(NQPopMoviePlayerView::isTouchMoving());
        EXPECT_EQ(container->isFloating(), c.floats);
        EXPECT_EQ(player->isFloating(), c.floats);
        clock.advance(0.25);
        EXPECT_EQ(container->interfaceFrame(), c.floats ? kFloatingLaid : kFull);
        EXPECT_EQ(rootAlpha(), 1.0);
        NQPopMoviePlayerView::switchFloatingToZoomIn();
        clock.advance(0.25);
    }
}

// Tapping the floating window (the controller's single tap in half screen) restores the half-screen player.
TEST_F(FloatingWindowTest, SwitchingBackFromTheWindowRestoresThePlayer) {
    NQPopMoviePlayerView::switchFloatingToZoomIn(); // not floating: nothing
    clock.advance(0.25);
    EXPECT_EQ(container->interfaceFrame(), kFull);

    floatIt();
    player->NQPlayControlViewDidTriggerGesture(player->viewPlayControl().get(), 0);
    EXPECT_FALSE(container->isFloating());
    EXPECT_FALSE(player->isFloating());
    EXPECT_EQ(container->interfaceFrame(), kFull);
    EXPECT_FALSE(backdropShown()); // back once the animation ends
    clock.advance(0.25);
    EXPECT_TRUE(backdropShown());
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(container->fLeftSpace(), 0);
    EXPECT_EQ(container->fTopSpace(), 0);
}

// Real touches: the pan gesture exists in half screen, so a finger dragged down floats the player; in full screen
// the gesture is gone and every event is ignored.
TEST_F(FloatingWindowTest, FingersDragInHalfScreenOnly) {
    ui::TestDriver driver(window);
    driver.drag(*root->view(), {500, 100}, {520, 700});
    clock.advance(0.25);
    EXPECT_TRUE(container->isFloating());
    EXPECT_EQ(container->interfaceFrame(), kFloatingLaid);
    NQPopMoviePlayerView::switchFloatingToZoomIn();
    clock.advance(0.25);

    player->NQPlayControlSwitchPlayerStyle(1);
    driver.drag(*root->view(), {500, 100}, {520, 700});
    pan(kBegan, 500, 100);
    pan(kChanged, 530, 700);
    pan(kEnded, 530, 700);
    clock.advance(0.25);
    EXPECT_FALSE(container->isFloating());
    EXPECT_FALSE(NQPopMoviePlayerView::isTouchMoving());
    EXPECT_EQ(container->interfaceFrame(), kFull);
    EXPECT_TRUE(backdropShown());
}

} // namespace
