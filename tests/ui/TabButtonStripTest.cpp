/*
 * Drives a horizontal strip of tab buttons through a test owner that is both its data source and
 * its delegate. The owner hands out titles and pictures and records the requests for selected
 * pictures and the selections reported to it. The fixture controls the clock and the text widths,
 * so each expected frame can be worked out by hand from the titles. Tests set the titles before
 * making a strip, since its buttons are built at once. They then tap, select, scroll or drop the
 * strip and compare the selection picture, the arrow caps and the owner's records. A last test
 * covers a single tab button on its own.
 */
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/support/TestWindow.h"
#include "ui/FlickTabButton.h"
#include "ui/FlickTabView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;

// Titles named by their width in bold 16 ("w40" is 40 points wide); other texts as the fixed measurer says.
class WidthMeasurer : public ui::FixedTextMeasurer {
public:
    // "w40" at 16 points measures 40 by 19. Only the point size is compared, not the weight. What
    // follows the "w" must be a number, since the conversion throws on other text; a lone "w" goes
    // to the base class.
    ui::Size sizeOfLine(const std::string& text, const ui::Font& font) override {
        if (text.size() > 1 && text[0] == 'w' && font.pointSize() == 16) {
            return {std::stod(text.substr(1)), 19};
        }
        return FixedTextMeasurer::sizeOfLine(text, font);
    }
};

class Owner : public FlickTabViewDataSource, public FlickTabViewDelegate {
public:
    int numberOfTabsInScrollTabView(FlickTabView*) override { return int(titles.size()); }
    std::string scrollTabViewTitleForTabAtIndex(FlickTabView*, int index) override {
        // There is no range check, so the strip may ask only for indexes below the number of tabs
        // it was told.
        return titles[std::size_t(index)];
    }
    std::string scrollTabViewImageNormalForTabAtIndex(FlickTabView*, int index) override {
        return index == 0 ? "" : "md_to_top";
    }
    std::string scrollTabViewImageSelectedForTabAtIndex(FlickTabView*, int index) override {
        // Recorded so that tests can tell how often the picture was asked for, and that
        // equal-width mode does not ask at all.
        selectedImageAsked.push_back(index);
        return "md_to_top_click";
    }
    // Null unless a test sets it, in which case the strip uses the picture named above.
    std::shared_ptr<ui::Image> imageRoundSelected(FlickTabView*) override { return roundImage; }
    bool isNeedRightLine(FlickTabView*) override { return rightLine; }
    void scrollTabViewDidSelectedTabAtIndex(FlickTabView* view, int index) override {
        selected.push_back({view->tagValue(), index});
    }

    std::vector<std::string> titles = {"w40", "w60", "w30"};
    std::shared_ptr<ui::Image> roundImage;
    bool rightLine = false;
    std::vector<int> selectedImageAsked;
    std::vector<std::pair<int, int>> selected; // (strip tag, tab)
};

class TabButtonStripTest : public ::testing::Test {
protected:
    std::shared_ptr<FlickTabView> make(Rect frame, bool arrows, const std::string& leftTitle = "",
                                       bool average = false) {
        // The 7 is the strip's tag, which comes back in the recorded selections. Adding the strip
        // to the window is what lets the driver's taps reach it.
        auto view = ns::make<FlickTabView>(frame, owner, 7, leftTitle, arrows, average);
        window->addSubview(view);
        return view;
    }
    static std::vector<Rect> buttonFrames(const FlickTabView& view) {
        std::vector<Rect> out;
        for (const auto& b : view.buttons()) {
            out.push_back(b->frame());
        }
        return out;
    }

