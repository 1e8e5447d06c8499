/*
 * Checks the helpers that make, resize and tint images or draw a path into one, by reading single
 * pixels. A pixel is 0xAARRGGBB with the colour already multiplied by its alpha.
 */
#include "Utility/ViewAdditions/ColorImages.h"

#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorImages, SolidResizedAndRecoloured) {
    // Both calls must return the same pointer, so all callers share one transparent image.
    EXPECT_EQ(clearImage(), clearImage());
    EXPECT_EQ(clearImage()->pixelAt(0, 0), 0u);
    EXPECT_EQ(imageOfColor(ui::Color::redColor())->size(), (ui::Size{1, 1}));

    auto small = imageOfSize(ui::Color::blueColor(), {2, 2});
    auto big = imageByResizingToSize(*small, {8, 6});
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), (ui::Size{8, 6}));
    EXPECT_EQ(big->pixelAt(4, 3), 0xFF0000FFu);

    // Half-transparent shape: the alpha is kept, the colour replaced.
    auto shape = ui::Image::imageWithColor(ui::Color(1, 1, 1, 0.5), {3, 3});
    auto tinted = imageByFilledWithColor(*shape, ui::Color::greenColor());
    ASSERT_TRUE(tinted);
    // Alpha 0.5 gives about 128 of 255. Green is multiplied by it and is also about 128, not 255;
    // the tolerance of 1 allows either rounding.
    const std::uint32_t p = tinted->pixelAt(1, 1);
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 128, 1);
}

TEST(ColorImages, PathImages) {
    ui::BezierPath path = ui::BezierPath::rect(ui::Rect(0, 0, 10, 6));
    const ui::Color red = ui::Color::redColor();
    // A null colour leaves out its part: here there is no outline, only the background.
    auto filled = imageWithBezierPathColorBackgroundColor(path, nullptr, &red);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), (ui::Size{10, 6}));
    EXPECT_EQ(filled->pixelAt(5, 3), 0xFFFF0000u);
    auto stroked = imageWithBezierPathColorBackgroundColor(path, &red, nullptr);
    EXPECT_EQ(stroked->pixelAt(5, 3), 0u); // only the outline

    // The path's own forms.
    const ui::Color blue = ui::Color::blueColor();
    auto both = imageWithStrokeColorFillColor(path, &red, &blue);
    ASSERT_TRUE(both);
    // The outline adds no margin: the image keeps the path's 10 by 6.
    EXPECT_EQ(both->size(), (ui::Size{10, 6}));
    EXPECT_EQ(both->pixelAt(5, 3), 0xFF0000FFu);        // filled inside
    EXPECT_GT((both->pixelAt(0, 0) >> 16) & 0xFFu, 0u); // the red outline over the edge
    auto fillOnly = imageWithFillColor(path, blue);
    ASSERT_TRUE(fillOnly);
    EXPECT_EQ(fillOnly->pixelAt(5, 3), 0xFF0000FFu);
    // With no outline the fill reaches the corner pixel.
    EXPECT_EQ(fillOnly->pixelAt(0, 0), 0xFF0000FFu);
    auto strokeOnly = imageWithStrokeColor(path, red);
    ASSERT_TRUE(strokeOnly);
    EXPECT_EQ(strokeOnly->pixelAt(5, 3), 0u);
    EXPECT_NE(strokeOnly->pixelAt(0, 0), 0u);
    EXPECT_FALSE(imageWithFillColor(ui::BezierPath(), blue)); // an empty path has no image
}

TEST(ColorImages, RandomColourIsOpaque) {
    const ui::Color c = randomColor();
    EXPECT_DOUBLE_EQ(c.alpha(), 1.0);
    // The colour is random, so only its limits can be checked.
    EXPECT_LT(c.red(), 1.0);
}

} // namespace
