/*
 * Checks that a display link ticks at 60 refreshes per second divided by its frame interval, using
 * a manual clock. The fixture's link records the timestamp of each tick, and advancing the clock
 * runs the main loop that the link was added to. Ticks depend on the loop's mode and on pausing,
 * and invalidating ends them for good.
 */
#include "platform/media/DisplayLink.h"

#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using media::DisplayLink;

class DisplayLinkTest : public ::testing::Test {
protected:
    ns::ManualClockScope scope;
    std::vector<double> stamps;
    std::shared_ptr<DisplayLink> link =
        DisplayLink::create([this](DisplayLink& l) { stamps.push_back(l.timestamp()); });

    // The loop keeps a scheduled link alive and the callback captures the fixture, so an
    // uninvalidated link could call into a destroyed test.
    void TearDown() override { link->invalidate(); }
};

TEST_F(DisplayLinkTest, TicksAtTheRefreshRateDividedByTheFrameInterval) {
    scope.advance(1.0);
    EXPECT_TRUE(stamps.empty()) << "not added to a loop yet";
    struct Case {
        int interval;
        std::size_t ticksPerSecond;
    } cases[] = {{1, 60}, {2, 30}, {3, 20}, {0, 20}}; // 0 is ignored
    for (const auto& c : cases) {
        link->setFrameInterval(c.interval);
        // The link is added again on each pass without being removed; the exact tick counts show
        // that this does not double them.
        link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
        stamps.clear();
        // The extra nanosecond keeps rounding from losing the tick due right at one second.
        scope.advance(1.0 + 1e-9);
        EXPECT_EQ(stamps.size(), c.ticksPerSecond) << "interval " << c.interval;
        ASSERT_GE(stamps.size(), 2u);
        // With interval 2 the gap is 2/60, about 0.0333 s.
        EXPECT_NEAR(stamps[1] - stamps[0], link->frameInterval() / 60.0, 1e-9);
        EXPECT_EQ(link->timestamp(), stamps.back());
    }
    EXPECT_EQ(link->frameInterval(), 3);
}

TEST_F(DisplayLinkTest, DefaultModeWaitsWhileTheLoopTracksAndCommonModeDoesNot) {
    link->setFrameInterval(2);
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    std::size_t common = 0;
    auto other = DisplayLink::create([&](DisplayLink&) { ++common; });
    other->setFrameInterval(2);
    other->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);

    ns::RunLoop::main().setTracking(true);
    scope.advance(0.5 + 1e-9);
    EXPECT_TRUE(stamps.empty());
    // 30 ticks a second over half a second give 15.
    EXPECT_EQ(common, 15u);
    ns::RunLoop::main().setTracking(false);
    scope.advance(1.0 / 60);
    EXPECT_EQ(stamps.size(), 1u) << "missed refreshes fire once";
    scope.advance(1.0 / 30);
    EXPECT_EQ(stamps.size(), 2u);
    other->invalidate();
}

TEST_F(DisplayLinkTest, PauseAndInvalidateStopTheTicksEvenFromInsideTheCallback) {
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    link->setPaused(true);
    scope.advance(0.5);
    EXPECT_TRUE(stamps.empty());
    link->setPaused(false);
    scope.advance(0.05 + 1e-9);
    // 0.05 s at 60 refreshes a second is 3 ticks.
    EXPECT_EQ(stamps.size(), 3u);

    int calls = 0;
    auto once = DisplayLink::create([&](DisplayLink& l) {
        ++calls;
        l.invalidate();
    });
    std::weak_ptr<DisplayLink> weak = once;
    once->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    once.reset(); // the loop keeps a scheduled link alive
    scope.advance(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired()) << "an invalidated link is let go";
    link->invalidate();
    stamps.clear();
    link->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
    scope.advance(1.0);
    EXPECT_TRUE(stamps.empty()) << "invalid for good";
}

} // namespace
