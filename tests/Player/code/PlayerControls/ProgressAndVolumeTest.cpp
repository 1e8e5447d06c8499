// The progress bar, the half-screen strip and the volume slider, driven by synthetic touches on the manual
// clock: precision drag levels, clamping at the edges, 5-second swipe steps, the strip's raise and lower, and
// the slider refusing volumes outside 0..1.

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQNProgressView.h"
#include "Player/code/PlayerControls/NQPlayControlHSBottomView.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQVolumeBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One delegate call, so that a whole gesture can be compared as an ordered list of begin, move and
// end.
struct Report {
    char kind; // b, m, e
    double seconds;
    // Seconds come from divisions of touch positions, so they match within 1e-9; the kind must be
    // equal.
    bool operator==(const Report& o) const { return kind == o.kind && std::fabs(seconds - o.seconds) < 1e-9; }
};
// Lets a failed comparison print its reports as kind and seconds, such as m:57.5.
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << r.kind << ':' << r.seconds;
}

struct ProgressRecorder : NQNProgressViewDelegate {
    std::vector<Report> reports;
    void touchesBeganWithPoint(NQNProgressView*, double s) override { reports.push_back({'b', s}); }
    void touchesMovedWithPoint(NQNProgressView*, double s) override { reports.push_back({'m', s}); }
    void touchesEndedWithPoint(NQNProgressView*, double s) override { reports.push_back({'e', s}); }
};

struct SeekRecorder : NQPlayControlDelegate {
    std::vector<int> seeks;
    void NQPlayControlChangePlaybacktime(int s) override { seeks.push_back(s); }
};

// The clock is declared first, so window and driver are built under manual time and destroyed
// before it is. The driver is built from the window and must stay below it.
struct ControlsTest : ::testing::Test {
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
};

struct ProgressViewTest : ControlsTest {
    void SetUp() override {
        // W = 1000 at window y 300.
        bar = std::make_shared<NQNProgressView>(ui::Rect(0, 300, 1000, 28), "mp_prg_down.png", "mp_prg_up.png",
                                                "mp_prg_back.png", "mp_slip.png", "mp_prg_down_point.png", 9, false);
        bar->setDelegate(recorder);
        bar->setDragIsEnabled(true);
        window->addSubview(bar);
        // 100 seconds on 1000 points make 10 points one second, the scale behind the expected
        // numbers of the tests on this fixture.
        bar->updateDuration(100);
        driver.wait(0.3); // the state animation hands touches to the bar when it ends
    }
    std::shared_ptr<NQNProgressView> bar;
    std::shared_ptr<ProgressRecorder> recorder = std::make_shared<ProgressRecorder>();
};

// A move is scaled from the bar position of the anchor second, not from where the finger was when
// the level changed. At level 2 the anchor 45 s lies at x 450, so x 650 gives 450 + 200 / 2 = 550,
// or 55 s. At level 4 the anchor is x 550: the same finger x now gives 550 + 100 / 4 = 575, or
// 57.5 s, and the release at 850 gives 550 + 300 / 4 = 625, or 62.5 s.
TEST_F(ProgressViewTest, FingerFartherFromTheBarDragsMoreFinely) {
    driver.touchDown({250, 310});
    driver.touchMove({450, 330}); // 30 below the top: level 1
    driver.touchMove({450, 200}); // 100 above: level 2, re-anchored at 45
    driver.touchMove({650, 200});
    driver.touchMove({650, 130}); // 170 above: level 4, re-anchored at 55
    EXPECT_EQ(bar->progressLevel(), 4);
    driver.touchUp({850, 130});
    const std::vector<Report> expected{{'b', 25}, {'m', 45}, {'m', 45}, {'m', 55}, {'m', 57.5}, {'e', 62.5}};
    EXPECT_EQ(recorder->reports, expected);
    EXPECT_DOUBLE_EQ(bar->progress(), 62.5);
    // After the release, -1 marks that no drag is running, and the level is back at 1 so the next
    // drag starts at full speed.
    EXPECT_EQ(bar->progressAtDragBegin(), -1);
    EXPECT_EQ(bar->progressLevel(), 1);
}

TEST_F(ProgressViewTest, LevelSixteenCrossesTheWholeBarForASixteenth) {
    driver.touchDown({0, 310});
    driver.touchMove({0, 50}); // 250 above
    // The anchor is 0 s, so the full 1000 points count as 1000 / 16 = 62.5 points, which is 6.25
    // s.
    driver.touchMove({1000, 50});
    driver.touchUp({1000, 50});
    EXPECT_DOUBLE_EQ(recorder->reports.back().seconds, 100.0 / 16);
}

