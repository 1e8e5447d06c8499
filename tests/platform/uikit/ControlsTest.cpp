/*
 * Drives on-screen controls and bars with simulated touches and checks their values, their layout
 * and the actions they send. The fixture puts a window and a touch driver on a manual clock; most
 * tests add a control to the window, tap or drag it, then read its state back. Value-changed
 * actions are tallied by counters that the fixture owns, which lets a test tell a change made by
 * touch from one made in code. Out-of-range input is checked beside the touches, since the setters
 * clamp or clear it.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PageControl.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;

// The driver is built from the window, so the window must stay declared above it: members are
// initialized in declaration order.
class ControlsTest : public ::testing::Test {
protected:
    // Counts value-changed actions of c.
    int* countChanges(ui::Control& c) {
        // The counter is shared between the action and the fixture. The raw pointer handed back
        // therefore stays valid until the test ends, even if the control and its action go first.
        auto counter = std::make_shared<int>(0);
        counters.push_back(counter);
        c.addTarget(
            this, [counter](ui::Control*, const ui::Event*) { ++*counter; }, ui::ControlEventValueChanged);
        return counter.get();
    }
    ns::ManualClockScope clock;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    ui::TestDriver driver{window};
    std::vector<std::shared_ptr<int>> counters;
};

TEST_F(ControlsTest, SwitchFlipsOnTapOnly) {
    auto sw = std::make_shared<ui::Switch>(Rect{10, 10, 500, 500});
    window->addSubview(sw);
    // The requested 500 by 500 is ignored: a switch keeps its origin and takes its fixed size of
    // 79 by 27.
    EXPECT_EQ(sw->frame(), (Rect{10, 10, 79, 27}));
    int* changes = countChanges(*sw);
    // Setting the value in code changes the state without sending an action, so the count is still
    // 0 and the tap below turns the switch off again.
    sw->setOn(true);
    EXPECT_EQ(*changes, 0);
    driver.tap(*sw);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(*changes, 1);
}

TEST_F(ControlsTest, SliderDragsThroughItsRange) {
    auto slider = std::make_shared<ui::Slider>(Rect{0, 100, 204, 30});
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    // No value was set, yet it reads 10: the slider keeps its value inside the range from minimum
    // to maximum.
    EXPECT_EQ(slider->value(), 10);
    window->addSubview(slider);
    int* changes = countChanges(*slider);
    // Track 2..202, thumb 23 wide: usable 177 points from x = 13.5.
    driver.drag(*slider, {13.5, 15}, {13.5 + 177 / 2.0, 15}, 4);
    // The drag covers 88.5 of the 177 usable points, half the range of 10 to 20, which adds 5 to
    // the starting 10.
    EXPECT_NEAR(slider->value(), 15, 1e-9);
    EXPECT_GE(*changes, 2);
    // When not continuous, a slider reports once per drag instead of during the moves. The touch
    // starts at 100, on the thumb now centred at 102, and ends far beyond the track, so the value
    // stops at the maximum of 20.
    slider->setContinuous(false);
    *changes = 0;
    driver.drag(*slider, {100, 15}, {400, 15}, 4);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(*changes, 1);
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 10);
}

TEST_F(ControlsTest, SegmentedControlSelectsEnabledSegments) {
    auto seg =
        std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{"全部", "电影", "电视剧"});
    seg->setFrame({0, 0, 300, 40});
    window->addSubview(seg);
    EXPECT_EQ(seg->selectedSegmentIndex(), -1);
    // Three segments share the 300 points equally, so each is 100 wide and the last starts at 200.
    EXPECT_EQ(seg->rectForSegmentAtIndex(2), (Rect{200, 0, 100, 40}));
    int* changes = countChanges(*seg);
    // The flag comes first and the index second. The tap at x = 150 lands in segment 1, which
    // spans 100 to 200, and is ignored because that segment is disabled.
    seg->setEnabledForSegmentAtIndex(false, 1);
    driver.tap(*seg, {150, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), -1);
    driver.tap(*seg, {250, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    driver.tap(*seg, {250, 20}); // already selected
    EXPECT_EQ(*changes, 1);
    // An index past the last segment clears the selection to -1 instead of clamping to the nearest
    // one.
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), -1);
    seg->insertSegmentWithTitleAtIndex("综艺", 0);
    EXPECT_EQ(seg->titleForSegmentAtIndex(0), "综艺");
    EXPECT_EQ(seg->numberOfSegments(), 4u);
}

TEST_F(ControlsTest, PageControlStepsAndClamps) {
    auto pages = std::make_shared<ui::PageControl>(Rect{0, 0, 200, 36});
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    int* changes = countChanges(*pages);
    // A tap right of the centre, here 150 of 200, moves one page forward: 0 to 1, then 1 to 2.
    driver.tap(*pages, {150, 18});
    driver.tap(*pages, {150, 18});
    driver.tap(*pages, {150, 18}); // last page: no change
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(*changes, 2);
    // With one page left, the highest index is 0, so the current page is pulled back from 2.
    pages->setNumberOfPages(1);
    EXPECT_EQ(pages->currentPage(), 0);
    pages->setHidesForSinglePage(true);
    EXPECT_TRUE(pages->isHidden());
}

TEST_F(ControlsTest, ActivityIndicatorSizesAndHiding) {
    struct Case {
        ui::ActivityIndicatorViewStyle style;
        ui::Size size;
    };
    for (auto c : {Case{ui::ActivityIndicatorViewStyle::WhiteLarge, {37, 37}},
                   Case{ui::ActivityIndicatorViewStyle::White, {20, 20}},
                   Case{ui::ActivityIndicatorViewStyle::Gray, {20, 20}}}) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(c.style);
        EXPECT_EQ(spinner->bounds().size, c.size);
        // A new spinner is not animating and hides while stopped by default, so it begins hidden.
        EXPECT_TRUE(spinner->isHidden());
        spinner->startAnimating();
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_FALSE(spinner->isHidden());
        spinner->stopAnimating();
        EXPECT_TRUE(spinner->isHidden());
        // Switching the option off shows an already stopped spinner at once, with no new start or
        // stop.
        spinner->setHidesWhenStopped(false);
        EXPECT_FALSE(spinner->isHidden());
    }
    ui::ProgressView progress;
    progress.setProgress(1.5);
    EXPECT_EQ(progress.progress(), 1.0);
}

TEST_F(ControlsTest, BarsMakeButtonsForItems) {
    int pressed = 0;
    auto done = std::make_shared<ui::BarButtonItem>("完成", ui::BarButtonItemStyle::Done,
                                                    [&](ui::BarButtonItem&) { ++pressed; });
    auto toolbar = std::make_shared<ui::Toolbar>(Rect{0, 0, 400, 44});
    window->addSubview(toolbar);
    toolbar->setItems({std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace), done});
    // Spaces count as items, so the button has index 1. The view is asserted because it is
    // dereferenced below.
    auto view = toolbar->viewForItemAtIndex(1);
    ASSERT_TRUE(view);
    // The flexible space takes up the free width and leaves the button's right edge at 390, 10
    // points short of the 400-point bar.
    EXPECT_NEAR(view->frame().origin.x + view->frame().size.width, 390, 1e-6); // pushed right by the space
    driver.tap(*view);
    EXPECT_EQ(pressed, 1);

    auto bar = std::make_shared<ui::NavigationBar>(Rect{0, 50, 400, 44});
    window->addSubview(bar);
    bar->pushNavigationItem(std::make_shared<ui::NavigationItem>("首页"));
    bar->pushNavigationItem(std::make_shared<ui::NavigationItem>("详情"));
    // The title belongs to the item pushed last, the top of the stack.
    EXPECT_EQ(bar->titleLabel()->text(), "详情");
    ASSERT_TRUE(bar->leftView());
    driver.tap(*bar->leftView()); // the back button names the item below and pops
    EXPECT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->titleLabel()->text(), "首页");
    // The first item has nothing below it to go back to, so the back button is gone.
    EXPECT_FALSE(bar->leftView());
}

} // namespace
