/*
 * Checks how colours are built, clamped, packed into 32-bit pixels and compared. Components read
 * back from a colour are not multiplied by alpha, while the packed pixel value is. A colour made
 * from an image compares by which image it holds, not by what the image looks like.
 */
#include "platform/uikit/Color.h"

#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(ColorTest, NamedColoursAndComponents) {
    struct Case {
        const char* name;
        Color color;
        double r, g, b, a;
    } cases[] = {
        {"black", Color::blackColor(), 0, 0, 0, 1},
        {"white", Color::whiteColor(), 1, 1, 1, 1},
        {"gray", Color::grayColor(), 0.5, 0.5, 0.5, 1},
        {"darkGray", Color::darkGrayColor(), 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
        {"lightGray", Color::lightGrayColor(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
        {"red", Color::redColor(), 1, 0, 0, 1},
        {"green", Color::greenColor(), 0, 1, 0, 1},
        {"blue", Color::blueColor(), 0, 0, 1, 1},
        {"clear", Color::clearColor(), 0, 0, 0, 0},
        {"white level", Color::colorWithWhiteAlpha(0.25, 0.5), 0.25, 0.25, 0.25, 0.5},
        {"0-255", Color::rgb255(255, 102, 0), 1, 0.4, 0, 1},
        {"hex", Color::fromHex(0x3366ff, 0.8), 0.2, 0.4, 1, 0.8},
        {"clamped", Color(1.5, -1, 0.5, 2), 1, 0, 0.5, 1},
    };
    // Values such as 102/255 and 1/3 have no exact binary form, hence the tolerance. In the hex
    // row 0x33 is 51, and 51/255 gives 0.2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.color.red(), c.r, 1e-12);
        EXPECT_NEAR(c.color.green(), c.g, 1e-12);
        EXPECT_NEAR(c.color.blue(), c.b, 1e-12);
        EXPECT_NEAR(c.color.alpha(), c.a, 1e-12);
    }
    EXPECT_TRUE(Color().isClear());
    EXPECT_TRUE(Color::clearColor().isClear());
    EXPECT_FALSE(Color::blackColor().isClear());
    EXPECT_EQ(Color::redColor().colorWithAlphaComponent(0.5), Color(1, 0, 0, 0.5));
}

TEST(ColorTest, PremultipliedPixelValue) {
    EXPECT_EQ(Color::redColor().argb32(), 0xffff0000u);
    // Each channel is multiplied by alpha and then rounded: 1 * 0.5 * 255 is 127.5, which becomes
    // 128, or 0x80, in all four bytes.
    EXPECT_EQ(Color(1, 1, 1, 0.5).argb32(), 0x80808080u);
    EXPECT_EQ(Color(0, 0, 1, 0).argb32(), 0u);
    // 18, 52 and 86 are 0x12, 0x34 and 0x56, so a swapped channel order would show up here.
    EXPECT_EQ(Color::rgb255(18, 52, 86).argb32(), 0xff123456u);
}

TEST(ColorTest, PatternColoursCompareByImage) {
    auto tile = Image::imageWithColor(Color::redColor(), {4, 4});
    // Same colour and size as the first tile, so only the identity of the image can tell the two
    // patterns apart.
    auto other = Image::imageWithColor(Color::redColor(), {4, 4});
    Color p = Color::colorWithPatternImage(tile);
    EXPECT_EQ(p.patternImage(), tile);
    EXPECT_FALSE(p.isClear());
    EXPECT_EQ(p, Color::colorWithPatternImage(tile));
    EXPECT_FALSE(p == Color::colorWithPatternImage(other));
    EXPECT_FALSE(p == Color::whiteColor());
}