    ns::ManualClockScope clock;
    // Must be in force before a strip is made, because the button widths come from measured
    // titles. As an earlier member it also outlasts the window and the owner.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<WidthMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(TabButtonStripTest, ButtonsAreSizedToTheirTitlesBehindAFirstSelection) {
    owner->rightLine = true;
    auto strip = make(Rect(0, 0, 600, 44), false);
    EXPECT_EQ(strip->scrollView()->frame(), Rect(12, 2, 580, 40)); // after an empty left title of 20 points
    // Each button is its title plus 20 points and starts where the one before it ends: 40 + 20 =
    // 60, 60 + 20 = 80, 30 + 20 = 50. A height of 24 in a scroller of 40 leaves 8 above.
    EXPECT_EQ(buttonFrames(*strip), (std::vector<Rect>{Rect(0, 8, 60, 24), Rect(60, 8, 80, 24), Rect(140, 8, 50, 24)}));
    // The last button counts with 10 points of padding, not 20: 60 + 80 + 30 + 10 = 180, although
    // its frame ends at 190.
    EXPECT_EQ(strip->scrollView()->contentSize(), (ui::Size{180, 40}));
    EXPECT_EQ(strip->selectedTabIndex(), 0);
    EXPECT_EQ(strip->tagValue(), 7);

    auto first = strip->getButtonByIndex(0);
    EXPECT_EQ(first->currentTitle(), "w40");
    EXPECT_EQ(first->titleLabel()->font().pointSize(), 16);
    EXPECT_EQ(first->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(77, 57, 57));
    EXPECT_EQ(first->titleColorForState(ui::ControlStateSelected), ui::Color::rgb255(0, 160, 233));
    EXPECT_FALSE(first->backgroundImageForState(ui::ControlStateNormal)); // an empty name gives no picture
    EXPECT_TRUE(strip->getButtonByIndex(1)->backgroundImageForState(ui::ControlStateNormal));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(strip->buttons()[i]->tag(), int(i));
    }

    // Dividers close every button but the last.
    auto dividers = [](const ui::Button& button) {
        std::vector<Rect> out;
        for (const auto& child : button.subviews()) {
            // Dividers are told from a button's other children by colour alone, so a new divider
            // colour has to be changed here too.
            if (child->backgroundColor() == ui::Color::rgb255(161, 161, 161)) {
                out.push_back(child->frame());
            }
        }
        return out;
    };
    // Half a point wide, inside the right edge: 60 - 0.5 = 59.5. A height of 18 in 24 leaves 3
    // above and below.
    EXPECT_EQ(dividers(*first), (std::vector<Rect>{Rect(59.5, 3, 0.5, 18)}));
    EXPECT_EQ(dividers(*strip->getButtonByIndex(1)), (std::vector<Rect>{Rect(79.5, 3, 0.5, 18)}));
    EXPECT_TRUE(dividers(*strip->getButtonByIndex(2)).empty());

    // The selection picture lies behind the first button.
    EXPECT_EQ(strip->selView()->superview(), strip->scrollView());
    // The first subview is drawn first, so the picture stays under the buttons; further forward it
    // would cover titles.
    EXPECT_EQ(strip->scrollView()->subviews().front(), strip->selView());
    EXPECT_EQ(strip->selView()->frame(), Rect(0, 8, 60, 24));
    EXPECT_EQ(strip->selView()->image(), ui::Image::imageNamed("md_to_top_click"));
    EXPECT_EQ(owner->selectedImageAsked, (std::vector<int>{0}));

    // A picture of the owner's wins over the named one.
    owner->roundImage = ui::Image::imageWithColor(ui::Color::whiteColor(), {10, 10});
    strip->reloadData();
    EXPECT_EQ(strip->selView()->image(), owner->roundImage);
    EXPECT_EQ(strip->selectedTabIndex(), FlickTabView::kNotFound); // a reload selects nothing
}

