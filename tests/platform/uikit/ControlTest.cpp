/*
 * Sends synthetic touches through a window to one control and checks the events it reports, its
 * state flags and the lifetime of its actions. The fixture registers a logging action for each
 * single event bit, so a gesture turns into a list of short names in the order they were sent.
 * Tests about targets first remove those logging actions and then add their own. Owners can be
 * given as plain pointers, which serve as keys for removal, or as weak pointers, which also end
 * the action when the owner dies.
 */
#include "platform/uikit/Control.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Control;
using ui::Point;
using ui::Rect;
using ui::View;

// Expects a single event bit. A mask of several bits, or a bit without a case here, gives "?",
// which would stand out in a log comparison.
std::string eventName(unsigned e) {
    switch (e) {
    case ui::ControlEventTouchDown:
        return "down";
    case ui::ControlEventTouchDownRepeat:
        return "repeat";
    case ui::ControlEventTouchDragInside:
        return "in";
    case ui::ControlEventTouchDragOutside:
        return "out";
    case ui::ControlEventTouchDragEnter:
        return "enter";
    case ui::ControlEventTouchDragExit:
        return "exit";
    case ui::ControlEventTouchUpInside:
        return "upInside";
    case ui::ControlEventTouchUpOutside:
        return "upOutside";
    case ui::ControlEventTouchCancel:
        return "cancel";
    case ui::ControlEventValueChanged:
        return "value";
    default:
        return "?";
    }
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
        control = std::make_shared<Control>(Rect(200, 200, 100, 50)); // x 200..300, y 200..250
        window->addSubview(control);
        // One action per event so the log names each.
        for (unsigned bit = 0; bit < 13; ++bit) {
            // Bits 0 to 12 give masks 1 to 4096. The action is not told which event fired, so each
            // lambda captures its own bit by value.
            const unsigned e = 1u << bit;
            control->addTarget(
                this,
                [this, e](Control* sender, const ui::Event*) {
                    EXPECT_EQ(sender, control.get());
                    log.push_back(eventName(e));
                },
                e);
        }
    }

    // Declared first and so destroyed last, after the window and the control.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    std::shared_ptr<Control> control;
    std::vector<std::string> log;
};

TEST_F(ControlTest, TapSendsDownThenUpInside) {
    ui::TestDriver driver(window);
    driver.touchDown({250, 225});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    EXPECT_EQ(control->state(), unsigned(ui::ControlStateHighlighted));
    driver.touchUp({250, 225});
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "upInside"}));
}

