/*
 * Checks three segmented controls: the restyled system control, the badge-button row fed by a data
 * source, and the touch-down button control with its numbered looks. Owner classes stand in for
 * the page using a control; they answer its questions and write down what they are told, often
 * together with the control's state at that moment, which pins down the order of telling and
 * storing. The fixtures put a control in a window, and a touch driver on that window produces the
 * taps. The last tests let the owner drop its control in the middle of a notification.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/support/TestWindow.h"
#include "ui/NQButtonWithBadge.h"
#include "ui/NQNewSegmentedView.h"
#include "ui/NQNewSegmentedViewDataSource.h"
#include "ui/NQNewSegmentedViewDelegate.h"
#include "ui/NQSegmentedView.h"
#include "ui/NQSegmentedViewDelegate.h"
#include "ui/NQUI7SgementedControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui::Color;
using ui::Rect;

// Premultiplied ARGB32 of an opaque colour given 0-255.
std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // With full alpha, premultiplied and plain values are the same, so the bytes go in as they
    // are: (0, 160, 233) becomes 0xFF00A0E9.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Frames set through centre and bounds may be off in the last bits.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Gives a missing picture a readable name, so "no picture" can be an expected value without a null
// check at each use.
std::string imageName(const std::shared_ptr<ui::Image>& image) {
    return image ? image->name() : "-";
}

// ---- flat restyled system control

TEST(NQUI7SgementedControlTest, FlatLookInTheTintWithTheStoredTitleSize) {
    const Color blue = Color::rgb255(0, 160, 233);
    // Pairs of the size given and the size expected. 0 means the setter isn't called at all; a
    // negative size ends up at the same 13 points as no size.
    for (const auto& [size, expected] : std::vector<std::pair<int, double>>{{0, 13}, {-2, 13}, {15, 15}}) {
        NQUI7SgementedControl control(Rect(0, 0, 240, 30));
        control.insertSegmentWithTitleAtIndex("a", 0);
        control.insertSegmentWithTitleAtIndex("b", 1);
        if (size != 0) {
            control.setTitleSize(size);
        }
        // The title size is set before this call and the attributes are read after it, so the
        // restyling has to pick up the stored size.
        control.setTintColorWithFrame(blue, Rect(0, 0, 240, 30));

        const auto normal = control.titleTextAttributesForState(ui::ControlStateNormal);
        const auto selected = control.titleTextAttributesForState(ui::ControlStateSelected);
        ASSERT_TRUE(normal.font && selected.font);
        EXPECT_EQ(normal.font->pointSize(), expected) << size;
        EXPECT_EQ(selected.font->pointSize(), expected) << size;
        EXPECT_EQ(normal.textColor, blue);
        EXPECT_EQ(selected.textColor, Color::whiteColor());
    }

    NQUI7SgementedControl control(Rect(0, 0, 240, 30));
    control.setTintColorWithFrame(blue, Rect(0, 0, 240, 30));
    auto clear = control.backgroundImageForStateBarMetrics(ui::ControlStateNormal, ui::BarMetrics::Default);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->size(), (ui::Size{1, 1}));
    // A pixel of 0 has no alpha, so it is fully transparent: an unselected segment shows what is
    // behind the control.
    EXPECT_EQ(clear->pixelAt(0, 0), 0u);
    auto rounded = control.backgroundImageForStateBarMetrics(ui::ControlStateSelected, ui::BarMetrics::Default);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), (ui::Size{10, 30}));
    // The middle of the 10 by 30 picture, well away from the rounded corners, where the tint must
    // be unmixed.
    EXPECT_EQ(rounded->pixelAt(5, 15), opaque(0, 160, 233));
    // The shift leaves only the alpha byte. Anything below 0xFF means the corner pixel isn't fully
    // covered.
    EXPECT_LT(rounded->pixelAt(0, 0) >> 24, 0xFFu) << "corners are rounded off";
    ASSERT_TRUE(control.dividerImage());
    EXPECT_EQ(control.dividerImage()->pixelAt(0, 0), opaque(0, 160, 233));
    EXPECT_EQ(control.layer()->cornerRadius(), 4);
    EXPECT_EQ(control.layer()->borderWidth(), 1);
    EXPECT_EQ(control.layer()->borderColor(), blue);
}

// ---- badge-button row

class RowOwner : public NQNewSegmentedViewDataSource, public NQNewSegmentedViewDelegate {
public:
    // The row asks for this count first of all it needs to know how many buttons to make; changing
    // titles has no effect on a row until it is reloaded.
    int numberOfSegments(NQNewSegmentedView*) override { return int(titles.size()); }
    std::string newSegmentedViewTitleAtIndex(NQNewSegmentedView*, int index) override {
        // There is no range check, so the row may ask only for indexes below the count given
        // above.
        return titles[std::size_t(index)];
    }
    ns::Value newSegmentedViewImageNormalAtIndex(NQNewSegmentedView*, int) override {
        // The picture is named under a key, and the tests find it again in the button's middle
        // background view. The selected state uses the same key with another name.
        return ns::Value::dictionaryOf({{"middleImgName", "md_to_top"}});
    }
    ns::Value newSegmentedViewImageSelectedAtIndex(NQNewSegmentedView*, int) override {
        return ns::Value::dictionaryOf({{"middleImgName", "md_to_top_click"}});
    }
    void newSegmentedViewDidSelectedTabAtIndex(NQNewSegmentedView* view, int index) override {
        // Reading the selected index during the call shows whether the row tells before or after
        // it stores the choice.
        chosen.push_back({index, view->selectedSegmentIndex()});
    }

    std::vector<std::string> titles = {"one", "two", "three"};
    std::vector<std::pair<int, int>> chosen; // (index told, selected index read during the call)
};

// Answers the optional questions too.
class FullRowOwner : public RowOwner {
public:
    std::optional<std::string> newSegmentedViewBadgeValueAtIndex(NQNewSegmentedView*, int index) override {
        // Doubled so that a badge can't be mistaken for the plain index: button 2 shows "4".
        return std::to_string(index * 2);
    }
    std::optional<Color> newSegmentedViewTextColorforSelectState(NQNewSegmentedView*, bool selected) override {
        // Leaves the unselected colour unanswered on purpose, to show that each state's colour is
        // optional by itself.
        return selected ? std::optional<Color>(Color::redColor()) : std::nullopt;
    }
};

// Holds the window, the touch driver and a default owner for the badge-button row. The driver is
// built from the window, so the window must be declared before it.
class NewSegmentedViewTest : public ::testing::Test {
protected:
    // Makes one object both data source and delegate. The reload comes last because the buttons
    // are built from the source's answers.
    std::shared_ptr<NQNewSegmentedView> make(std::shared_ptr<RowOwner> source) {
        auto view = std::make_shared<NQNewSegmentedView>(Rect(10, 20, 300, 40));
        view->setDataSource(source);
        view->setDelegate(source);
        window->addSubview(view);
        view->reloadData();
        return view;
    }
    static std::shared_ptr<NQButtonWithBadge> button(NQNewSegmentedView& view, int index) {
        // Buttons carry tag 100 + index inside the content view. The result is null when no badge
        // button has that tag.
        return std::dynamic_pointer_cast<NQButtonWithBadge>(view.contentView()->viewWithTag(100 + index));
    }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<RowOwner> owner = std::make_shared<RowOwner>();
};

TEST_F(NewSegmentedViewTest, EqualButtonsFromTheDataSourceWithTheFirstSelected) {
    auto view = make(owner);
    EXPECT_EQ(view->contentView()->frame(), Rect(0, 0, 300, 40));
    ASSERT_EQ(view->contentView()->subviews().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto b = button(*view, i);
        ASSERT_TRUE(b);
        // 300 points shared by three buttons gives 100 each.
        EXPECT_EQ(b->frame(), Rect(100.0 * i, 0, 100, 40));
        EXPECT_EQ(b->lblTitle()->text(), owner->titles[std::size_t(i)]);
        EXPECT_EQ(b->badgeValue(), "0"); // the unanswered badge question
        EXPECT_EQ(b->isSelected(), i == 0);
        EXPECT_EQ(imageName(b->imgviewBgMiddle()->image()), i == 0 ? "md_to_top_click" : "md_to_top");
    }
    EXPECT_EQ(view->selectedSegmentIndex(), 0);

    // A new frame resizes the content; a reload rebuilds rather than adds.
    view->setFrame(Rect(0, 0, 450, 30));
    // The content follows the new frame at once. The buttons are checked only after the reload,
    // where two of them share 450 points at 225 each.
    EXPECT_EQ(view->contentView()->frame(), Rect(0, 0, 450, 30));
    owner->titles = {"a", "b"};
    view->reloadData();
    ASSERT_EQ(view->contentView()->subviews().size(), 2u);
    EXPECT_EQ(button(*view, 1)->frame(), Rect(225, 0, 225, 30));
}

TEST_F(NewSegmentedViewTest, OptionalAnswersGiveBadgesAndTitleColours) {
    auto full = std::make_shared<FullRowOwner>();
    auto view = make(full);
    EXPECT_EQ(button(*view, 2)->badgeValue(), "4");
    // Only the selected colour was answered; the unselected one stays the button's own.
    EXPECT_EQ(button(*view, 0)->lblTitle()->textColor(), Color::redColor());
    EXPECT_EQ(button(*view, 1)->lblTitle()->textColor(), Color::colorWithWhiteAlpha(0.7578, 1));
}

TEST_F(NewSegmentedViewTest, ATapOnAnotherButtonIsToldOnceBeforeTheIndexChanges) {
    auto view = make(owner);
    driver.tap(*button(*view, 2));
    // The pair says the owner was told of 2 while the selected index still read 0. The new index
    // is in place once the tap is over.
    EXPECT_EQ(owner->chosen, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(view->selectedSegmentIndex(), 2);
    EXPECT_TRUE(button(*view, 2)->isSelected());
    EXPECT_FALSE(button(*view, 0)->isSelected());

    driver.tap(*button(*view, 2)); // the selected one: nothing
    EXPECT_EQ(owner->chosen.size(), 1u);

    driver.tap(*button(*view, 0));
    // The index read during the call is again the old one, 2, so telling before storing isn't
    // peculiar to the first choice.
    EXPECT_EQ(owner->chosen.back(), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(owner->chosen.size(), 2u);
}

TEST_F(NewSegmentedViewTest, BadgesAndIndexesOutsideTheButtonsChangeNothing) {
    auto view = make(owner);
    view->setBadgeValueAtIndex("7", 1);
    EXPECT_EQ(button(*view, 1)->badgeValue(), "7");
    // Index 3 is one past the last button. Index -100 would make tag 0, the tag UIKit views have
    // by default, so a lookup by tag alone could reach a view that isn't a button.
    view->setBadgeValueAtIndex("7", 3);
    view->setBadgeValueAtIndex("7", -100);
    EXPECT_EQ(view->contentView()->subviews().size(), 3u);

    // The setter changes what the getter answers and leaves the buttons as they were: button 0
    // still looks selected. A tap changes both.
    view->setSelectedSegmentIndex(2); // stored only
    EXPECT_EQ(view->selectedSegmentIndex(), 2);
    EXPECT_TRUE(button(*view, 0)->isSelected());
    // The stored 2 must survive both refusals; they neither clear it nor move it to the nearest
    // valid index.
    for (int refused : {3, -1}) {
        view->setSelectedSegmentIndex(refused);
        EXPECT_EQ(view->selectedSegmentIndex(), 2);
    }

    // Without a source, or with no segments, the row is empty.
    owner->titles.clear();
    view->reloadData();
    EXPECT_TRUE(view->contentView()->subviews().empty());
    auto orphan = std::make_shared<NQNewSegmentedView>(Rect(0, 0, 100, 30));
    orphan->reloadData();
    EXPECT_TRUE(orphan->contentView()->subviews().empty());
}

// ---- touch-down button control in its looks

class SegmentOwner : public NQSegmentedViewDelegate {
public:
    // An empty answer means no wish, and type two then uses its own size.
    std::optional<double> segmentFont() override { return font; }
    void segmentValueChange(int index) override { told.push_back("change " + std::to_string(index)); }
    // Records the last selected segment as it reads during the call, which shows that it is
    // updated only after both messages.
    void segmentValueChangedIndex(NQSegmentedView* view, int index) override {
        told.push_back("changed " + std::to_string(index) + " last " + std::to_string(view->lastSelectedSegment()));
    }
    std::optional<double> font;
    std::vector<std::string> told;
};

class SegmentedViewTest : public ::testing::Test {
protected:
    // Sets up a control in the order the tests need: the type first, because it decides whether
    // segments are accepted, then the delegate, so its font answer is available, then the
    // pictures, and the segments last.
    std::shared_ptr<NQSegmentedView> make(int type, Rect frame, std::vector<std::string> titles) {
        auto view = std::make_shared<NQSegmentedView>(frame);
        view->setSegmentType(type);
        view->setDelegate(owner);
        view->setSegmentNormalBg("common_left_arrow");
        view->setSegmentSelectedBg("common_right_arrow");
        for (std::size_t i = 0; i < titles.size(); ++i) {
            view->insertSegmentWithTitleAtIndex(titles[i], int(i));
        }
        window->addSubview(view);
        return view;
    }
    static std::shared_ptr<ui::View> divider(NQSegmentedView& view, int index) {
        // Dividers carry tag 2000 + index and segments 1000 + index, so the two ranges stay apart
        // in one view as long as there are fewer than 1000 segments.
        return view.viewWithTag(2000 + index);
    }
    // One character a segment, "|" for a visible divider and "-" for a hidden one. Use it only on
    // a look that has dividers, since it reads each one without a null check.
    static std::string shownDividers(NQSegmentedView& view) {
        std::string out;
        for (int i = 0; i < view.count(); ++i) {
            out += divider(view, i)->isHidden() ? '-' : '|';
        }
        return out;
    }

    ns::ManualClockScope clock;
    // Replaces real text measuring, so the widths expected of type two don't depend on installed
    // fonts.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<SegmentOwner> owner = std::make_shared<SegmentOwner>();
};

TEST_F(SegmentedViewTest, TypeOneLaysEqualSegmentsWithDividersAndHidesThoseBesideTheSelection) {
    auto view = make(1, Rect(0, 0, 400, 44), {"a", "b", "c", "d"});
    ASSERT_EQ(view->count(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& segment = view->segments()[std::size_t(i)];
        EXPECT_EQ(segment->tag(), 1000 + i);
        EXPECT_EQ(segment->frame(), Rect(100.0 * i, 0, 100, 44));
        EXPECT_EQ(segment->titleColorForState(ui::ControlStateNormal), Color::whiteColor());
        EXPECT_EQ(segment->titleLabel()->font().pointSize(), 18);
        auto line = std::dynamic_pointer_cast<ui::ImageView>(divider(*view, i));
        ASSERT_TRUE(line);
        // The divider takes the last point of its segment's width, x = 99 for the first, and
        // leaves 1 point free at the top: 1 + 43 = 44.
        EXPECT_EQ(line->frame(), Rect(100.0 * i + 99, 1, 1, 43));
        EXPECT_EQ(imageName(line->image()), "default_seperator");
    }
    // The last divider would stand at the control's right edge, so it is hidden even before a
    // choice.
    EXPECT_EQ(shownDividers(*view), "|||-");

    view->setSelectedSegmentIndex(2);
    // Choosing 2 hides the dividers on both its sides, 1 and 2. Number 3 is hidden already, which
    // leaves only 0.
    EXPECT_EQ(shownDividers(*view), "|---");
    EXPECT_EQ(view->selectedSegmentIndex(), 2);
    // During the second message this still read 0, as the next check shows; by now it has caught
    // up with the selection.
    EXPECT_EQ(view->lastSelectedSegment(), 2);
    EXPECT_EQ(owner->told, (std::vector<std::string>{"change 2", "changed 2 last 0"}));
    const auto& chosen = view->segments()[2];
    const auto& other = view->segments()[0];
    EXPECT_EQ(imageName(chosen->backgroundImageForState(ui::ControlStateNormal)), "common_right_arrow");
    EXPECT_EQ(chosen->titleColorForState(ui::ControlStateNormal), Color::whiteColor());
    EXPECT_EQ(imageName(other->backgroundImageForState(ui::ControlStateNormal)), "common_left_arrow");
    // An unselected segment takes the selected picture while it is pressed.
    EXPECT_EQ(imageName(other->backgroundImageForState(ui::ControlStateHighlighted)), "common_right_arrow");
    // All titles start out white. The grey of the unselected ones appears only once a choice has
    // been made.
    EXPECT_EQ(other->titleColorForState(ui::ControlStateNormal), Color(0.624, 0.631, 0.627));

    // A touch on the first segment selects it at touch-down and is told once each way.
    owner->told.clear();
    // (50, 22) is the middle of the first segment, which covers 0 to 100 across and 0 to 44 down.
    driver.touchDown({50, 22});
    EXPECT_EQ(owner->told, (std::vector<std::string>{"change 0", "changed 0 last 2"}));
    driver.touchUp({50, 22});
    // Letting go adds no message: the choice was complete at touch-down.
    EXPECT_EQ(owner->told.size(), 2u);
    // The first segment has a divider only on its right, so 0 is hidden, 1 and 2 come back and 3
    // stays hidden.
    EXPECT_EQ(shownDividers(*view), "-||-");
    EXPECT_EQ(view->selectedSegmentIndex(), 0);
}

TEST_F(SegmentedViewTest, IndexesOutsideTheSegmentsAreRefused) {
    auto empty = make(1, Rect(0, 0, 400, 44), {});
    // With no segments even index 0 is out of range. Both controls report to the same owner, so
    // the empty list below covers this call too.
    empty->setSelectedSegmentIndex(0);
    auto view = make(1, Rect(0, 0, 400, 44), {"a", "b"});
    for (int refused : {2, -1, 1000}) {
        view->setSelectedSegmentIndex(refused);
    }
    EXPECT_TRUE(owner->told.empty());
    EXPECT_EQ(view->selectedSegmentIndex(), 0);

    // An insert beyond the end is dropped, not moved to the end.
    view->insertSegmentWithTitleAtIndex("far", 5);
    EXPECT_EQ(view->count(), 2);
    view->changeSegmentWithTitleAtIndex("B", 1);
    view->changeSegmentWithTitleAtIndex("X", 2);
    EXPECT_EQ(view->segments()[1]->titleForState(ui::ControlStateNormal), "B");

    view->removeAllSegmentIndex();
    EXPECT_EQ(view->count(), 0);
    // The dividers must go along with the segments, or they would still be listed here.
    EXPECT_TRUE(view->subviews().empty());

    // A look outside 1-3 takes no segments.
    auto odd = make(4, Rect(0, 0, 400, 44), {"a"});
    EXPECT_EQ(odd->count(), 0);
    EXPECT_TRUE(odd->subviews().empty());
}

TEST_F(SegmentedViewTest, TypeTwoSizesSegmentsByTheirTitles) {
    // The answer must be there before the control is made, as the titles take their size from it.
    owner->font = 14;
    // Fixed measurer: an ASCII character is half the font size wide, so 16-point "abcd" is 32 points.
    auto view = make(2, Rect(0, 0, 400, 40), {"abcd", "ab"});
    // Each width is 1.2 times the title measured at 16 points, though it is drawn at 14: "abcd"
    // gives 38.4. The row starts at 15, so the second segment starts at 53.4.
    expectNear(view->segments()[0]->frame(), Rect(15, 0, 1.2 * 32, 40));
    expectNear(view->segments()[1]->frame(), Rect(15 + 1.2 * 32, 0, 1.2 * 16, 40));
    EXPECT_EQ(view->segments()[0]->titleLabel()->font().pointSize(), 14);
    EXPECT_EQ(view->segments()[0]->titleColorForState(ui::ControlStateNormal), Color::colorWithWhiteAlpha(0.533, 1));
    EXPECT_TRUE(view->viewWithTag(2000) == nullptr);

    driver.tap(*view->segments()[1]);
    EXPECT_EQ(owner->told, (std::vector<std::string>{"change 1", "changed 1 last 0"}));
    // A choice replaces the owner's 14 points: the chosen title grows to 18 and the other one
    // becomes 16.
    EXPECT_EQ(view->segments()[1]->titleLabel()->font().pointSize(), 18);
    EXPECT_EQ(view->segments()[1]->titleColorForState(ui::ControlStateNormal), Color::whiteColor());
    EXPECT_EQ(view->segments()[0]->titleLabel()->font().pointSize(), 16);
    EXPECT_EQ(view->segments()[0]->titleColorForState(ui::ControlStateNormal), Color(0.624, 0.631, 0.627));

    // Without a font answer the titles are 18 points.
    owner->font.reset();
    auto plain = make(2, Rect(0, 0, 400, 40), {"x"});
    EXPECT_EQ(plain->segments()[0]->titleLabel()->font().pointSize(), 18);
}

TEST_F(SegmentedViewTest, TypeThreeInsetsSegmentsAndPicksTheSelectedBackgroundByPosition) {
    // Built by hand instead of through make, because the gaps must be set before the segments go
    // in and no normal picture may be given.
    auto view = std::make_shared<NQSegmentedView>(Rect(0, 0, 300, 40));
    view->setSegmentType(3);
    view->setDelegate(owner);
    view->setXGap(5);
    view->setYGap(4);
    view->setSegmentSelectedBg("common_right_arrow");
    view->setSegmentLastSelectedBg("md_to_top_click");
    for (int i = 0; i < 3; ++i) {
        view->insertSegmentWithTitleAtIndex("s" + std::to_string(i), i);
    }
    window->addSubview(view);
    for (int i = 0; i < 3; ++i) {
        // Each segment has a 100-point share less the 5-point gap on its left, 95 wide. The
        // vertical gap applies at top and bottom: 40 - 2 * 4 = 32.
        EXPECT_EQ(view->segments()[std::size_t(i)]->frame(), Rect(5 + 100.0 * i, 4, 95, 32));
    }
    EXPECT_FALSE(view->backgroundImageView());

    // The first falls back to the plain selected picture; the last has its own.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "common_right_arrow"}, {2, "md_to_top_click"}, {1, "common_right_arrow"}};
    // Visits first, last and middle in turn on one control, so each step also shows that the
    // segment chosen before has lost its picture.
    for (const auto& [index, picture] : cases) {
        view->setSelectedSegmentIndex(index);
        for (int i = 0; i < 3; ++i) {
            const auto& segment = view->segments()[std::size_t(i)];
            // Without a normal picture an unselected segment must have none at all, which reads as
            // "-".
            EXPECT_EQ(imageName(segment->backgroundImageForState(ui::ControlStateNormal)), i == index ? picture : "-");
            EXPECT_EQ(segment->titleColorForState(ui::ControlStateNormal),
                      i == index ? Color::whiteColor() : Color::rgb255(148, 148, 148));
        }
    }
    EXPECT_EQ(view->backgroundColor(), Color::clearColor());

    // A whole-view picture goes behind the segments, once.
    view->setSegmentBg("focus_shadow");
    view->setSelectedSegmentIndex(0);
    view->setSelectedSegmentIndex(1);
    ASSERT_TRUE(view->backgroundImageView());
    EXPECT_EQ(view->subviews().front(), view->backgroundImageView());
    // Three segments and one picture. Two choices were made after the picture was set, so adding
    // it on each one would give five.
    EXPECT_EQ(view->subviews().size(), 4u);
    EXPECT_EQ(view->backgroundImageView()->frame(), Rect(0, 0, 300, 40));
    EXPECT_EQ(imageName(view->backgroundImageView()->image()), "focus_shadow");
}

// Owners that let the control go while it tells them (a page that closes on a choice).
class DroppingSegmentOwner : public NQSegmentedViewDelegate {
public:
    void segmentValueChange(int) override { ++told; }
    void segmentValueChangedIndex(NQSegmentedView*, int) override {
        ++told;
        // Removing the control takes away the window's hold and the reset takes away the owner's.
        // The control is still in the middle of its own call, so it must last until that call
        // returns.
        held->removeFromSuperview();
        held.reset();
    }
    std::shared_ptr<NQSegmentedView> held;
    int told = 0;
};

class DroppingRowOwner : public RowOwner {
public:
    void newSegmentedViewDidSelectedTabAtIndex(NQNewSegmentedView*, int index) override {
        // The -1 only fills the pair: this owner doesn't read the selected index.
        chosen.push_back({index, -1});
        held->removeFromSuperview();
        held.reset();
    }
    std::shared_ptr<NQNewSegmentedView> held;
};

TEST_F(SegmentedViewTest, AnOwnerMayLetTheControlGoWhileToldOfAChoice) {
    auto dropping = std::make_shared<DroppingSegmentOwner>();
    dropping->held = make(2, Rect(0, 0, 400, 40), {"a", "b"});
    // make has set the fixture's owner as delegate, so it is replaced here. held is filled before
    // the tap because the callback uses it at once.
    dropping->held->setDelegate(dropping);
    // A weak pointer watches the control without keeping it alive.
    std::weak_ptr<NQSegmentedView> weak = dropping->held;
    // Holds the button through the tap, even after the control has let go of it.
    auto second = dropping->held->segments()[1];
    driver.tap(*second);
    // Both messages arrive, and the control goes in the second, the last thing the owner hears.
    EXPECT_EQ(dropping->told, 2);
    // Expiry shows that whatever kept the control alive during the call was released afterwards.
    EXPECT_TRUE(weak.expired());
}

TEST_F(NewSegmentedViewTest, AnOwnerMayLetTheRowGoWhileToldOfAChoice) {
    auto dropping = std::make_shared<DroppingRowOwner>();
    // The same owner is data source and delegate here, so it also supplies the titles while the
    // row is built. No choice is reported at that stage, when held is still empty.
    dropping->held = make(dropping);
    std::weak_ptr<NQNewSegmentedView> weak = dropping->held;
    auto second = button(*dropping->held, 1);
    driver.tap(*second);
    ASSERT_EQ(dropping->chosen.size(), 1u);
    EXPECT_EQ(dropping->chosen[0].first, 1);
    EXPECT_TRUE(weak.expired());
}

} // namespace