TEST_F(TabButtonStripTest, EqualWidthModeSplitsTheScreenWidthWithoutASelectionPicture) {
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
    // Set before the strip is made, as equal widths are taken from the screen: 1024 / 4 = 256,
    // whatever the titles measure.
    facts->setScreen(1024, 768, 2);
    owner->titles = {"w40", "w60", "w30", "w20"};
    auto strip = make(Rect(0, 0, 1024, 44), false, "", true);
    EXPECT_EQ(strip->scrollView()->frame(), Rect(0, 0, 1024, 44));
    EXPECT_EQ(buttonFrames(*strip), (std::vector<Rect>{Rect(0, 10, 256, 24), Rect(256, 10, 256, 24),
                                                       Rect(512, 10, 256, 24), Rect(768, 10, 256, 24)}));
    EXPECT_FALSE(strip->selView()->superview());
    EXPECT_TRUE(owner->selectedImageAsked.empty());
    EXPECT_EQ(strip->selectedTabIndex(), 0);

    // The pad's own portrait-native screen width.
    facts->setScreen(768, 1024, 2);
    strip->reloadData();
    // The strip itself is still 1024 wide, so this shows that the screen's width is what counts:
    // 768 / 4 = 192, and the fourth button starts at 3 * 192 = 576.
    EXPECT_EQ(strip->getButtonByIndex(3)->frame(), Rect(576, 10, 192, 24));
}

TEST_F(TabButtonStripTest, TapsAndSelectionsMoveTheFocusAndTellTheDelegate) {
    auto strip = make(Rect(0, 0, 600, 44), false);
    window->layoutIfNeeded();
    // The scroller starts at x 12, and 100 within it falls in the second button, which runs from
    // 60 to 140.
    driver.tap({12 + 100, 22}); // the second button
    // Only the tap is listed: the first selection, made while the strip was being built, was not
    // reported.
    EXPECT_EQ(owner->selected, (std::vector<std::pair<int, int>>{{7, 1}}));
    EXPECT_EQ(strip->selectedTabIndex(), 1);
    EXPECT_FALSE(strip->getButtonByIndex(0)->isSelected());
    // The frame already reads its end value although the animation checked below is still under
    // way.
    EXPECT_EQ(strip->selView()->frame(), Rect(60, 8, 80, 24));
    ASSERT_FALSE(strip->selView()->propertyAnimations().empty());
    EXPECT_DOUBLE_EQ(strip->selView()->propertyAnimations().front().duration, 0.3);
    // Runs past the 0.3 seconds so that the finished animation is gone, and the empty list checked
    // below can only mean that no new one began.
    clock.advance(0.5);

    // The selected tab again: the delegate hears it, nothing moves.
    driver.tap({12 + 100, 22});
    EXPECT_EQ(owner->selected.size(), 2u);
    EXPECT_EQ(strip->selView()->frame(), Rect(60, 8, 80, 24));
    EXPECT_TRUE(strip->selView()->propertyAnimations().empty());

    // Unlike a tap, selecting the current tab from code is not reported, so the count stays at
    // two.
    strip->selectTabAtIndex(1); // already selected: nothing
    EXPECT_EQ(owner->selected.size(), 2u);
    strip->selectTabAtIndex(2);
    EXPECT_EQ(owner->selected.back(), (std::pair<int, int>{7, 2}));
    EXPECT_EQ(strip->selView()->frame(), Rect(140, 8, 50, 24));
    strip->updateSelectedTabIndex(0); // shown, not told
    EXPECT_EQ(strip->selectedTabIndex(), 0);
    EXPECT_EQ(strip->selView()->frame(), Rect(0, 8, 60, 24));
    // Two taps and one selection from code; the update just above added nothing.
    EXPECT_EQ(owner->selected.size(), 3u);

    // Tabs that do not exist are refused.
    for (int index : {3, -1, FlickTabView::kNotFound}) {
        strip->selectTabAtIndex(index);
        strip->selectTabAtIndex(index, true);
        strip->updateSelectedTabIndex(index);
        EXPECT_FALSE(strip->getButtonByIndex(index));
    }
    // None of the refused calls changed the selection or, as the next check shows, reached the
    // delegate.
    EXPECT_EQ(strip->selectedTabIndex(), 0);
    EXPECT_EQ(owner->selected.size(), 3u);
    EXPECT_EQ(strip->getButtonIndex(nullptr), -1);
}