TEST_F(ProgressViewTest, TouchesBeyondTheEdgesClampToTheEnds) {
    // The touch has to start inside the bar to be its own; the later moves may leave it.
    driver.touchDown({999, 310});
    driver.touchMove({1020, 310}); // past the right edge
    driver.touchUp({1020, 310});
    EXPECT_DOUBLE_EQ(recorder->reports.back().seconds, 100);
    recorder->reports.clear();
    driver.touchDown({1, 310});
    driver.touchMove({-20, 310});
    driver.touchUp({-20, 310});
    EXPECT_DOUBLE_EQ(recorder->reports.back().seconds, 0);
}

// A cancelled touch still sends an end, so each begin gets its partner, but with the 30 s held
// before the touch and not the place under the finger.
TEST_F(ProgressViewTest, CancelledDragReportsTheUnchangedProgress) {
    bar->updateProgress(30);
    driver.touchDown({500, 310});
    driver.touchCancel();
    ASSERT_EQ(recorder->reports.size(), 2u);
    EXPECT_EQ(recorder->reports.back(), (Report{'e', 30}));
}

TEST_F(ProgressViewTest, OutsideUpdatesStoreZeroAndDoNotMoveTheKnobWhileDragging) {
    // Values outside 0 to the duration become 0 instead of the nearest end: 120 does not turn into
    // 100. NaN is covered by the same check, since a stored NaN would not equal 0.
    for (double v : {120.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        bar->updateProgress(v);
        EXPECT_EQ(bar->progress(), 0) << v;
    }
    driver.touchDown({400, 310});
    const double knob = bar->viewSlider()->center().x;
    // Playback goes on reporting during a drag: the new value is stored, while the knob stays with
    // the finger.
    bar->updateProgress(90);
    EXPECT_EQ(bar->viewSlider()->center().x, knob);
    EXPECT_EQ(bar->progress(), 90);
    driver.touchUp({400, 310});
}

TEST_F(ProgressViewTest, MarksAtZeroHideAndAtTheEndSitOnTheTrackEnd) {
    bar->updateHeadTagAndTailTag(0, 100);
    EXPECT_TRUE(bar->viewHeadTag()->isHidden());
    EXPECT_FALSE(bar->viewTailTag()->isHidden());
    // The tail mark at the full duration is placed by its right edge, so it does not stick out
    // past the 1000 points.
    EXPECT_DOUBLE_EQ(bar->viewTailTag()->frame().maxX(), 1000);
}

// The first step sends a begin that carries 0, not the position, followed by its own move. From 12
// the steps give 7, 2 and then 0 in place of -3. An end at 0 reports the old 12 and leaves it in
// force.
TEST_F(ProgressViewTest, SwipeStepsClampAndAnEndAtZeroKeepsTheOldPosition) {
    bar->updateProgress(12);
    for (int i = 0; i < 3; ++i) {
        bar->touchesMovingByPanGesture(true);
    }
    bar->touchesEndMoveByPanGesture();
    const std::vector<Report> back{{'b', 0}, {'m', 7}, {'m', 2}, {'m', 0}, {'e', 12}};
    EXPECT_EQ(recorder->reports, back);
    EXPECT_EQ(bar->progress(), 12);

    recorder->reports.clear();
    // Going forward, 97 + 5 is held at 100, and so is the next step; an end at 100 is accepted,
    // unlike one at 0.
    bar->updateProgress(97);
    bar->touchesMovingByPanGesture(false);
    bar->touchesMovingByPanGesture(false);
    bar->touchesEndMoveByPanGesture();
    const std::vector<Report> forward{{'b', 0}, {'m', 100}, {'m', 100}, {'e', 100}};
    EXPECT_EQ(recorder->reports, forward);
}

// With no duration a position cannot be turned into seconds, so neither the swipe calls nor a tap
// on the track may reach the delegate, not even with a begin or an end.
TEST_F(ProgressViewTest, WithoutADurationTheBarRefusesDragsAndSwipes) {
    bar->updateDuration(0);
    driver.wait(0.3);
    EXPECT_TRUE(bar->viewSlider()->isHidden());
    EXPECT_TRUE(bar->viewProgress()->isHidden());
    bar->touchesMovingByPanGesture(false);
    bar->touchesEndMoveByPanGesture();
    driver.tap({500, 310});
    EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(ControlsTest, HalfScreenStripRaisesForFiveSecondsAndSeeksWholeSeconds) {
    auto strip = NQPlayControlHSBottomView::create(ui::Rect(0, 500, 320, 25));
    auto seeks = std::make_shared<SeekRecorder>();
    strip->setPlayControlDelegate(seeks);
    window->addSubview(strip);
    std::vector<bool> gesture;
    auto sub = ns::NotificationCenter::shared()->addObserver(
        "gestureIsEnabledDidChangeResolution", nullptr,
        [&gesture](const ns::Notification& n) { gesture.push_back(n.object.boolValue()); });
    strip->updateDuration(100);
    auto bar = strip->viewProgress();
    EXPECT_TRUE(bar->viewSlider()->isHidden()); // lowered: a line on the bottom edge
    EXPECT_DOUBLE_EQ(bar->viewDuration()->center().y, 25 - 1);

    // Raising starts the five seconds: at 4.9 s the strip still takes drags, at 5.1 s it does not.
    strip->switchProgressState();
    EXPECT_FALSE(bar->viewSlider()->isHidden());
    driver.wait(4.9);
    EXPECT_TRUE(bar->dragIsEnabled());
    driver.wait(0.2);
    EXPECT_FALSE(bar->dragIsEnabled()); // lowered by itself

    strip->switchProgressState();
    // Lets the raise animation end before the bar is touched.
    driver.wait(0.3);
    // 30.7 s of 100 on a 320-point bar.
    driver.touchDown({30.7 * 3.2, 510});
    driver.wait(6); // a finger on the bar holds off the lowering
    EXPECT_TRUE(bar->dragIsEnabled());
    driver.touchUp({30.7 * 3.2, 510});
    ASSERT_EQ(seeks->seeks.size(), 1u);
    // Fractions are cut, not rounded: 30.7 s seeks to 30, where rounding would give 31.
    EXPECT_EQ(seeks->seeks[0], 30);
    // Exactly one pair for the drag; the raising and lowering before it posted nothing.
    EXPECT_EQ(gesture, (std::vector<bool>{false, true}));
    // The five seconds start anew when the finger lifts, after the six seconds it was held.
    driver.wait(5.1);
    EXPECT_FALSE(bar->dragIsEnabled());

    // A second tap before the five seconds lowers it at once.
    strip->switchProgressState();
    strip->switchProgressState();
    EXPECT_FALSE(bar->dragIsEnabled());
    // Waits past the time at which the first of the two taps would have lowered the strip, to show
    // that nothing left over from it raises the strip again.
    driver.wait(6);
    EXPECT_FALSE(bar->dragIsEnabled());
}

// Notes the slider's own volume at each call instead of the point, which shows that the volume is
// already updated when the delegate hears of it.
struct VolumeRecorder : NQVolumeBarDelegate {
    std::vector<float> volumes;
    void beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point) override { volumes.push_back(bar->volume()); }
    void changeVolumeWithPoint(NQVolumeBar* bar, ui::Point) override { volumes.push_back(bar->volume()); }
    void endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point) override { volumes.push_back(bar->volume()); }
};

