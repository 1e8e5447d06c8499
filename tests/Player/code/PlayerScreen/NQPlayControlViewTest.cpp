// The player's gesture and layout layer, driven by synthetic touches on the manual clock.

#include "Player/code/PlayerScreen/NQPlayControlView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerScreen/NQPlayControlViewDelegate.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TestDriver.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;

// The player controller as the layer sees it: slot views, the hide answer, and a log of reports and commands.
class Owner : public NQPlayControlViewDelegate, public NQPlayControlDelegate {
public:
    bool implements(Method m) const override { return m == Method::ViewForLayout && answersSlots; }
    std::shared_ptr<ui::View> NQPlayControlViewViewForLayout(NQPlayControlView*, int slot) override {
        ++asked[slot];
        return slots[slot];
    }
    bool NQPlayControlControlHideSupported() override { return hideSupported; }
    void NQPlayControlViewDidTriggerGesture(NQPlayControlView*, int gesture) override {
        log.push_back("gesture " + std::to_string(gesture));
    }
    void NQPlayControlSwitchPlayerScalingMode() override { log.push_back("scaling"); }
    void NQPlayControlPushToTvPlay() override { log.push_back("tv play"); }
    void NQPlayControlPushToTvDownload() override { log.push_back("tv download"); }
    void NQPlayControlHorizonPanGestureMoved(bool backwards) override {
        log.push_back(backwards ? "seek back" : "seek on");
    }
    void NQPlayControlHorizonPanGestureEnded() override { log.push_back("seek end"); }

    bool answersSlots = true;
    bool hideSupported = true;
    std::shared_ptr<ui::View> slots[7];
    int asked[7] = {};
    std::vector<std::string> log;
};

std::shared_ptr<ui::View> box(double width, double height) {
    return std::make_shared<ui::View>(Rect(0, 0, width, height));
}

class PlayControlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->addSubview(layer);
        layer->setDelegate(owner);
        layer->setPlayControlDelegate(owner);
        owner->slots[0] = player;
        owner->slots[1] = top;
        owner->slots[2] = bottom;
        owner->slots[4] = right;
        owner->slots[5] = center;
    }
    void fullScreen(bool statusBarHidden = false) {
        layer->updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(kScreen, kScreen, true,
                                                                                     statusBarHidden);
    }
    void halfScreen() {
        layer->updateControlFrameAndPlayerFrameAndGestureSupportedAndStatusBarHidden(kScreen, {0, 0, 768, 180}, false,
                                                                                     false);
    }
    // One finger: down, moves, up; each step a sixtieth of a second apart.
    void pan(std::vector<Point> points) {
        driver.touchDown(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            driver.wait(ui::TestDriver::kStepInterval);
            driver.touchMove(points[i]);
        }
        driver.wait(ui::TestDriver::kStepInterval);
        driver.touchUp(points.back());
    }
    double volume() const { return music->volume(); }
    bool statusBarHidden() const { return app->isStatusBarHidden(); }

    const Rect kScreen{0, 0, 1024, 768};
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> network = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{network};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.5)};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(kScreen);
    std::shared_ptr<NQPlayControlView> layer = std::make_shared<NQPlayControlView>(kScreen);
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    ui::TestDriver driver{window};
    std::shared_ptr<ui::View> player = box(10, 10), top = box(1, 44), bottom = box(1, 60), right = box(200, 400),
                              center = box(100, 100), behind = box(1, 1);
};