TEST_F(TabButtonStripTest, StripsWithoutTabs) {
    owner->titles.clear();
    auto strip = make(Rect(0, 0, 600, 44), true);
    EXPECT_TRUE(strip->buttons().empty());
    EXPECT_EQ(strip->selectedTabIndex(), FlickTabView::kNotFound);
    EXPECT_FALSE(strip->getCurrentSelButton());
    strip->selectTabAtIndex(0);
    EXPECT_TRUE(owner->selected.empty());

    // Neither an owner nor a superview: the tabs are asked for during construction, so a null data
    // source has to count as no tabs.
    auto orphan = ns::make<FlickTabView>(Rect(0, 0, 600, 44), nullptr, 1, "", false);
    EXPECT_TRUE(orphan->buttons().empty());
    EXPECT_EQ(orphan->selectedTabIndex(), FlickTabView::kNotFound);
}

TEST_F(TabButtonStripTest, ArrowCapsShowWhileTabsLieBeyondEitherEnd) {
    // Everything fits: no caps, no scrolling.
    auto fitting = make(Rect(0, 0, 400, 44), true);
    // The three default titles need 180 points and this scroller has 358.
    EXPECT_TRUE(fitting->leftCap()->isHidden());
    EXPECT_TRUE(fitting->rightCap()->isHidden());
    EXPECT_FALSE(fitting->scrollView()->isScrollEnabled());

    owner->titles.assign(10, "w60");
    auto strip = make(Rect(0, 0, 400, 44), true);
    auto& scroller = *strip->scrollView();
    // The empty title takes 20 points and each arrow 11, and the scroller moves 8 to the left: 20
    // + 11 - 8 = 23. The width is 400 - 22 - 20 = 358.
    EXPECT_EQ(scroller.frame(), Rect(23, 2, 358, 40));
    // Again the last button counts only 10 points of padding, so the farthest offset is 790 - 358
    // = 432.
    EXPECT_EQ(scroller.contentSize().width, 9 * 80 + 60 + 10);
    EXPECT_EQ(strip->leftCap()->frame(), Rect(16, 12, 11, 20));
    EXPECT_EQ(strip->rightCap()->frame(), Rect(385, 12, 11, 20));
    EXPECT_EQ(strip->leftCap()->image(), ui::Image::imageNamed("common_left_arrow"));
    EXPECT_TRUE(scroller.isScrollEnabled());
    EXPECT_TRUE(strip->leftCap()->isHidden());
    EXPECT_FALSE(strip->rightCap()->isHidden());

    scroller.setContentOffset({10, 0});
    // Setting the offset from code does not redo the caps, so the test has to ask for it. The left
    // cap needs an offset above 10: 10 still hides it and 11 shows it.
    strip->setupCaps();
    EXPECT_TRUE(strip->leftCap()->isHidden());
    scroller.setContentOffset({11, 0});
    strip->setupCaps();
    EXPECT_FALSE(strip->leftCap()->isHidden());

    // A finger's drag back to the start: the caps follow when it ends.
    window->layoutIfNeeded();
    // A drag of 150 to the right is far more than the 11 points scrolled, so the content ends at
    // its start once the clock has run on.
    driver.drag({150, 22}, {300, 22});
    clock.advance(1);
    EXPECT_EQ(scroller.contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(strip->leftCap()->isHidden());

    // Selecting the last tab scrolls it into view; at the right end the right cap hides.
    strip->selectTabAtIndex(9);
    EXPECT_EQ(scroller.contentOffset(), (Point{790 - 358, 0}));
    EXPECT_FALSE(strip->leftCap()->isHidden());
    EXPECT_TRUE(strip->rightCap()->isHidden());

    // Insets move the thresholds; top and bottom insets are dropped.
    strip->setButtonInsets({5, 7, 5, 9});
    EXPECT_EQ(strip->buttonInsets(), (ui::EdgeInsets{0, 7, 0, 9}));
    EXPECT_EQ(scroller.contentInset(), (ui::EdgeInsets{0, 7, 0, 9}));
    // With a left inset of 7, offset 4 lies 11 from the start of the scroll range, again just past
    // the limit of 10.
    scroller.setContentOffset({4, 0});
    strip->setupCaps();
    EXPECT_FALSE(strip->leftCap()->isHidden());

    // A device turn redoes the caps 0.3 s later.
    scroller.setContentOffset({0, 0});
    ns::NotificationCenter::shared()->post(ui::DeviceOrientationDidChangeNotification);
    // Still showing the old state: neither the new offset nor the notification itself redoes the
    // caps. At offset 0 the distance is 7, so the left cap hides once the delay is over.
    EXPECT_FALSE(strip->leftCap()->isHidden());
    clock.advance(0.3);
    EXPECT_TRUE(strip->leftCap()->isHidden());
    EXPECT_FALSE(strip->rightCap()->isHidden());
}

TEST_F(TabButtonStripTest, LeftTitleAndArrowsNarrowTheScroller) {
    auto strip = make(Rect(0, 0, 500, 44), true, "类型"); // two characters of 16 points
    // Relies on the label being the second subview. With another order the cast gives null and the
    // assertion ends the test.
    auto label = std::dynamic_pointer_cast<ui::Label>(strip->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "类型");
    // Two characters of 16 points and 20 of padding make 52. These titles do not begin with "w",
    // so the base measurer sizes them.
    EXPECT_EQ(label->frame(), Rect(0, 2, 52, 40));
    EXPECT_EQ(label->textColor(), ui::Color::rgb255(0, 160, 233));
    EXPECT_EQ(strip->scrollView()->frame(), Rect(52 + 11 - 8, 2, 500 - 22 - 52, 40));
    EXPECT_EQ(strip->leftCap()->frame().origin.x, 48);
    // The cap covers x 48 to 59 while the scroller begins at 55, so it has to come last or the
    // tabs would be drawn over it.
    EXPECT_EQ(strip->subviews().back(), strip->leftCap()); // in front
}

TEST_F(TabButtonStripTest, ADeadStripIsNotCalledBack) {
    auto strip = make(Rect(0, 0, 600, 44), true);
    // Holding the button keeps it alive after the strip is gone, so its event can still be sent.
    auto button = strip->getButtonByIndex(1);
    strip->removeFromSuperview();
    // Once the window has let go, this drops the test's own hold on the strip. The order matters:
    // the events below must find no strip.
    strip.reset();
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ns::NotificationCenter::shared()->post(ui::DeviceOrientationDidChangeNotification);
    // Long enough for the 0.3 second delay after a device turn to run out, so a callback still
    // waiting for the dead strip would fire here.
    clock.advance(1);
    EXPECT_TRUE(owner->selected.empty());
}

TEST(FlickTabButtonTest, MarksItsSelectionInTheLabelColour) {
    FlickTabButton button(Rect(0, 0, 80, 30));
    EXPECT_EQ(button.label()->frame(), Rect(0, 0, 80, 30));
    button.setText("电影");
    EXPECT_EQ(button.text(), "电影");
    EXPECT_EQ(button.font().pointSize(), 16);
    // Marking sets both the selected flag and the label's text colour, and unmarking has to undo
    // both. The colour checked is the label's own, not a title colour kept per control state.
    button.markSelected();
    EXPECT_TRUE(button.isSelected());
    EXPECT_EQ(button.label()->textColor(), ui::Color::rgb255(0, 160, 233));
    button.markUnselected();
    EXPECT_FALSE(button.isSelected());
    EXPECT_EQ(button.label()->textColor(), ui::Color::rgb255(57, 57, 57));
}

} // namespace
