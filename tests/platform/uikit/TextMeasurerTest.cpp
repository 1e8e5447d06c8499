/*
 * Checks two text measurers through the same calls. FixedTextMeasurer uses plain arithmetic, so
 * its results can be worked out by hand, while PangoTextMeasurer lays out real glyphs and is held
 * to exact numbers where the pinned font fixes them and to bounds or relations elsewhere. Text,
 * font, width and break mode determine the lines; a height or line cap then limits how many of
 * them count toward the size. Fonts take their metrics from the measurer installed as shared, so
 * overriding it changes them too.
 */
#include "platform/uikit/TextMeasurer.h"

#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/PangoTextMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ui;

namespace {
constexpr double kUnbounded = std::numeric_limits<double>::max();
}

// In the fixed measurer an ideograph is one em wide, an ASCII character half an em, and a line is
// 1.2 times the font size high: the mixed case at size 10 is 10 + 10 + 5 + 5 = 30 by 12. A zero in
// the constraint means no limit.
TEST(TextMeasurerTest, FixedMeasurerArithmetic) {
    FixedTextMeasurer m;
    struct Case {
        const char* name;
        std::string text;
        double size;
        Size constraint;
        LineBreakMode mode;
        int maxLines;
        Size expected;
        // The count before a height or line cap applies, as numberOfLines takes neither. That is
        // why the line cap case expects a height of 24, two lines, but a count of 5.
        int lines;
    } cases[] = {
        {"cjk line", "中文", 16, {0, 0}, LineBreakMode::WordWrap, 0, {32, 19.2}, 1},
        {"ascii line", "abc", 16, {0, 0}, LineBreakMode::WordWrap, 0, {24, 19.2}, 1},
        {"mixed", "中文ab", 10, {0, 0}, LineBreakMode::WordWrap, 0, {30, 12}, 1},
        {"hard breaks", "ab\ncdef", 10, {0, 0}, LineBreakMode::WordWrap, 0, {20, 24}, 2},
        {"cjk wraps by character", "中文中文中文", 16, {50, kUnbounded}, LineBreakMode::WordWrap, 0, {48, 38.4}, 2},
        {"words stay whole", "hello world", 10, {30, kUnbounded}, LineBreakMode::WordWrap, 0, {25, 24}, 2},
        {"long word breaks", "abcdefgh", 10, {30, kUnbounded}, LineBreakMode::WordWrap, 0, {30, 24}, 2},
        {"char wrap", "abc defgh", 10, {32, kUnbounded}, LineBreakMode::CharacterWrap, 0, {30, 24}, 2},
        {"height in whole lines", "中中中中中", 10, {10, 50}, LineBreakMode::WordWrap, 0, {10, 48}, 5},
        {"line cap", "中中中中中", 10, {10, kUnbounded}, LineBreakMode::TailTruncation, 2, {10, 24}, 5},
        {"truncated to one line", "中文中文中文", 16, {50, 20}, LineBreakMode::TailTruncation, 0, {48, 19.2}, 2},
        {"at least one line", "中文", 10, {100, 3}, LineBreakMode::WordWrap, 0, {20, 12}, 1},
        {"empty", "", 16, {100, 100}, LineBreakMode::WordWrap, 0, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Font f = Font::systemFont(c.size);
        // Six ideographs at 16 in width 50 fit three to a line, giving 48 by 2 x 19.2 = 38.4. Five
        // lines of 12 in height 50 are cut to four whole ones, 48, and a height of 3 still yields
        // one line.
        Size s = m.sizeOfText(c.text, f, c.constraint, c.mode, c.maxLines);
        EXPECT_NEAR(s.width, c.expected.width, 1e-9);
        EXPECT_NEAR(s.height, c.expected.height, 1e-9);
        EXPECT_EQ(m.numberOfLines(c.text, f, c.constraint.width, c.mode), c.lines);
    }
    // The space stays with the line it ends, so joining the pieces gives back the source, yet it
    // is left out of the measured width: 25 in the table, not 30.
    EXPECT_EQ(m.lines("hello world", Font::systemFont(10), 30, LineBreakMode::WordWrap),
              (std::vector<std::string>{"hello ", "world"}));
    EXPECT_NEAR(m.sizeOfLine("中文 ab", Font::systemFont(20)).width, 70, 1e-9);

    // Attributed runs: every character keeps its run's size; each line is as tall as its largest run.
    std::vector<TextRun> runs = {{"价格", Font::systemFont(16)}, {"99", Font::boldSystemFont(32)}};
    Size one = m.sizeOfRuns(runs, 0);
    EXPECT_NEAR(one.width, 64, 1e-9);
    EXPECT_NEAR(one.height, 38.4, 1e-9);
    // The first run takes 32 of the 40 and one digit at size 32 needs 16 more, so the digits move
    // to a second line. The heights add up, and the width is that of the widest line, here 32 for
    // both.
    Size two = m.sizeOfRuns(runs, 40);
    EXPECT_NEAR(two.width, 32, 1e-9);
    EXPECT_NEAR(two.height, 19.2 + 38.4, 1e-9);
    EXPECT_EQ(m.sizeOfRuns({}, 100), Size{});
}

TEST(TextMeasurerTest, SharedInstanceIsPangoAndSwappable) {
    EXPECT_NE(dynamic_cast<PangoTextMeasurer*>(TextMeasurer::shared().get()), nullptr);
    {
        // The override lasts as long as this object; leaving the block puts the Pango measurer
        // back, as the last check confirms.
        ns::ScopedOverride<TextMeasurer> fixed(std::make_shared<FixedTextMeasurer>());
        EXPECT_EQ(TextMeasurer::shared(), fixed.shared());
        // Font metrics come from the installed measurer.
        EXPECT_DOUBLE_EQ(Font::systemFont(10).lineHeight(), 12);
        EXPECT_DOUBLE_EQ(Font::boldSystemFont(20).ascender(), 20);
    }
    EXPECT_NE(dynamic_cast<PangoTextMeasurer*>(TextMeasurer::shared().get()), nullptr);
}

// Weight and slant are read from the name: Medium and Black count as bold, and Oblique counts as
// italic. The name asked for is kept unchanged in fontName().
TEST(TextMeasurerTest, FontsMapToRegularOrBold) {
    struct Case {
        const char* name;
        bool bold;
        bool italic;
    } cases[] = {
        {"Helvetica", false, false},        {"Helvetica-Bold", true, false}, {"Heiti SC", false, false},
        {"STHeitiSC-Medium", true, false},  {"DBLCDTempBlack", true, false}, {"Helvetica-Oblique", false, true},
        {"Arial-BoldItalicMT", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Font f = Font::fontWithName(c.name, 14);
        EXPECT_EQ(f.isBold(), c.bold);
        EXPECT_EQ(f.isItalic(), c.italic);
        EXPECT_EQ(f.pointSize(), 14);
        EXPECT_EQ(f.fontName(), c.name);
    }
    EXPECT_TRUE(Font::boldSystemFont(12).isBold());
    EXPECT_TRUE(Font::italicSystemFont(12).isItalic());
    EXPECT_EQ(Font::systemFont(12).fontWithSize(20).pointSize(), 20);
    // The px suffix gives Pango an absolute size, so the result does not depend on a resolution
    // setting.
    EXPECT_EQ(Font::boldSystemFont(16).pangoDescription(), "WenQuanYi Micro Hei Bold 16px");
}

// The pinned WenQuanYi Micro Hei gives these numbers on every machine.
TEST(TextMeasurerTest, PangoMeasuresWithThePinnedFont) {
    PangoTextMeasurer m;
    ASSERT_TRUE(m.usingPinnedFonts());
    struct Case {
        double size;
        double lineHeight; // ceil of the font's line
        double cjkWidth;   // four ideographs: one em each
    } cases[] = {{12, 15, 48}, {14, 17, 56}, {16, 19, 64}, {17, 20, 68}, {20, 24, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Font f = Font::systemFont(c.size);
        Size s = m.sizeOfLine("中文测试", f);
        EXPECT_EQ(s.width, c.cjkWidth);
        EXPECT_EQ(s.height, c.lineHeight);
        EXPECT_EQ(std::ceil(m.lineHeight(f)), c.lineHeight);
        EXPECT_GT(m.ascender(f), 0);
        EXPECT_LT(m.descender(f), 0);
        EXPECT_NEAR(m.ascender(f) - m.descender(f), m.lineHeight(f), 1e-9);
        // Synthesized bold keeps the advances.
        EXPECT_EQ(m.sizeOfLine("中文测试", Font::boldSystemFont(c.size)).width, c.cjkWidth);
    }
    EXPECT_EQ(m.sizeOfLine("", Font::systemFont(16)), Size{});
    // Invalid UTF-8 from outside measures (bad bytes as replacement characters) instead of failing.
    EXPECT_GT(m.sizeOfLine("\xff\xfe中", Font::systemFont(16)).width, 16);
    EXPECT_GT(m.sizeOfText("ab\xc3", Font::systemFont(16), {100, 100}, LineBreakMode::WordWrap).width, 0);
    EXPECT_EQ(m.numberOfLines("", Font::systemFont(16), 100, LineBreakMode::WordWrap), 0);
    EXPECT_GT(m.sizeOfLine("Hello", Font::systemFont(16)).width, 30);
    EXPECT_LT(m.sizeOfLine("Hello", Font::systemFont(16)).width, 50);
}

TEST(TextMeasurerTest, PangoWrapsTruncatesAndCapsLines) {
    PangoTextMeasurer m;
    Font f = Font::systemFont(16);
    const double lineH = m.lineHeight(f);
    const std::string longText = "这是一段比较长的中文文字，用来测试换行是否正确。";

    int lines = m.numberOfLines(longText, f, 100, LineBreakMode::WordWrap);
    // The text has 24 characters, punctuation included, which makes four full lines of six. The
    // bound is a minimum because line breaking around punctuation may add a line.
    EXPECT_GE(lines, 4); // at most six ideographs a line
    Size wrapped = m.sizeOfText(longText, f, {100, kUnbounded}, LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width, 100);
    // Rounding is applied once to the whole block, not line by line.
    EXPECT_EQ(wrapped.height, std::ceil(lines * lineH));

    // Height in whole lines within the constraint; a line cap; one line at least.
    EXPECT_EQ(m.sizeOfText(longText, f, {100, 40}, LineBreakMode::WordWrap).height, std::ceil(2 * lineH));
    EXPECT_EQ(m.sizeOfText(longText, f, {100, kUnbounded}, LineBreakMode::TailTruncation, 1).height, std::ceil(lineH));
    EXPECT_EQ(m.sizeOfText(longText, f, {100, 5}, LineBreakMode::WordWrap).height, std::ceil(lineH));
    Size tail = m.sizeOfText(longText, f, {100, 20}, LineBreakMode::TailTruncation);
    EXPECT_LE(tail.width, 100);
    EXPECT_EQ(tail.height, std::ceil(lineH));

    // Words stay whole under word wrap; character wrap splits them.
    double hello = m.sizeOfLine("hello", f).width;
    double helloW = m.sizeOfLine("hello w", f).width;
    double both = m.sizeOfLine("hello world", f).width;
    double wider = std::max(hello, m.sizeOfLine("world", f).width) + 2;
    EXPECT_EQ(m.numberOfLines("hello world", f, wider, LineBreakMode::WordWrap), 2);
    EXPECT_EQ(m.numberOfLines("hello world", f, both + 1, LineBreakMode::WordWrap), 1);
    // The height admits one line, so the width is that of the first line. Word wrap moves the w
    // down with its word and drops the space, leaving hello; character wrap keeps hello w.
    EXPECT_EQ(m.sizeOfText("hello world", f, {helloW + 1, lineH}, LineBreakMode::WordWrap).width, hello);
    EXPECT_EQ(m.sizeOfText("hello world", f, {helloW + 1, lineH}, LineBreakMode::CharacterWrap).width, helloW);
    // Width 0 means no wrapping, so the two line breaks alone make three lines.
    EXPECT_EQ(m.numberOfLines("a\nb\nc", f, 0, LineBreakMode::WordWrap), 3);
}

TEST(TextMeasurerTest, PangoCachesLayouts) {
    PangoTextMeasurer m(16);
    Font f = Font::systemFont(16);
    m.sizeOfText("缓存", f, {200, 100}, LineBreakMode::WordWrap);
    std::size_t made = m.layoutsMade();
    for (int i = 0; i < 5; ++i) {
        m.sizeOfText("缓存", f, {200, 100}, LineBreakMode::WordWrap);
        m.numberOfLines("缓存", f, 200, LineBreakMode::WordWrap);
    }
    // Both calls share text, font and width, so the first layout serves them, even though
    // numberOfLines passes no height.
    EXPECT_EQ(m.layoutsMade(), made);
    m.sizeOfText("缓存", f, {201, 100}, LineBreakMode::WordWrap); // another width is another layout
    m.sizeOfText("缓存", Font::boldSystemFont(16), {200, 100}, LineBreakMode::WordWrap);
    EXPECT_EQ(m.layoutsMade(), made + 2);
    for (int i = 0; i < 40; ++i) {
        m.sizeOfLine("行" + std::to_string(i), f);
    }
    // Forty different strings overflow the limit of 16 given to the constructor, so entries have
    // to be given up.
    EXPECT_LE(m.cacheSize(), 16u);
}

TEST(TextMeasurerTest, PangoMeasuresRuns) {
    PangoTextMeasurer m;
    std::vector<TextRun> runs = {{"价格", Font::systemFont(16), Color::blackColor()},
                                 {"99", Font::boldSystemFont(32), Color::redColor()}};
    Size s = m.sizeOfRuns(runs, 0);
    EXPECT_GT(s.width, 32 + 16);
    EXPECT_GE(s.height, std::ceil(m.lineHeight(Font::systemFont(32))));
    EXPECT_EQ(m.sizeOfRuns({}, 100), Size{});
    // 40 is too narrow for both runs side by side, so a second line appears and the height grows.
    Size narrow = m.sizeOfRuns(runs, 40);
    EXPECT_LE(narrow.width, 40);
    EXPECT_GT(narrow.height, s.height);
}
