/*
 * Tests the table view end to end: which rows it asks its data source for, how it recycles cells,
 * and how taps, drags, swipes and pulls reach its delegate. Rows plays data source and delegate at
 * once and records the questions it gets, so a test compares those records with row geometry at
 * the automatic height of 44. Tests change the row counts in Rows first and then tell the table
 * about the change. Gestures go through a driver on a test window, and animations and flings run
 * on a manual clock, so a test must advance it before looking at a final state. Strip and Outer
 * build nested, turned tables to check that layout and drags follow each table's own axis.
 */
#include "platform/uikit/TableView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CellFactory.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RefreshTableHeaderView.h"
#include "platform/uikit/TableViewController.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using ns::IndexPath;
using ui::Point;
using ui::Rect;
using ui::TableView;
using ui::TableViewCell;
using Position = ui::TableViewScrollPosition;
using Paths = std::vector<IndexPath>;

// Rows per section as a vector; counts what the table asks and when.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // One entry per section: {1000} is a single section of 1000 rows, {5, 5} two sections of five.
    // Inside the initializer the name means the parameter, not the member.
    explicit Rows(std::vector<int> counts) : counts(std::move(counts)) {}

    int numberOfSectionsInTableView(TableView*) override { return int(counts.size()); }
    // The index is not checked, so the table must ask only for sections below the count returned
    // above.
    int tableViewNumberOfRowsInSection(TableView*, int section) override { return counts[section]; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* t, IndexPath path) override {
        // Logged before the pool is tried, so this counts reused cells too, while cellsMade counts
        // only the newly built ones. Comparing the two shows how much was recycled.
        cellsAsked.push_back(path);
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Default, "row");
            ++cellsMade;
        }
        // Set on each request, because a dequeued cell may still carry the text of another row.
        // The text is the path at the time of asking, so it does not follow when rows above are
        // deleted; the swipe test uses that to tell which cells stayed.
        cell->textLabel()->setText(std::to_string(path.section) + "." + std::to_string(path.row));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int section) override {
        // Without a title the section gets no header and its rows start right at the section's
        // top, which the plain row arithmetic in most tests counts on.
        if (!titled) {
            return std::nullopt;
        }
        return "S" + std::to_string(section);
    }
    bool tableViewCanEditRowAtIndexPath(TableView*, IndexPath) override { return editable; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView* t, ui::TableViewCellEditingStyle,
                                                      IndexPath path) override {
        log.push_back("commit " + text(path));
        // The model shrinks before the table hears of it, so a count asked for during the deletion
        // is already the new one.
        --counts[path.section];
        t->deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Automatic);
    }

    double tableViewHeightForRowAtIndexPath(TableView*, IndexPath path) override {
        ++heightsAsked;
        // With no heights given the table uses its automatic height. Otherwise the list repeats
        // down the section: with {50, 80}, row 3 gets 80. The empty check also keeps the modulo
        // from dividing by zero.
        return heights.empty() ? ui::kTableViewAutomaticDimension : heights[path.row % heights.size()];
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView*, TableViewCell*, IndexPath path) override {
        displayed.push_back(path);
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, IndexPath path) override {
        log.push_back("willSelect " + text(path));
        // Compares the row alone, so the refusal holds in each section. The call is logged first,
        // which is why a refused tap still leaves a willSelect entry.
        if (refuseRow && *refuseRow == path.row) {
            return std::nullopt;
        }
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, IndexPath path) override {
        log.push_back("didSelect " + text(path));
    }
    void tableViewDidDeselectRowAtIndexPath(TableView*, IndexPath path) override {
        log.push_back("didDeselect " + text(path));
    }
    // The refresh header does not listen to the table by itself; it learns of scrolling and of the
    // release only because the table's delegate passes both on.
    void scrollViewDidScroll(ui::ScrollView* s) override {
        if (refresh) {
            refresh->refreshScrollViewDidScroll(s);
        }
    }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* s, bool) override {
        if (refresh) {
            refresh->refreshScrollViewDidEndDragging(s);
        }
    }

    static std::string text(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

    // Tests edit this directly and must follow each change with the matching insert, delete or
    // reload on the table.
    std::vector<int> counts;
    std::vector<double> heights;
    bool titled = false;
    bool editable = false;
    std::optional<int> refuseRow;
    Paths cellsAsked;
    Paths displayed;
    int cellsMade = 0;
    int heightsAsked = 0;
    std::vector<std::string> log;
    // Not owned: the test that sets it has to keep the header alive while the table can still
    // scroll. Null means scrolling is not passed on.
    ui::RefreshTableHeaderView* refresh = nullptr;
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768)); }

    // Leaves loading to the caller, so a test can set up rows or header views before its first
    // reloadData. The caller also keeps its own reference to rows for as long as the table is
    // used. The default height of 400 holds nine whole rows of 44 and part of a tenth.
    std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows, Rect frame = Rect(0, 0, 320, 400)) {
        auto table = std::make_shared<TableView>(frame);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        return table;
    }
    ui::TestDriver& driver() {
        // A new driver for each gesture, built on the window that SetUp made, so nothing held in
        // the driver carries over from the gesture before.
        drive = ui::TestDriver(window);
        return drive;
    }
    static std::vector<std::string> texts(const TableView& t) {
        std::vector<std::string> out;
        for (auto& cell : t.visibleCells()) {
            out.push_back(cell->textLabel()->text());
        }
        return out;
    }

    // Declared first, so it is in place before the window and the driver are constructed and goes
    // away after both.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    // Member initializers run before SetUp, when there is no window yet; driver() replaces this
    // one before it is used.
    ui::TestDriver drive{nullptr};
};

