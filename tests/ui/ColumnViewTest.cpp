/*
 * Drives a horizontally scrolling column view inside a test window and checks which columns it
 * lays out, reuses, selects and colours. `Columns` serves as both data source and delegate, and
 * remembers the cells it had to create and the indices it was told were selected. `makeView`
 * connects it and puts the view in the window, and `shown` turns the on-screen dictionary into a
 * list of indices while checking it against the subviews. Tests change the offset or the data
 * first and then run a layout, directly or through the clock, because the set of shown columns is
 * only brought up to date there.
 */
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQColumnView.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Columns of the given widths, each a cell labelled with its index, reused when the view has one parked.
class Columns : public NQColumnViewDataSource, public NQColumnViewDelegate {
public:
    explicit Columns(std::vector<float> widths) : widths(std::move(widths)) {}

    unsigned numberOfColumnsInColumnView(NQColumnView*) override {
        ++countAsked;
        return static_cast<unsigned>(widths.size());
    }
    // Asks the view for a parked cell first and creates one only when none is returned, so the
    // size of `made` tells how many cells the scrolling really cost.
    std::shared_ptr<ui::TableViewCell> columnViewViewForColumnAtIndex(NQColumnView* view, unsigned index) override {
        auto cell = view->dequeueReusableCellWithIdentifier("column");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "column");
            made.insert(cell.get());
        }
        // Set on reused cells too: a parked cell still carries the index it had before, and
        // `shown` compares the text with the current one.
        cell->textLabel()->setText(std::to_string(index));
        return cell;
    }
    // `at` throws for an index past the end, so a view that asks for a column that does not exist
    // fails the test instead of reading stray memory.
    float columnViewWidthForColumnAtIndex(NQColumnView*, unsigned index) override { return widths.at(index); }
    void columnViewDidSelectColumnAtIndex(NQColumnView*, unsigned index) override { selected.push_back(index); }

    // Open to the tests, so that the reload test can swap the columns under a live view.
    std::vector<float> widths;
    // Addresses only, owning nothing: they are counted, never followed.
    std::set<const ui::TableViewCell*> made;
    std::vector<unsigned> selected;
    int countAsked = 0;
};

class ColumnViewTest : public ::testing::Test {
protected:
    PopUpHarness h;

    // The data source setter accepts a weak pointer, so the test has to hold `columns` itself for
    // as long as the view should be served. The height of 80 is the one `shown` expects of each
    // cell.
    std::shared_ptr<NQColumnView> makeView(double width, const std::shared_ptr<Columns>& columns) {
        auto view = std::make_shared<NQColumnView>(ui::Rect(0, 100, width, 80));
        view->setViewDataSource(columns);
        view->setViewDelegate(columns);
        h.window->addSubview(view);
        return view;
    }

    // Index -> label text of the columns shown, checked against the view's subviews and frames.
    static std::vector<unsigned> shown(const NQColumnView& view) {
        std::vector<unsigned> out;
        for (const auto& [index, cell] : view.getOnScreenDic()) {
            out.push_back(index);
            EXPECT_EQ(cell->superview().get(), &view);
            EXPECT_EQ(cell->textLabel()->text(), std::to_string(index));
            EXPECT_EQ(cell->frame().origin.x, view.originPointList().at(index));
            EXPECT_EQ(cell->frame().size.height, 80);
        }
        // Catches a cell that left the dictionary but stayed in the view, which the loop above
        // cannot notice.
        EXPECT_EQ(view.subviews().size(), out.size());
        return out;
    }
};

TEST_F(ColumnViewTest, ContentWidth) {
    const struct {
        std::vector<float> widths;
        double viewWidth;
        float expected;
    } cases[] = {
        {{100, 100, 100}, 400, 401}, // they fit: one more than the view, so it still bounces
        {{100, 100, 100}, 300, 301}, // exactly fitting counts as fitting
        {{100, 50, 100}, 100, 250},
        {{}, 320, 321},
    };
    for (const auto& c : cases) {
        auto columns = std::make_shared<Columns>(c.widths);
        auto view = makeView(c.viewWidth, columns);
        // Asked before any reload, so the width has to come from the data source and not from an
        // earlier layout. In the third case the columns are wider than the view and the plain sum
        // counts: 100 + 50 + 100 = 250.
        EXPECT_EQ(view->contentSizeWidth(), c.expected);
        view->reloadData();
        EXPECT_EQ(view->contentSize(), (ui::Size{c.expected, 80}));
        // The window is shared by all cases; without this each view would stay in it under the
        // next.
        view->removeFromSuperview();
    }
    auto lonely = std::make_shared<NQColumnView>(ui::Rect(0, 0, 200, 50)); // no data source, no delegate
    EXPECT_EQ(lonely->contentSizeWidth(), 201);
    lonely->reloadData();
    lonely->layoutIfNeeded();
    EXPECT_TRUE(lonely->subviews().empty());
}

