/*
 * Exercises a vertical table whose rows each hold a sideways table, called a strip here. Grid
 * answers as both data source and delegate and records the questions and events it gets; the tests
 * change its answers, reload, then scroll or tap and compare cells, rectangles and records. An
 * index path names the strip in its section and the position along the strip in its row. A strip's
 * own offset and content length run along y although its cells run left to right on screen. The
 * row identifier is shared between matrix views, so the test that changes it has to put it back.
 */
#include "ui/NQMatrixViewEx.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using ns::IndexPath;
using ui::Point;
using ui::Rect;
using Position = ui::TableViewScrollPosition;

// Gives a cell a text that identifies it: section 1, row 2 becomes "1.2".
std::string name(IndexPath p) {
    return std::to_string(p.section) + "." + std::to_string(p.row);
}

// A grid of strips of posters 150 wide and 200 tall; records what the matrix view asks and tells.
class Grid : public NQMatrixViewExDataSource, public NQMatrixViewExDelegate {
public:
    // --- data source ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return strips; }
    // A strip listed in cellsIn gets its own count, which may be zero or negative; the others fall
    // back to the common one.
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int section) override {
        auto it = cellsIn.find(section);
        return it == cellsIn.end() ? cells : it->second;
    }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* strip, IndexPath p) override {
        // Recorded before the noCells exit, so a question answered with null still counts.
        cellsAsked.push_back(p);
        if (noCells) {
            return nullptr;
        }
        auto cell = strip->dequeueReusableCellWithIdentifier("poster");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "poster");
            // Set just once per cell, when it is made; a dequeued cell still carries the turn.
            cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2)); // upright in the strip
            ++cellsMade;
        }
        // Runs for dequeued cells too, because they still show the name of the position they held
        // before.
        cell->textLabel()->setText(name(p));
        return cell;
    }
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, IndexPath p) override {
        widthsAsked.push_back(p);
        return width;
    }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, IndexPath p) override {
        heightsAsked.push_back(p);
        return height;
    }
    void matrixCellBackgroundColorCell(NQMatrixViewEx*, ui::TableView* strip) override {
        // Counts calls to this hook; the tests take one call as one strip made.
        ++stripsMade;
        strip->setBackgroundColor(ui::Color::rgb255(223, 223, 223));
    }

    // --- delegate ---
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, IndexPath p) override { selected.push_back(p); }
    // A set keeps which tables scrolled, not how often or in what order.
    void matrixViewDidScroll(ui::ScrollView* view) override { scrolled.insert(view); }
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx*) override {
        ++scrollQuestions;
        return allowScrolled;
    }
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx*) override { return always; }
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx*) override { return showIndicator; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, IndexPath) override {
        return identifier;
    }
    std::optional<ui::Size> matrixViewIndictorViewSizeInIndex() override { return indicatorSize; }

    // The answers below are plain fields that tests change between loads; a new value shows only
    // once the matrix view asks again.
    int strips = 20;
    int cells = 30;
    std::map<int, int> cellsIn; // strips with another count
    double width = 150;
    double height = 200;
    bool noCells = false;
    // No value means the question goes unanswered, which the matrix view treats differently from
    // an answer of false.
    std::optional<bool> allowScrolled;
    std::optional<bool> always;
    bool showIndicator = true;
    std::optional<std::string> identifier;
    std::optional<ui::Size> indicatorSize;

    // These lists keep growing over reloads and are not cleared by Grid itself.
    std::vector<IndexPath> cellsAsked, widthsAsked, heightsAsked, selected;
    std::set<ui::ScrollView*> scrolled;
    int cellsMade = 0;
    int stripsMade = 0;
    int scrollQuestions = 0;
};

// Records the scroll delegate's events by table.
class ScrollLog : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ui::ScrollView* v) override { log.push_back({"scroll", v}); }
    void scrollViewWillBeginDragging(ui::ScrollView* v) override { log.push_back({"begin", v}); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* v, bool) override { log.push_back({"end", v}); }
    std::vector<std::pair<std::string, ui::ScrollView*>> log;
};

