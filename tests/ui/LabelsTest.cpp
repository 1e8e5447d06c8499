/*
 * Checks how several labels turn text or numbers into frames, line counts, colours and images.
 * Expected sizes are measured with the shared text measurer instead of being written as numbers,
 * so the checks follow the fonts in use. The container tests share a fixture that supplies spacing
 * and a set of name and value pairs; content and options are set first and resetLayout() then
 * builds the labels. The other tests set a value or text, or pass it at construction, and read the
 * result at once.
 */
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQCateLabel.h"
#include "ui/NQLabelContainer.h"
#include "ui/NQMLabelContainer.h"
#include "ui/NQStyleLabel.h"
#include "ui/StyleLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The size of the text on a single line, without wrapping; the expected values below are built
// from it.
ui::Size line(const std::string& text, double size) {
    return ui::TextMeasurer::shared()->sizeOfLine(text, ui::Font::systemFont(size));
}

// A text at least `lines` - 1 widths wide and less than `lines` widths.
std::string textNeedingLines(int lines, double width, double fontSize) {
    std::string text;
    // Stops one character short of the target, and the line after the loop adds the last one. With
    // characters 16 wide, a width of 100 and 3 lines, the loop ends at 12 characters and the
    // result has 13: 208 wide, more than two lines and less than three.
    while (line(text + "长", fontSize).width < (lines - 1) * width) {
        text += "长";
    }
    text += "长";
    return text;
}

TEST(NQAutoResizeLabelTest, HeightFollowsTheTextUpToTheLimit) {
    const double width = 100;
    const double th = line("长", 16).height;
    const std::string three = textNeedingLines(3, width, 16);
    // The helper keeps below this bound only while one character is narrower than a line, so it is
    // checked for the font in use.
    ASSERT_LT(line(three, 16).width, 3 * width);
    const struct {
        // A limit of 0 gives zero lines and so a height of 0, though the text is kept. Blank text
        // and the literal "(null)" are shown as empty but still take one line.
        int limit;
        std::string text;
        int lines;
        std::string shown;
    } cases[] = {
        {3, "短", 1, "短"}, {3, three, 3, three}, {2, three, 2, three}, {0, three, 0, three},
        {0, "短", 0, "短"}, {3, " \n", 1, ""},    {5, "(null)", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " limit " + std::to_string(c.limit));
        auto label = std::make_shared<NQAutoResizeLabel>(ui::Rect(7, 9, width, 500));
        label->setFont(ui::Font::systemFont(16));
        label->setNMaxLines(c.limit);
        // Set last, after the font and the limit that the line count depends on.
        label->setText(c.text);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(label->numberOfLines(), c.lines);
        const double lineHeight = c.shown.empty() ? line("", 16).height : th;
        // Origin and width stay as given, while the height of 500 is replaced by lines times line
        // height.
        EXPECT_EQ(label->frame(), ui::Rect(7, 9, width, c.lines * lineHeight));
    }
    // Without a width every line of the limit is needed.
    auto narrow = std::make_shared<NQAutoResizeLabel>(ui::Rect(0, 0, 0, 0));
    narrow->setFont(ui::Font::systemFont(16));
    narrow->setNMaxLines(4);
    narrow->setText("文字");
    EXPECT_EQ(narrow->numberOfLines(), 4);
}

class NQLabelContainerTest : public ::testing::Test {
protected:
    static constexpr double kWidth = 300;
    static constexpr double kHSpace = 10;
    static constexpr double kVSpace = 4;
    static constexpr double kGap = 5;
    // The width left for the pairs: 300 - 2 * 10 = 280.
    static constexpr double kInner = kWidth - 2 * kHSpace;

    // Sets spacing, font and top alignment but no content, and does not lay out; each test calls
    // resetLayout() when its own settings are done.
    std::shared_ptr<NQLabelContainer> make(double height, int unitLines) {
        auto c = std::make_shared<NQLabelContainer>(ui::Rect(20, 30, kWidth, height));
        c->setFHSpace(kHSpace);
        c->setFVSpace(kVSpace);
        c->setFVGap(kGap);
        c->setFFontSize(16);
        c->setNMaxLinesOfUnit(unitLines);
        c->setContainerAlignment(1);
        return c;
    }
    // The cast is unchecked, so it relies on the container putting nothing but labels in its inner
    // view. They come in order, a name before its value.
    std::vector<std::shared_ptr<ui::Label>> labels(const NQLabelContainer& c) {
        std::vector<std::shared_ptr<ui::Label>> out;
        for (const auto& v : c.viewFrame()->subviews()) {
            out.push_back(std::static_pointer_cast<ui::Label>(v));
        }
        return out;
    }

