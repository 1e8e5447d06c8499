#include "ui/NQTableView.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/TextView.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::Point;
using ui::Rect;

// Rows per section; counts how often the table asks for its sections.
class Rows : public ui::TableViewDataSource {
public:
    int numberOfSectionsInTableView(ui::TableView*) override {
        ++sectionsAsked;
        return int(counts.size());
    }
    int tableViewNumberOfRowsInSection(ui::TableView*, int section) override { return counts[section]; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* t, ns::IndexPath) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
    std::vector<int> counts;
    int sectionsAsked = 0;
};

class NQTableViewTest : public ::testing::Test {
protected:
    NQTableViewTest() {
        window->addSubview(table);
        table->setDataSource(rows);
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<NQTableView> table = ns::make<NQTableView>(Rect(0, 0, 600, 400));
};

TEST_F(NQTableViewTest, BackToTopButtonFollowsTheOffsetOnlyWhileItsFlagIsOn) {
    // The frame-only constructor makes the button at once, hidden, with the flag off; the styled one makes none.
    ASSERT_TRUE(table->btnBackToTop());
    EXPECT_FALSE(table->flagBackToTop());
    EXPECT_TRUE(table->btnBackToTop()->isHidden());
    EXPECT_EQ(table->btnBackToTop()->frame().size, (ui::Size{22, 22}));
    EXPECT_FALSE(ns::make<NQTableView>(Rect(0, 0, 600, 400), ui::TableViewStyle::Plain)->btnBackToTop());

    rows->counts = {40};
    table->reloadData();
    table->setContentOffset({0, 300});
    EXPECT_TRUE(table->btnBackToTop()->isHidden()); // flag off: nothing follows

    table->setFlagBackToTop(true);
    table->setContentOffset({0, 120});
    EXPECT_FALSE(table->btnBackToTop()->isHidden());
    EXPECT_EQ(table->btnBackToTop()->center(), (Point{600 - 33, 120 + 400 - 22})); // bottom right of the view
    for (double y : {0.0, -15.0}) {
        table->setContentOffset({0, y});
        EXPECT_TRUE(table->btnBackToTop()->isHidden()) << y;
    }
    table->setContentOffset({0, 50});
    table->setFlagBackToTop(false); // keeps what it had
    table->setContentOffset({0, 0});
    EXPECT_FALSE(table->btnBackToTop()->isHidden());
}

TEST_F(NQTableViewTest, BackToTopReactsOnTouchDownAndNeverAimsAtAMissingRow) {
    table->setFlagBackToTop(true);
    struct Case {
        std::vector<int> counts;
        double top; // where the action takes the offset
    };
    // With no row in section 0 the action goes to the top of the content instead.
    for (const Case& c : {Case{{40}, 0}, Case{{0, 40}, 0}}) {
        rows->counts = c.counts;
        table->reloadData();
        table->setContentOffset({0, 500});
        ASSERT_FALSE(table->btnBackToTop()->isHidden());
        const Point button = table->btnBackToTop()->convertPointToView({11, 11}, nullptr);
        driver.touchDown(button);
        driver.wait(0.2); // the table hands a resting finger to its content after 0.15 s
        EXPECT_EQ(table->contentOffset().y, c.top) << "before the finger lifts";
        driver.touchUp(button);
        driver.wait(0.5);
    }
}

TEST_F(NQTableViewTest, NoDataTipShowsAfterReloadWhileTheFlagIsOnAndSectionZeroIsEmpty) {
    EXPECT_FALSE(table->viewNoData());
    table->setTipsNoData("先存着"); // stored, not shown: the label does not exist yet
    table->setFlagNoDataTips(true);
    ASSERT_TRUE(table->viewNoData());
    EXPECT_EQ(table->viewNoData()->frame(), Rect(175, 111, 250, 138)); // centred 20 above the middle
    EXPECT_TRUE(table->viewNoData()->isHidden());
    EXPECT_EQ(table->lblNoData()->text(), "暂无相关数据");
    EXPECT_EQ(table->tipsNoData(), "先存着");
    table->setTipsNoData("没有节目");
    EXPECT_EQ(table->lblNoData()->text(), "没有节目");

    struct Case {
        std::vector<int> counts;
        bool flag;
        bool shown;
    };
    const Case cases[] = {
        {{}, true, true},     // no section
        {{0, 5}, true, true}, // rows of later sections do not count
        {{3}, true, false},   //
        {{0}, false, false},  // flag off: reload hides it
        {{}, true, true},     //
    };
    for (const auto& c : cases) {
        rows->counts = c.counts;
        table->setFlagNoDataTips(c.flag);
        table->reloadData();
        EXPECT_EQ(table->viewNoData()->isHidden(), !c.shown) << c.counts.size() << " flag " << c.flag;
    }
    // A later flag re-centres the view for a new frame.
    table->setFrame(Rect(0, 0, 800, 600));
    table->setFlagNoDataTips(true);
    EXPECT_EQ(table->viewNoData()->center(), (Point{400, 280}));
}

TEST_F(NQTableViewTest, SecondaryNoDataTextGrowsDownwardsAtMostThreeHundredFiftyWide) {
    table->setSubTipsNoData("早了"); // no label yet
    EXPECT_EQ(table->subTipsNoData(), "早了");
    table->setFlagNoDataTips(true);
    EXPECT_EQ(table->subLblNoData()->text(), "");
    EXPECT_EQ(table->subLblNoData()->numberOfLines(), 0);

    std::string longText;
    for (int i = 0; i < 20; ++i) {
        longText += i ? " abcd" : "abcd";
    }
    struct Case {
        std::string text;
        Rect frame; // fixed measurer: 20-point ASCII 10 wide, lines 24 tall; centred on the 250-wide view
    };
    for (const Case& c : {Case{"ab", Rect(115, 60, 20, 24)}, Case{longText, Rect(-45, 60, 340, 72)}}) {
        table->setSubTipsNoData(c.text);
        EXPECT_EQ(table->subLblNoData()->text(), c.text);
        EXPECT_EQ(table->subLblNoData()->frame(), c.frame);
    }
}

TEST_F(NQTableViewTest, HistoryLayoutOffersTheSignUpHintUntilTheUserLogsIn) {
    table->setIsHistoryView(true);
    table->setFlagNoDataTips(true);
    auto view = table->viewNoData();
    EXPECT_EQ(view->frame(), Rect(200, 146.5, 200, 27)); // 40 above the middle
    EXPECT_EQ(table->lblNoData()->frame(), Rect(65, 0, 150, 27));
    auto hint = std::dynamic_pointer_cast<ui::TextView>(view->viewWithTag(NQTableView::kHistoryHintTag));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), NQTableView::historySignUpHint());
    EXPECT_EQ(NQTableView::historySignUpHint(),
              "注册悦映用户,播放记录可以在电脑、\n\n平板、手机、电视上观看悦映视频随\n\n时互通。");

    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "u1"}}));
    EXPECT_EQ(hint->text(), NQTableView::historySignUpHint()); // not refreshed on its own
    table->setFlagNoDataTips(true);
    EXPECT_EQ(hint->text(), "");
    EXPECT_EQ(view->center(), (Point{300, 180})); // re-centred 20 above the middle, like the plain layout
}

