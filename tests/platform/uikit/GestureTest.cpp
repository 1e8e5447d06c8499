/*
 * Sends simulated touches through a window and checks which gesture recognizers fire, in which
 * states, and what the touched view hears meanwhile. The fixture places a logging view in a
 * window; recognizers attached to it write their states into a log, so the two records can be
 * compared. Time moves on a manual clock, which allows delays to be tested right up to their
 * limits. Later tests cover arbitration: recognizers waiting for each other, delegates, controls
 * inside a recognizing view, held touch-downs, and recognizers removed in the middle of a touch.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/View.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ui::GestureRecognizer;
using ui::Point;
using ui::Rect;
using ui::View;
using State = ui::GestureRecognizerState;

// A view that logs the touch calls it gets.
class Pad : public View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { log.push_back("began"); }
    // Moves are left out so that the expected logs do not depend on how many steps a drag has.
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

// Records each action call's state.
struct StateLog {
    std::vector<State> states;
    // The action keeps a pointer to this log, so the log must stay in place and outlive any
    // touches its recognizer can still receive. The state is read during the call because the
    // recognizer returns to Possible afterwards.
    GestureRecognizer::Action action() {
        return [this](GestureRecognizer& r) { states.push_back(r.state()); };
    }
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pad starts at (100, 100) in the window, so window point (150, 160) is (50, 60) in
        // the pad. Driver positions are in window coordinates.
        window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
        pad = std::make_shared<Pad>(Rect(100, 100, 400, 400));
        window->addSubview(pad);
    }

    // Creates a recognizer that reports to the log and adds it to the pad. The tests configure the
    // returned pointer before sending touches.
    template <typename T> std::shared_ptr<T> attach(StateLog& log) {
        auto recognizer = std::make_shared<T>(log.action());
        pad->addGestureRecognizer(recognizer);
        return recognizer;
    }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    std::shared_ptr<Pad> pad;
    // There is no window until SetUp() has run, so the driver starts without one. drive() replaces
    // it with a new driver on the current window; the following steps of the same touch go on with
    // the driver member.
    ui::TestDriver driver{nullptr};
    ui::TestDriver& drive() {
        driver = ui::TestDriver(window);
        return driver;
    }
};

TEST_F(GestureTest, TapRecognizesAndCancelsTheViewsTouch) {
    StateLog log;
    auto tap = attach<ui::TapGestureRecognizer>(log);
    Point seen;
    tap->addTarget([&](GestureRecognizer& r) { seen = r.locationInView(pad.get()); });
    drive().tap({150, 160});
    EXPECT_EQ(log.states, std::vector<State>{State::Ended});
    EXPECT_EQ(seen, (Point{50, 60}));
    EXPECT_EQ(tap->state(), State::Possible); // ready for the next one
    EXPECT_EQ(tap->view(), pad);
    // By default a recognized tap takes the touch away from the view, which hears a cancel in
    // place of the touch-up.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "cancelled"}));

    // Without cancelling, the view gets its touch-up.
    pad->log.clear();
    tap->setCancelsTouchesInView(false);
    drive().tap({150, 160});
    EXPECT_EQ(log.states.size(), 2u);
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended"}));

    // A moving finger is no tap; a disabled recognizer sees nothing.
    drive().drag({150, 160}, {190, 160}, 4);
    EXPECT_EQ(log.states.size(), 2u);
    tap->setEnabled(false);
    drive().tap({150, 160});
    EXPECT_EQ(log.states.size(), 2u);
}

TEST_F(GestureTest, TapNeedsItsFingerCount) {
    StateLog log;
    auto tap = attach<ui::TapGestureRecognizer>(log);
    tap->setNumberOfTouchesRequired(2);
    drive().tap({150, 160});
    EXPECT_TRUE(log.states.empty());
    // The two fingers carry the ids 0 and 1, which link each Ended to its Began. They go down and
    // up together in a single dispatch.
    ui::dispatchTouches(window, {{0, ui::TouchPhase::Began, {150, 150}}, {1, ui::TouchPhase::Began, {200, 150}}});
    drive().wait(0.05);
    ui::dispatchTouches(window, {{0, ui::TouchPhase::Ended, {150, 150}}, {1, ui::TouchPhase::Ended, {200, 150}}});
    EXPECT_EQ(log.states, std::vector<State>{State::Ended});
    // With several fingers the location is their midpoint, (150 + 200) / 2 = 175. A null view
    // means window coordinates.
    EXPECT_EQ(tap->locationInView(nullptr), (Point{175, 150}));
}

class SingleAndDouble : public GestureTest {
protected:
    void SetUp() override {
        // The base must run first, since it creates the pad that attach() adds to.
        GestureTest::SetUp();
        single = attach<ui::TapGestureRecognizer>(singles);
        doubled = attach<ui::TapGestureRecognizer>(doubles);
        doubled->setNumberOfTapsRequired(2);
        // The single tap may fire only after the double tap has failed, so each single tap is
        // reported late.
        single->requireGestureRecognizerToFail(doubled);
    }
    StateLog singles, doubles;
    std::shared_ptr<ui::TapGestureRecognizer> single, doubled;
};

TEST_F(SingleAndDouble, SingleTapWaitsForTheDoubleTapToFail) {
    drive().touchDown({200, 200});
    driver.wait(0.05);
    driver.touchUp({200, 200});
    EXPECT_TRUE(singles.states.empty());
    // The view's touch-up waits too (the recognizers have not decided).
    EXPECT_EQ(pad->log, std::vector<std::string>{"began"});
    // The wait for a second tap runs from the lift and not from the touch-down: 0.44 s after the
    // touch-down nothing has fired, and 0.40 s after the lift the single tap does.
    driver.wait(0.39);
    EXPECT_TRUE(singles.states.empty());
    driver.wait(0.01);
    EXPECT_EQ(singles.states, std::vector<State>{State::Ended});
    EXPECT_TRUE(doubles.states.empty());
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(SingleAndDouble, DoubleTapWinsOverTheSingleTap) {
    drive().doubleTap({200, 200});
    EXPECT_EQ(doubles.states, std::vector<State>{State::Ended});
    // A full second is far beyond the 0.4 s wait, so a single tap that was merely postponed would
    // show up here.
    driver.wait(1);
    EXPECT_TRUE(singles.states.empty());

    // Both recognizers are ready again.
    drive().tap({200, 200});
    driver.wait(0.4);
    EXPECT_EQ(singles.states.size(), 1u);
    drive().doubleTap({200, 200});
    EXPECT_EQ(doubles.states.size(), 2u);
    driver.wait(1);
    EXPECT_EQ(singles.states.size(), 1u);
}

TEST_F(SingleAndDouble, SecondTapTooLateIsTwoSingles) {
    drive().tap({200, 200});
    // Half a second exceeds the 0.4 s wait, so the double tap fails after each tap and each counts
    // as a single.
    driver.wait(0.5);
    drive().tap({200, 200});
    driver.wait(0.5);
    EXPECT_EQ(singles.states.size(), 2u);
    EXPECT_TRUE(doubles.states.empty());
}

TEST_F(GestureTest, SwipeDirections) {
    // The direction is a bit mask, so one recognizer can accept several directions, as the row
    // joining left and right shows.
    struct Case {
        unsigned direction;
        Point from, to;
        bool recognized;
    };
    using namespace ui;
    const Case cases[] = {
        {SwipeGestureRecognizerDirectionRight, {150, 300}, {300, 300}, true},
        {SwipeGestureRecognizerDirectionRight, {300, 300}, {150, 300}, false},
        {SwipeGestureRecognizerDirectionLeft, {300, 300}, {150, 300}, true},
        {SwipeGestureRecognizerDirectionUp, {300, 400}, {300, 200}, true},
        {SwipeGestureRecognizerDirectionDown, {300, 200}, {320, 400}, true},
        {SwipeGestureRecognizerDirectionDown, {300, 200}, {400, 260}, false}, // too far sideways
        {SwipeGestureRecognizerDirectionLeft | SwipeGestureRecognizerDirectionRight, {300, 300}, {200, 300}, true},
        {SwipeGestureRecognizerDirectionRight, {150, 300}, {190, 300}, false}, // too short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.to.x << "," << c.to.y);
        // Builds a fresh window and pad for each row. The recognizer of the row before still
        // points to a log that is gone, so it must not receive these touches.
        SetUp();
        StateLog log;
        auto swipe = attach<ui::SwipeGestureRecognizer>(log);
        swipe->setDirection(c.direction);
        drive().swipe(c.from, c.to);
        EXPECT_EQ(log.states, c.recognized ? std::vector<State>{State::Ended} : std::vector<State>{});
    }
}

TEST_F(GestureTest, SlowSwipeFailsAndTwoFingerSwipesNeedTwoFingers) {
    StateLog log;
    auto swipe = attach<ui::SwipeGestureRecognizer>(log);
    drive().drag({150, 300}, {210, 300}, 60); // 60 points in a second: 50 only after 0.5 s
    EXPECT_TRUE(log.states.empty());

    // The second recognizer shares the pad with the first. Both swipes below run to the left, so
    // the finger count is what separates them.
    StateLog twoLog;
    auto two = attach<ui::SwipeGestureRecognizer>(twoLog);
    two->setNumberOfTouchesRequired(2);
    two->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
    drive().swipe({400, 300}, {200, 300});
    EXPECT_TRUE(twoLog.states.empty());
    drive().twoFingerSwipe({400, 300}, {200, 300});
    EXPECT_EQ(twoLog.states, std::vector<State>{State::Ended});
}

TEST_F(GestureTest, PanBeginsAfterTenPointsAndReportsTranslationAndVelocity) {
    StateLog log;
    auto pan = attach<ui::PanGestureRecognizer>(log);
    std::vector<Point> translations;
    pan->addTarget([&](GestureRecognizer& r) {
        // The translation is recorded at each action, so the last entry is the one seen at the end
        // of the gesture.
        translations.push_back(static_cast<ui::PanGestureRecognizer&>(r).translationInView(pad.get()));
    });
    drive().touchDown({200, 200});
    driver.wait(0.1);
    driver.touchMove({210, 200});
    EXPECT_TRUE(log.states.empty()); // 10 points is not past the threshold
    driver.wait(0.1);
    // At 11 points the pan begins, and the view loses its touch at that moment and not at the
    // lift.
    driver.touchMove({211, 200});
    EXPECT_EQ(log.states, std::vector<State>{State::Began});
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "cancelled"}));
    driver.wait(0.1);
    driver.touchMove({231, 220});
    // Translation counts from the touch-down and not from where the pan began: 231 - 200 = 31 and
    // 220 - 200 = 20.
    EXPECT_EQ(pan->translationInView(pad.get()), (Point{31, 20}));
    // From (211, 200) to (231, 220) is 20 points each way in 0.1 s, so 200 points per second.
    EXPECT_NEAR(pan->velocityInView(pad.get()).x, 200, 1e-6);
    EXPECT_NEAR(pan->velocityInView(pad.get()).y, 200, 1e-6);
    // Resetting the translation sets a new starting point, so the next 10-point move reads (10, 0)
    // and not (41, 20).
    pan->setTranslation({0, 0}, pad.get());
    driver.touchMove({241, 220});
    driver.touchUp({241, 220});
    // The moves to x = 231 and x = 241 give one Changed each. The lift at the last position adds
    // Ended without another Changed.
    EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Changed, State::Changed, State::Ended}));
    EXPECT_EQ(translations.back(), (Point{10, 0}));

    // Release velocity of a driven drag.
    log.states.clear();
    Point velocity;
    pan->addTarget([&](GestureRecognizer& r) {
        // Each drag also reports Began and Changed, so the velocity is stored at Ended alone.
        if (r.state() == State::Ended) {
            velocity = static_cast<ui::PanGestureRecognizer&>(r).velocityInView(nullptr);
        }
    });
    drive().drag({150, 300}, {450, 300}, 10, 600);
    EXPECT_EQ(log.states.back(), State::Ended);
    EXPECT_NEAR(velocity.x, 600, 1e-6);
    EXPECT_NEAR(velocity.y, 0, 1e-9);
    // With a release speed of 0 the finger counts as at rest when it lifts, however far it has
    // travelled.
    drive().drag({150, 300}, {450, 300}, 10, 0);
    EXPECT_EQ(velocity, (Point{0, 0}));
}

TEST_F(GestureTest, PanTranslationInATurnedView) {
    auto strip = std::make_shared<View>(Rect(0, 0, 200, 1024));
    // Turned by -pi/2, the strip's y axis points right on the screen. The frame is set after the
    // transform because it describes the turned view: 1024 wide and 200 high in the window.
    strip->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    strip->setFrame(Rect(0, 500, 1024, 200));
    window->addSubview(strip);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    strip->addGestureRecognizer(pan);
    drive().touchDown({600, 600});
    driver.wait(0.1);
    driver.touchMove({550, 600}); // leftwards on screen: strip content moves toward its origin
    EXPECT_EQ(pan->state(), State::Began);
    // The same move reads differently in each coordinate system: 50 points left on the screen is
    // 50 points up the strip's own y axis.
    EXPECT_EQ(pan->translationInView(strip.get()), (Point{0, -50}));
    EXPECT_EQ(pan->translationInView(nullptr), (Point{-50, 0}));
    driver.touchUp({550, 600});
}

TEST_F(GestureTest, LongPressOnTheLoopClock) {
    StateLog log;
    auto press = attach<ui::LongPressGestureRecognizer>(log);
    drive().touchDown({200, 200});
    // The press begins on time alone, with no further touch event: not after 0.49 s, but at 0.50
    // s, the default duration.
    driver.wait(0.49);
    EXPECT_TRUE(log.states.empty());
    driver.wait(0.01);
    EXPECT_EQ(log.states, std::vector<State>{State::Began});
    driver.touchMove({260, 200}); // free to move once begun
    driver.touchUp({260, 200});
    EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Changed, State::Ended}));

    // Moving more than 10 points first, or lifting early, fails it.
    log.states.clear();
    drive().touchDown({200, 200});
    driver.wait(0.2);
    driver.touchMove({211, 200});
    // The wait runs well beyond the 0.5 s limit to show that a press which failed by moving does
    // not begin later.
    driver.wait(1);
    driver.touchUp({211, 200});
    drive().longPress({200, 200}, 0.3);
    EXPECT_TRUE(log.states.empty());

    press->setMinimumPressDuration(0.4);
    // Holding for exactly the minimum duration is enough. The finger does not move, so there is no
    // Changed between Began and Ended.
    drive().longPress({200, 200}, 0.4);
    EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(GestureTest, PinchScaleAndVelocity) {
    StateLog log;
    auto pinch = attach<ui::PinchGestureRecognizer>(log);
    double endScale = 0, endVelocity = 0;
    pinch->addTarget([&](GestureRecognizer& r) {
        auto& p = static_cast<ui::PinchGestureRecognizer&>(r);
        // Values are taken at Changed and not read after the gesture, because the scale goes back
        // to 1 once it is over.
        if (p.state() == State::Changed) {
            endScale = p.scale();
            endVelocity = p.velocity();
        }
    });
    drive().pinch({300, 300}, 100, 250, 10);
    EXPECT_EQ(log.states.front(), State::Began);
    EXPECT_EQ(log.states.back(), State::Ended);
    // The scale is the finger distance relative to the start, 250 / 100 = 2.5.
    EXPECT_NEAR(endScale, 2.5, 1e-9);
    EXPECT_NEAR(endVelocity, 0.15 * 60, 1e-6); // 15 points of 100 per 1/60 s
    EXPECT_EQ(pinch->scale(), 1);              // reset for the next gesture

    log.states.clear();
    drive().pinch({300, 300}, 200, 100, 5);
    EXPECT_NEAR(endScale, 0.5, 1e-9);
    // Closing fingers make the scale shrink, so the velocity is negative.
    EXPECT_LT(endVelocity, 0);
    drive().tap({300, 300}); // one finger is no pinch
    EXPECT_EQ(log.states.back(), State::Ended);
    // One Began since the log was cleared shows that the single finger started no second pinch.
    EXPECT_EQ(std::count(log.states.begin(), log.states.end(), State::Began), 1);
}

// A delegate whose answers are plain flags, so a test can change one between touches. The defaults
// let recognizers begin and receive touches but not run side by side.
class Gatekeeper : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return allowBegin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, const ui::Touch&) override { return allowTouch; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer*,
                                                                             GestureRecognizer*) override {
        return simultaneous;
    }
    bool allowBegin = true;
    bool allowTouch = true;
    bool simultaneous = false;
};

TEST_F(GestureTest, DelegateDecides) {
    StateLog log;
    auto tap = attach<ui::TapGestureRecognizer>(log);
    auto gate = std::make_shared<Gatekeeper>();
    tap->setDelegate(gate);
    // Refused at the moment of recognition, the tap fails and reports nothing.
    gate->allowBegin = false;
    drive().tap({200, 200});
    EXPECT_TRUE(log.states.empty());
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended"})); // failed: the view keeps its touch
    gate->allowBegin = true;
    // Here the refusal comes earlier: the recognizer is not given the touch at all. Each flag is
    // set back before the next case so that one rule is tested at a time.
    gate->allowTouch = false;
    drive().tap({200, 200});
    EXPECT_TRUE(log.states.empty());
    gate->allowTouch = true;
    drive().tap({200, 200});
    EXPECT_EQ(log.states.size(), 1u);
}

TEST_F(GestureTest, PanBeatsSwipeUnlessSimultaneous) {
    StateLog pans, swipes;
    auto pan = attach<ui::PanGestureRecognizer>(pans);
    auto swipe = attach<ui::SwipeGestureRecognizer>(swipes);
    // The pan needs just over 10 points and the swipe 50, so the pan begins first and shuts the
    // swipe out.
    drive().swipe({150, 300}, {400, 300});
    EXPECT_EQ(pans.states.front(), State::Began);
    EXPECT_TRUE(swipes.states.empty());

    auto gate = std::make_shared<Gatekeeper>();
    gate->simultaneous = true;
    // The pan has no delegate. Consent from the swipe's side is enough for both to recognize.
    swipe->setDelegate(gate);
    pans.states.clear();
    drive().swipe({150, 300}, {400, 300});
    EXPECT_EQ(pans.states.front(), State::Began);
    EXPECT_EQ(swipes.states, std::vector<State>{State::Ended});
}

TEST_F(GestureTest, ControlsKeepSingleTapsFromAncestors) {
    StateLog log;
    auto tap = attach<ui::TapGestureRecognizer>(log);
    // The button covers (110, 110) to (190, 150) in the window. A single tap on it goes to the
    // control's own action, although the pad around it has a tap recognizer.
    auto button = std::make_shared<ui::Control>(Rect(10, 10, 80, 40));
    pad->addSubview(button);
    int presses = 0;
    button->addTarget(
        this, [&](ui::Control*, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    drive().tap(*button);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(log.states.empty());
    drive().tap({300, 300}); // outside the button the tap is the recognizer's
    EXPECT_EQ(log.states.size(), 1u);
}

// Holds touch-downs from the content for 0.15 s, as a scroll view does.
class ContentDelay : public GestureRecognizer {
public:
    // With this set, the view's touch-down is held back until the recognizer has failed or taken
    // the touch.
    ContentDelay() { setDelaysTouchesBegan(true); }

protected:
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override {
        // Failing is what releases the held touch-down. The timer runs on the main run loop, which
        // the tests advance through the manual clock.
        ns::RunLoop::main().performAfter(0.15, ns::guard(this, [this] { setState(State::Failed); }));
    }
};

TEST_F(GestureTest, DelayedTouchDownReachesTheViewOnlyOnceTheRecognizersFail) {
    auto delay = std::make_shared<ContentDelay>();
    pad->addGestureRecognizer(delay);
    drive().touchDown({200, 200});
    EXPECT_TRUE(pad->log.empty());
    // One millisecond before the limit the view has still heard nothing; the next step reaches
    // 0.15 s and delivers the touch-down.
    driver.wait(0.149);
    EXPECT_TRUE(pad->log.empty());
    driver.wait(0.001);
    EXPECT_EQ(pad->log, std::vector<std::string>{"began"});
    driver.touchUp({200, 200});
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended"}));

    // A quick tap: the held touch-down comes just before its touch-up.
    pad->log.clear();
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->setDelaysTouchesBegan(true);
    // The first recognizer comes off so that the pan alone decides how long the touch-down is
    // held.
    pad->removeGestureRecognizer(delay.get());
    pad->addGestureRecognizer(pan);
    // The finger lifts without moving, so the pan can no longer begin. The view is then given both
    // calls, in order.
    drive().tap({200, 200});
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended"}));
    // A drag the pan takes: the view never hears of it.
    pad->log.clear();
    drive().drag({200, 200}, {300, 200}, 5);
    // The touch-down was still held when the pan took the touch, so there is no "cancelled"
    // either: the view never got a "began" to cancel.
    EXPECT_TRUE(pad->log.empty());
    EXPECT_EQ(pan->state(), State::Possible);
}

TEST_F(GestureTest, RecognizersOfAncestorsSeeTouchesOfSubviews) {
    StateLog log;
    auto outer = std::make_shared<ui::TapGestureRecognizer>(log.action());
    window->addGestureRecognizer(outer);
    // The inner pad starts at (110, 110) in the window, so the tap at (120, 120) hits it, two
    // levels below the view with the recognizer.
    auto inner = std::make_shared<Pad>(Rect(10, 10, 50, 50));
    pad->addSubview(inner);
    drive().tap({120, 120});
    EXPECT_EQ(log.states, std::vector<State>{State::Ended});
    EXPECT_EQ(inner->log, (std::vector<std::string>{"began", "cancelled"}));
    window->removeGestureRecognizer(outer.get());
    // Removal clears the recognizer's view and ends its actions, even though the test still holds
    // a pointer to it.
    EXPECT_EQ(outer->view(), nullptr);
    drive().tap({120, 120});
    EXPECT_EQ(log.states.size(), 1u);
}

// A recognizer taken off its view while a finger is down (and put back, as a view rebuilding its layout does)
// no longer watches that finger: the view hears its end at once, and the recognizer recognizes nothing of it.
TEST_F(GestureTest, ARecognizerTakenOffDuringATouchLetsItsEndThrough) {
    for (const bool putBack : {true, false}) {
        SCOPED_TRACE(putBack ? "put back" : "taken off");
        StateLog log;
        auto pan = attach<ui::PanGestureRecognizer>(log);
        pad->log.clear();
        drive().touchDown({200, 200});
        // The recognizer comes off between touch-down and move, before it has decided anything.
        // Adding it back does not return the finger already down to it.
        pad->removeGestureRecognizer(pan.get());
        if (putBack) {
            pad->addGestureRecognizer(pan);
        }
        driver.wait(0.05);
        // Forty points would be plenty to begin a pan if the finger were still watched, so the
        // empty state log below is a real result.
        driver.touchMove({240, 200});
        driver.touchUp({240, 200});
        EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended"}));
        EXPECT_TRUE(log.states.empty());
        EXPECT_EQ(pan->state(), State::Possible);
        // Takes the recognizer off again in the row that put it back. Its action points to this
        // row's log, which ends with the loop body, and the pad is used again in the next row.
        pad->removeGestureRecognizer(pan.get());
    }
}

} // namespace