TEST_F(TableViewTest, ReloadAsksEveryHeightButCellsForVisibleRowsOnly) {
    auto rows = std::make_shared<Rows>(std::vector<int>{1000});
    auto table = makeTable(rows);
    table->reloadData();
    // An exact count: the total height needs the height of each row, but asking twice for one
    // would fail here.
    EXPECT_EQ(rows->heightsAsked, 1000);
    EXPECT_EQ(table->contentSize(), (ui::Size{320, 44000}));
    // 400 / 44: rows 0..9 meet the bounds.
    EXPECT_EQ(rows->cellsAsked.size(), 10u);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 9}));
    // Each cell asked for is announced once through willDisplay, in the same order.
    EXPECT_EQ(rows->displayed, rows->cellsAsked);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9})->frame(), Rect(0, 396, 320, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr); // off screen

    // With a header view the rows start below it.
    auto header = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    table->setTableHeaderView(header);
    // The header view adds its height of 100 to the 44000 of the rows. Its width is stretched to
    // the table's 320 while its height is kept.
    EXPECT_EQ(table->contentSize().height, 44100);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 100, 320, 44));
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 100));
    // Points are in content coordinates: 150 lies 50 below the start of the rows, and 50 / 44
    // gives row 1. A point inside the header view belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 150}), (IndexPath{0, 1}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 50}), std::nullopt);
}

TEST_F(TableViewTest, ScrollingAThousandRowsNeverMakesMoreThanAScreenfulPlusOne) {
    auto rows = std::make_shared<Rows>(std::vector<int>{1000});
    auto table = makeTable(rows);
    table->reloadData();
    // 400 / 44 rounds up to 10. An eleventh row shows when both ends are cut: at offset 41 the
    // bounds end at 441, just inside row 10, while row 0 still shows its last 3 points.
    const std::size_t screenful = std::size_t(std::ceil(400.0 / 44));
    // Since 7 and 44 share no factor, the steps pass through each alignment of rows to the bounds,
    // including the few that need eleven rows.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 7) {
        table->setContentOffset({0, y});
        ASSERT_LE(table->visibleCells().size(), screenful + 1) << y;
        // Every visible row has its cell, and the cells are where their rows are.
        for (auto& path : table->indexPathsForVisibleRows()) {
            ASSERT_EQ(table->cellForRowAtIndexPath(path)->frame(), table->rectForRowAtIndexPath(path));
        }
    }
    // However far the table scrolled, eleven cells served all thousand rows; the others came out
    // of the pool.
    EXPECT_LE(rows->cellsMade, int(screenful + 1));
    EXPECT_EQ(texts(*table).back(), "0.999");

    // Drags and flings fill in rows the same way.
    driver().drag({100, 100}, {100, 300}, 10, 2000);
    clock.advance(10);
    EXPECT_LE(rows->cellsMade, int(screenful + 1));
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible, table->indexPathsForRowsInRect(table->bounds()));
}