    const double th = line("长", 16).height;
    const double nameWidth = line("导演：", 16).width;
    // Long enough for three lines in the room left beside its name, so a limit of 2 cuts it and a
    // limit of 3 just holds it.
    const std::string longValue = textNeedingLines(3, kInner - line("主演：", 16).width, 16);
    // Four entries give five labels: two for each full pair, none for the blank one and one for
    // the plain text.
    ns::Value pairs = ns::Value::arrayOf({
        ns::Value::dictionaryOf({{"name", "导演："}, {"value", "张三"}}),
        ns::Value::dictionaryOf({{"name", " "}, {"value", ""}}), // adds nothing
        ns::Value::dictionaryOf({{"name", "主演："}, {"value", longValue}}),
        "没有名字的一行",
    });
};

TEST_F(NQLabelContainerTest, PairsStackAndValuesWrapBesideTheirNames) {
    for (int unitLines : {2, 3}) {
        SCOPED_TRACE(unitLines);
        auto c = make(1000, unitLines);
        c->setArrayContent(pairs);
        c->setBClipBottomSpace(true);
        c->resetLayout();
        const auto ls = labels(*c);
        ASSERT_EQ(ls.size(), 5u);
        EXPECT_EQ(ls[0]->text(), "导演：");
        EXPECT_EQ(ls[0]->frame(), ui::Rect(0, 0, nameWidth, th));
        EXPECT_EQ(ls[1]->frame(), ui::Rect(nameWidth, 0, kInner - nameWidth, th));
        EXPECT_EQ(ls[1]->textColor(), ui::Color::rgb255(161, 161, 161));
        EXPECT_EQ(ls[1]->font(), ui::Font::systemFont(16));
        const double second = th + kGap; // the blank pair took no room
        EXPECT_EQ(ls[2]->frame().origin.y, second);
        EXPECT_EQ(ls[3]->numberOfLines(), unitLines);
        EXPECT_EQ(ls[3]->frame().size.height, unitLines * th);
        const double third = second + unitLines * th + kGap;
        EXPECT_EQ(ls[4]->text(), "没有名字的一行");
        EXPECT_EQ(ls[4]->frame(), ui::Rect(0, third, kInner, th));
        // The gap after the last pair is part of the content height.
        const double content = third + th + kGap;
        EXPECT_EQ(c->viewFrame()->frame(), ui::Rect(kHSpace, kVSpace, kInner, content));
        // Clipping keeps the space above the content but adds none below it, so 115 of content
        // gives a container 119 high.
        EXPECT_EQ(c->frame(), ui::Rect(20, 30, kWidth, kVSpace + content)) << "clipped to the content";
    }
}

TEST_F(NQLabelContainerTest, APairReachingTheBottomExactlyIsDroppedWithAllAfterIt) {
    const double second = th + kGap;
    const double third = second + 3 * th + kGap;
    // The bottom of a pair includes the gap below it, and a pair must end strictly above the inner
    // height to be kept.
    const double bottom = third + th + kGap;
    // The inner height equals the last pair's bottom: that pair is dropped.
    auto c = make(bottom + 2 * kVSpace, 3);
    c->setArrayContent(pairs);
    c->resetLayout();
    ASSERT_EQ(labels(*c).size(), 4u);
    // The inner view shrinks to the pairs that were kept, so it ends where the dropped one would
    // have begun.
    EXPECT_EQ(c->viewFrame()->frame().size.height, third);
    EXPECT_EQ(c->frame().size.height, bottom + 2 * kVSpace) << "not clipped";

    // Reaching it with the second pair drops the second and everything after it.
    auto early = make(third + 2 * kVSpace, 3);
    early->setArrayContent(pairs);
    early->resetLayout();
    ASSERT_EQ(labels(*early).size(), 2u);
    EXPECT_EQ(early->viewFrame()->frame().size.height, second);

    // One point more and it fits.
    auto roomy = make(bottom + 2 * kVSpace + 1, 3);
    roomy->setArrayContent(pairs);
    roomy->resetLayout();
    EXPECT_EQ(labels(*roomy).size(), 5u);

    // Laying out again replaces the labels.
    roomy->resetLayout();
    EXPECT_EQ(labels(*roomy).size(), 5u);
}