TEST_F(ColumnViewTest, ShowsTheColumnsInSight) {
    auto columns = std::make_shared<Columns>(std::vector<float>{100, 50, 100});
    auto view = makeView(100, columns);
    view->reloadData();
    // Each origin is the sum of the widths before it: 0, then 100, then 100 + 50 = 150.
    EXPECT_EQ(view->originPointList(), (std::vector<float>{0, 100, 150}));
    view->layoutIfNeeded();
    EXPECT_EQ(shown(*view), std::vector<unsigned>{0});

    view->setContentOffset({120, 0}); // left 120, right edge 220
    view->layoutIfNeeded();
    // Column 0 ends at 100, left of the visible edge. Column 1 spans 100 to 150 and column 2 spans
    // 150 to 250, so both are cut by the range 120 to 220.
    EXPECT_EQ(view->startIndex(), 1u);
    EXPECT_EQ(view->endIndex(), 2u);
    EXPECT_EQ(shown(*view), (std::vector<unsigned>{1, 2}));
    // Frames are in content space, so scrolling by 120 does not move them.
    EXPECT_EQ(view->getOnScreenDic().at(1)->frame(), ui::Rect(100, 0, 50, 80));
    EXPECT_EQ(view->getOnScreenDic().at(2)->frame(), ui::Rect(150, 0, 100, 80));
}

TEST_F(ColumnViewTest, ScrollingSidewaysReusesColumnsAndNeverPilesUp) {
    auto columns = std::make_shared<Columns>(std::vector<float>(50, 100));
    auto view = makeView(300, columns);
    view->reloadData();
    h.clock.runUntilIdle(); // the layout pass
    EXPECT_EQ(shown(*view), (std::vector<unsigned>{0, 1, 2}));
    // Fifty columns of 100 make 5000, and a view of 300 can scroll to 4700. The step of 37 does
    // not divide 100, so the edges cut the columns at many different places.
    for (double x = 0; x <= 4700; x += 37) {
        view->setContentOffset({x, 0});
        h.clock.runUntilIdle();
        const auto indices = shown(*view);
        ASSERT_FALSE(indices.empty());
        EXPECT_EQ(indices.front(), static_cast<unsigned>(x / 100));
        // A window of 300 that is not aligned touches four columns: at 37 it reaches to 337, which
        // takes in columns 0 to 3.
        EXPECT_LE(indices.size(), 4u);
        std::size_t parked = 0;
        // Parked cells are kept in one set per reuse identifier, so the sets are summed.
        for (const auto& [identifier, set] : view->getOffScreenDic()) {
            parked += set.size();
        }
        EXPECT_LE(parked, 2u) << x;
    }
    // The limit stays at five however many of the fifty columns have passed; a view that failed to
    // reuse would make a new cell for each.
    EXPECT_LE(columns->made.size(), 5u);
    // Back to the start, by a finger this time.
    view->setContentOffset({400, 0});
    h.clock.runUntilIdle();
    h.driver.drag(*view, {450, 40}, {650, 40}); // points of the scrolled bounds
    h.clock.runUntilIdle();
    // The finger moves 200 to the right, which pulls the content back from 400 to 200; column 2
    // starts there.
    EXPECT_NEAR(view->contentOffset().x, 200, 1);
    EXPECT_EQ(shown(*view).front(), 2u);
    EXPECT_LE(columns->made.size(), 5u);
}