TEST_F(TableViewTest, CellsLeavingTheBoundsAreReusedByIdentifier) {
    auto rows = std::make_shared<Rows>(std::vector<int>{100});
    auto table = makeTable(rows);
    table->reloadData();
    auto first = table->cellForRowAtIndexPath({0, 0});
    first->setSelected(true);
    // Row 0 ends exactly at 44, and touching the edge does not count as visible. Its cell has to
    // be pooled before row 10 is asked for, or an eleventh cell would be made.
    table->setContentOffset({0, 44}); // row 0 leaves, row 10 enters
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), first); // the same object, prepared for reuse
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(first->textLabel()->text(), "0.10");
    EXPECT_EQ(table->indexPathForCell(first.get()), (IndexPath{0, 10}));
    EXPECT_EQ(rows->cellsMade, 10);

    // A reload pools every cell and takes them back.
    auto before = table->visibleCells();
    table->reloadData();
    auto after = table->visibleCells();
    // Compared as sets because the pool may hand the same cells out in another order.
    std::set<TableViewCell*> a, b;
    for (auto& c : before) {
        a.insert(c.get());
    }
    for (auto& c : after) {
        b.insert(c.get());
    }
    EXPECT_EQ(a, b);
    // Pooled cells are handed out only under their own identifier.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("other"), nullptr);
}

TEST_F(TableViewTest, InsertingAndDeletingRowsAndSectionsKeepsCellsWithTheirRows) {
    auto rows = std::make_shared<Rows>(std::vector<int>{5, 5});
    auto table = makeTable(rows);
    table->reloadData();
    // Ten rows of 44 reach 440 and the bounds end at 400, so all rows of both sections have cells
    // here and both lookups find one.
    auto third = table->cellForRowAtIndexPath({0, 3});
    auto secondSection = table->cellForRowAtIndexPath({1, 0});

    rows->counts[0] = 4;
    // Row 3 moves up to row 2 and keeps its cell object, now at 2 * 44 = 88.
    table->deleteRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), third);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame().origin.y, 88);
    EXPECT_EQ(table->contentSize().height, 9 * 44);

    rows->counts[0] = 6;
    rows->cellsAsked.clear();
    table->beginUpdates();
    // The paths name the rows as they are after the update: the two new rows become 0 and 1 and
    // push the followed cell from row 2 to row 4.
    table->insertRowsAtIndexPaths({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Automatic);
    table->endUpdates();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), third);
    EXPECT_EQ(rows->cellsAsked, (Paths{{0, 0}, {0, 1}})); // only the new rows
    EXPECT_EQ(texts(*table).front(), "0.0");

    rows->counts = {5};
    // Section 1 becomes section 0, and its first row keeps the cell it had.
    table->deleteSections({0}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), secondSection);

    rows->counts = {2, 5};
    table->insertSections({0}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), secondSection);
    // Two new rows of 44 lie above it, so the section starts at 88 and its five rows make 220.
    EXPECT_EQ(table->rectForSection(1), Rect(0, 88, 320, 220));

    // Reloading a row asks for its cell again.
    rows->cellsAsked.clear();
    table->reloadRowsAtIndexPaths({{1, 0}}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(rows->cellsAsked, (Paths{{1, 0}}));
}

