/*
 * Checks how wheel steps, the back command and window pixels are turned into changes of the view
 * tree or into stage coordinates. The wheel and back tests build a small tree under a key window,
 * call the host function with that window, and read the result from scroll offsets, page stacks or
 * delegate calls. Time comes from a manual clock, which the back tests move on before they count
 * pages. The stage tests need no window: they compare computed scales and rectangles with a table.
 */
#include "platform/host/WindowInput.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ui;

namespace {

// A landscape page that scrolls vertically, holding a strip that scrolls sideways and a strip turned a
// quarter (its own y runs along the screen's x), as poster shelves are built.
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        page = std::make_shared<ScrollView>(Rect{0, 0, 1024, 768});
        page->setContentSize({1024, 3000});
        root->view()->addSubview(page);
        strip = std::make_shared<ScrollView>(Rect{0, 100, 1024, 200});
        strip->setContentSize({4000, 200});
        page->addSubview(strip);
        // Frame (0, 400, 1024, 200) on screen: 200 wide and 1024 tall before the turn.
        turned = std::make_shared<ScrollView>(Rect{412, -12, 200, 1024});
        // The turn is about the centre, (512, 500), which the frame before and after shares. It
        // sends the strip's own y towards screen right, so a wheel step of +40 in x has to arrive
        // as +40 in the strip's y offset.
        turned->setTransform(AffineTransform::rotation(-M_PI / 2));
        turned->setContentSize({200, 4000});
        page->addSubview(turned);
    }
    // Drops the fixture's window before the members go. Left to the destructor, the scroll views
    // would be released first, as members are destroyed in reverse order of declaration.
    void TearDown() override { window.reset(); }

    // Declared first so that it is in place before the root controller is made and is destroyed
    // after every view and controller below it.
    ns::ManualClockScope clock;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> page, strip, turned;
};

