#include "platform/uikit/ScrollView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;
using ui::ScrollView;

// Logs the delegate calls in order, with the tracking mode of the loop and the offset where it matters.
class Recorder : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* s) override {
        ++scrolls;
        last = s->contentOffset();
        if (log.empty() || log.back() != "scroll") {
            log.push_back("scroll");
        }
    }
    void scrollViewWillBeginDragging(ScrollView* s) override {
        log.push_back("willBeginDragging");
        trackingWhileDragging = ns::RunLoop::main().isTracking() && s->isDragging();
    }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* s, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging(1)" : "didEndDragging(0)");
        releaseOffset = s->contentOffset();
        releaseVelocity = s->panGestureRecognizer()->velocityInView(s);
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView* s) override {
        log.push_back("didEndDecelerating");
        trackingAtEnd = ns::RunLoop::main().isTracking() || s->isDecelerating();
    }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { log.push_back("didEndScrollingAnimation"); }

    std::vector<std::string> log;
    int scrolls = 0;
    Point last;
    Point releaseOffset;
    Point releaseVelocity;
    bool trackingWhileDragging = false;
    bool trackingAtEnd = true;
};

using Log = std::vector<std::string>;

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 400, 400));
        scroll->setContentSize({400, 2000});
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    ui::TestDriver drive{window};
    ui::TestDriver& driver() {
        drive = ui::TestDriver(window);
        return drive;
    }
};

TEST_F(ScrollViewTest, SlowDragFollowsTheFingerAndEndsWithoutDeceleration) {
    driver().drag({200, 300}, {200, 100}, 10);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
    EXPECT_EQ(recorder->log, (Log{"willBeginDragging", "scroll", "didEndDragging(0)"}));
    EXPECT_TRUE(recorder->trackingWhileDragging);
    EXPECT_FALSE(ns::RunLoop::main().isTracking());
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FALSE(scroll->isTracking());

    // Content that fits does not scroll at all, unless it always bounces.
    scroll->setContentOffset({0, 0});
    scroll->setContentSize({400, 300});
    recorder->log.clear();
    driver().drag({200, 300}, {200, 100}, 10);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(recorder->log.empty());
    scroll->setAlwaysBounceVertical(true);
    driver().drag({200, 300}, {200, 250}, 5);
    EXPECT_EQ(recorder->log,
              (Log{"willBeginDragging", "scroll", "didEndDragging(1)", "willBeginDecelerating", "scroll"}));
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})); // sprung back
}

TEST_F(ScrollViewTest, PastTheEdgeMovesAtHalfRateAndSpringsBackIn300ms) {
    driver().drag({200, 100}, {200, 200}, 10);
    EXPECT_EQ(recorder->releaseOffset, (Point{0, -50}));
    EXPECT_EQ(recorder->log,
              (Log{"willBeginDragging", "scroll", "didEndDragging(1)", "willBeginDecelerating", "scroll"}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})); // final value set at once; the renderer interpolates
    EXPECT_TRUE(scroll->isDecelerating());
    clock.advance(0.29);
    EXPECT_TRUE(scroll->isDecelerating());
    clock.advance(0.02);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
    EXPECT_FALSE(recorder->trackingAtEnd);

    // Without bouncing the edge holds.
    scroll->setBounces(false);
    recorder->log.clear();
    driver().drag({200, 100}, {200, 200}, 10);
    EXPECT_EQ(recorder->releaseOffset, (Point{0, 0}));
    EXPECT_EQ(recorder->log.back(), "didEndDragging(0)");
}

TEST_F(ScrollViewTest, FlingDeceleratesByExponentialDecayOnTheLoopClock) {
    int defaultModeFires = 0;
    auto timer = ns::Timer::scheduled(0.05, true, [&] { ++defaultModeFires; });
    driver().drag({200, 300}, {200, 200}, 5, 1000);
    ASSERT_EQ(recorder->log, (Log{"willBeginDragging", "scroll", "didEndDragging(1)", "willBeginDecelerating"}));
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_TRUE(ns::RunLoop::main().isTracking());
    const double v = -recorder->releaseVelocity.y;
    ASSERT_GT(v, 100);
    const int firesBefore = defaultModeFires;

    // After 100 ms the offset has covered 1 - 0.998^100 of the decay's whole way.
    const double k = -1000 * std::log(0.998);
    const double start = recorder->releaseOffset.y;
    clock.advance(0.105); // six frames
    EXPECT_NEAR(scroll->contentOffset().y, start + v / k * (1 - std::pow(0.998, 100)), 0.5);
    EXPECT_EQ(defaultModeFires, firesBefore); // default-mode timers wait while decelerating

    clock.advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
    EXPECT_NEAR(scroll->contentOffset().y, start + v / k, 0.5);
    EXPECT_FALSE(ns::RunLoop::main().isTracking());
    EXPECT_GT(defaultModeFires, firesBefore); // and fire again afterwards
    timer->invalidate();
}

TEST_F(ScrollViewTest, DecelerationStopsAtTheEdgeAndUnderAFinger) {
    scroll->setContentOffset({0, 1500});
    driver().drag({200, 300}, {200, 200}, 5, 3000);
    clock.advance(10);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1600})); // the maximum
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");

    scroll->setContentOffset({0, 0});
    recorder->log.clear();
    driver().drag({200, 300}, {200, 200}, 5, 2000);
    clock.advance(0.05);
    const double moving = scroll->contentOffset().y;
    driver().touchDown({200, 200});
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
    clock.advance(1);
    EXPECT_EQ(scroll->contentOffset().y, moving);
    driver().touchUp({200, 200});
}

