/*
 * Checks the arithmetic that turns a wanted size, two alignment codes and four margins into a
 * frame, both as a plain calculation and through the helpers that write the result into a view.
 * The helpers take the container size from an argument or from the view's superview, and the
 * expected rectangles follow from that choice. Two smaller tests cover a fixed page size and a
 * lookup of subviews by tag.
 */
#include "Utility/Layout/LayoutTools.h"

#include "Utility/Layout/UIViewExt.h"
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

namespace {

// The expected rectangle is the raw result of the calculation, so it may have a negative size,
// which a view would not report back unchanged.
struct PlacementCase {
    const char* name;
    layout_property property;
    ui::Size container;
    ui::Rect expected;
};

TEST(LayoutTools, PlacesByRecordInContainer) {
    // A width or height of -1 fills what the margins leave: 300 - 5 - 7 = 288. Code 0 centres
    // between the margins, 1 keeps to the left or top, 2 to the right or bottom. In "right and
    // centred", x is 300 - 20 - 80 = 200 and y is 10 + (200 - 10 - 30 - 40) / 2 = 70. An unknown
    // code gives -1 on its own axis and leaves the other axis alone.
    const PlacementCase cases[] = {
        {"fill without margins", layout_property_make(-1, -1, 0, 0, 0, 0, 0, 0), {300, 200}, {0, 0, 300, 200}},
        {"fill inside margins", layout_property_make(-1, -1, 0, 0, 5, 6, 7, 8), {300, 200}, {5, 6, 288, 186}},
        {"centred across, at top", layout_property_make(100, 50, 0, 1, 0, 12, 0, 0), {300, 200}, {100, 12, 100, 50}},
        {"bar at bottom left", layout_property_make(80, 40, 1, 2, 10, 0, 10, 0), {300, 200}, {10, 160, 80, 40}},
        {"right and centred", layout_property_make(80, 40, 2, 0, 0, 10, 20, 30), {300, 200}, {200, 70, 80, 40}},
        {"unknown horizontal code", layout_property_make(80, 40, 3, 1, 10, 10, 0, 0), {300, 200}, {-1, 10, 80, 40}},
        {"unknown vertical code", layout_property_make(80, 40, 1, 7, 10, 10, 0, 0), {300, 200}, {10, -1, 80, 40}},
        {"negative fill stays", layout_property_make(-1, -1, 1, 1, 4, 3, 6, 5), {0, 0}, {4, 3, -10, -8}},
        {"halves are kept", layout_property_make(11, 11, 0, 0, 0, 0, 0, 0), {100, 100}, {44.5, 44.5, 11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::Rect r = LayoutTools::frameForSuperViewSize(c.container, c.property.width, c.property.height,
                                                              c.property.horizontalAlignment,
                                                              c.property.verticalAlignment, c.property.margin);
        EXPECT_DOUBLE_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_DOUBLE_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_DOUBLE_EQ(r.size.width, c.expected.size.width);
        EXPECT_DOUBLE_EQ(r.size.height, c.expected.size.height);
        // A view reports a negative size as the standardized rectangle; the rest land as computed.
        if (c.expected.size.width >= 0 && c.expected.size.height >= 0) {
            auto view = std::make_shared<ui::View>();
            LayoutTools::viewSuperViewSizeLayoutProperty(view, c.container, &c.property);
            EXPECT_EQ(view->frame(), c.expected);
        }
    }
}

TEST(LayoutTools, MakerStoresVerticalFirst) {
    // The alignment arguments go in as horizontal, then vertical; the distinct values 1 and 2
    // would expose a swap.
    const layout_property p = layout_property_make(1, 2, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(p.horizontalAlignment, 1);
    EXPECT_EQ(p.verticalAlignment, 2);
    EXPECT_FLOAT_EQ(p.margin.left, 3);
    EXPECT_FLOAT_EQ(p.margin.bottom, 6);
    const layout_margin equal = layout_margin_make_equal(9);
    EXPECT_FLOAT_EQ(equal.left + equal.top + equal.right + equal.bottom, 36);
    const layout_margin m = layout_margin_make(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(m.top, 2);
    EXPECT_FLOAT_EQ(m.right, 3);
}

TEST(LayoutTools, SuperviewFormsUseTheSuperviewFrame) {
    auto parent = std::make_shared<ui::View>(ui::Rect(0, 0, 400, 300));
    parent->setBounds(ui::Rect(50, 50, 400, 300)); // a scrolled origin must not matter
    auto child = std::make_shared<ui::View>();
    parent->addSubview(child);
    // The superview's 400 x 300 gives a width of 400 - 10 - 10 = 380 and a y of 300 - 40 = 260.
    applyLayoutProperty(child, layout_property_make(-1, 40, 0, 2, 10, 0, 10, 0));
    EXPECT_EQ(child->frame(), ui::Rect(10, 260, 380, 40));

    // The size passed in wins over the real superview: 100 - 20 = 80 on both axes, where the 400 x
    // 300 parent would give 380 and 280.
    applyLayoutPropertyWithSuperSizeProperty(child, {100, 100}, layout_property_make(20, 20, 2, 2, 0, 0, 0, 0));
    EXPECT_EQ(child->frame(), ui::Rect(80, 80, 20, 20));

    // Without a superview the container is 0 x 0: a filling width becomes -(left + right).
    auto orphan = std::make_shared<ui::View>();
    const ui::Rect expected = LayoutTools::frameForSuperViewSize({0, 0}, -1, 10, 1, 1, layout_margin_make(3, 0, 4, 0));
    EXPECT_FLOAT_EQ(static_cast<float>(expected.size.width), -7.0f);
    // Centring 10 points in a container of 0 gives (0 - 10) / 2 = -5, so the view lies around the
    // origin.
    applyLayoutProperty(orphan, layout_property_make(10, 10, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(orphan->frame(), ui::Rect(-5, -5, 10, 10));
}

TEST(LayoutTools, PageViewSize) {
    auto view = std::make_shared<ui::View>();
    LayoutTools::initPageViewSizeHasSystemTitleHasNavigator(view, true, true);
    EXPECT_EQ(view->frame(), ui::Rect(0, 0, 768, 1024 - 64));
    // Reusing the view shows that the height is set afresh by each call and not reduced from the
    // previous 960.
    LayoutTools::initPageViewSizeHasSystemTitleHasNavigator(view, false, false);
    EXPECT_EQ(view->frame(), ui::Rect(0, 0, 768, 1024));
}

TEST(UIViewExt, FindChildWithTagLooksAtDirectChildrenOnly) {
    auto root = std::make_shared<ui::View>();
    auto first = std::make_shared<ui::View>();
    auto second = std::make_shared<ui::View>();
    auto grandchild = std::make_shared<ui::View>();
    first->setTag(5);
    second->setTag(5);
    grandchild->setTag(9);
    root->addSubview(first);
    root->addSubview(second);
    second->addSubview(grandchild);
    // Both direct children carry tag 5, and the one added first is returned.
    EXPECT_EQ(findChildWithTag(*root, 5), first);
    EXPECT_EQ(findChildWithTag(*root, 9), nullptr);
    EXPECT_EQ(findChildWithTag(*second, 9), grandchild);
}

} // namespace
