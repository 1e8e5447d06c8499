/*
 * Checks the view and image helpers: hiding, frames by system version, subview lookup,
 * backgrounds, lines, blur overlays, stretching and tiling. The results are read from the view
 * tree, where the front of subviews() is the bottom layer and the back is the top one. The fixture
 * gives each test its own clock and device facts, so a system version set in one test does not
 * reach the next.
 */
#include "Utility/ViewAdditions/ImageExtensions.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

#include <gtest/gtest.h>

namespace {

class ViewAdditionsTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
};

TEST_F(ViewAdditionsTest, HideAndShow) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    hideAnimatedAlphaMaxDuration(*view, false, false, 1.5, 0.3);
    // Without animation the alpha is stored as given, even above 1; the animated call further down
    // ends at 1.0 for the same 1.5.
    EXPECT_DOUBLE_EQ(view->alpha(), 1.5);
    EXPECT_FALSE(view->isHidden());
    hideAnimatedAlphaMaxDuration(*view, true, false, 0.4, 0.3);
    EXPECT_TRUE(view->isHidden());

    // The animated calls leave the hidden flag alone, so it has to be cleared by hand here or the
    // last check of this test would fail.
    view->setHidden(false);
    hideAnimatedAlphaMaxDuration(*view, false, true, 1.5, 0.3);
    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);
    EXPECT_TRUE(view->isOpaque());
    hideAnimatedAlphaMaxDuration(*view, true, true, 0.8, 0.3);
    // The clock is never advanced, so the view takes its final alpha as soon as the animation
    // starts. Hiding ends at 0 whatever maximum is passed.
    EXPECT_DOUBLE_EQ(view->alpha(), 0.0);
    EXPECT_FALSE(view->isOpaque());
    EXPECT_FALSE(view->isHidden()); // the flag is not touched when animated
}

TEST_F(ViewAdditionsTest, Set7FrameBySystemVersion) {
    auto view = std::make_shared<ui::View>();
    ns::DeviceFacts::shared()->setSystemVersion("6.1");
    set7Frame(*view, ui::Rect(1, 2, 3, 4));
    EXPECT_EQ(view->frame(), ui::Rect(1, 2, 3, 4));
    ns::DeviceFacts::shared()->setSystemVersion("7.0");
    set7Frame(*view, ui::Rect(1, 2, 3, 4));
    // From version 7 the frame moves down by 20 (y 2 becomes 22); x and the size stay.
    EXPECT_EQ(view->frame(), ui::Rect(1, 22, 3, 4));
}

TEST_F(ViewAdditionsTest, SubViewsClassLookupBackgroundsAndLines) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 40));
    auto child = std::make_shared<ui::View>();
    auto grandchild = std::make_shared<ui::Label>();
    view->addSubview(child);
    child->addSubview(grandchild);
    // The label is a grandchild, so the search goes below the direct subviews.
    EXPECT_EQ(getViewByClassNameWithClassName(*view, "UILabel"), grandchild);
    // The starting view is a plain view too, yet its child is returned: the search leaves out the
    // view it starts from.
    EXPECT_EQ(getViewByClassNameWithClassName(*view, "UIView"), child);
    EXPECT_EQ(getViewByClassNameWithClassName(*view, "UIButton"), nullptr);

    addBackGroudImage(*view, ui::Image::imageWithColor(ui::Color::redColor(), {4, 4}));
    EXPECT_EQ(view->subviews().front()->frame(), ui::Rect(0, 0, 100, 40));
    addBackGroudImageAtCenter(*view, ui::Image::imageWithColor(ui::Color::redColor(), {20, 10}));
    // Centred at its own size: (100 - 20) / 2 = 40 and (40 - 10) / 2 = 15. It goes in at the very
    // bottom, below the background added before it.
    EXPECT_EQ(view->subviews().front()->frame(), ui::Rect(40, 15, 20, 10));

    addLineToControlForTopOrBottomWithColorRedWithColorGreenWithColorBlueWithAlpha(*view, false, 223, 223, 223, 1);
    // False picks the bottom edge: y = 40 - 1 = 39. The line is added on top of the other
    // subviews.
    EXPECT_EQ(view->subviews().back()->frame(), ui::Rect(0, 39, 100, 1));
    addVerticalLineForLeftOrRightWithColorRedWithColorGreenWithColorBlueWithAlpha(*view, false, 223, 223, 223, 1);
    auto line = std::dynamic_pointer_cast<ui::ImageView>(view->subviews().back());
    ASSERT_TRUE(line && line->image());
    // False picks the right edge here: x = 100 - 1 = 99, over the full height.
    EXPECT_EQ(line->frame(), ui::Rect(99, 0, 1, 40));
    EXPECT_NE(line->image()->pixelAt(0, 20), 0u); // drawn

    removeSubViews(*view);
    EXPECT_TRUE(view->subviews().empty());
}

TEST_F(ViewAdditionsTest, BlurOverlaysStackAndUnstack) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 40, 30));
    view->setBackgroundColor(ui::Color::blueColor());
    // Removing a blur that was never added must change nothing.
    unBlur(*view);
    EXPECT_TRUE(view->subviews().empty());
    blur(*view);
    blur(*view);
    // Each blur adds a pair of subviews, so two calls give four. One unBlur takes away a single
    // pair, so every blur needs its own unBlur.
    ASSERT_EQ(view->subviews().size(), 4u);
    EXPECT_EQ(view->subviews()[0]->tag(), -1);
    EXPECT_EQ(view->subviews()[1]->tag(), -2);
    EXPECT_EQ(view->subviews()[1]->frame(), ui::Rect(0, 0, 40, 30));
    unBlur(*view);
    EXPECT_EQ(view->subviews().size(), 2u);
}

TEST_F(ViewAdditionsTest, Images) {
    ns::DeviceFacts::shared()->setSystemVersion("6.0");
    auto base = ui::Image::imageWithColor(ui::Color::redColor(), {20, 30});
    auto stretched = stretchableImageTopCapHeight(*base, 5, 10);
    ASSERT_TRUE(stretched);
    // The insets are top, left, bottom, right. The caps leave one point to stretch each way: 30 -
    // 10 - 1 = 19 at the bottom and 20 - 5 - 1 = 14 on the right.
    EXPECT_EQ(stretched->capInsets(), (ui::EdgeInsets{10, 5, 19, 14}));

    EXPECT_EQ(tileImageSize("", {10, 10}), nullptr);
    auto tiles = tileImage(*ui::Image::imageWithColor(ui::Color::redColor(), {3, 3}), {10, 7});
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->size(), (ui::Size{10, 7}));
    // 10 by 7 is no multiple of the 3 by 3 tile, so this last pixel belongs to a tile that is cut
    // off on both sides and must still be painted.
    EXPECT_EQ(tiles->pixelAt(9, 6), 0xFFFF0000u);

    auto solid = imageWithColorSize(ui::Color::greenColor(), {2, 3});
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->pixelAt(1, 2), 0xFF00FF00u);
}

} // namespace
