/*
 * Checks how a label measures, places and draws its text, and how an attributed string splits into
 * runs. The label fixture installs a fixed measurer, so sizes can be worked out by hand: at font
 * size 20 a CJK character is 20 wide, an ASCII letter 10, and a line is 24 high, 1.2 times the
 * size. The attributed string and drawing tests do without that fixture, and the drawing test
 * looks at the pixels of a rendered image.
 */
#include "platform/uikit/Label.h"

#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ui;

namespace {

class LabelTest : public ::testing::Test {
protected:
    ns::ScopedOverride<TextMeasurer> measurer{std::make_shared<FixedTextMeasurer>()};
};

} // namespace

TEST_F(LabelTest, SizeThatFitsWithTheFixedMeasurer) {
    // Six CJK characters at size 20 are 120 wide. In a width of 50 only two fit on a line (40),
    // which gives three lines, 3 * 24 = 72 high, or 2 * 24 = 48 when capped at two. A line count
    // of 0 means no cap.
    struct Case {
        const char* name;
        std::string text;
        double fontSize;
        int lines;
        Size fitting;
        Size expected;
    } cases[] = {
        {"ascii, one line", "abcd", 20, 1, {0, 0}, {40, 24}},
        {"cjk, one line", "中文", 20, 1, {0, 0}, {40, 24}},
        {"one line ignores the width", "中文中文中文", 20, 1, {50, 0}, {120, 24}},
        {"any lines wrap in the width", "中文中文中文", 20, 0, {50, 1000}, {40, 72}},
        {"lines are capped", "中文中文中文", 20, 2, {50, 1000}, {40, 48}},
        {"zero width is unlimited", "中文中文中文", 20, 0, {0, 0}, {120, 24}},
        {"empty text", "", 20, 0, {100, 100}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Label label;
        label.setFont(Font::systemFont(c.fontSize));
        label.setNumberOfLines(c.lines);
        label.setText(c.text);
        Size s = label.sizeThatFits(c.fitting);
        EXPECT_DOUBLE_EQ(s.width, c.expected.width);
        EXPECT_NEAR(s.height, c.expected.height, 1e-9);
    }
}

TEST_F(LabelTest, SizeToFitKeepsTheOrigin) {
    auto label = std::make_shared<Label>(Rect(10, 20, 5, 5));
    label->setFont(Font::systemFont(10));
    label->setText("中文ab");
    label->sizeToFit();
    EXPECT_EQ(label->frame().origin, (Point{10, 20}));
    // Two CJK characters of 10 and two letters of 5 make 30, and one line is 10 * 1.2 = 12 high.
    EXPECT_DOUBLE_EQ(label->frame().size.width, 30);
    EXPECT_NEAR(label->frame().size.height, 12, 1e-9);
}

TEST_F(LabelTest, DefaultsAreThePlatforms) {
    Label label;
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_EQ(label.lineBreakMode(), LineBreakMode::TailTruncation);
    EXPECT_EQ(label.textAlignment(), TextAlignment::Left);
    EXPECT_FALSE(label.isUserInteractionEnabled());
    EXPECT_EQ(label.font().pointSize(), 17);
    EXPECT_EQ(label.className(), "UILabel");
}

TEST_F(LabelTest, TextIsCentredVerticallyAndPlacedByAlignment) {
    // The text is 40 by 24 in bounds of 200 by 100. Its top is (100 - 24) / 2 = 38; its left edge
    // is 0, (200 - 40) / 2 = 80 or 200 - 40 = 160.
    struct Case {
        TextAlignment alignment;
        Rect expected;
    } cases[] = {
        {TextAlignment::Left, {0, 38, 40, 24}},
        {TextAlignment::Center, {80, 38, 40, 24}},
        {TextAlignment::Right, {160, 38, 40, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Label label(Rect(0, 0, 200, 100));
        label.setFont(Font::systemFont(20));
        label.setText("中文");
        label.setTextAlignment(c.alignment);
        Rect r = label.textRectForBounds(label.bounds());
        EXPECT_DOUBLE_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_DOUBLE_EQ(r.size.width, c.expected.size.width);
    }
}

TEST_F(LabelTest, TextRectNeverLeavesTheBounds) {
    Label label(Rect(0, 0, 30, 10));
    label.setFont(Font::systemFont(20));
    label.setText("中文中文");
    // The text needs 80 by 24, more than the bounds offer either way. Centring the uncut height
    // would put the top at (10 - 24) / 2 = -7, so the height must be cut to 10 for the top to stay
    // at 0.
    Rect r = label.textRectForBounds(label.bounds());
    EXPECT_DOUBLE_EQ(r.size.width, 30);
    EXPECT_DOUBLE_EQ(r.size.height, 10);
    EXPECT_DOUBLE_EQ(r.origin.y, 0);
}

TEST_F(LabelTest, AdjustsFontSizeToFitWidthShrinksDownToTheMinimum) {
    Label label(Rect(0, 0, 60, 30));
    label.setFont(Font::systemFont(20));
    label.setText("中文中文"); // 80 wide at 20, 60 wide at 15
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumFontSize(10);
    EXPECT_DOUBLE_EQ(label.textRectForBounds(label.bounds()).size.width, 60);
    label.setMinimumFontSize(18); // cannot fit: stops at 18 and is clipped to the width
    EXPECT_DOUBLE_EQ(label.textRectForBounds(label.bounds()).size.width, 60);
    // At 18 the text is 4 * 18 = 72 wide and cut to 60, the same width as before, so it is the
    // height of 21.6 that shows which size was used.
    EXPECT_NEAR(label.textRectForBounds(label.bounds()).size.height, 18 * 1.2, 1e-9);
}

TEST_F(LabelTest, AttributedTextReplacesTextAndBack) {
    Label label;
    AttributedString s("登录看更多", Font::systemFont(15), Color::whiteColor());
    s.setFont(Font::systemFont(19), {0, 2});
    label.setAttributedText(s);
    EXPECT_EQ(label.text(), "登录看更多");
    EXPECT_EQ(label.displayedTexts(), std::vector<std::string>{"登录看更多"});
    Size size = label.sizeThatFits({1000, 1000});
    EXPECT_GT(size.width, 0);
    label.setText("plain");
    // Setting plain text drops the attributed string, so the two cannot disagree.
    EXPECT_FALSE(label.attributedText().has_value());
    EXPECT_EQ(label.displayedTexts(), std::vector<std::string>{"plain"});
    label.setText("");
    EXPECT_TRUE(label.displayedTexts().empty());
}

TEST_F(LabelTest, ChangesAreVisualChanges) {
    auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
    auto before = label->changeCount();
    label->setText("a");
    label->setTextColor(Color::redColor());
    label->setHighlighted(true);
    // The bound is a minimum because a setter may count more than one change. Highlighting counts
    // too, although no highlighted colour was set.
    EXPECT_GE(label->changeCount(), before + 3);
}

TEST(AttributedStringTest, RunsFollowRangesInUtf16Units) {
    // "a😀b中": the emoji is two UTF-16 units.
    AttributedString s("a😀b中", Font::systemFont(10), Color::blackColor());
    EXPECT_EQ(s.length(), 5u);
    // A range is a start and a length. The units are "a" at 0, the emoji at 1 and 2, "b" at 3 and
    // "中" at 4, so this covers the last two.
    s.setColor(Color::redColor(), {3, 2}); // "b中"
    auto runs = s.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "a😀");
    EXPECT_EQ(runs[1].text, "b中");
    EXPECT_EQ(runs[1].color, Color::redColor());

    s.setFont(Font::boldSystemFont(12), {2, 1}); // half of the pair widens to the whole emoji
    runs = s.runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "😀");
    EXPECT_TRUE(runs[1].font.isBold());
    // Unit 1 lies before the requested start of 2; it has the new font because the surrogate pair
    // is not split.
    EXPECT_EQ(s.fontAt(1), Font::boldSystemFont(12));
}

TEST(AttributedStringTest, OutOfRangeIsIgnored) {
    AttributedString s("abc");
    // Cut at the end of the string, so only "c" at index 2 turns red. The next range starts past
    // the end and changes nothing.
    s.setColor(Color::redColor(), {2, 100});
    s.setColor(Color::blueColor(), {10, 2});
    auto runs = s.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "c");
    EXPECT_EQ(runs[1].color, Color::redColor());
    EXPECT_TRUE(AttributedString().runs().empty());
}

TEST(LabelDrawingTest, DrawsItsTextInItsColour) {
    // Pango with the pinned font: a red label leaves red ink inside its text rectangle only.
    Label label(Rect(0, 0, 120, 40));
    label.setFont(Font::systemFont(30));
    label.setTextColor(Color::redColor());
    label.setText("中文");
    ImageContext image({120, 40});
    label.drawContent(image.context(), label.bounds());
    auto drawn = image.image();
    int red = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            std::uint32_t p = drawn->pixelAt(x, y);
            if ((p >> 24) == 0) {
                continue;
            }
            // Two characters at size 30 are about 60 wide and start at the left edge, so 70 leaves
            // some room for the glyph edges.
            if (x >= 70) {
                ++outside;
            }
            // Pixels read as 0xAARRGGBB: strong red with little blue counts as red ink.
            if (((p >> 16) & 0xff) > 0x80 && (p & 0xff) < 0x40) {
                ++red;
            }
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(outside, 0);
}