// The volume is x / 230 over the whole width, while the knob's centre keeps to 10..220. At x 115
// both agree on the middle; at x 0 the volume is 0 but the knob stops at 10.
TEST_F(ControlsTest, VolumeSliderFollowsTheFingerAndRefusesOutOfRange) {
    auto slider = std::make_shared<NQVolumeBar>(ui::Rect(100, 100, 230, 60));
    auto recorder = std::make_shared<VolumeRecorder>();
    slider->setDelegateVolumeBar(recorder);
    window->addSubview(slider);
    EXPECT_EQ(slider->switchView()->center().x, 10);

    const struct {
        double x;
        float volume;
        double knob;
    } cases[] = {{115, 0.5f, 115}, {0, 0.0f, 10}};
    for (const auto& c : cases) {
        driver.tap({100 + c.x, 130});
        EXPECT_FLOAT_EQ(slider->volume(), c.volume) << c.x;
        EXPECT_DOUBLE_EQ(slider->switchView()->center().x, c.knob) << c.x;
    }

    recorder->volumes.clear();
    driver.touchDown({200, 130});
    driver.touchMove({330, 130}); // the right edge: 1, the knob on the track's end
    EXPECT_DOUBLE_EQ(slider->switchView()->center().x, 220);
    driver.touchMove({360, 130}); // beyond the right edge: refused, still reported
    driver.touchUp({360, 130});
    // The touch-down at window x 200 is 100 points into the slider, hence 100 / 230. The move to
    // 360 would be 260 / 230, above 1, so the volume stays 1 for that move and for the end.
    EXPECT_EQ(recorder->volumes, (std::vector<float>{100.0f / 230, 1.0f, 1.0f, 1.0f}));

    // A refused value leaves volume and knob as they were, unlike the progress bar, which falls
    // back to 0.
    for (float v : {1.2f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        slider->setVolume(v);
        EXPECT_EQ(slider->volume(), 1.0f);
        EXPECT_DOUBLE_EQ(slider->switchView()->center().x, 220);
    }
}

} // namespace