TEST_F(ColumnViewTest, ParkedColumnIsDequeuedOnce) {
    auto columns = std::make_shared<Columns>(std::vector<float>(10, 100));
    auto view = makeView(300, columns);
    view->reloadData();
    view->layoutIfNeeded();
    // Holds the cell itself, so that it can be recognised after the view has let go of it.
    const auto first = view->getOnScreenDic().at(0);
    // Move without the data source dequeuing: take it away for a moment.
    view->setViewDataSource(std::weak_ptr<NQColumnViewDataSource>());
    // Shows 150 to 450, so column 0 is parked. With no data source there is nobody to dequeue it
    // again during the layout.
    view->setContentOffset({150, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(view->dequeueReusableCellWithIdentifier("other"), nullptr);
    EXPECT_EQ(view->dequeueReusableCellWithIdentifier("column"), first);
    // Dequeuing takes the cell out of the pool; otherwise one cell could be handed out for two
    // columns.
    EXPECT_EQ(view->dequeueReusableCellWithIdentifier("column"), nullptr);
}

TEST_F(ColumnViewTest, ReloadDropsEveryColumn) {
    auto columns = std::make_shared<Columns>(std::vector<float>(10, 100));
    auto view = makeView(300, columns);
    view->reloadData();
    view->layoutIfNeeded();
    view->setContentOffset({500, 0});
    view->layoutIfNeeded();
    // Without a parked cell here, the check that the reload empties the pool would prove nothing.
    ASSERT_FALSE(view->getOffScreenDic().empty());
    columns->widths = {60, 60};
    view->reloadData();
    // The old cells go during the reload itself; the new ones come with the next layout.
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(view->getOnScreenDic().empty());
    EXPECT_TRUE(view->getOffScreenDic().empty());
    EXPECT_EQ(view->numberOfColumns(), 2u);
    EXPECT_EQ(view->contentSize().width, 301);
    view->setContentOffset({0, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(shown(*view), (std::vector<unsigned>{0, 1}));
}

TEST_F(ColumnViewTest, LayoutWithoutReloadAsksForItself) {
    auto columns = std::make_shared<Columns>(std::vector<float>{80, 80, 80, 80});
    auto view = makeView(200, columns);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    // No `reloadData` was called: the layout has to fetch the widths itself. The sum 4 * 80 = 320
    // exceeds 200, and column 2, from 160 to 240, is the last one in sight.
    EXPECT_EQ(view->contentSize(), (ui::Size{320, 80}));
    EXPECT_EQ(shown(*view), (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(ColumnViewTest, TouchSelectsTheColumnUnderTheFinger) {
    auto columns = std::make_shared<Columns>(std::vector<float>{100, 50, 100, 100});
    auto view = makeView(300, columns);
    view->reloadData();
    view->layoutIfNeeded();
    h.driver.tap(*view, {120, 40});
    h.driver.tap(*view, {10, 40});
    h.driver.tap(*view, {100, 40}); // the border of columns 0 and 1: neither
    EXPECT_EQ(columns->selected, (std::vector<unsigned>{1, 0}));
    view->setContentOffset({100, 0});
    view->layoutIfNeeded();
    h.driver.tap(*view, {260, 40}); // in the view's own space, which has scrolled
    // Column 3 spans 250 to 350. The point lies 160 from the visible left edge, so a view that
    // ignored the scrolling would pick column 2.
    EXPECT_EQ(columns->selected.back(), 3u);
}

TEST_F(ColumnViewTest, FollowsAnotherScrollView) {
    auto columns = std::make_shared<Columns>(std::vector<float>(10, 100));
    auto view = makeView(300, columns);
    view->reloadData();
    auto leader = std::make_shared<ui::ScrollView>(ui::Rect(0, 300, 300, 80));
    leader->setContentSize({1000, 80});
    leader->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(view));
    leader->setContentOffset({230, 0});
    // Checked without running the clock: the offset is taken over at once, and only the layout
    // waits.
    EXPECT_EQ(view->contentOffset(), (ui::Point{230, 0}));
    h.clock.runUntilIdle();
    EXPECT_EQ(shown(*view), (std::vector<unsigned>{2, 3, 4, 5}));
}

TEST_F(ColumnViewTest, ColourMarksTheChosenColumn) {
    auto columns = std::make_shared<Columns>(std::vector<float>(10, 100));
    auto view = makeView(300, columns);
    view->reloadData();
    view->layoutIfNeeded();
    const auto& on = view->getOnScreenDic();
    // The first index loses the mark and the second gets it, so the caller has to pass the column
    // chosen before.
    view->columnViewSetColorIndex(0, 1);
    EXPECT_EQ(on.at(1)->contentView()->backgroundColor(), ui::Color::redColor());
    view->columnViewSetColorIndex(1, 2);
    EXPECT_EQ(on.at(1)->contentView()->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(on.at(2)->contentView()->backgroundColor(), ui::Color::redColor());
    EXPECT_EQ(on.at(2)->frame(), ui::Rect(200, 0, 100, 80));
    view->columnViewSetColorIndex(7, 8); // neither shown: nothing happens
    EXPECT_EQ(on.size(), 3u);
    EXPECT_EQ(view->subviews().size(), 3u);
}

} // namespace
