/*
 * Drives block animations, begin/commit animations, view transitions and layer animations on a
 * clock that the tests move by hand. The usual pattern is to start an animation, advance to 0.01 s
 * before its end to show that nothing was reported, then advance the rest. View changes take their
 * final value at once and leave records with the start, end and timing, which go away on
 * completion. Layer animations instead sit under a key and report their stop to a delegate or
 * callback, with a flag telling whether they ran to the end.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Rect;
using ui::View;
using ui::ViewPropertyAnimation;

class AnimationTest : public ::testing::Test {
protected:
    // Comes before the view so that it outlives it. Time stands still until a test advances it,
    // which makes exact comparisons of times possible.
    ns::ManualClockScope clock;
    // Starts with alpha 1, centre {50, 50} and bounds of 100 by 100, the values that the records'
    // from fields are checked against.
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 100));
};

TEST_F(AnimationTest, FinalValuesAtOnceCompletionAfterDelayPlusDuration) {
    std::vector<bool> finished;
    // Duration is the first number and delay the second, so completion is due 0.5 + 0.3 = 0.8 s
    // from now.
    View::animate(
        0.3, 0.5, ui::ViewAnimationOptionCurveEaseIn, [&] { view->setAlpha(0.5); },
        [&](bool f) { finished.push_back(f); });
    EXPECT_EQ(view->alpha(), 0.5);
    EXPECT_TRUE(finished.empty()); // never inside the call
    EXPECT_EQ(View::runningAnimationCount(), 1);

    // The record lets the renderer interpolate.
    ASSERT_EQ(view->propertyAnimations().size(), 1u);
    const auto& record = view->propertyAnimations()[0];
    EXPECT_EQ(record.property, ViewPropertyAnimation::Property::Alpha);
    EXPECT_EQ(std::get<double>(record.from), 1.0);
    EXPECT_EQ(std::get<double>(record.to), 0.5);
    // The clock has not moved since the call, so the start is exactly now plus the delay. The
    // duration is stored apart and does not include the delay.
    EXPECT_EQ(record.beginTime, ns::clock().monotonic() + 0.5);
    EXPECT_EQ(record.duration, 0.3);
    EXPECT_EQ(record.curve, ui::ViewAnimationCurve::EaseIn);

    clock.advance(0.79);
    EXPECT_TRUE(finished.empty());
    clock.advance(0.01);
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_TRUE(view->propertyAnimations().empty());
    EXPECT_EQ(View::runningAnimationCount(), 0);
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurn) {
    int calls = 0;
    // Even with nothing to wait for, the completion is left to the loop, so a caller can finish
    // its own work before it runs. No time needs to pass, just a turn of the loop.
    View::animate(
        0,
        [&] {
            view->setCenter({1, 2});
        },
        [&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    clock.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, CompletionsChainStages) {
    std::vector<std::string> log;
    View::animate(
        0.2, [&] { view->setFrame(Rect(0, 0, 50, 50)); },
        [&](bool) {
            log.push_back("first");
            // Started from within the first completion, so its 0.3 s count from 0.2 s and it ends
            // at 0.5 s overall.
            View::animate(
                0.3, [&] { view->setAlpha(0); }, [&](bool) { log.push_back("second"); });
        });
    clock.advance(0.2);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // The first stage's records are gone; the second stage's alpha record runs.
    ASSERT_EQ(view->propertyAnimations().size(), 1u);
    EXPECT_EQ(view->propertyAnimations()[0].property, ViewPropertyAnimation::Property::Alpha);
    clock.advance(0.29);
    EXPECT_EQ(log.size(), 1u);
    clock.advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AnimationTest, FrameChangeRecordsCenterAndBounds) {
    View::animate(0.25, [&] {
        view->setFrame(Rect(10, 10, 50, 50));
        view->setFrame(Rect(20, 20, 60, 60)); // twice in one block: from stays the first start value
    });
    // A frame is recorded as centre plus bounds, and repeated changes in one block merge by
    // property, so two setFrame calls leave two records rather than four.
    ASSERT_EQ(view->propertyAnimations().size(), 2u);
    for (const auto& record : view->propertyAnimations()) {
        if (record.property == ViewPropertyAnimation::Property::Center) {
            // The last frame's centre is 20 + 60 / 2 = 50, which is where the view began, though
            // the first setFrame passed through 10 + 50 / 2 = 35. A record is kept even when from
            // equals to.
            EXPECT_EQ(std::get<ui::Point>(record.from), (ui::Point{50, 50}));
            EXPECT_EQ(std::get<ui::Point>(record.to), (ui::Point{50, 50}));
        } else {
            EXPECT_EQ(record.property, ViewPropertyAnimation::Property::Bounds);
            EXPECT_EQ(std::get<Rect>(record.from), Rect(0, 0, 100, 100));
            EXPECT_EQ(std::get<Rect>(record.to), Rect(0, 0, 60, 60));
        }
    }
    // Changes outside a block, or kept out of one, record nothing.
    auto other = std::make_shared<View>();
    other->setAlpha(0.3);
    // The inner call still applies the new alpha; it merely suppresses the record that the
    // surrounding block would have made.
    View::animate(0.25, [&] { View::performWithoutAnimation([&] { other->setAlpha(0.6); }); });
    EXPECT_EQ(other->alpha(), 0.6);
    EXPECT_TRUE(other->propertyAnimations().empty());
}

TEST_F(AnimationTest, BeginCommitDefaultsToPointTwoSeconds) {
    std::vector<std::string> stops;
    // The string is handed back to the stop callback, so one callback can tell several animations
    // apart. No duration is set here, so the default of 0.2 s applies.
    View::beginAnimations("slide");
    View::setAnimationDidStop(
        [&](const std::string& id, bool finished) { stops.push_back(id + (finished ? ":yes" : ":no")); });
    view->setCenter({70, 70});
    View::commitAnimations();
    EXPECT_EQ(view->center(), (ui::Point{70, 70}));
    clock.advance(0.19);
    EXPECT_TRUE(stops.empty());
    clock.advance(0.01);
    EXPECT_EQ(stops, std::vector<std::string>{"slide:yes"});

    // Parameters set after the changes still apply at commit.
    stops.clear();
    View::beginAnimations("late");
    view->setAlpha(0.2);
    View::setAnimationDuration(1.0);
    View::setAnimationDelay(0.5);
    View::setAnimationDidStop([&](const std::string& id, bool) { stops.push_back(id); });
    View::commitAnimations();
    // The alpha changed before the duration was set, yet its record carries 1.0. With the 0.5
    // delay the stop is due 1.5 s after the commit.
    EXPECT_EQ(view->propertyAnimations()[0].duration, 1.0);
    clock.advance(1.49);
    EXPECT_TRUE(stops.empty());
    clock.advance(0.01);
    EXPECT_EQ(stops, std::vector<std::string>{"late"});
}

TEST_F(AnimationTest, TransitionsFinishTheSameWay) {
    auto container = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto front = std::make_shared<View>();
    auto back = std::make_shared<View>();
    container->addSubview(front);
    int done = 0;
    // The completion adds 1 when finished and 100 when not, so a total of 1 proves a single,
    // finished report.
    View::transitionFromViewToView(front, back, 0.5, ui::ViewAnimationOptionTransitionFlipFromRight,
                                   [&](bool finished) { done += finished ? 1 : 100; });
    EXPECT_EQ(front->superview(), nullptr);
    EXPECT_EQ(back->superview(), container);
    // The swap of subviews happens at once, and the record belongs to the container, not to either
    // of the swapped views.
    ASSERT_EQ(container->propertyAnimations().size(), 1u);
    EXPECT_EQ(container->propertyAnimations()[0].transition, ui::ViewAnimationTransition::FlipFromRight);
    clock.advance(0.49);
    EXPECT_EQ(done, 0);
    clock.advance(0.01);
    EXPECT_EQ(done, 1);

    View::beginAnimations();
    View::setAnimationDuration(0.4);
    // In the begin/commit form the transition is attached to the view named here, and the same
    // kind of record appears on it.
    View::setAnimationTransitionForView(ui::ViewAnimationTransition::CurlUp, view, true);
    View::setAnimationDidStop([&](const std::string&, bool) { ++done; });
    View::commitAnimations();
    EXPECT_EQ(view->propertyAnimations()[0].transition, ui::ViewAnimationTransition::CurlUp);
    clock.advance(0.4);
    EXPECT_EQ(done, 2);
}

TEST_F(AnimationTest, DroppedCompletionsDoNotLeaveAnimationsRunning) {
    {
        // This clock is never advanced, so the 10 s animation cannot end by itself. The running
        // count is static: if a dropped completion failed to lower it, later tests would start
        // with a wrong count.
        ns::ManualClockScope inner;
        View::animate(10, [&] { view->setAlpha(0.1); });
        EXPECT_EQ(View::runningAnimationCount(), 1);
    } // the loop reset drops the pending completion
    EXPECT_EQ(View::runningAnimationCount(), 0);
    EXPECT_TRUE(view->propertyAnimations().empty());
}

// Adds one entry per stop, so the vector shows both how often an animation stopped and whether
// each stop was a finished one.
class StopRecorder : public ui::AnimationDelegate {
public:
    void animationDidStop(ui::Animation*, bool finished) override { stops.push_back(finished); }
    std::vector<bool> stops;
};

TEST_F(AnimationTest, LayerAnimationsStopAfterTheirActiveDuration) {
    auto recorder = std::make_shared<StopRecorder>();
    auto wobble = ui::KeyframeAnimation::animationWithKeyPath("transform.rotation");
    wobble->setValues({-0.03, 0.03});
    wobble->setDuration(0.25);
    // Each repeat plays forwards and then backwards, which doubles its length before the repeat
    // count multiplies it.
    wobble->setAutoreverses(true);
    wobble->setRepeatCount(3);
    wobble->setDelegate(recorder);
    view->layer()->addAnimation(wobble, "wobble");
    // This compares pointers, so the layer must hand back the very object that was added.
    EXPECT_EQ(view->layer()->animationForKey("wobble"), wobble);
    clock.advance(1.49); // 0.25 x 2 x 3 = 1.5
    EXPECT_TRUE(recorder->stops.empty());
    clock.advance(0.01);
    EXPECT_EQ(recorder->stops, std::vector<bool>{true});
    EXPECT_EQ(view->layer()->animationForKey("wobble"), nullptr); // removed on completion
}

TEST_F(AnimationTest, RemovedOrReplacedLayerAnimationsStopUnfinished) {
    auto recorder = std::make_shared<StopRecorder>();
    auto spin = ui::BasicAnimation::animationWithKeyPath("transform.rotation");
    spin->setToValue(6.28);
    spin->setDuration(1);
    // Gives the animation no end of its own. After 100 s it is still running, and removing it is
    // what makes it stop, reported as unfinished.
    spin->setRepeatCount(ui::kRepeatForever);
    spin->setDelegate(recorder);
    view->layer()->addAnimation(spin, "spin");
    clock.advance(100);
    EXPECT_TRUE(recorder->stops.empty()); // forever
    view->layer()->removeAnimation("spin");
    EXPECT_TRUE(recorder->stops.empty()); // told on the loop, not inside the call
    clock.runUntilIdle();
    EXPECT_EQ(recorder->stops, std::vector<bool>{false});

    // Replacing under the same key stops the old one; the new one finishes normally.
    recorder->stops.clear();
    auto first = ui::BasicAnimation::animationWithKeyPath("opacity");
    first->setDuration(1);
    // The first animation reports to the recorder and the second to its own callback, so the two
    // stops cannot be confused.
    first->setDelegate(recorder);
    auto second = ui::BasicAnimation::animationWithKeyPath("opacity");
    second->setDuration(0.5);
    bool secondDone = false;
    second->setDidStop([&](bool finished) { secondDone = finished; });
    view->layer()->addAnimation(first, "fade");
    view->layer()->addAnimation(second, "fade");
    // Goes past both ends, 0.5 s for the second and 1 s for the first. A timer left over from the
    // replaced animation would show up as another entry in the recorder.
    clock.advance(2);
    EXPECT_EQ(recorder->stops, std::vector<bool>{false}); // the first never reports finished
    EXPECT_TRUE(secondDone);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(AnimationTest, ReaddingAnAnimationRestartsItsTime) {
    auto fly = ui::KeyframeAnimation::animationWithKeyPath("position");
    ui::BezierPath path;
    path.moveToPoint({0, 0});
    path.addQuadCurveToPointControlPoint({100, 100}, {100, 0});
    fly->setPath(path);
    fly->setDuration(1);
    int stops = 0;
    fly->setDidStop([&](bool finished) { stops += finished ? 1 : 100; });
    view->layer()->addAnimation(fly, "fly");
    clock.advance(0.5);
    // Adding the same object under the same key at 0.5 s moves its end from 1 s to 1.5 s. At 1.1 s
    // the old end has passed without a stop, and the last 0.4 s reach the new one. The replaced
    // run is not reported either, or the callback would have added 100.
    view->layer()->addAnimation(fly, "fly");
    clock.advance(0.6); // the first timing has passed
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(view->layer()->animationForKey("fly"), fly);
    clock.advance(0.4);
    EXPECT_EQ(stops, 1);
}

TEST_F(AnimationTest, LayerAnimationsOfADeadViewAreQuiet) {
    auto recorder = std::make_shared<StopRecorder>();
    auto bounce = ui::BasicAnimation::animationWithKeyPath("transform.scale");
    bounce->setDuration(0.3);
    bounce->setDelegate(recorder);
    view->layer()->addAnimation(bounce, "bounce");
    // Releases the view with 0.3 s still to run. The test keeps the recorder alive, so its silence
    // shows that the stop itself was dropped, not that the delegate was gone.
    view.reset();
    clock.advance(1);
    EXPECT_TRUE(recorder->stops.empty());
}

} // namespace