TEST_F(NQTableViewTest, RequestFailedTipIsBuiltOnceAndItsReloadButtonReloadsOnTouchDown) {
    table->setFlagRequestFailTips(false);
    EXPECT_FALSE(table->viewRequestFail());
    table->setFlagRequestFailTips(true);
    auto view = table->viewRequestFail();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), Rect(155, 155, 290, 50));
    EXPECT_TRUE(view->isHidden()); // the page shows it
    auto reload = table->reloadBtn();
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->superview(), view);
    EXPECT_EQ(reload->titleForState(ui::ControlStateNormal), "重新加载");

    table->setFrame(Rect(0, 0, 800, 600));
    table->setFlagRequestFailTips(true);
    EXPECT_EQ(table->viewRequestFail(), view);
    EXPECT_EQ(view->center(), (Point{400, 280}));

    // The page shows the tip; a touch-down on the button reloads the table and reaches the page's own target.
    int pageTaps = 0;
    reload->addTarget(
        &pageTaps, [&](ui::Control*, const ui::Event*) { ++pageTaps; }, ui::ControlEventTouchDown);
    view->setHidden(false);
    table->reloadData();
    const int asked = rows->sectionsAsked;
    const Point p = reload->convertPointToView({50, 25}, nullptr);
    driver.touchDown(p);
    driver.wait(0.2);
    EXPECT_EQ(rows->sectionsAsked, asked + 1);
    EXPECT_EQ(pageTaps, 1);
    driver.touchUp(p);
    EXPECT_EQ(rows->sectionsAsked, asked + 1);

    driver.tap(p); // a quick tap: the table hands the touch-down over as the finger lifts
    driver.wait(0.5);
    EXPECT_EQ(rows->sectionsAsked, asked + 2);
    EXPECT_EQ(reload->allControlEvents(), unsigned(ui::ControlEventTouchDown));
}

} // namespace
