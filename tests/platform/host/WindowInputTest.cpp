#include "platform/host/WindowInput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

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
        turned->setTransform(AffineTransform::rotation(-M_PI / 2));
        turned->setContentSize({200, 4000});
        page->addSubview(turned);
    }
    void TearDown() override { window.reset(); }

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
        page->setContentOffset({0, 0});
        strip->setContentOffset({0, 0});
        turned->setContentOffset({0, 0});
        host::scrollWheel(window, c.at, c.delta);
        EXPECT_NEAR(page->contentOffset().x, c.page.x, 1e-6);
        EXPECT_NEAR(page->contentOffset().y, c.page.y, 1e-6);
        EXPECT_NEAR(strip->contentOffset().x, c.strip.x, 1e-6);
        EXPECT_NEAR(turned->contentOffset().y, c.turned.y, 1e-6);
        EXPECT_NEAR(turned->contentOffset().x, 0, 1e-6);
    }
}

TEST_F(WheelTest, StopsAtTheEndOfTheRangeAndSkipsViewsThatCannotScroll) {
    host::scrollWheel(window, {500, 200}, {10000, 0});
    EXPECT_NEAR(strip->contentOffset().x, 4000 - 1024, 1e-6);
    strip->setScrollEnabled(false);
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
    inner->pushViewController(std::make_shared<ViewController>(), false);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    window->addSubview(inner->view());
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(inner->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    inner->pushViewController(std::make_shared<ViewController>(), false);
    inner->view()->setHidden(true);
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(inner->viewControllers().size(), 2u);
    window.reset();
}

TEST(GoBackTest, TheBackHandlerGoesFirstAndTheStacksBeneathOnlyWhenItDeclines) {
    ns::ManualClockScope clock;
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    auto window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    bool takes = true;
    int asked = 0;
    host::setBackHandler([&] {
        ++asked;
        return takes;
    });
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u); // beneath the layer that went back: untouched
    takes = false;
    EXPECT_TRUE(host::goBack(window));
    clock.clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(asked, 2);
    host::setBackHandler({});
    EXPECT_FALSE(host::goBack(window));
    window.reset();
}

TEST(StageFitTest, FitsTheStageWithItsAspectAndMapsPixelsBack) {
    struct Case {
        double width, height, forced;
        double scale;
        Rect rect;
        bool sharp;
    };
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
        EXPECT_EQ(f.rect.origin.x, c.rect.origin.x);
        EXPECT_EQ(f.rect.origin.y, c.rect.origin.y);
        EXPECT_EQ(f.rect.size.width, c.rect.size.width);
        EXPECT_EQ(f.rect.size.height, c.rect.size.height);
        EXPECT_EQ(f.sharp, c.sharp);
        // The stage's far corner comes back as the stage's far corner.
        Point corner = f.toStage({f.rect.origin.x + 1024 * f.scale, f.rect.origin.y + 768 * f.scale});
        EXPECT_NEAR(corner.x, 1024, 1e-6);
        EXPECT_NEAR(corner.y, 768, 1e-6);
    }
    auto size = host::StageFit::fittingSize(1366, 700);
    EXPECT_EQ(size.width, 933);
    EXPECT_EQ(size.height, 700);
}

} // namespace