// The control covers x 200..300 and y 200..250, and a finger that went down on it counts as inside
// until it is more than about 70 points past an edge. Horizontally, 369 is 69 past the right edge
// and stays inside, while 371 is 71 past and leaves. The {131, 131} case is 69 away on both axes,
// about 98 in a straight line, so the margin is a larger rectangle and not a radius.
TEST_F(ControlTest, SeventyPointMarginCountsAsInside) {
    // (finger moves to, lifts there) -> events after "down"
    struct Case {
        Point to;
        bool highlightedThere;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {{369, 225}, true, {"in", "upInside"}},            // 69 right of the edge
        {{371, 225}, false, {"out", "exit", "upOutside"}}, // 71 right
        {{250, 319}, true, {"in", "upInside"}},            // 69 below
        {{250, 321}, false, {"out", "exit", "upOutside"}}, // 71 below
        {{131, 131}, true, {"in", "upInside"}},            // 69 left and above
        {{129, 225}, false, {"out", "exit", "upOutside"}}, // 71 left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        // The cases share one control and one log, so the log is emptied for each, and a new
        // driver starts each touch sequence.
        log.clear();
        ui::TestDriver driver(window);
        driver.touchDown({250, 225});
        driver.touchMove(c.to);
        EXPECT_EQ(control->isHighlighted(), c.highlightedThere);
        EXPECT_EQ(control->isTouchInside(), c.highlightedThere);
        driver.touchUp(c.to);
        std::vector<std::string> expected{"down"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(log, expected);
    }
}

TEST_F(ControlTest, DraggingBackInEntersAgain) {
    ui::TestDriver driver(window);
    driver.touchDown({250, 225});
    driver.touchMove({500, 225});
    driver.touchMove({260, 225});
    driver.touchUp({260, 225});
    // A move reports the drag first and the crossing second: going to x 500 logs "out" then
    // "exit", and returning to 260 logs "in" then "enter".
    EXPECT_EQ(log, (std::vector<std::string>{"down", "out", "exit", "in", "enter", "upInside"}));
}

TEST_F(ControlTest, APanOfAnAncestorCancelsTheControlsTouch) {
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    window->addGestureRecognizer(pan);
    // The drag ends 150 points below the control, far beyond the margin, yet no "out" or "exit" is
    // logged: once the pan takes over, the control gets a cancel and no further touch events.
    ui::TestDriver(window).drag({250, 225}, {250, 400}, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTracking());
}

TEST_F(ControlTest, DisabledControlsLetTouchesThrough) {
    control->setEnabled(false);
    EXPECT_EQ(control->state(), unsigned(ui::ControlStateDisabled));
    // Hit testing skips a disabled control, so the touch lands on the window behind it.
    EXPECT_EQ(window->hitTest({250, 225}, nullptr), window);
    ui::TestDriver(window).tap({250, 225});
    EXPECT_TRUE(log.empty());
    control->setEnabled(true);
    control->setSelected(true);
    EXPECT_EQ(control->state(), unsigned(ui::ControlStateSelected));
    EXPECT_EQ(window->hitTest({250, 225}, nullptr), control);
}

TEST_F(ControlTest, DoubleTapRepeatsTheTouchDown) {
    ui::TestDriver(window).doubleTap({250, 225});
    // The second press sends both "down" and "repeat", so an action on the plain touch-down runs
    // for both taps. The second lift still counts as "upInside".
    EXPECT_EQ(log, (std::vector<std::string>{"down", "upInside", "down", "repeat", "upInside"}));
}

TEST_F(ControlTest, TargetsAreRemovedByOwnerAndDroppedWithTheirOwner) {
    // All the fixture's actions were added with the test object as owner, so this one call clears
    // them.
    control->removeTarget(this, ui::ControlEventAllEvents);
    EXPECT_EQ(control->allControlEvents(), 0u);

    int a = 0, b = 0, c = 0;
    // Only the addresses of these two matter; they identify the owners.
    int ownerA = 0, ownerB = 0;
    control->addTarget(
        &ownerA, [&](Control*, const ui::Event*) { ++a; },
        ui::ControlEventTouchUpInside | ui::ControlEventValueChanged);
    control->addTarget(
        &ownerB, [&](Control*, const ui::Event*) { ++b; }, ui::ControlEventValueChanged);
    auto shared = std::make_shared<int>(0);
    control->addTarget(
        std::weak_ptr<const void>(shared), [&](Control*, const ui::Event*) { ++c; }, ui::ControlEventValueChanged);

    control->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 1, 1}));
    control->removeTarget(&ownerA, ui::ControlEventValueChanged); // keeps its touch-up action
    EXPECT_TRUE(control->hasTarget(&ownerA));
    shared.reset(); // a guarded owner's actions go with it
    // One call with two events: a still has its touch-up action and goes to 2, b goes to 2 through
    // the value change, and c stays at 1 because its owner is gone.
    control->sendActionsForControlEvents(ui::ControlEventValueChanged | ui::ControlEventTouchUpInside);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{2, 2, 1}));
    control->removeTarget(nullptr); // everyone
    control->sendActionsForControlEvents(ui::ControlEventAllEvents);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{2, 2, 1}));
}

// The superview and the fixture hold the control, and the action drops both references while the
// control is still sending its event. The control has to survive until that dispatch returns, and
// afterwards nothing may keep it alive, which the expired weak pointer shows.
TEST_F(ControlTest, AnActionMayReleaseTheControl) {
    control->removeTarget(nullptr);
    std::weak_ptr<Control> weak = control;
    control->addTarget(
        this,
        [&](Control*, const ui::Event*) {
            control->removeFromSuperview();
            control.reset();
        },
        ui::ControlEventTouchUpInside);
    ui::TestDriver(window).tap({250, 225});
    EXPECT_TRUE(weak.expired());
}

// The action gives up the test's only strong reference to its own owner. The owner is still alive
// on the next line because the dispatch holds it for the length of the call, and it is gone once
// the tap has finished.
TEST_F(ControlTest, AWeaklyHeldOwnerOutlivesItsActionThatLetsItGo) {
    control->removeTarget(nullptr);
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> weak = owner;
    bool aliveAfterRelease = false;
    control->addTarget(
        std::weak_ptr<const void>(owner),
        [&](Control*, const ui::Event*) {
            owner.reset(); // the page closes itself
            aliveAfterRelease = !weak.expired();
        },
        ui::ControlEventTouchUpInside);
    ui::TestDriver(window).tap({250, 225});
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(weak.expired());
}

} // namespace