// start matters most for Position::None, where the result depends on which side of the bounds the
// row lies.
struct ScrollCase {
    int row;
    Position position;
    double start;
    double expected;
};

TEST_F(TableViewTest, ScrollToRowPositions) {
    auto rows = std::make_shared<Rows>(std::vector<int>{100});
    auto table = makeTable(rows);
    table->reloadData();
    // Row 50 spans 2200 to 2244 in bounds 400 high. Top gives 2200, Middle 2200 - (400 - 44) / 2 =
    // 2022, Bottom 2244 - 400 = 1844. None moves as little as possible: up to the bottom edge from
    // 0, back to the top edge from 3000, and not at all from 2100. The last two cases are clamped:
    // row 99 would start at 4356 but the largest offset is 4400 - 400, and row 0 at the bottom
    // would need -356.
    const ScrollCase cases[] = {
        {50, Position::Top, 0, 2200},  {50, Position::Middle, 0, 2022},  {50, Position::Bottom, 0, 1844},
        {50, Position::None, 0, 1844}, {50, Position::None, 3000, 2200}, {50, Position::None, 2100, 2100},
        {99, Position::Top, 0, 4000},  {0, Position::Bottom, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(int(c.position)) + " from " +
                     std::to_string(c.start));
        table->setContentOffset({0, c.start});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected);
        // The cell must be there as soon as the call returns, without waiting for a later layout.
        EXPECT_NE(table->cellForRowAtIndexPath({0, c.row}), nullptr);
    }
    // A row that does not exist leaves the offset alone.
    table->scrollToRowAtIndexPath({0, 100}, Position::Top, false);
    table->scrollToRowAtIndexPath({1, 0}, Position::Top, false);
    // The last case ended at 0, so that is the offset to be kept. A row clamped into range instead
    // would have scrolled to 4000.
    EXPECT_EQ(table->contentOffset().y, 0);
    // Animated: set at once, the animation ends 0.3 s later.
    table->scrollToRowAtIndexPath({0, 10}, Position::Top, true);
    EXPECT_EQ(table->contentOffset().y, 440);
}

TEST_F(TableViewTest, TapSelectsThroughTheDelegateAndCodeSelectsQuietly) {
    auto rows = std::make_shared<Rows>(std::vector<int>{20});
    auto table = makeTable(rows);
    table->reloadData();
    driver().tap({100, 50}); // row 1
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 0.1", "didSelect 0.1"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isHighlighted());

    rows->log.clear();
    driver().tap({100, 100}); // row 2
    // The old row is deselected only after willSelect has had its say, because a refusal must
    // leave the earlier selection alone.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 0.2", "didDeselect 0.1", "didSelect 0.2"}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // A refused row is not selected; a drag selects nothing; code calls no delegate.
    rows->log.clear();
    rows->refuseRow = 3;
    driver().tap({100, 140});
    // The log ends at willSelect: no didSelect for row 3 and no didDeselect for row 2.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 0.3"}));
    rows->log.clear();
    driver().drag({100, 300}, {100, 200}, 10);
    EXPECT_TRUE(rows->log.empty());
    table->selectRowAtIndexPath(IndexPath{0, 5}, false, Position::None);
    table->deselectRowAtIndexPath({0, 5}, false);
    EXPECT_TRUE(rows->log.empty());
    // A tap that stops a fling only stops it.
    driver().drag({100, 300}, {100, 200}, 5, 1500);
    // Short enough to catch the fling still running; the assertion below guards the rest of the
    // check against a fling that ended early.
    clock.advance(0.05);
    ASSERT_TRUE(table->isDecelerating());
    driver().tap({100, 200});
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_TRUE(rows->log.empty());
    driver().tap({100, 200}); // the next one selects
    // willSelect and didSelect, with no didDeselect, since the deselection in code above left no
    // row selected.
    EXPECT_EQ(rows->log.size(), 2u);
    rows->log.clear();
    table->setAllowsSelection(false);
    table->setContentOffset({0, 0});
    driver().tap({100, 50});
    // With selection off not even willSelect is called.
    EXPECT_TRUE(rows->log.empty());
}