// The view is 1024 by 768 and cells are 150 by 200, so an unscrolled matrix shows 4 strips (768 /
// 200 = 3.84) and 7 cells in each (1024 / 150 = 6.83), the last ones cut off. Many expected
// numbers below rest on this.
class NQMatrixViewExTest : public ::testing::Test {
protected:
    NQMatrixViewExTest() {
        matrix->setMatrixDataSource(grid);
        matrix->setMatrixDelegate(grid);
        window->addSubview(matrix);
    }

    // The layout pass follows the reload at once, so rows and strips can be looked up without
    // waiting for a frame.
    void load() {
        matrix->reloadData();
        matrix->layoutIfNeeded();
    }
    // A cell's rectangle on screen.
    static Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
    // A missing cell yields a readable text, so a failed lookup ends in a failed comparison
    // instead of a null dereference.
    static std::string text(const std::shared_ptr<ui::TableViewCell>& cell) {
        return cell ? cell->textLabel()->text() : "(none)";
    }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    // Members are initialised in declaration order, so the window has to stay above the driver
    // that takes it.
    ui::TestDriver driver{window};
    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
    std::shared_ptr<NQMatrixViewEx> matrix = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
};

TEST_F(NQMatrixViewExTest, StripsAskTheDataSourceAndShowTheirCellsLeftToRight) {
    load();
    EXPECT_EQ(matrix->rowNumber(), 20);
    EXPECT_EQ(matrix->numberOfSections(), 20);
    EXPECT_EQ(matrix->cellWidth(), 150);
    EXPECT_EQ(matrix->cellHeight(), 200);
    EXPECT_EQ(matrix->visibleCells().size(), 4u); // 768 / 200
    EXPECT_EQ(grid->stripsMade, 4);

    for (int s = 0; s < 4; ++s) {
        auto strip = matrix->sectionTableAtSection(s);
        ASSERT_TRUE(strip) << s;
        EXPECT_EQ(strip->tag(), 1000);
        EXPECT_EQ(strip->horizontalRowNumber(), s);
        // Each strip is a section of the outer table with its cell at row 0, and the strip is a
        // direct child of that cell.
        EXPECT_EQ(strip->superview(), matrix->cellForRowAtIndexPath({s, 0}));
        EXPECT_EQ(onScreen(*strip), Rect(0, 200.0 * s, 1024, 200));
        EXPECT_EQ(matrix->numberOfColumnsInSection(s), 30);
    }
    // Strip 4 would start at y 800, below the 768 visible points, so it has no table yet.
    EXPECT_FALSE(matrix->sectionTableAtSection(4));
    // The data source would say 30, but a strip that is not on screen reports 0.
    EXPECT_EQ(matrix->numberOfColumnsInSection(10), 0);

    auto cell = matrix->matrixCellForRowAtIndexPath({1, 2});
    EXPECT_EQ(text(cell), "1.2");
    // Position 2 starts at 2 * 150 = 300 and strip 1 at 1 * 200 = 200.
    EXPECT_EQ(onScreen(*cell), Rect(300, 200, 150, 200));
    EXPECT_EQ(cell->bounds().size, (ui::Size{150, 200})); // upright
    EXPECT_EQ(matrix->indexPathForMatrixCell(cell.get()), (IndexPath{1, 2}));
    EXPECT_EQ(text(matrix->matrixCellForRowAtIndexPath({3, 6})), "3.6"); // partly on screen
    // In turn: starts at x 1050, just off screen; past the strip's 30 cells; strip off screen; no
    // such strip; negative position.
    for (IndexPath p : {IndexPath{1, 7}, IndexPath{1, 30}, IndexPath{10, 0}, IndexPath{25, 0}, IndexPath{1, -1}}) {
        EXPECT_FALSE(matrix->matrixCellForRowAtIndexPath(p)) << name(p);
    }

    auto all = matrix->visibleMatrixCells();
    ASSERT_EQ(all.size(), 4u * 7);
    // The list runs strip by strip, then left to right: index 9 is 9 / 7 = 1 and 9 % 7 = 2, so
    // "1.2".
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(text(all[i]), name({int(i / 7), int(i % 7)}));
    }

    // Positions run in `row`, strips in `section`; strip heights are asked with row 0.
    for (IndexPath p : grid->cellsAsked) {
        EXPECT_TRUE(p.section < 4 && p.row < 7) << name(p);
    }
    for (IndexPath p : grid->heightsAsked) {
        EXPECT_EQ(p.row, 0);
    }
    // A strip on screen asks the width of even its last, hidden cell, while strip 19, not made
    // yet, asks for none.
    EXPECT_EQ(std::set<IndexPath>(grid->widthsAsked.begin(), grid->widthsAsked.end()).count({19, 29}), 0u);
    EXPECT_EQ(std::set<IndexPath>(grid->widthsAsked.begin(), grid->widthsAsked.end()).count({3, 29}), 1u);
}

