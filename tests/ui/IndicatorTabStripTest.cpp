/*
 * Checks a strip of equal-width tabs: a list of cells laid out sideways, with an indicator bar
 * that marks the selected tab. Data goes in as an array of values, a title function turns each
 * item into its label, and a tap comes back to the owner as sender, command, item and index. Each
 * test builds on one fixture that hosts the strip, without data, in a window 10 points of margin
 * away from nothing but its own left edge. Selection by code and by tap are compared, since only
 * the tap animates the bar and reports to the owner.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/FlickTabViewItemModel.h"
#include "ui/NQFlickTabView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Rect;

// One report as the owner received it. The sender is a plain pointer, used only to compare
// identity, so it may outlive the strip as long as it is not followed.
struct Tap {
    ui::View* sender;
    int cmd;
    ns::Value data;
    ns::Value arg;
};

class Owner : public NQDataAdapterDelegate {
public:
    void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) override {
        taps.push_back({sender, cmd, data, arg});
    }
    std::vector<Tap> taps;
};

const ui::Color kBlue = ui::Color::rgb255(0, 160, 233);
// Not passed to the strip, unlike the blue: it is the strip's own colour for tabs that are not
// selected.
const ui::Color kDark = ui::Color::rgb255(57, 57, 57);

// As the search results use it: a fixed text first, then categories by name.
std::string title(const ns::Value& item) {
    return item.isText() ? item.text() : item.text("name");
}

// Mixes a plain text with dictionaries, so both branches of title() are used and a report can be
// checked to carry the item itself and not its title.
ns::Value fourItems() {
    return ns::Value::arrayOf({"全部", ns::Value::dictionaryOf({{"name", "电影"}}),
                               ns::Value::dictionaryOf({{"name", "电视剧"}}),
                               ns::Value::dictionaryOf({{"name", "综艺"}})});
}

class IndicatorTabStripTest : public ::testing::Test {
protected:
    // The strip is framed and hosted here but gets no data, so a test can also look at the state
    // before the first setData().
    IndicatorTabStripTest() {
        strip->setFrame(Rect(0, 0, 400, 40));
        strip->setAdapterDelegate(owner);
        window->addSubview(strip);
    }

    // Title and colour of each tab cell, in tab order.
    std::vector<std::pair<std::string, ui::Color>> titles() const {
        std::vector<std::pair<std::string, ui::Color>> out;
        for (const auto& cell : strip->listView()->visibleCells()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1));
            out.emplace_back(label ? label->text() : "(none)", label ? label->textColor() : ui::Color());
        }
        return out;
    }

    // Declared first, so the manual clock is in force before the window, driver and strip are made
    // and until they are gone.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<NQFlickTabView> strip = std::make_shared<NQFlickTabView>(kBlue, 80, title);
};

TEST_F(IndicatorTabStripTest, FourTabsOfEightyPointsAndTheBarUnderTheSelectedOne) {
    strip->setData(fourItems());
    // Four tabs of 80 make 320, set in by 10 from the left. The list ends at 330, not at the
    // strip's full 400.
    EXPECT_EQ(strip->listView()->frame(), Rect(10, 0, 320, 40));
    EXPECT_FALSE(strip->listView()->isScrollEnabled());
    EXPECT_EQ(strip->underLine()->frame(), Rect(0, 39, 400, 1));
    EXPECT_EQ(strip->backgroundIndicatorView()->frame(), Rect(0, 0, 320, 40));
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(0, 35, 80, 5)); // left of the first tab until a selection
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_EQ(titles(), (std::vector<std::pair<std::string, ui::Color>>{
                            {"全部", kDark}, {"电影", kDark}, {"电视剧", kDark}, {"综艺", kDark}}));
    auto cells = strip->listView()->visibleCells();
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->reuseIdentifier(), "click_item");
        auto label = cells[i]->contentView()->viewWithTag(1);
        // Converting to no view gives window coordinates. The strip stands at the window's origin,
        // so tab 3 is expected at 10 + 3 * 80 = 250.
        EXPECT_EQ(label->convertRectToView(label->bounds(), nullptr), Rect(10 + 80.0 * i, 0, 80, 40));
    }

    strip->setSelectedIndex(2);
    // 10 + 2 * 80 = 170, and the bar's 5 points end at the strip's height of 40. Selecting by code
    // puts it there at once, without animation.
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(170, 35, 80, 5));
    EXPECT_TRUE(strip->viewIndicator()->propertyAnimations().empty());
    EXPECT_EQ(strip->selectedIndex(), 2);
    EXPECT_EQ(titles(), (std::vector<std::pair<std::string, ui::Color>>{
                            {"全部", kDark}, {"电影", kDark}, {"电视剧", kBlue}, {"综艺", kDark}}));

    // Outside the tabs: refused, the selection stays.
    for (int index : {4, -1}) {
        strip->setSelectedIndex(index);
        strip->scrollToIndex(index, true);
    }
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(170, 35, 80, 5));
    EXPECT_EQ(strip->selectedIndex(), 2);

    // New data starts over with no tab selected.
    strip->setData(ns::Value::arrayOf({"全部", ns::Value::dictionaryOf({{"name", "动漫"}})}));
    EXPECT_EQ(strip->listView()->frame(), Rect(10, 0, 160, 40));
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_EQ(titles(), (std::vector<std::pair<std::string, ui::Color>>{{"全部", kDark}, {"动漫", kDark}}));
}

TEST_F(IndicatorTabStripTest, AStripWithoutItemsIgnoresSelection) {
    // Selecting before any data has been set must also do nothing; the empty array below is a
    // separate case.
    strip->setSelectedIndex(0);
    EXPECT_EQ(strip->tabCount(), 0);
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(0, 0, 0, 0));
    strip->setData(ns::Value::emptyArray());
    strip->setSelectedIndex(0);
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_TRUE(strip->listView()->visibleCells().empty());
}

TEST_F(IndicatorTabStripTest, TappingATabGlidesTheBarAndReportsTheOwnersItem) {
    strip->setData(fourItems());
    // Gives the cells their places, so that the tap finds the tab it is aimed at.
    window->layoutIfNeeded();
    // The middle of the second tab: margin 10, one tab of 80, then half a tab.
    driver.tap({10 + 80 + 40, 20});
    ASSERT_EQ(owner->taps.size(), 1u);
    const Tap& tap = owner->taps[0];
    EXPECT_EQ(tap.sender, strip.get());
    EXPECT_EQ(tap.cmd, 0);
    EXPECT_EQ(tap.data, ns::Value::dictionaryOf({{"name", "电影"}}));
    EXPECT_EQ(tap.arg, ns::Value(1));
    // The frame already holds the end position while the glide is still running; the animation
    // only affects what is shown on the way.
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(90, 35, 80, 5));
    ASSERT_FALSE(strip->viewIndicator()->propertyAnimations().empty());
    EXPECT_DOUBLE_EQ(strip->viewIndicator()->propertyAnimations().front().duration, 0.2);
    EXPECT_EQ(strip->selectedIndex(), 1);
    // A little more than the glide's 0.2 seconds, so it must have finished.
    clock.advance(0.25);
    EXPECT_TRUE(strip->viewIndicator()->propertyAnimations().empty());

    driver.tap({10 + 40, 20});
    ASSERT_EQ(owner->taps.size(), 2u);
    EXPECT_EQ(owner->taps[1].data, ns::Value("全部"));
    EXPECT_EQ(strip->viewIndicator()->frame(), Rect(10, 35, 80, 5));

    // Beyond the last tab there is nothing to tap, and the list does not scroll.
    driver.drag({300, 20}, {20, 20});
    // The tabs end at 10 + 320 = 330, so 360 is still on the strip but on no tab.
    driver.tap({360, 20});
    EXPECT_EQ(owner->taps.size(), 2u);
    EXPECT_EQ(strip->listView()->contentOffset(), (ui::Point{0, 0}));
}

TEST_F(IndicatorTabStripTest, TheStripLetsGoOfItsAdapterWhenItGoes) {
    strip->setData(fourItems());
    // Kept apart from the strip, so the list can live on after its owner is destroyed.
    auto list = strip->listView();
    auto adapter = list->adapter();
    strip->removeFromSuperview();
    strip.reset();
    window->addSubview(list);
    list->setFrame(Rect(0, 0, 320, 40));
    // A tap that reaches the list after the strip is gone reports to no one.
    adapter->tableViewDidSelectRowAtIndexPath(list.get(), {0, 1});
    EXPECT_TRUE(owner->taps.empty());
}

} // namespace