TEST_F(TableViewTest, PlainHeadersStickWhileTheirSectionShows) {
    auto rows = std::make_shared<Rows>(std::vector<int>{10, 10});
    rows->titled = true;
    auto table = makeTable(rows);
    table->reloadData();
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
    // Section 0 takes 22 for its header and 10 * 44 for its rows, so the next header starts at
    // 462.
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 462, 320, 22));
    EXPECT_EQ(table->contentSize().height, 2 * (22 + 440));

    // Finds the header one point below the given content y and returns its text with the y of the
    // view holding the label. It climbs from the hit view because the hit may be the header or
    // something inside it. Row labels start with a digit, so the 'S' tells a header from a cell.
    auto headerLabel = [&](double y) -> std::pair<std::string, double> {
        auto hit = table->hitTest({5, y + 1}, nullptr);
        for (auto* v = hit.get(); v; v = v->superviewPointer()) {
            for (auto& sub : v->subviews()) {
                if (auto l = std::dynamic_pointer_cast<ui::Label>(sub); l && l->text()[0] == 'S') {
                    return {l->text(), v->frame().origin.y};
                }
            }
        }
        return {"", 0};
    };
    table->setContentOffset({0, 100});
    EXPECT_EQ(headerLabel(100), (std::pair<std::string, double>{"S0", 100}));
    // Pushed up by the end of its section, then replaced by the next one.
    table->setContentOffset({0, 450});
    // The section ends at 462, so its header of 22 cannot start below 440 and is already 10 points
    // above the top of the bounds.
    EXPECT_EQ(headerLabel(450), (std::pair<std::string, double>{"S0", 440}));
    table->setContentOffset({0, 600});
    EXPECT_EQ(headerLabel(600), (std::pair<std::string, double>{"S1", 600}));
}

// The grids' horizontal strips: a table per outer row, turned -pi/2, whose cells are turned back.
class Strip : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int tableViewNumberOfRowsInSection(TableView*, int) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* t, IndexPath path) override {
        auto cell = t->dequeueReusableCellWithIdentifier("poster");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Default, "poster");
            // Undoes the turn of the table so the poster stands upright. It is done only when the
            // cell is made, counting on a dequeued cell to still carry it.
            cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
            ++made;
        }
        cell->textLabel()->setText("p" + std::to_string(path.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView*, IndexPath) override { return 150; } // width on screen
    void tableViewDidSelectRowAtIndexPath(TableView*, IndexPath path) override { selected.push_back(path.row); }
    // One Strip serves all the turned tables, so this count and the selected rows are totals over
    // all of them.
    int made = 0;
    std::vector<int> selected;
};

class Outer : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView*) override { return 10; }
    int tableViewNumberOfRowsInSection(TableView*, int) override { return 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* t, IndexPath) override {
        auto cell = t->dequeueReusableCellWithIdentifier("strip");
        if (cell) {
            // A reused cell already holds its inner table and comes back as it is; adding another
            // would stack two strips in one cell.
            return cell;
        }
        cell = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Default, "strip");
        auto table = std::make_shared<TableView>(Rect(0, 0, 200, 700));
        table->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
        // Set after the transform, so it is the rectangle on the parent's side: 800 x 200 there
        // makes the bounds 200 x 800, whatever size the table was built with.
        table->setFrame(Rect(0, 0, 800, 200));
        table->setDataSource(strip);
        table->setDelegate(strip);
        table->setTag(1000);
        cell->addSubview(table);
        // Listed in order of making, not by section; after the first load entry 0 is the strip of
        // the topmost row.
        strips.push_back(table);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView*, IndexPath) override { return 200; }
    std::shared_ptr<Strip> strip = std::make_shared<Strip>();
    std::vector<std::shared_ptr<TableView>> strips;
};

