#include "platform/foundation/ManualClock.h"
#include "platform/uikit/View.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;
using ui::View;

constexpr double kPi = std::numbers::pi;

// A horizontal list as the app builds it: a strip table turned -pi/2 whose cells turn back by +pi/2.
// The strip is 200 high on screen at y 100 and spans 1024; each cell is 150 wide on screen.
class RotatedStrip : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
        strip = std::make_shared<View>(Rect(0, 0, 200, 700));
        strip->setTransform(AffineTransform::rotation(-kPi / 2));
        strip->setFrame(Rect(0, 100, 1024, 200));
        window->addSubview(strip);
        for (int i = 0; i < 8; ++i) {
            // A row of the strip: full strip width (200), row height 150, turned upright.
            auto cell = std::make_shared<View>(Rect(0, 150.0 * i, 200, 150));
            cell->setTransform(AffineTransform::rotation(kPi / 2));
            cell->setFrame(Rect(0, 150.0 * i, 200, 150));
            cell->setTag(100 + i);
            strip->addSubview(cell);
            cells.push_back(cell);
            auto badge = std::make_shared<View>(Rect(10, 10, 30, 30));
            badge->setTag(200 + i);
            cell->addSubview(badge);
            badges.push_back(badge);
        }
    }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    std::shared_ptr<View> strip;
    std::vector<std::shared_ptr<View>> cells;
    std::vector<std::shared_ptr<View>> badges;
};

TEST_F(RotatedStrip, GeometryIsExact) {
    EXPECT_EQ(strip->bounds(), Rect(0, 0, 200, 1024));
    EXPECT_EQ(strip->center(), (Point{512, 200}));
    EXPECT_EQ(strip->frame(), Rect(0, 100, 1024, 200));
    EXPECT_EQ(cells[1]->bounds(), Rect(0, 0, 150, 200)); // upright: 150 wide, 200 high on screen
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->convertRectToView(cells[i]->bounds(), nullptr), Rect(150.0 * i, 100, 150, 200));
        EXPECT_EQ(badges[i]->convertRectToView(badges[i]->bounds(), nullptr), Rect(150.0 * i + 10, 110, 30, 30));
        EXPECT_EQ(cells[i]->convertRectFromView(Rect(150.0 * i, 100, 150, 200), window.get()), cells[i]->bounds());
    }
    // Between siblings and across levels, both directions.
    EXPECT_EQ(cells[1]->convertPointToView({0, 0}, cells[3].get()), (Point{-300, 0}));
    EXPECT_EQ(badges[2]->convertPointToView({0, 0}, strip.get()), (Point{190, 310}));
    EXPECT_EQ(strip->convertPointToView({190, 310}, badges[2].get()), (Point{0, 0}));
    EXPECT_EQ(window->convertRectToView(Rect(310, 110, 30, 30), badges[2].get()), Rect(0, 0, 30, 30));
}

TEST_F(RotatedStrip, HitTestingFindsTheUprightCell) {
    struct Case {
        Point window;
        int tag; // 0: the window itself
    };
    const Case cases[] = {
        {{160, 150}, 101},                        // cell 1's body
        {{160, 120}, 201},                        // cell 1's badge (at 150 + 10..40, 110..140)
        {{189.9, 139.9}, 201}, {{190, 140}, 101}, // the badge's max edges are outside it
        {{0, 101}, 100},                          // near the strip's top-left corner: cell 0
        {{1023, 299}, 106},                       // bottom-right: cell 6
        {{500, 99}, 0},                           // above the strip
        {{500, 300.5}, 0}, // below it (turned, the strip's top edge on screen is its excluded max x)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y);
        auto hit = window->hitTest(c.window, nullptr);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit == window ? 0 : hit->tag(), c.tag);
    }
}

TEST_F(RotatedStrip, ScrolledStripMovesItsCells) {
    // Scrolling the strip by one row moves cell 1 to the left edge.
    strip->setBounds(Rect(0, 150, 200, 1024));
    EXPECT_EQ(cells[1]->convertRectToView(cells[1]->bounds(), nullptr), Rect(0, 100, 150, 200));
    auto hit = window->hitTest({10, 150}, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tag(), 101);
}

class HitTestRules : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
};

TEST_F(HitTestRules, SkipsHiddenTransparentAndNonInteractiveViews) {
    struct Case {
        const char* name;
        std::function<void(View&)> setUp;
        bool hitsTop;
    };
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha below 0.01", [](View& v) { v.setAlpha(0.009); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
        {"alpha 0 with opaque background", [](View& v) { v.setAlpha(0); }, false},
        {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }, false},
        {"clear background still hit", [](View& v) { v.setBackgroundColor(ui::Color::clearColor()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<TestWindow>(Rect(0, 0, 300, 300));
        auto bottom = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto top = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto topChild = std::make_shared<View>(Rect(10, 10, 20, 20));
        window->addSubview(bottom);
        window->addSubview(top);
        top->addSubview(topChild);
        c.setUp(*top);
        // The front sibling wins; a skipped one also hides its children, and the touch falls to the one behind.
        EXPECT_EQ(window->hitTest({50, 50}, nullptr), c.hitsTop ? top : bottom);
        EXPECT_EQ(window->hitTest({15, 15}, nullptr), c.hitsTop ? topChild : bottom);
    }
}

TEST_F(HitTestRules, ChildrenOutsideTheParentAreNotHit) {
    auto window = std::make_shared<TestWindow>(Rect(0, 0, 300, 300));
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto sticking = std::make_shared<View>(Rect(80, 80, 50, 50)); // no clipping, still needs the parent
    window->addSubview(parent);
    parent->addSubview(sticking);
    EXPECT_EQ(window->hitTest({90, 90}, nullptr), sticking);
    EXPECT_EQ(window->hitTest({110, 110}, nullptr), window);
    EXPECT_EQ(window->hitTest({99.99, 50}, nullptr), parent);
    EXPECT_EQ(window->hitTest({100, 50}, nullptr), window);
}

TEST_F(HitTestRules, MovedBoundsOriginAndScaledParents) {
    auto window = std::make_shared<TestWindow>(Rect(0, 0, 400, 400));
    auto scroller = std::make_shared<View>(Rect(0, 0, 200, 200));
    scroller->setBounds(Rect(50, 0, 200, 200)); // content scrolled 50 to the left
    auto content = std::make_shared<View>(Rect(60, 0, 20, 20));
    window->addSubview(scroller);
    scroller->addSubview(content);
    EXPECT_EQ(content->convertRectToView(content->bounds(), nullptr), Rect(10, 0, 20, 20));
    EXPECT_EQ(window->hitTest({15, 5}, nullptr), content);

    auto scaled = std::make_shared<View>(Rect(200, 200, 100, 100));
    scaled->setTransform(AffineTransform::scale(2, 2)); // on screen (150, 150, 200, 200)
    auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(scaled);
    scaled->addSubview(inner);
    EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), Rect(150, 150, 20, 20));
    EXPECT_EQ(window->hitTest({169, 169}, nullptr), inner);
    EXPECT_EQ(window->hitTest({171, 171}, nullptr), scaled);
    EXPECT_EQ(scaled->convertPointFromView({170, 190}, nullptr), (Point{10, 20}));
}

} // namespace
