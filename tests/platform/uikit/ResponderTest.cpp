/*
 * Checks how touches, shakes and first responder status travel through a view tree. The fixture
 * builds a window that holds parent, which holds child; both views write their calls into one
 * shared log. Tests compare the whole log, so a missing, extra or misplaced call fails them. child
 * passes touches on and parent does not, so a touch on child goes no further than parent. Touches
 * come from a driver, or from dispatchTouch where a test needs two fingers.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/View.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchSet;
using ui::View;

class EventWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    // Kept apart from the views' log, so a test can tell a motion that reached the window from one
    // that a view took.
    void motionEnded(ui::EventSubtype motion, const ui::Event*) override { motions.push_back(int(motion)); }
    std::vector<int> motions;
};

// Logs the touch calls it gets as "name:phase@x,y" (location in its own space), then passes them on when asked.
class TouchLog : public View {
public:
    // The log is a plain pointer and is not owned, so it must outlive the view.
    TouchLog(std::string name, std::vector<std::string>* log, const Rect& frame, bool passOn = false)
        : View(frame), name_(std::move(name)), log_(log), passOn_(passOn) {}

    void touchesBegan(const TouchSet& t, const ui::Event* e) override {
        note("began", t);
        // The qualified base call is what hands the touch to the next responder; without it the
        // touch stops at this view.
        if (passOn_) {
            Responder::touchesBegan(t, e);
        }
    }
    void touchesMoved(const TouchSet& t, const ui::Event* e) override {
        note("moved", t);
        if (passOn_) {
            Responder::touchesMoved(t, e);
        }
    }
    void touchesEnded(const TouchSet& t, const ui::Event* e) override {
        note("ended", t);
        if (passOn_) {
            Responder::touchesEnded(t, e);
        }
    }
    void touchesCancelled(const TouchSet& t, const ui::Event* e) override {
        note("cancelled", t);
        if (passOn_) {
            Responder::touchesCancelled(t, e);
        }
    }
    bool canBecomeFirstResponder() const override { return canBecome; }
    bool canResignFirstResponder() const override { return canResign; }
    void motionEnded(ui::EventSubtype motion, const ui::Event*) override {
        log_->push_back(name_ + ":motion" + std::to_string(int(motion)));
    }

    // The overrides above read these on each call, so a test can change the answers midway. By
    // default a view refuses the status, but does not cling to it.
    bool canBecome = false;
    bool canResign = true;
    int lastTapCount = 0;
    Point lastPrevious;

private:
    // Logs one touch of the set, even if several came together. The location is cut to whole
    // numbers towards zero. An empty set gives a null touch, which logs as 0,0 with a tap count of
    // 0.
    void note(const char* phase, const TouchSet& touches) {
        auto touch = touches.anyObject();
        const Point p = ui::locationOfTouch(touch, this);
        lastTapCount = touch ? touch->tapCount() : 0;
        lastPrevious = touch ? touch->previousLocationInView(this) : Point{};
        log_->push_back(name_ + ":" + phase + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }

    std::string name_;
    std::vector<std::string>* log_;
    bool passOn_;
};

// A stand-in controller between a view and its superview.
class ControllerLog : public ui::Responder {
public:
    ControllerLog(std::vector<std::string>* log, View* superview) : log_(log), superview_(superview) {}
    // Touches passed on by the base go to this responder, so the controller sits between its view
    // and that view's superview.
    Responder* nextResponder() const override { return superview_; }
    void touchesBegan(const TouchSet& t, const ui::Event* e) override {
        log_->push_back("controller:began");
        Responder::touchesBegan(t, e);
    }

private:
    std::vector<std::string>* log_;
    View* superview_;
};

class ResponderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In window coordinates parent covers 100 to 300 and child 150 to 200 on both axes. A
        // window point is therefore 100 less in parent's space and 150 less in child's.
        window = std::make_shared<EventWindow>(Rect(0, 0, 400, 400));
        parent = std::make_shared<TouchLog>("parent", &log, Rect(100, 100, 200, 200));
        child = std::make_shared<TouchLog>("child", &log, Rect(50, 50, 50, 50), true);
        window->addSubview(parent);
        parent->addSubview(child);
    }

    ns::ManualClockScope clock;
    // Declared before the views that point to it, so it is destroyed after them.
    std::vector<std::string> log;
    std::shared_ptr<EventWindow> window;
    std::shared_ptr<TouchLog> parent;
    std::shared_ptr<TouchLog> child;
};

TEST_F(ResponderTest, TouchesGoToTheHitViewThenUpTheChain) {
    ui::TestDriver driver(window);
    // The point 160,170 is 10,20 in child and 60,70 in parent. The later 400,10 lies outside both
    // and is not clipped: in child it reads 400 - 150 = 250 and 10 - 150 = -140.
    driver.touchDown({160, 170});
    driver.wait(0.05);
    driver.touchMove({170, 170});
    driver.touchMove({400, 10}); // the touch stays with its view when it leaves it
    driver.touchUp({400, 10});
    // The child logs in its own space and passes on; the parent logs in its space.
    EXPECT_EQ(log, (std::vector<std::string>{"child:began@10,20", "parent:began@60,70", "child:moved@20,20",
                                             "parent:moved@70,70", "child:moved@250,-140", "parent:moved@300,-90",
                                             "child:ended@250,-140", "parent:ended@300,-90"}));
    EXPECT_EQ(child->lastPrevious, (Point{250, -140})); // the last move was to the lift point
}

TEST_F(ResponderTest, ControllerComesBetweenViewAndSuperview) {
    auto controller = std::make_shared<ControllerLog>(&log, parent.get());
    child->setOwningController(controller);
    EXPECT_EQ(child->nextResponder(), controller.get());
    ui::TestDriver(window).touchDown({160, 160});
    EXPECT_EQ(log, (std::vector<std::string>{"child:began@10,10", "controller:began", "parent:began@60,60"}));
    // The touch is still down, and this ends it. It has to come after the log check, because
    // cancelling adds lines to the log.
    ui::cancelAllTouches(window);

    controller.reset(); // held weakly: the chain skips a gone controller
    EXPECT_EQ(child->nextResponder(), parent.get());
}

TEST_F(ResponderTest, TapCountsNeedTimeAndPlace) {
    ui::TestDriver driver(window);
    struct Step {
        double gap; // since the last lift
        Point where;
        int expected;
    };
    // Each tap is judged against the one before it. A gap of 0.39 s still counts and 0.41 s does
    // not, so the limit lies between them. The last step waits only 0.1 s, so there it is the
    // distance that resets the count. parent sees the count of touches that hit child because
    // child passes them on.
    const Step steps[] = {
        {1.0, {160, 160}, 1},  {0.3, {165, 160}, 2}, // close in time and place
        {0.39, {160, 165}, 3},                       // and again
        {0.41, {160, 160}, 1},                       // too late
        {0.1, {290, 290}, 1},                        // too far
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected);
        driver.wait(step.gap);
        driver.touchDown(step.where);
        EXPECT_EQ(parent->lastTapCount, step.expected);
        driver.touchUp(step.where);
    }
    // A drag is no tap: the next touch counts 1.
    driver.drag({160, 160}, {260, 160}, 4);
    // This lands exactly where the drag lifted, with no wait added by the test, so place does not
    // explain the count of 1.
    driver.touchDown({260, 160});
    EXPECT_EQ(parent->lastTapCount, 1);
}

TEST_F(ResponderTest, MissingTouchReadsZero) {
    EXPECT_EQ(ui::locationOfTouch(nullptr, parent.get()), (Point{0, 0}));
    EXPECT_EQ(TouchSet{}.anyObject(), nullptr);
}

TEST_F(ResponderTest, FirstResponderRules) {
    EXPECT_FALSE(child->becomeFirstResponder()); // cannot become
    child->canBecome = true;
    parent->canBecome = true;
    EXPECT_TRUE(child->becomeFirstResponder());
    EXPECT_TRUE(child->isFirstResponder());
    EXPECT_TRUE(parent->becomeFirstResponder()); // the child resigns
    EXPECT_FALSE(child->isFirstResponder());
    EXPECT_EQ(ui::Responder::currentFirstResponder(), parent.get());

    parent->canResign = false;
    // A refusal leaves everything as it was: child does not get the status and parent keeps it.
    EXPECT_FALSE(child->becomeFirstResponder()); // the holder refuses to resign
    EXPECT_TRUE(parent->isFirstResponder());
    // With false the holder may refuse, and does; with true its canResign answer is overruled.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(window->endEditing(true)); // forced
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);

    // Leaving the tree gives it up; so does destruction.
    EXPECT_TRUE(child->becomeFirstResponder());
    // child is still under parent, but the whole branch has left the window, so a view deep inside
    // it loses the status too.
    parent->removeFromSuperview();
    EXPECT_FALSE(child->isFirstResponder());
    {
        auto temporary = std::make_shared<TouchLog>("temporary", &log, Rect());
        temporary->canBecome = true;
        temporary->becomeFirstResponder();
    }
    // The block has destroyed temporary; a pointer still recorded here would dangle.
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
}

TEST_F(ResponderTest, ShakeGoesToTheFirstResponderElseTheWindow) {
    ui::TestDriver driver(window);
    driver.shake();
    EXPECT_EQ(window->motions, std::vector<int>{1});
    child->canBecome = true;
    child->becomeFirstResponder();
    driver.shake();
    EXPECT_EQ(log, std::vector<std::string>{"child:motion1"});
    // The child's override does not pass the motion on, so the window still has only the first
    // shake.
    EXPECT_EQ(window->motions.size(), 1u);
    child->resignFirstResponder();
}

TEST_F(ResponderTest, ExclusiveTouchKeepsOtherFingersOut) {
    auto other = std::make_shared<TouchLog>("other", &log, Rect(0, 0, 50, 50));
    window->addSubview(other);
    parent->setExclusiveTouch(true);
    ui::dispatchTouch(window, 0, ui::TouchPhase::Began, {110, 110});
    // Finger 1 lands on other while the exclusive parent holds finger 0, so other logs neither its
    // start nor its end. The final count of 0 shows that the withheld finger is not left behind as
    // down.
    ui::dispatchTouch(window, 1, ui::TouchPhase::Began, {10, 10});
    ui::dispatchTouch(window, 1, ui::TouchPhase::Ended, {10, 10});
    ui::dispatchTouch(window, 0, ui::TouchPhase::Ended, {110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"parent:began@10,10", "parent:ended@10,10"}));
    EXPECT_EQ(ui::touchesDown(window), 0);
}

TEST_F(ResponderTest, SecondFingerReachesOnlyMultipleTouchViews) {
    ui::dispatchTouch(window, 0, ui::TouchPhase::Began, {110, 110});
    // Both points lie in parent and outside child. With multiple touch off, finger 1 is dropped
    // for its whole life, its end included.
    ui::dispatchTouch(window, 1, ui::TouchPhase::Began, {120, 120});
    ui::dispatchTouch(window, 1, ui::TouchPhase::Ended, {120, 120});
    ui::dispatchTouch(window, 0, ui::TouchPhase::Ended, {110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"parent:began@10,10", "parent:ended@10,10"}));

    log.clear();
    parent->setMultipleTouchEnabled(true);
    ui::dispatchTouch(window, 0, ui::TouchPhase::Began, {110, 110});
    ui::dispatchTouch(window, 1, ui::TouchPhase::Began, {120, 120});
    // Two fingers are down, yet one cancelled line is logged: they arrive in one call, and note
    // writes one touch per call.
    ui::cancelAllTouches(window);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:began@10,10", "parent:began@20,20", "parent:cancelled@10,10"}));
}

TEST_F(ResponderTest, TreeDumpListsFramesTagsAndState) {
    child->setTag(5);
    child->setHidden(true);
    parent->setAlpha(0.5);
    // Frames are in the superview's space and each level is indented by two spaces. Hidden, alpha
    // and tag appear only on the views where they were set.
    EXPECT_EQ(ui::TestDriver::dumpTree(*window), "UIView (0, 0, 400, 400)\n"
                                                 "  UIView (100, 100, 200, 200) alpha=0.5\n"
                                                 "    UIView (50, 50, 50, 50) hidden tag=5\n");
}

} // namespace