TEST_F(TableViewTest, TurnedStripLaysOutSidewaysAndScrollsWithHorizontalDrags) {
    auto outer = std::make_shared<Outer>();
    auto table = std::make_shared<TableView>(Rect(0, 0, 800, 600));
    table->setDataSource(outer);
    table->setDelegate(outer);
    window->addSubview(table);
    table->reloadData();
    // 600 / 200: three outer rows fill the height exactly.
    ASSERT_EQ(outer->strips.size(), 3u);
    auto strip = outer->strips[0];
    EXPECT_EQ(strip->bounds().size, (ui::Size{200, 800}));
    EXPECT_EQ(strip->frame(), Rect(0, 0, 800, 200));

    // Posters run left to right on screen, upright, 150 wide and 200 tall.
    strip->layoutIfNeeded();
    auto cells = strip->visibleCells();
    ASSERT_EQ(cells.size(), 6u); // 800 / 150
    for (int i = 0; i < 2; ++i) {
        auto cell = strip->cellForRowAtIndexPath({0, i});
        // The turn by -pi/2 maps the strip's own y onto screen x, so row i starts at 150 * i from
        // the left. A null view stands for window coordinates.
        EXPECT_EQ(cell->convertRectToView(cell->bounds(), nullptr), Rect(150.0 * i, 0, 150, 200));
        EXPECT_EQ(cell->bounds().size, (ui::Size{150, 200}));
    }

    // A leftward drag scrolls the strip, not the outer table; a vertical one the outer table only.
    driver().drag({700, 100}, {250, 100}, 10);
    // 450 points to the left are three posters of 150, which puts row 3 at the left edge.
    EXPECT_EQ(strip->contentOffset(), (Point{0, 450}));
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(strip->cellForRowAtIndexPath({0, 3})->convertRectToView(strip->cellForRowAtIndexPath({0, 3})->bounds(),
                                                                      nullptr),
              Rect(0, 0, 150, 200));
    EXPECT_LE(outer->strip->made, 3 * 7); // three strips on screen, each a screenful plus one

    // Starts on the third strip, yet moves the outer table, as a strip can scroll only along its
    // own axis.
    driver().drag({400, 500}, {400, 200}, 10);
    EXPECT_EQ(table->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(strip->contentOffset(), (Point{0, 450}));

    // A tap on a poster selects it in its strip.
    table->setContentOffset({0, 0});
    driver().tap({160, 100}); // the second poster on screen: row 4 of the scrolled strip
    EXPECT_EQ(outer->strip->selected, std::vector<int>{4});
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
    auto rows = std::make_shared<Rows>(std::vector<int>{5});
    auto table = makeTable(rows);
    table->reloadData();
    driver().swipe({250, 66}, {100, 66});                                            // row 1
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation()); // not editable
    rows->editable = true;
    driver().swipe({250, 66}, {100, 66});
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
    driver().tap({300, 66}); // the button at the right end
    // The tap goes to the button alone: no willSelect or didSelect for the row beneath it.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"commit 0.1"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // The remaining cells were moved up, not asked for again, so they still show the numbers they
    // had before the deletion.
    EXPECT_EQ(texts(*table), (std::vector<std::string>{"0.0", "0.2", "0.3", "0.4"}));

    // Editing mode offers the button on every row.
    table->setEditing(true);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->showingDeleteConfirmation());
    table->setEditing(false);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->showingDeleteConfirmation());
}

// Being triggered does not set loading; the test switches that by hand, so the header's own state
// and the owner's answer can be checked apart.
class RefreshOwner : public ui::RefreshTableHeaderDelegate {
public:
    void refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView*) override { ++triggered; }
    bool refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView*) override { return loading; }
    std::optional<ns::Date> refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView*) override {
        ++datesAsked;
        return ns::Date::now();
    }
    int triggered = 0;
    int datesAsked = 0;
    bool loading = false;
};