TEST_F(NQLabelContainerTest, AlignmentPlacesTheBlockAndEmptyContentClipsToNothing) {
    const double content = th + kGap;
    const double inner = 200;
    const struct {
        int alignment;
        double top;
    } cases[] = {{0, std::trunc((inner - content) / 2)}, {1, kVSpace}, {2, inner - content}, {7, kVSpace}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alignment);
        auto c = make(inner + 2 * kVSpace, 1);
        c->setContainerAlignment(k.alignment);
        c->setArrayContent(ns::Value::arrayOf({ns::Value::dictionaryOf({{"name", "类型："}, {"value", "剧情"}})}));
        c->resetLayout();
        EXPECT_EQ(c->viewFrame()->frame(), ui::Rect(kHSpace, k.top, kInner, content));
    }

    // A default value, an empty array and an explicit null must all behave as no content.
    for (const ns::Value& empty : {ns::Value(), ns::Value::emptyArray(), ns::Value::null()}) {
        auto c = make(120, 1);
        c->setArrayContent(empty);
        c->resetLayout();
        EXPECT_EQ(c->frame().size.height, 120) << "kept without clipping";
        // The same container is laid out again, so the option takes effect at the next
        // resetLayout(). Its height falls to 0, but the inner view stays in place.
        c->setBClipBottomSpace(true);
        c->resetLayout();
        EXPECT_EQ(c->frame(), ui::Rect(20, 30, kWidth, 0));
        ASSERT_TRUE(c->viewFrame());
        EXPECT_EQ(c->viewFrame()->superview().get(), c.get());
    }
}

TEST(NQMLabelContainerTest, NearWhiteTextOtherwiseTheSame) {
    auto c = std::make_shared<NQMLabelContainer>(ui::Rect(0, 0, 200, 100));
    EXPECT_EQ(c->className(), "NQMLabelContainer");
    EXPECT_EQ(c->colorText(), ui::Color(0.937, 0.937, 0.937));
    // The base class keeps its grey, so the lighter colour belongs to the subclass alone.
    EXPECT_EQ(std::make_shared<NQLabelContainer>()->colorText(), ui::Color::rgb255(161, 161, 161));
    EXPECT_TRUE(c->clipsToBounds());
    c->setArrayContent(ns::Value::arrayOf({"简介"}));
    c->resetLayout();
    ASSERT_EQ(c->viewFrame()->subviews().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(c->viewFrame()->subviews()[0])->textColor(), c->colorText());
}

TEST(StyleLabelTest, DigitsByValueAndHiddenOutsideTheRange) {
    auto label = std::make_shared<StyleLabel>(ui::Rect(0, 0, 46, 46), 7);
    EXPECT_EQ(label->viewBg()->image()->name(), "chart_label_bg");
    EXPECT_FALSE(label->isHidden());
    // A value below 10 leaves the tens view without an image instead of showing a leading zero.
    EXPECT_FALSE(label->viewDecade()->image());
    // One digit 18 wide at 36 is centred on 45. Two digits at 27 and 45 span 27 to 63, which has
    // the same centre, so the unit digit has to move when a second one appears.
    EXPECT_EQ(label->viewUnit()->frame(), ui::Rect(36, 37, 18, 26));
    EXPECT_EQ(label->viewUnit()->image()->name(), "subject_num_7");
    EXPECT_EQ(label->viewUnit()->image()->size(), (ui::Size{18, 26}));

    label->setTextValue(42);
    EXPECT_EQ(label->textValue(), 42);
    EXPECT_EQ(label->viewDecade()->frame(), ui::Rect(27, 37, 18, 26));
    EXPECT_EQ(label->viewDecade()->image()->name(), "subject_num_4");
    EXPECT_EQ(label->viewUnit()->frame(), ui::Rect(45, 37, 18, 26));
    EXPECT_EQ(label->viewUnit()->image()->name(), "subject_num_2");

    // The values shown run from 1 to 99. Anything outside is stored as 0, hides the label and
    // clears both digits, so no old image or frame is left behind.
    for (int outside : {100, -3, 0}) {
        label->setTextValue(outside);
        EXPECT_EQ(label->textValue(), 0);
        EXPECT_TRUE(label->isHidden());
        EXPECT_FALSE(label->viewUnit()->image());
        EXPECT_EQ(label->viewUnit()->frame(), ui::Rect());
        EXPECT_EQ(label->viewDecade()->frame(), ui::Rect());
        // Brings the label back into view, so the next outside value has something to hide. The
        // unit digit 0 must be drawn here, although the value 0 is not.
        label->setTextValue(10);
        EXPECT_FALSE(label->isHidden()) << "a later value shows it again";
        EXPECT_EQ(label->viewUnit()->image()->name(), "subject_num_0");
    }
}