TEST_F(PlayControlViewTest, PlacesTheSlotsAroundThePlayer) {
    EXPECT_EQ(layer->rectPlayer(), Rect());
    EXPECT_TRUE(layer->subviews().empty()); // nothing before the first update
    fullScreen();
    auto surface = layer->viewAbove();
    ASSERT_TRUE(surface);
    EXPECT_EQ(player->frame(), kScreen);
    EXPECT_EQ(surface->frame(), kScreen);
    EXPECT_EQ(top->frame(), Rect(0, 20, 1024, 44));
    EXPECT_EQ(bottom->frame(), Rect(0, 708, 1024, 60));
    EXPECT_EQ(center->frame(), Rect(462, 0, 100, 100));
    // Centred between the bars and the status-bar inset, 28 points higher: 20 + 44 + (644 - 400) / 2 - 28.
    EXPECT_EQ(right->frame(), Rect(824, 158, 200, 400));
    ASSERT_EQ(layer->subviews().size(), 3u); // player, zone holder, tap surface
    EXPECT_EQ(layer->subviews().front(), player);
    EXPECT_EQ(layer->subviews().back(), surface);
    EXPECT_EQ(surface->subviews(), (std::vector<std::shared_ptr<ui::View>>{center, top, bottom, right}));
    EXPECT_EQ(owner->asked[0], 1);

    // Without the status bar the top bar starts at 0; the player view is asked for once.
    fullScreen(true);
    EXPECT_EQ(top->frame(), Rect(0, 0, 1024, 44));
    EXPECT_EQ(owner->asked[0], 1);

    // The same slot-4 view keeps its first frame; slots 1, 2 and 5 are framed anew. A new, taller one that does
    // not fit between the bars is centred below the inset: 20 + (768 - 20 - 700) / 2 - 28.
    halfScreen();
    EXPECT_EQ(top->frame(), Rect(0, 20, 768, 44));
    EXPECT_EQ(bottom->frame(), Rect(0, 120, 768, 60));
    EXPECT_EQ(center->frame(), Rect(334, 0, 100, 100));
    EXPECT_EQ(right->frame(), Rect(824, 158, 200, 400));
    auto tall = box(200, 700);
    owner->slots[4] = tall;
    fullScreen();
    EXPECT_EQ(tall->frame(), Rect(824, 16, 200, 700));
    EXPECT_EQ(layer->viewRight(), tall);

    // Slot 6 lies below the player rectangle, as wide as the layer, over the rest of its height; the same view
    // again keeps that frame.
    owner->slots[6] = behind;
    halfScreen();
    EXPECT_EQ(behind->frame(), Rect(0, 180, 1024, 588));
    EXPECT_EQ(layer->subviews()[1], behind);
    fullScreen();
    EXPECT_EQ(behind->frame(), Rect(0, 180, 1024, 588));
}

// A slot answered with nothing: its old view leaves the screen but keeps its field, so the seek band still
// leaves room for it and a hide still fades it. A delegate without slot answers changes nothing at all.
TEST_F(PlayControlViewTest, KeepsViewsOfEmptySlots) {
    fullScreen();
    owner->slots[1] = nullptr;
    fullScreen();
    EXPECT_FALSE(top->superview());
    EXPECT_EQ(layer->viewTop(), top);
    // The band starts below the old top bar: a pan starting at y 40 over the player moving sideways does
    // nothing, one at y 50 seeks.
    pan({{400, 40}, {388, 40}, {370, 40}, {350, 40}});
    EXPECT_TRUE(owner->log.empty());
    owner->log.clear();
    pan({{400, 50}, {388, 50}, {370, 50}});
    EXPECT_EQ(owner->log, (std::vector<std::string>{"seek back", "seek end"}));
    layer->setControlIsHidden(true);
    clock.advance(0.2);
    EXPECT_EQ(top->alpha(), 0);
    EXPECT_TRUE(top->isHidden());

    layer->startControlTimer();
    auto timer = layer->controlTimer();
    owner->answersSlots = false;
    owner->slots[1] = top;
    fullScreen();
    EXPECT_EQ(layer->controlTimer(), timer); // not even the timer was touched
    EXPECT_FALSE(top->superview());
}

// Shown after every rebuild; hidden 5 s after the show animation ended, with the status bar; a delegate that
// does not allow hiding keeps them shown and restarts the timer.
TEST_F(PlayControlViewTest, HidesTheControlsFiveSecondsAfterShowing) {
    fullScreen();
    EXPECT_FALSE(layer->controlIsHidden());
    EXPECT_FALSE(layer->controlTimer()); // started when the fade-in ends
    clock.advance(0.2);
    ASSERT_TRUE(layer->controlTimer());
    clock.advance(4.9);
    EXPECT_FALSE(layer->controlIsHidden());
    EXPECT_FALSE(statusBarHidden());
    clock.advance(0.2); // the timer fired at 5.2
    EXPECT_TRUE(layer->controlIsHidden());
    EXPECT_TRUE(statusBarHidden());
    EXPECT_TRUE(center->isHidden()); // at once
    EXPECT_FALSE(top->isHidden());   // after the fade
    clock.advance(0.2);
    for (const auto& v : {top, bottom, right}) {
        EXPECT_TRUE(v->isHidden());
        EXPECT_EQ(v->alpha(), 0);
    }
    EXPECT_FALSE(layer->controlTimer());

    owner->hideSupported = false;
    layer->setControlIsHidden(false);
    clock.advance(5.3); // the timer fired at 5.2
    EXPECT_FALSE(layer->controlIsHidden());
    EXPECT_FALSE(statusBarHidden());
    clock.advance(0.2);
    EXPECT_TRUE(layer->controlTimer()); // restarted by the refused hide's show
    EXPECT_FALSE(top->isHidden());
    EXPECT_EQ(top->alpha(), 1);

    // The controller holds the controls up during an interaction.
    owner->hideSupported = true;
    layer->stopControlTimer();
    clock.advance(60);
    EXPECT_FALSE(layer->controlIsHidden());
    layer->startControlTimer();
    clock.advance(5.01);
    EXPECT_TRUE(layer->controlIsHidden());

    // Gone: the timer stops and the status bar comes back.
    layer->removeFromSuperview();
    layer.reset();
    EXPECT_FALSE(statusBarHidden());
}