TEST_F(TableViewTest, PullToRefreshTriggersBeyondItsHeightPlusFive) {
    auto rows = std::make_shared<Rows>(std::vector<int>{30});
    auto table = makeTable(rows);
    auto owner = std::make_shared<RefreshOwner>();
    // Sits just above the content, out of sight at offset 0, and comes into view when the table is
    // pulled past its top.
    auto header = std::make_shared<ui::RefreshTableHeaderView>(Rect(0, -60, 320, 60));
    header->setDelegate(owner);
    table->addSubview(header);
    rows->refresh = header.get();
    table->reloadData();
    EXPECT_GE(owner->datesAsked, 1);
    EXPECT_NE(header->lastUpdatedLabel()->text(), "");

    // 120 points of finger are 60 of content at half rate: not beyond 65.
    driver().drag({100, 100}, {100, 220}, 10);
    EXPECT_EQ(owner->triggered, 0);
    // Lets the content spring back, so the next pull starts from rest at 0.
    clock.advance(1);
    // 140 points pull 70: loading, and the header stays in view.
    driver().drag({100, 100}, {100, 240}, 10);
    EXPECT_EQ(owner->triggered, 1);
    EXPECT_EQ(header->state(), ui::RefreshState::Loading);
    // The inset lowers the smallest offset to -60, so the content springs back to there instead of
    // 0 and the 60 points of header stay visible.
    EXPECT_EQ(table->contentInset().top, 60);
    clock.advance(1);
    EXPECT_EQ(table->contentOffset().y, -60);
    // The loading state lasts until this call, which takes the inset away again.
    header->refreshScrollViewDataSourceDidFinishLoading(table.get());
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(header->state(), ui::RefreshState::Normal);

    // While the owner is loading, a pull does not trigger again; the date line refreshes every 60 s.
    clock.advance(1);
    owner->loading = true;
    // 160 points of finger pull 80, well beyond 65, so only the owner's answer keeps the count at
    // 1.
    driver().drag({100, 100}, {100, 260}, 10);
    EXPECT_EQ(owner->triggered, 1);
    const int asked = owner->datesAsked;
    clock.advance(61);
    EXPECT_GT(owner->datesAsked, asked);
}

TEST_F(TableViewTest, CellStylesFactoryAndController) {
    // An unknown class name gives null instead of a plain cell.
    EXPECT_EQ(ui::CellFactory::make("NoSuchCell", ui::TableViewCellStyle::Default, "x"), nullptr);
    auto cell = ui::CellFactory::make("UITableViewCell", ui::TableViewCellStyle::Value1, "id");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "id");
    EXPECT_NE(cell->detailTextLabel(), nullptr);
    EXPECT_EQ(TableViewCell(ui::TableViewCellStyle::Default).detailTextLabel(), nullptr);
    // The function receives the style and identifier given to make; the tag of 7 shows that the
    // registered function built the cell.
    ui::CellFactory::registerClass("MyCell", [](ui::TableViewCellStyle s, const std::string& id) {
        auto c = std::make_shared<TableViewCell>(s, id);
        c->setTag(7);
        return c;
    });
    EXPECT_EQ(ui::CellFactory::make("MyCell", ui::TableViewCellStyle::Subtitle, "m")->tag(), 7);

    // The accessory narrows the content view; the subtitle stacks its labels.
    cell->setFrame(Rect(0, 0, 300, 60));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    // The accessory takes 30 of the 300 points at the right end, and the height is unchanged.
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, 270, 60));
    auto sub = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Subtitle, "s");
    sub->setFrame(Rect(0, 0, 300, 60));
    sub->layoutIfNeeded();
    EXPECT_LT(sub->textLabel()->frame().maxY(), sub->detailTextLabel()->frame().maxY());
    // Stricter than the check before it: the two labels may touch but not overlap.
    EXPECT_LE(sub->textLabel()->frame().maxY(), sub->detailTextLabel()->frame().minY());

    auto controller = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Grouped);
    auto table = controller->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(controller->view(), table);
    // The cast picks the data source part of the controller, which may lie at another address than
    // the whole object, so that both sides compare the same base pointer.
    EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(controller.get()));
}

} // namespace