TEST_F(WheelTest, EachAxisGoesToTheNearestViewScrollingAlongIt) {
    struct Case {
        const char* what;
        Point at, delta;
        Point page, strip, turned; // offsets after the step
    };
    // The points pick the views: y 200 lies in the strip (100 to 300), y 500 in the turned strip
    // (400 to 600), and y 650 and 700 on the bare page. In the third row one step of (40, 80) is
    // split by axis: the strip takes x 40 and the page y 80.
    const Case cases[] = {
        {"vertical over the strip scrolls the page", {500, 200}, {0, 40}, {0, 40}, {0, 0}, {0, 0}},
        {"horizontal over the strip scrolls the strip", {500, 200}, {40, 0}, {0, 0}, {40, 0}, {0, 0}},
        {"both at once split between them", {500, 200}, {40, 80}, {0, 80}, {40, 0}, {0, 0}},
        {"vertical over the turned strip scrolls the page", {500, 500}, {0, 40}, {0, 40}, {0, 0}, {0, 0}},
        {"horizontal over the turned strip scrolls it along its own y", {500, 500}, {40, 0}, {0, 0}, {0, 0}, {0, 40}},
        {"up at the top stays at the top", {500, 650}, {0, -40}, {0, 0}, {0, 0}, {0, 0}},
        {"sideways over the page alone does nothing", {500, 700}, {40, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share the same three views. Without the reset, offsets would add up from row to
        // row, and a scrolled page would also move the strips away from the points in the table.
        page->setContentOffset({0, 0});
        strip->setContentOffset({0, 0});
        turned->setContentOffset({0, 0});
        // The result is not checked here because some rows move nothing; the offsets alone decide.
        host::scrollWheel(window, c.at, c.delta);
        EXPECT_NEAR(page->contentOffset().x, c.page.x, 1e-6);
        EXPECT_NEAR(page->contentOffset().y, c.page.y, 1e-6);
        EXPECT_NEAR(strip->contentOffset().x, c.strip.x, 1e-6);
        EXPECT_NEAR(turned->contentOffset().y, c.turned.y, 1e-6);
        // The turned strip's own x must stay at 0 in every row, which catches a step applied
        // without turning it into the strip's coordinates.
        EXPECT_NEAR(turned->contentOffset().x, 0, 1e-6);
    }
}

TEST_F(WheelTest, StopsAtTheEndOfTheRangeAndSkipsViewsThatCannotScroll) {
    // The step is clamped, not refused: the strip's range is 4000 - 1024 = 2976, so 10000 ends
    // there.
    host::scrollWheel(window, {500, 200}, {10000, 0});
    EXPECT_NEAR(strip->contentOffset().x, 4000 - 1024, 1e-6);
    strip->setScrollEnabled(false);
    // With the strip switched off, the step could only go to the page, whose content is as wide as
    // its frame (1024), so nothing takes it and the call returns false. An enabled strip would
    // have moved to 2936.
    EXPECT_FALSE(host::scrollWheel(window, {500, 200}, {-40, 0}));
    EXPECT_NEAR(strip->contentOffset().x, 4000 - 1024, 1e-6);
    page->setContentSize({1024, 768}); // nothing left to scroll
    EXPECT_FALSE(host::scrollWheel(window, {500, 650}, {0, 40}));
}

TEST(GoBackTest, PopsTheTopmostStackWithAPageBehindTheShownOne) {
    ns::ManualClockScope clock;
    auto first = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(first);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_FALSE(host::goBack(window)); // the root page has no back
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // A pop-up's own stack above the root goes back first; a hidden one is skipped.
    auto inner = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    // Both stacks now get a second page, so either could go back, and the counts afterwards show
    // which one was chosen.
    inner->pushViewController(std::make_shared<ViewController>(), false);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    window->addSubview(inner->view());
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(inner->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The inner stack gets a page to pop again, so its count of 2 at the end shows that it was
    // skipped for being hidden and not for having nothing to pop.
    inner->pushViewController(std::make_shared<ViewController>(), false);
    inner->view()->setHidden(true);
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(inner->viewControllers().size(), 2u);
    window.reset();
}

// A window whose page has a page behind it.
std::pair<std::shared_ptr<NavigationController>, std::shared_ptr<Window>> twoPagesInAWindow() {
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    // Pushed without animation. With two pages the stack can go back exactly once, which lets the
    // callers tell an untouched page (2) from a popped one (1).
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return {navigation, window};
}

// A modal view that takes the escape over the page.
class Modal : public ui::View, public ui::Escapable {
public:
    // The return value tells the caller whether the escape was used up; false lets it go on to
    // what lies beneath. Calls are counted even when declined. The tests keep their own
    // shared_ptr, so the object outlives its removal and its fields can still be read after it.
    bool accessibilityPerformEscape() override {
        ++asked;
        if (takes) {
            removeFromSuperview();
        }
        return takes;
    }
    bool takes = true;
    int asked = 0;
};

TEST(GoBackTest, TheTopmostModalViewGoesFirstAndTheStacksBeneathOnlyWhenItDeclines) {
    ns::ManualClockScope clock;
    auto [navigation, window] = twoPagesInAWindow();
    // Two modal views over the page: the upper one first, and only it.
    auto lower = std::make_shared<Modal>();
    auto upper = std::make_shared<Modal>();
    window->addSubview(lower);
    // Added last, so it lies above the lower one.
    window->addSubview(upper);
    EXPECT_TRUE(host::goBack(window));
    EXPECT_EQ(upper->asked, 1);
    EXPECT_EQ(lower->asked, 0);
    EXPECT_FALSE(upper->superview());
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u); // beneath the view that went back: untouched
    // A hidden one is skipped; one that declines lets the stack beneath go back.
    lower->setHidden(true);
    // The first escape removed this view from the window, so it has to be added again.
    window->addSubview(upper);
    upper->takes = false;
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(upper->asked, 2);
    EXPECT_EQ(lower->asked, 0);
    // Nothing is left to go back: the upper view still declines, the lower one is hidden and the
    // stack is down to its root page.
    EXPECT_FALSE(host::goBack(window));
    window.reset();
}

// The platform's modal views over a page with a page behind it: Escape presses an alert's cancel button (one
// without stays, being modal), taps outside a pop-over and an action sheet; the page only goes back after them.
TEST(GoBackTest, AlertsSheetsAndPopOversGoFirst) {
    ns::ManualClockScope clock;
    auto [navigation, window] = twoPagesInAWindow();
    // One object serves as delegate for all three kinds of modal view, so a single list records
    // the calls in order across them.
    struct Heard : AlertViewDelegate, PopoverControllerDelegate, ActionSheetDelegate {
        void alertViewClickedButtonAtIndex(AlertView&, int index) override {
            events.push_back("alert " + std::to_string(index));
        }
        void popoverControllerDidDismissPopover(PopoverController&) override { events.push_back("popover"); }
        void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override {
            events.push_back("sheet " + std::to_string(index));
        }
        std::vector<std::string> events;
    };
    auto heard = std::make_shared<Heard>();

    auto modal = std::make_shared<AlertView>("", "no cancel", heard, std::nullopt, std::vector<std::string>{"好"});
    modal->show();
    // The result is true although the alert stays: the press counts as used, which keeps the page
    // beneath from going back.
    EXPECT_TRUE(host::goBack(window));
    EXPECT_TRUE(modal->isVisible()) << "an alert without a cancel button stays";
    // Closing it from code is expected to add no entry: the only "alert 0" in the list checked
    // below is for the cancel button of the next alert.
    modal->dismissWithClickedButtonIndexAnimated(0, false);

    auto alert = std::make_shared<AlertView>("", "message", heard, std::string("取消"), std::vector<std::string>{"好"});
    alert->show();
    EXPECT_TRUE(host::goBack(window));
    EXPECT_FALSE(alert->isVisible());

    auto popover = std::make_shared<PopoverController>(std::make_shared<ViewController>());
    popover->setDelegate(heard);
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated({100, 100, 10, 10}, navigation->view(),
                                                                          PopoverArrowDirectionAny, false);
    // Without this check, a pop-over that never appeared would pass the test for being dismissed.
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(host::goBack(window));
    EXPECT_FALSE(popover->isPopoverVisible());

    auto sheet =
        std::make_shared<ActionSheet>("", heard, std::string("取消"), std::nullopt, std::vector<std::string>{"一"});
    sheet->showInView(navigation->view());
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(heard->events,
              (std::vector<std::string>{"alert 0", "popover", "sheet " + std::to_string(sheet->cancelButtonIndex())}));
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the page stays while a modal view takes Escape";
    // The fifth press is the first to find no modal view in the way, so the page goes back at
    // last.
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    window.reset();
}

TEST(StageFitTest, FitsTheStageWithItsAspectAndMapsPixelsBack) {
    struct Case {
        double width, height, forced;
        double scale;
        Rect rect;
        bool sharp;
    };
    // A forced value of 0 lets the window decide. For 1366 x 700 the height is the tighter side:
    // 700 / 768 is about 0.911, the width 933.3 becomes 933, and the left bar (1366 - 933) / 2 =
    // 216.5 becomes 216. For 2060 x 1540 about 2.005 would fit, but 2 is kept, leaving margins of
    // 6 and 2. A forced 1.5 in 800 x 800 gives a negative origin, (800 - 1536) / 2 = -368, so the
    // stage is cut off on all sides.
    const Case cases[] = {
        {1024, 768, 0, 1, {0, 0, 1024, 768}, true},
        {1366, 700, 0, 700.0 / 768, {216, 0, 933, 700}, false}, // a laptop under its title bar
        {2048, 1536, 0, 2, {0, 0, 2048, 1536}, true},           // a 2x display
        {2060, 1540, 0, 2, {6, 2, 2048, 1536}, true},           // a few pixels over 2x stays sharp
        {3000, 768, 0, 1, {988, 0, 1024, 768}, true},           // wide: bars left and right
        {800, 800, 1.5, 1.5, {-368, -176, 1536, 1152}, false},  // --scale wins over the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto f = host::StageFit::fit(c.width, c.height, c.forced);
        EXPECT_NEAR(f.scale, c.scale, 1e-9);
        // The rectangle is compared exactly because it is in whole pixels, while the scale stays a
        // fraction.
        EXPECT_EQ(f.rect.origin.x, c.rect.origin.x);
        EXPECT_EQ(f.rect.origin.y, c.rect.origin.y);
        EXPECT_EQ(f.rect.size.width, c.rect.size.width);
        EXPECT_EQ(f.rect.size.height, c.rect.size.height);
        EXPECT_EQ(f.sharp, c.sharp);
        // The stage's far corner comes back as the stage's far corner.
        Point corner = f.toStage({f.rect.origin.x + 1024 * f.scale, f.rect.origin.y + 768 * f.scale});
        // The corner was built from the scale, not from the rounded rectangle: 933 pixels at 700 /
        // 768 would come back as about 1023.6 and miss the tolerance.
        EXPECT_NEAR(corner.x, 1024, 1e-6);
        EXPECT_NEAR(corner.y, 768, 1e-6);
    }
    // The same 1366 x 700 area as in the table: the fitting size equals the stage's rectangle
    // there, without the bars at the sides.
    auto size = host::StageFit::fittingSize(1366, 700);
    EXPECT_EQ(size.width, 933);
    EXPECT_EQ(size.height, 700);
}

} // namespace