TEST_F(PlayControlViewTest, TapsToggleReportAndSwitchTheScalingMode) {
    fullScreen();
    clock.advance(1);
    driver.tap({400, 400});
    clock.advance(0.39);
    EXPECT_TRUE(owner->log.empty());
    clock.advance(0.01);
    EXPECT_EQ(owner->log, std::vector<std::string>{"gesture 0"});
    EXPECT_TRUE(layer->controlIsHidden());
    clock.advance(1);
    driver.tap({400, 400});
    clock.advance(0.4);
    EXPECT_FALSE(layer->controlIsHidden());

    owner->log.clear();
    clock.advance(1);
    driver.doubleTap({400, 400});
    clock.advance(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"scaling", "gesture 1"}));
    EXPECT_FALSE(layer->controlIsHidden()); // no single-tap toggle

    // Gestures off (half screen): a tap only reports, a double tap still switches the scaling mode.
    halfScreen();
    owner->log.clear();
    bool statusBar = statusBarHidden();
    layer->setControlIsHidden(true);
    EXPECT_FALSE(layer->controlIsHidden());
    EXPECT_EQ(statusBarHidden(), statusBar);
    driver.tap({200, 90});
    clock.advance(1);
    driver.doubleTap({200, 90});
    clock.advance(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"gesture 0", "scaling", "gesture 1"}));
    EXPECT_FALSE(layer->controlIsHidden());
    EXPECT_TRUE(layer->viewAbove()->gestureRecognizers().empty());
}

TEST_F(PlayControlViewTest, TwoFingerSwipesPushToTheTelevision) {
    fullScreen();
    driver.twoFingerSwipe({400, 500}, {400, 380});
    clock.advance(1);
    driver.twoFingerSwipe({400, 300}, {400, 420});
    clock.advance(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"gesture 2", "tv play", "gesture 3", "tv download"}));

    owner->log.clear();
    network->setFlags(net::FakeReachability::kNone);
    driver.twoFingerSwipe({400, 500}, {400, 380});
    clock.advance(1);
    EXPECT_TRUE(owner->log.empty()); // not even the report

    network->setFlags(net::FakeReachability::kWifi);
    halfScreen(); // gestures off: not recognized (the lifted fingers may still count as a tap)
    driver.twoFingerSwipe({400, 170}, {400, 50});
    clock.advance(1);
    for (const auto& entry : owner->log) {
        EXPECT_EQ(entry, "gesture 0");
    }
}

// A sideways pan from the seek band steps the seek once per processed event, whatever the distance, shows the
// controls at each step and ends the seek when the finger lifts.
TEST_F(PlayControlViewTest, SidewaysPanFromTheSeekBandSeeks) {
    fullScreen();
    layer->setControlIsHidden(true);
    clock.advance(0.2);
    driver.touchDown({400, 400});
    driver.wait(0.02);
    driver.touchMove({388, 400}); // the pan begins here
    driver.wait(0.02);
    driver.touchMove({377, 401}); // 11 points left: moving, seeking
    EXPECT_TRUE(layer->isTouchMoving());
    EXPECT_EQ(layer->touchMoveingType(), NQPlayControlView::kTouchMoveSeek);
    EXPECT_FALSE(layer->controlIsHidden()); // a seek step shows the controls
    driver.wait(0.02);
    driver.touchMove({374, 401});    // 2 points: one step
    layer->setControlIsHidden(true); // a hide request during the seek shows them instead
    EXPECT_FALSE(layer->controlIsHidden());
    driver.wait(0.02);
    driver.touchMove({424, 390}); // 50 points right: one step forwards
    driver.wait(0.02);
    driver.touchMove({424, 370}); // mostly vertical: ignored by a seek pan
    driver.wait(0.02);
    driver.touchUp({424, 370});
    EXPECT_EQ(owner->log, (std::vector<std::string>{"seek back", "seek back", "seek on", "seek end"}));
    EXPECT_EQ(volume(), 0.5);
    EXPECT_FALSE(layer->isTouchMoving());
    EXPECT_EQ(layer->touchMoveingType(), NQPlayControlView::kTouchMoveNone);
}