TEST_F(NQMatrixViewExTest, ScrollingThroughTwentyStripsReusesRowsAndCells) {
    load();
    const double bottom = matrix->maximumContentOffset().y;
    EXPECT_EQ(bottom, 20 * 200 - 768);
    // Steps of 90 are shorter than a strip, so each strip is met at several offsets. The last step
    // stops at 3150, short of the bottom at 3232, hence the explicit move after the loop.
    for (double y = 0; y <= bottom; y += 90) {
        matrix->setContentOffset({0, y});
        // Every strip on screen shows its own cells, never those of the strip its row held before.
        for (const auto& row : matrix->visibleCells()) {
            const int s = matrix->indexPathForCell(row.get())->section;
            auto strip = matrix->sectionTableAtSection(s);
            ASSERT_TRUE(strip);
            EXPECT_FALSE(strip->isHidden());
            EXPECT_EQ(strip->horizontalRowNumber(), s);
            for (const auto& cell : strip->visibleCells()) {
                EXPECT_EQ(text(cell).substr(0, text(cell).find('.')), std::to_string(s)) << y;
            }
        }
    }
    matrix->setContentOffset({0, bottom});
    EXPECT_EQ(text(matrix->matrixCellForRowAtIndexPath({19, 0})), "19.0");
    // Sideways through the last strip.
    auto strip = matrix->sectionTableAtSection(19);
    // The strip is 30 * 150 = 4500 long, so its largest offset is 3476. The last step, 3430, shows
    // up to 4454 and so reaches cell 29, which starts at 4350.
    for (double x = 0; x <= strip->maximumContentOffset().y; x += 70) {
        strip->setContentOffset({0, x});
    }
    EXPECT_EQ(text(matrix->matrixCellForRowAtIndexPath({19, 29})), "19.29");

    EXPECT_LE(grid->stripsMade, 5); // at most five strips show at once
    // A strip shows at most 8 cells at once, for example x 100 to 1124 touches positions 0 to 7;
    // the bound leaves room for one strip beyond five.
    EXPECT_LE(grid->cellsMade, 6 * 8);
}

TEST_F(NQMatrixViewExTest, AReusedRowStartsItsStripAtTheFirstCell) {
    load();
    matrix->sectionTableAtSection(0)->setContentOffset({0, 700});
    matrix->setContentOffset({0, 10 * 200}); // strip 0's row leaves the screen and comes back for a later strip
    for (const auto& row : matrix->visibleCells()) {
        const int s = matrix->indexPathForCell(row.get())->section;
        auto strip = matrix->sectionTableAtSection(s);
        ASSERT_TRUE(strip);
        // Without a reset, the row that held strip 0 would bring its offset of 700 along to the
        // new strip.
        EXPECT_EQ(strip->contentOffset(), (Point{0, 0})) << s;
        EXPECT_EQ(text(strip->visibleCells()[0]), std::to_string(s) + ".0");
    }
}

