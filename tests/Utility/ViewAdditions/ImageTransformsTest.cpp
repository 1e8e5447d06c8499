/*
 * Checks splitting, rotating, stacking and text stamping of images through their sizes and a few
 * sample pixels.
 */
#include "Utility/ViewAdditions/ImageTransforms.h"

#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageTransforms, HalvesKeepTheFullSize) {
    auto image = ui::Image::imageWithColor(ui::Color::redColor(), {10, 4});
    auto halves = splitImageIntoTwoParts(*image);
    ASSERT_TRUE(halves[0] && halves[1]);
    EXPECT_EQ(halves[0]->size(), (ui::Size{10, 4}));
    EXPECT_DOUBLE_EQ(halves[0]->scale(), 2);
    // Pixels at scale 2: the left image is empty on the right and the other way round.
    EXPECT_NE(halves[0]->pixelAt(2, 4), 0u);
    // At scale 2 the 10 by 4 points are 20 by 8 pixels and the halves meet at x = 10, so 2 lies in
    // the left half and 17 in the right.
    EXPECT_EQ(halves[0]->pixelAt(17, 4), 0u);
    EXPECT_EQ(halves[1]->pixelAt(2, 4), 0u);
    EXPECT_NE(halves[1]->pixelAt(17, 4), 0u);
}

TEST(ImageTransforms, RotationGrowsTheBox) {
    auto image = ui::Image::imageWithColor(ui::Color::redColor(), {20, 10});
    auto quarter = imageRotatedByDegrees(*image, 90);
    ASSERT_TRUE(quarter);
    // A quarter turn swaps 20 by 10 into 10 by 20; the tolerance of 1 leaves room for rounding the
    // rotated box.
    EXPECT_NEAR(quarter->size().width, 10, 1);
    EXPECT_NEAR(quarter->size().height, 20, 1);
    auto stack = imageStackTest1(*image);
    ASSERT_TRUE(stack);
    EXPECT_GT(stack->size().height, 10);
    EXPECT_TRUE(imageStackTest2(*image));
}

TEST(ImageTransforms, TextStampOnlyInside) {
    auto image = ui::Image::imageWithColor(ui::Color::blueColor(), {100, 60});
    const std::string text = "新";
    // With no text, or a rectangle that leaves the image (80 + 40 = 120, past the width of 100),
    // the very same pointer comes back and nothing is drawn.
    EXPECT_EQ(makeTextImageAddedStringSubTextRect(image, nullptr, ui::Rect(0, 0, 40, 30)), image);
    EXPECT_EQ(makeTextImageAddedStringSubTextRect(image, &text, ui::Rect(80, 0, 40, 30)), image);
    auto stamped = makeTextImageAddedStringSubTextRect(image, &text, ui::Rect(0, 0, 40, 30));
    ASSERT_TRUE(stamped);
    EXPECT_NE(stamped, image);
    EXPECT_EQ(stamped->pixelAt(2, 2) & 0x00FF0000u, 0x00FF0000u); // red in the corner
    EXPECT_EQ(stamped->pixelAt(90, 50), 0xFF0000FFu);
}

} // namespace