// The value picks colour, font size and frame. For a width of 90, one digit other than 1 takes the
// right third (60 to 90), 15 takes 40 to 90, and 1 and 100 take the full width.
TEST(NQStyleLabelTest, RanksByValue) {
    const double w = 90, h = 60;
    const ui::Color grey = ui::Color::rgb255(161, 161, 161);
    const ui::Color blue = ui::Color::rgb255(0, 160, 233);
    const struct {
        int value;
        ui::Color color;
        double size;
        ui::Rect frame;
    } cases[] = {{1, blue, 60, {0, 0, w, h}},
                 {3, blue, 30, {2 * w / 3, 0, w / 3, h}},
                 {9, grey, 30, {2 * w / 3, 0, w / 3, h}},
                 {15, grey, 30, {w / 3 + 10, 0, 2 * w / 3 - 10, h}},
                 {100, grey, 30, {0, 0, w, h}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto label = std::make_shared<NQStyleLabel>(ui::Rect(5, 5, w, h), c.value);
        EXPECT_EQ(label->indexValue(), c.value);
        EXPECT_EQ(label->styleLabel()->text(), std::to_string(c.value));
        EXPECT_EQ(label->styleLabel()->textColor(), c.color);
        EXPECT_EQ(label->styleLabel()->font(), ui::Font::italicSystemFont(c.size));
        // Relative to the outer label, so its own origin of (5, 5) does not appear.
        EXPECT_EQ(label->styleLabel()->frame(), c.frame);
    }
    auto label = std::make_shared<NQStyleLabel>(ui::Rect(0, 0, w, h), 15);
    // Zero and negative values are ignored and the last good one stays. A label built with 0 has
    // no earlier value to fall back on, so its text is empty.
    label->setIndexValue(0);
    label->setIndexValue(-2);
    EXPECT_EQ(label->indexValue(), 15);
    EXPECT_EQ(label->styleLabel()->text(), "15");
    EXPECT_EQ(std::make_shared<NQStyleLabel>(ui::Rect(0, 0, w, h), 0)->styleLabel()->text(), "");
}

TEST(NQCateLabelTest, CharactersSpreadOverTheWidth) {
    const ui::Font font = ui::Font::systemFont(16);
    const ui::Color red = ui::Color::redColor();
    const auto frames = [](const NQCateLabel& label) {
        std::vector<ui::Rect> out;
        for (const auto& v : label.subviews()) {
            out.push_back(v->frame());
        }
        return out;
    };

    auto twoLabel = std::make_shared<NQCateLabel>(ui::Rect(0, 0, 120, 30), "电影", font, red);
    const NQCateLabel& two = *twoLabel;
    const ui::Size c = line("电", 16);
    // Centred by the height of the whole text, in a label 30 high.
    const double y = (30 - line("电影", 16).height) / 2;
    ASSERT_EQ(two.subviews().size(), 2u);
    // Two characters are not spread: the second starts where the first ends, and the rest of the
    // 120 points stays free on the right.
    EXPECT_EQ(frames(two)[0], ui::Rect(0, y, c.width, c.height));
    EXPECT_EQ(frames(two)[1], ui::Rect(c.width, y, line("影", 16).width, line("影", 16).height))
        << "side by side from the left edge";
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(two.subviews()[1])->textColor(), red);

    auto fourLabel = std::make_shared<NQCateLabel>(ui::Rect(0, 0, 200, 30), "综艺节目", font, red);
    const NQCateLabel& four = *fourLabel;
    const auto f = frames(four);
    ASSERT_EQ(f.size(), 4u);
    // The free width is split into two gaps for four characters, because the last two share none.
    // With characters 16 wide, (200 - 64) / 2 = 68 puts them at 0, 84, 168 and 184, ending at 200.
    const double gap = (200 - line("综艺节目", 16).width) / 2;
    EXPECT_DOUBLE_EQ(f[1].origin.x, f[0].maxX() + gap);
    EXPECT_DOUBLE_EQ(f[2].origin.x, f[1].maxX() + gap);
    EXPECT_DOUBLE_EQ(f[3].origin.x, f[2].maxX()) << "the last two stand together";
    // The position is a sum of several fractional widths, so a tiny rounding error is allowed.
    EXPECT_NEAR(f[3].maxX(), 200, 1e-9);

    auto wideLabel = std::make_shared<NQCateLabel>(ui::Rect(0, 0, 40, 30), "纪录片频道", font, red);
    const NQCateLabel& wide = *wideLabel;
    // Text wider than the 40 points cannot be spread, so it stays in a single label at its full
    // measured width, running past the right edge.
    ASSERT_EQ(wide.subviews().size(), 1u);
    const ui::Size all = line("纪录片频道", 16);
    EXPECT_EQ(frames(wide)[0], ui::Rect(0, (30 - all.height) / 2, all.width, all.height));

    auto noneLabel = std::make_shared<NQCateLabel>(ui::Rect(0, 0, 40, 30), "", font, red);
    const NQCateLabel& none = *noneLabel;
    EXPECT_TRUE(none.subviews().empty());
}

} // namespace