TEST_F(NQMatrixViewExTest, EmptyAndNegativeAnswersCountAsZero) {
    matrix->setFlagNoDataTips(true);
    for (int strips : {0, -3}) {
        grid->strips = strips;
        load();
        EXPECT_EQ(matrix->rowNumber(), 0);
        EXPECT_EQ(matrix->numberOfSections(), 0);
        EXPECT_FALSE(matrix->viewNoData()->isHidden()) << strips;
    }

    grid->strips = 3;
    // Strip 0 is not listed and keeps its 30 cells, so the table as a whole is not empty.
    grid->cellsIn = {{1, 0}, {2, -5}};
    load();
    EXPECT_TRUE(matrix->viewNoData()->isHidden());
    EXPECT_EQ(matrix->numberOfColumnsInSection(1), 0);
    EXPECT_EQ(matrix->numberOfColumnsInSection(2), 0);
    EXPECT_EQ(matrix->rectForRowAtIndexPath({1, 0}).size.height, 200); // the strip keeps its height

    grid->width = -10;
    load();
    EXPECT_EQ(matrix->cellWidth(), 0);
    // The strip's length lies along its own y axis, so zero-wide cells give a content height of 0.
    EXPECT_EQ(matrix->sectionTableAtSection(0)->contentSize().height, 0);
    grid->height = -20;
    load();
    EXPECT_EQ(matrix->cellHeight(), 0);
    EXPECT_EQ(matrix->contentSize().height, 0);

    // No cell from the data source: a blank one stands in, reused like any other.
    grid->width = 150;
    grid->height = 200;
    grid->cellsIn.clear();
    grid->noCells = true;
    // A new matrix view holds no cells from the earlier loads, so the blank ones cannot be
    // mistaken for posters waiting for reuse.
    matrix = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
    matrix->setMatrixDataSource(grid);
    window->addSubview(matrix);
    load();
    auto strip = matrix->sectionTableAtSection(0);
    ASSERT_EQ(strip->visibleCells().size(), 7u);
    // Holding the old cells keeps them alive, so a newly made cell cannot land on a freed address
    // and pass as a reused one.
    const auto before = strip->visibleCells();
    strip->reloadData();
    std::set<ui::TableViewCell*> same;
    for (const auto& c : before) {
        same.insert(c.get());
    }
    for (const auto& c : strip->visibleCells()) {
        EXPECT_TRUE(same.count(c.get()));
    }
}

TEST_F(NQMatrixViewExTest, SelectionTellsTheDelegateAndTheIndicatorFollowsTheCell) {
    auto indicator = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
    matrix->setViewIndicator(indicator);
    ASSERT_TRUE(matrix->backgroundView());
    EXPECT_EQ(indicator->superview(), matrix->backgroundView());
    EXPECT_TRUE(indicator->isHidden());
    matrix->setEdgeIndicator({5, 10, 5, 10});
    load();

    // The first scroll event places it under the first cell.
    EXPECT_TRUE(indicator->isHidden());
    matrix->setContentOffset({0, 10});
    EXPECT_FALSE(indicator->isHidden());
    // At offset 10 the first cell is at (0, -10), 150 by 200. The insets of 5 above and below and
    // 10 on either side give x 10, y -5, width 130 and height 190.
    EXPECT_EQ(indicator->frame(), Rect(10, -5, 130, 190));
    matrix->setContentOffset({0, 0});

    driver.tap({375, 300}); // strip 1, position 2
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{1, 2}}));
    // The column number holds the strip and the row number the position along it, the reverse of
    // what a grid suggests.
    EXPECT_EQ(matrix->selectedColumnNumber(), 1);
    EXPECT_EQ(matrix->selectedRowNumber(), 2);
    EXPECT_EQ(indicator->frame(), Rect(310, 205, 130, 190));
    auto first = matrix->matrixCellForRowAtIndexPath({1, 2});
    EXPECT_TRUE(first->isSelected());

    driver.tap({75, 100}); // strip 0, position 0: the old cell is let go
    driver.tap({75, 100}); // the same cell again is reported again
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{1, 2}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(indicator->frame(), Rect(10, 5, 130, 190));

    // Scrolling either way keeps it under its cell.
    matrix->sectionTableAtSection(0)->setContentOffset({0, 60});
    // The strip moved 60 to the left, so x goes from 10 to 10 - 60 = -50; y is untouched.
    EXPECT_EQ(indicator->frame(), Rect(-50, 5, 130, 190));
    matrix->setContentOffset({0, 50});
    EXPECT_EQ(indicator->frame(), Rect(-50, -45, 130, 190));

    // A fixed size rests centred on the bottom of the inset cell.
    grid->indicatorSize = ui::Size{40, 6};
    // Changing the answer moves nothing by itself; this call makes the indicator take the new size
    // without a scroll.
    matrix->slipToCurrentSelectIndexPathWithAnimated(false);
    // The inset cell is 130 by 190, so centring gives (130 - 40) / 2 = 45 and resting on the
    // bottom gives 190 - 6 = 184.
    EXPECT_EQ(indicator->frame(), Rect(-50 + 45, -45 + 184, 40, 6));

    // A selection beyond its strip's cells (the data changed) leaves it where it was.
    const Rect kept = indicator->frame();
    grid->cellsIn = {{0, 0}};
    matrix->reloadData();
    // A scroll normally moves the indicator, so this is the event that has to leave it alone now
    // that strip 0 is empty.
    matrix->setContentOffset({0, 20});
    EXPECT_EQ(indicator->frame(), kept);

    // A new indicator replaces the old one in the background.
    auto other = std::make_shared<ui::View>();
    matrix->setViewIndicator(other);
    EXPECT_FALSE(indicator->superview());
    EXPECT_EQ(other->superview(), matrix->backgroundView());
}