struct PagingCase {
    double dx;       // finger movement, negative = leftwards
    double velocity; // release speed, 0 = at rest
    double expected; // content offset x after the snap
};

TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageOrTheNextInTheFlingDirection) {
    scroll->setContentSize({1600, 400});
    scroll->setPagingEnabled(true);
    const PagingCase cases[] = {
        {-150, 0, 0},     // less than half a page: back
        {-250, 0, 400},   // more than half: on
        {-60, 1000, 400}, // a short fling goes one page on
        {60, 1000, 0},    // and back
        {100, 0, 0},      // past the first page: back to it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        scroll->setContentOffset({0, 0});
        recorder->log.clear();
        driver().drag({200, 200}, {200 + c.dx, 200}, 6, c.velocity);
        clock.advance(0.31);
        EXPECT_EQ(scroll->contentOffset(), (Point{c.expected, 0}));
        EXPECT_FALSE(scroll->isDecelerating());
        if (c.expected != -c.dx) {
            EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
        }
    }
}

TEST_F(ScrollViewTest, TurnedScrollViewScrollsAlongItsOwnAxis) {
    // A strip as the grids make them: 200 x 600 in its own space, turned -pi/2 to lie 600 x 200 on screen.
    auto strip = std::make_shared<ScrollView>(Rect(0, 0, 200, 600));
    strip->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    strip->setFrame(Rect(0, 500, 600, 200));
    strip->setContentSize({200, 3000});
    window->addSubview(strip);
    EXPECT_EQ(strip->bounds().size, (ui::Size{200, 600}));

    // Leftwards on screen is forwards along the strip's own y.
    driver().drag({500, 600}, {200, 600}, 10);
    EXPECT_EQ(strip->contentOffset(), (Point{0, 300}));
    // A vertical drag is not the strip's: it can only scroll along one axis.
    driver().drag({300, 650}, {300, 550}, 10);
    EXPECT_EQ(strip->contentOffset(), (Point{0, 300}));
}

TEST_F(ScrollViewTest, OffsetsInsetsAndAnimatedScrolls) {
    scroll->setContentInset({60, 0, 20, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -60}));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 1620}));

    scroll->setContentOffsetAnimated({0, 500}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    EXPECT_EQ(recorder->log, (Log{"scroll"}));
    clock.advance(0.3);
    EXPECT_EQ(recorder->log.back(), "didEndScrollingAnimation");

    recorder->log.clear();
    scroll->scrollRectToVisible(Rect(0, 1000, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 650}));
    scroll->scrollRectToVisible(Rect(0, 700, 10, 50), false); // already visible: stays
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 650}));
    scroll->scrollRectToVisible(Rect(0, 100, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));

    EXPECT_TRUE(scroll->scrollToTop());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -60}));
    scroll->setScrollsToTop(false);
    EXPECT_FALSE(scroll->scrollToTop());

    // A disabled scroll view ignores drags.
    scroll->setContentOffset({0, 0});
    scroll->setScrollEnabled(false);
    driver().drag({200, 300}, {200, 100}, 10);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

// A subclass refusing the pan (the grids' should-begin hook) keeps the content still.
class Refusing : public ScrollView {
public:
    using ScrollView::ScrollView;
    bool gestureRecognizerShouldBegin(const ui::GestureRecognizer& r) const override {
        return !refuse && ScrollView::gestureRecognizerShouldBegin(r);
    }
    bool refuse = true;
};

TEST_F(ScrollViewTest, ShouldBeginHookAndDelegateHeldWeakly) {
    auto refusing = std::make_shared<Refusing>(Rect(500, 0, 400, 400));
    refusing->setContentSize({400, 2000});
    window->addSubview(refusing);
    driver().drag({700, 300}, {700, 100}, 10);
    EXPECT_EQ(refusing->contentOffset(), (Point{0, 0}));
    refusing->refuse = false;
    driver().drag({700, 300}, {700, 100}, 10);
    EXPECT_EQ(refusing->contentOffset(), (Point{0, 200}));

    recorder.reset(); // the scroll view does not keep its delegate
    EXPECT_EQ(scroll->delegate(), nullptr);
    driver().drag({200, 300}, {200, 100}, 5, 800);
    clock.advance(5);
    EXPECT_GT(scroll->contentOffset().y, 200);
}

// Content that logs the touches it hears.
class TouchLog : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { log.push_back("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

TEST_F(ScrollViewTest, DelayedContentHearsAFingerThatRestsAndLosesItToADrag) {
    auto content = std::make_shared<TouchLog>(Rect(0, 0, 400, 400));
    scroll->addSubview(content);
    // A quick tap reaches the content at the lift.
    driver().touchDown({100, 100});
    driver().wait(0.1);
    EXPECT_EQ(content->log, Log{});
    driver().touchUp({100, 100});
    EXPECT_EQ(content->log, (Log{"began", "ended"}));

    // A resting finger reaches it after 0.15 s; a drag that starts later takes the touch away.
    content->log.clear();
    driver().touchDown({100, 300});
    driver().wait(0.16);
    EXPECT_EQ(content->log, Log{"began"});
    for (int i = 1; i <= 5; ++i) {
        driver().touchMove({100, 300.0 - 20 * i});
        driver().wait(1.0 / 60);
    }
    driver().touchUp({100, 200});
    EXPECT_EQ(content->log, (Log{"began", "cancelled"}));
    EXPECT_EQ(scroll->contentOffset().y, 100);

    // Without the delay the touch-down reaches it at once.
    content->log.clear();
    clock.advance(1);
    scroll->setDelaysContentTouches(false);
    driver().touchDown({100, 100});
    EXPECT_EQ(content->log, Log{"began"});
    driver().touchUp({100, 100});
}

} // namespace