// Vertical pans change the system volume by 0.02 a step, clamped to 0-1, in either side zone; a pan that first
// moved vertically stays a volume pan even when it turns sideways.
TEST_F(PlayControlViewTest, VerticalPansChangeTheVolume) {
    fullScreen();
    // Down 13 (-0.02); sideways (ignored); from the last processed point up 25 (+0.02) and up 20 (+0.02).
    pan({{400, 300}, {400, 312}, {403, 325}, {450, 325}, {405, 300}, {405, 280}});
    EXPECT_NEAR(volume(), 0.52, 1e-9);
    pan({{1000, 600}, {1000, 588}, {1000, 560}, {1000, 500}}); // the right zone, upwards twice
    EXPECT_NEAR(volume(), 0.56, 1e-9);

    music->setVolume(0.01);
    pan({{400, 300}, {400, 312}, {400, 330}});
    EXPECT_EQ(volume(), 0);
    music->setVolume(0.99);
    pan({{400, 330}, {400, 318}, {400, 300}});
    EXPECT_EQ(volume(), 1);
    for (const auto& entry : owner->log) {
        EXPECT_EQ(entry.rfind("seek", 0), std::string::npos) << entry; // no seek
    }
}

// The finger lifted at the end of a pan is no tap: the controls stay as the pan left them, and a tap right
// after it toggles them once, as a tap of its own.
TEST_F(PlayControlViewTest, ALiftedPanIsNoTap) {
    fullScreen();
    clock.advance(0.2);
    const struct {
        const char* name;
        bool hiddenBefore, hiddenAfter;
        std::vector<Point> points;
    } cases[] = {
        {"seek from hidden controls", true, false, {{400, 400}, {388, 400}, {370, 400}, {350, 400}}},
        {"seek from shown controls", false, false, {{400, 400}, {412, 400}, {430, 400}}},
        {"volume", false, false, {{400, 300}, {400, 312}, {400, 330}}},
        {"volume from hidden controls", true, true, {{1000, 300}, {1000, 288}, {1000, 260}}},
        {"over the top bar", false, false, {{400, 30}, {388, 30}, {370, 31}}},
        {"on the bottom bar", false, false, {{400, 740}, {400, 728}, {400, 700}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setControlIsHidden(c.hiddenBefore);
        clock.advance(0.2);
        owner->log.clear();
        pan(c.points);
        clock.advance(1);
        EXPECT_EQ(layer->controlIsHidden(), c.hiddenAfter);
        std::erase_if(owner->log, [](const std::string& e) { return e.rfind("seek", 0) == 0; });
        EXPECT_TRUE(owner->log.empty()) << owner->log.front();

        clock.advance(0.1);
        driver.tap({500, 300});
        clock.advance(0.4);
        EXPECT_EQ(layer->controlIsHidden(), !c.hiddenAfter);
        EXPECT_EQ(owner->log, std::vector<std::string>{"gesture 0"});
        clock.advance(1);
    }
}

// The player rebuilds its layout whenever the play reports something (the picture ready, the album detail); a tap
// on a bar's button while that happens still presses it, and the next tap elsewhere does not.
TEST_F(PlayControlViewTest, AButtonTappedDuringARebuildIsPressed) {
    auto back = std::make_shared<ui::Button>(Rect(0, 0, 60, 44));
    int pressed = 0;
    back->addTarget(
        nullptr, [&](auto&&...) { ++pressed; }, ui::ControlEventTouchUpInside);
    top->addSubview(back);
    fullScreen();
    clock.advance(1);
    driver.touchDown({30, 42});
    driver.wait(0.05);
    fullScreen();
    driver.touchUp({30, 42});
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(back->isHighlighted());
    driver.tap({500, 500});
    clock.advance(0.5);
    EXPECT_EQ(pressed, 1);
}

// Pans that start over the top bar, or on the shown bottom bar, move nothing.
TEST_F(PlayControlViewTest, PansOverTheBarsDoNothing) {
    fullScreen();
    pan({{400, 30}, {388, 30}, {370, 31}, {340, 31}});     // above the seek band, sideways
    pan({{400, 740}, {400, 728}, {400, 700}, {380, 650}}); // on the bottom bar
    EXPECT_TRUE(owner->log.empty());                       // not even a tap
    EXPECT_EQ(volume(), 0.5);
}

} // namespace