TEST_F(NQMatrixViewExTest, RectForMatrixRowIsInTheOuterContentAndZeroOffScreen) {
    load();
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({1, 2}), Rect(300, 200, 150, 200));
    matrix->sectionTableAtSection(1)->setContentOffset({0, 100});
    // The strip's own offset counts: 300 - 100 = 200.
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({1, 2}), Rect(200, 200, 150, 200));
    matrix->setContentOffset({0, 150});
    // Scrolling the outer table changes nothing, since y is measured in its content and not on
    // screen.
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({1, 2}), Rect(200, 200, 150, 200));
    // Offset 150 shows y 150 to 918, so strip 4 at 800 is on screen. That is enough: position 29
    // gets a rectangle although the cell itself is far to the right.
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({4, 29}), Rect(29 * 150, 800, 150, 200));
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({10, 0}), Rect::zero());
    matrix->setContentOffset({0, 250});
    // Strip 0 ends at y 200, above the new offset of 250.
    EXPECT_EQ(matrix->rectForMatrixRowAtIndexPath({0, 1}), Rect::zero());
}

TEST_F(NQMatrixViewExTest, ScrollOperationsReachOnlyStripsOnScreen) {
    load();
    matrix->scrollToMatrixCellAtIndexPath({2, 10});
    EXPECT_EQ(matrix->contentOffset(), (Point{0, 400}));
    // Position 10 starts at 10 * 150 = 1500, which becomes the strip's left edge.
    EXPECT_EQ(matrix->sectionTableAtSection(2)->contentOffset(), (Point{0, 1500}));
    EXPECT_EQ(onScreen(*matrix->matrixCellForRowAtIndexPath({2, 10})), Rect(0, 0, 150, 200));

    // Beyond the data, beyond the strip, or a strip off screen: nothing moves.
    for (IndexPath p : {IndexPath{25, 0}, IndexPath{-1, 0}, IndexPath{3, 40}, IndexPath{10, 3}}) {
        matrix->scrollToMatrixCellAtIndexPath(p);
        EXPECT_EQ(matrix->contentOffset(), (Point{0, 400})) << name(p);
    }

    // The first position places the strip in the outer table, the second places the cell within
    // its strip.
    matrix->scrollToMatrixCellAtIndexPath({3, 20}, Position::Bottom, Position::Middle, true);
    EXPECT_EQ(matrix->contentOffset(), (Point{0, 800 - 768}));
    // The cell's middle, 3075, goes to the middle of the 1024-wide strip: 3075 - 512 = 2563. Both
    // offsets already read as their targets before the clock moves.
    EXPECT_EQ(matrix->sectionTableAtSection(3)->contentOffset(), (Point{0, 20 * 150 + 75 - 512}));
    clock.advance(0.5);
    // With the animation run out, x is 3000 - 2563 = 437 and y is 600 - 32 = 568.
    EXPECT_EQ(onScreen(*matrix->matrixCellForRowAtIndexPath({3, 20})), Rect(437, 568, 150, 200));
}

TEST_F(NQMatrixViewExTest, DelegateQuestionsShapeEachStripOnceWhenItIsMade) {
    // The first three fields are the delegate's answers, the last two what the strip should then
    // do.
    struct Case {
        std::optional<bool> allowScrolled;
        std::optional<bool> always;
        bool indicator;
        bool scrolls;
        bool bounces;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true, true}, // the platform's strip as it is
        {false, std::nullopt, true, false, true},
        {false, false, false, true, false}, // answering the second question at all lets strips scroll
        {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        grid->allowScrolled = c.allowScrolled;
        grid->always = c.always;
        grid->showIndicator = c.indicator;
        // Strips keep the answers they were made with, so each case needs a new matrix view.
        matrix = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
        matrix->setMatrixDataSource(grid);
        matrix->setMatrixDelegate(grid);
        load();
        auto strip = matrix->sectionTableAtSection(0);
        EXPECT_EQ(strip->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(strip->alwaysBounceVertical(), c.bounces);
        EXPECT_EQ(strip->showsVerticalScrollIndicator(), c.indicator);
        EXPECT_FALSE(strip->showsHorizontalScrollIndicator());
        EXPECT_EQ(strip->scrollIndicatorInsets(), (ui::EdgeInsets{0, 0, 0, 192}));
        EXPECT_EQ(strip->backgroundColor(), ui::Color::rgb255(223, 223, 223));
    }

    // Asked per strip made, not per reuse.
    grid->scrollQuestions = 0;
    grid->stripsMade = 0;
    for (double y = 0; y <= matrix->maximumContentOffset().y; y += 100) {
        matrix->setContentOffset({0, y});
    }
    // Offset 100 shows y 100 to 868 and needs a fifth strip, so the counts are not just both zero.
    EXPECT_EQ(grid->scrollQuestions, grid->stripsMade);

    // The delegate names the rows' identifier; it stays for matrix views whose delegate does not.
    grid->identifier = "posterStrip";
    matrix = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
    matrix->setMatrixDataSource(grid);
    matrix->setMatrixDelegate(grid);
    load();
    EXPECT_EQ(matrix->cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "posterStrip");
    // This one gets no delegate, so the identifier it uses can only come from what the other
    // matrix view left behind.
    auto quiet = ns::make<NQMatrixViewEx>(Rect(0, 0, 1024, 768));
    quiet->setMatrixDataSource(grid);
    quiet->reloadData();
    EXPECT_EQ(quiet->cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "posterStrip");
    grid->identifier = NQMatrixViewEx::kDefaultSectionIdentifier; // back, for the other cases
    // The identifier outlives the matrix views; the reload makes the delegate hand over the
    // default again, or later tests would see "posterStrip".
    load();
    EXPECT_EQ(NQMatrixViewEx::sectionIdentifier(), "horizontalTable");
}

TEST_F(NQMatrixViewExTest, ScrollEventsOfEveryTableReachTheDelegates) {
    auto log = std::make_shared<ScrollLog>();
    matrix->setScrollDelegate(log);
    load();
    auto strip = matrix->sectionTableAtSection(0);
    // Loading may already have reported scrolls, so both records start empty here.
    grid->scrolled.clear();
    log->log.clear();

    matrix->setContentOffset({0, 30});
    driver.drag({700, 100}, {300, 100}, 10); // sideways over strip 0
    EXPECT_EQ(grid->scrolled, (std::set<ui::ScrollView*>{matrix.get(), strip.get()}));
    std::vector<std::string> stripEvents;
    for (const auto& [event, view] : log->log) {
        // Repeats in a row are folded into one: begin, scroll, scroll, end becomes begin, scroll,
        // end, whatever number of moves the drag makes.
        if (view == strip.get() && (stripEvents.empty() || stripEvents.back() != event)) {
            stripEvents.push_back(event);
        }
    }
    EXPECT_EQ(stripEvents, (std::vector<std::string>{"begin", "scroll", "end"}));
    EXPECT_EQ(log->log.front(), (std::pair<std::string, ui::ScrollView*>{"scroll", matrix.get()}));
    EXPECT_EQ(matrix->contentOffset(), (Point{0, 30})); // the outer table did not move sideways
}

} // namespace
