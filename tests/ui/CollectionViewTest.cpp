/*
 * Tests a collection view that lays out items as columns inside table rows. Grid plays data
 * source, delegate and scroll delegate at once: it answers from a table of sections that each test
 * edits, and records what it is asked. Item views write their text into Grid's list when tapped. A
 * test changes the grid, calls load() to reload and lay out, then compares the rows, item views
 * and recorded questions. The index paths need care: for items, `section` means the table row and
 * `row` the column.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQCollectionView.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ns::IndexPath;
using ui::Rect;

// An item view that handles its own taps, as the download tiles do.
class Item : public ui::TableViewCell {
public:
    // The list is borrowed, not owned. It is the Grid's own taps vector, so the Grid has to
    // outlive the items that may still be touched.
    explicit Item(std::vector<std::string>* taps) : taps_(taps) {}
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { taps_->push_back(textLabel()->text()); }

private:
    std::vector<std::string>* taps_;
};

// Numbers an item by counting along the rows. In section 0 with 3 columns, the path {1, 1} gives 1
// * 3 + 1, so "0:4".
std::string name(int section, IndexPath p, int columns) {
    return std::to_string(section) + ":" + std::to_string(p.section * columns + p.row);
}

// Sections of items 100 wide and 150 tall; records what the collection view asks.
class Grid : public NQCollectionViewDataSource, public NQCollectionViewDelegate {
public:
    // Tests may give just the columns and items, as in {3, 7}, and get 100 by 150. Width and
    // height are listed last so that they can be left out.
    struct Section {
        int columns;
        int items;
        double width = 100;
        double height = 150;
    };

    int numberOfSectionsInCollectionView(NQCollectionView*) override { return sectionCount; }
    // at() throws for a section missing from the map, so sectionCount must not exceed the sections
    // a test fills in.
    int collectionViewColumnNumberInSection(NQCollectionView*, int s) override { return sections.at(s).columns; }
    int collectionViewNumberOfCellsInSection(NQCollectionView*, int s) override { return sections.at(s).items; }
    std::shared_ptr<ui::TableViewCell> collectionViewCollectionCellForSectionIndexPath(NQCollectionView*, int s,
                                                                                       IndexPath p) override {
        made.push_back(p);
        auto item = std::make_shared<Item>(&taps);
        item->textLabel()->setText(name(s, p, sections.at(s).columns));
        return item;
    }
    bool collectionViewUpdateCellForSectionIndexPath(NQCollectionView*, ui::View* cell, int s, IndexPath p) override {
        ++updates;
        // Refills a reused item with the text for its new place. The unchecked cast is valid
        // because the cells this grid hands out are Items.
        static_cast<Item*>(cell)->textLabel()->setText(name(s, p, sections.at(s).columns));
        return updateAnswer;
    }
    double collectionCellWidthWidthForRowAtSectionIndexPath(NQCollectionView*, int s, IndexPath p) override {
        // Only the width question is recorded; the height question ignores its path.
        sizePaths.push_back(p);
        return sections.at(s).width;
    }
    double collectionCellHeightHeightForRowAtSectionIndexPath(NQCollectionView*, int s, IndexPath) override {
        return sections.at(s).height;
    }
    // Section 1 alone can have a header, and only when a test sets a height, so single-section
    // tests start at y 0.
    double collectionViewHeightForHeaderInSection(NQCollectionView*, int s) override { return s == 1 ? header : 0; }
    std::shared_ptr<ui::View> collectionViewViewForHeaderInSection(NQCollectionView*, int s) override {
        return s == 1 && header > 0 ? headerView : nullptr;
    }

    // Selection and scrolling share one counter, because the tests expect neither callback to
    // arrive.
    void collectionViewDidSelectCellAtSectionIndexPath(NQCollectionView*, int, IndexPath) override { ++delegateCalls; }
    void collectionDidScroll(NQCollectionView*) override { ++delegateCalls; }

    // 7 items in 3 columns make rows of 3, 3 and 1, so the default already has a short last row.
    std::map<int, Section> sections{{0, {3, 7}}};
    int sectionCount = 1;
    bool updateAnswer = true;
    double header = 0;
    std::shared_ptr<ui::View> headerView = std::make_shared<ui::View>();

    std::vector<IndexPath> made, sizePaths;
    std::vector<std::string> taps;
    int updates = 0;
    int delegateCalls = 0;
};

class CollectionViewTest : public ::testing::Test {
protected:
    // Runs after the member initialisers below, so the window, grid and view exist by now.
    CollectionViewTest() {
        view->setCollectionDataSource(grid);
        view->setCollectionDelegate(grid);
        view->setScrollDelegate(grid);
        window->addSubview(view);
    }

    // Reloading alone may leave the rows for the next layout; forcing the layout lets tests look
    // at cells straight away.
    void load() {
        view->reloadData();
        view->layoutIfNeeded();
    }
    static std::string text(const std::shared_ptr<ui::View>& v) {
        auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(v);
        // A missing view gives "(none)", which matches no item name, so a comparison fails instead
        // of dereferencing null.
        return cell ? cell->textLabel()->text() : "(none)";
    }
    // A null target view means window coordinates, which include the row's position and the scroll
    // offset.
    static Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }

    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
    std::shared_ptr<NQCollectionView> view = ns::make<NQCollectionView>(Rect(0, 0, 400, 768));
};

TEST_F(CollectionViewTest, RowsHoldTaggedItemViewsSideBySide) {
    load();
    EXPECT_EQ(view->sectionNumber(), 1);
    ASSERT_EQ(view->numberOfRowsInSection(0), 3); // 7 items in 3 columns
    EXPECT_EQ(view->cellWidth(), 100);
    EXPECT_EQ(view->cellHeight(), 150);

    for (int row = 0; row < 3; ++row) {
        auto cell = view->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "collectionRowTableCell");
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        for (int column = 0; column < 3; ++column) {
            auto item = view->collectionCellForRowAtSectionIndexPath(0, {row, column});
            // Places 7 and 8, the last two in row 2, have no item, so asking for them must give
            // null.
            if (row * 3 + column >= 7) {
                EXPECT_FALSE(item) << row << "," << column;
                continue;
            }
            ASSERT_TRUE(item);
            EXPECT_EQ(item->tag(), 1000 + column);
            EXPECT_EQ(item->superview(), cell); // on the row cell itself, not its content view
            EXPECT_EQ(text(item), "0:" + std::to_string(row * 3 + column));
            EXPECT_EQ(onScreen(*item), Rect(100.0 * column, 150.0 * row, 100, 150));
        }
    }
    EXPECT_FALSE(view->collectionCellForRowAtSectionIndexPath(0, {5, 0}));
    EXPECT_EQ(view->visibleCollectionCells().size(), 7u);
    // One view per item: looking items up afterwards did not make any new ones.
    EXPECT_EQ(grid->made.size(), 7u);
    // Item paths name the column in `row` and the table row in `section`; the size questions carry the column
    // count as `row`.
    EXPECT_EQ(grid->made.back(), (IndexPath{2, 0}));
    for (IndexPath p : grid->sizePaths) {
        EXPECT_EQ(p.row, 3);
    }

    // Items handle their own taps; the view tells its delegate nothing.
    driver.tap({150, 200}); // row 1, column 1
    driver.wait(0.3);
    EXPECT_EQ(grid->taps, (std::vector<std::string>{"0:4"}));
    view->setContentOffset({0, 10});
    EXPECT_EQ(grid->delegateCalls, 0);
}

TEST_F(CollectionViewTest, ReusedRowsRefillTheirItemsAndHideWhatAShortRowDoesNotNeed) {
    for (bool answer : {true, false}) { // the update answer changes nothing
        SCOPED_TRACE(answer);
        grid->updateAnswer = answer;
        grid->made.clear();
        grid->updates = 0;
        grid->sections = {{0, {3, 40}}}; // 14 rows, the last with one item
        // A view 300 high shows two full rows, or parts of three, so scrolling through 14 rows has
        // to reuse row cells.
        view = ns::make<NQCollectionView>(Rect(0, 0, 400, 300));
        view->setCollectionDataSource(grid);
        window->addSubview(view);
        load();
        const double bottom = view->maximumContentOffset().y;
        // 14 rows of 150 less the height of 300 make a bottom of 1800. Steps of 40 are shorter
        // than a row, so rows enter and leave one at a time.
        for (double y = 0; y <= bottom; y += 40) {
            view->setContentOffset({0, y});
            for (const auto& cell : view->visibleCells()) {
                const int row = view->indexPathForCell(cell.get())->row;
                for (int column = 0; column < 3; ++column) {
                    auto item = view->collectionCellForRowAtSectionIndexPath(0, {row, column});
                    ASSERT_TRUE(item);
                    const int n = row * 3 + column;
                    // Numbers 40 and 41 belong to the last row, which has a single item. Its cell
                    // was used by a full row before, so their views still exist and must be
                    // hidden, or old items would show.
                    EXPECT_EQ(item->isHidden(), n >= 40) << n;
                    if (n < 40) {
                        EXPECT_EQ(text(item), "0:" + std::to_string(n));
                        EXPECT_EQ(item->frame(), Rect(100.0 * column, 0, 100, 150)); // kept from when it was made
                    }
                }
            }
        }
        view->setContentOffset({0, bottom});
        // The last row came back with three views, two of them hidden and left unlisted.
        auto last = view->cellForRowAtIndexPath({0, 13});
        ASSERT_TRUE(last);
        int tagged = 0;
        for (const auto& child : last->subviews()) {
            tagged += child->tag() >= 1000 ? 1 : 0;
        }
        EXPECT_EQ(tagged, 3);
        auto shown = view->visibleCollectionCells();
        EXPECT_EQ(text(shown.back()), "0:39");
        // Full rows add three each and the last row adds one, so the remainder is 1 however many
        // full rows are listed.
        EXPECT_EQ(shown.size() % 3, 1u);

        EXPECT_LE(grid->made.size(), 4u * 3); // at most four rows were ever on screen at once
        EXPECT_GT(grid->updates, 0);
    }
}

TEST_F(CollectionViewTest, NoColumnsOrNoItemsMakeAnEmptySection) {
    view->setFlagNoDataTips(true);
    // Row counts come from dividing items by columns, so zero or negative columns have to be
    // caught first. All four cases end as no rows, with the no-data view showing.
    struct Case {
        int columns;
        int items;
    } cases[] = {{0, 7}, {-2, 7}, {3, 0}, {3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "/" + std::to_string(c.items));
        grid->sections = {{0, {c.columns, c.items}}};
        load();
        EXPECT_EQ(view->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(view->viewNoData()->isHidden());
        EXPECT_TRUE(view->visibleCells().empty());
    }
    grid->sections = {{0, {3, 1}}};
    load();
    EXPECT_TRUE(view->viewNoData()->isHidden());

    grid->sectionCount = -4;
    load();
    // A negative section count is treated as zero.
    EXPECT_EQ(view->sectionNumber(), 0);
    EXPECT_EQ(view->numberOfSections(), 0);

    // Without a data source there is nothing, and the stored answers stay.
    grid->sectionCount = 1;
    load();
    view->setCollectionDataSource({});
    load();
    EXPECT_EQ(view->sectionNumber(), 1);
    EXPECT_EQ(view->numberOfRowsInSection(0), 0);

    // A negative height from the data source is raised to 0.
    grid->sections = {{0, {3, 7, 100, -5}}};
    view->setCollectionDataSource(grid);
    load();
    EXPECT_EQ(view->cellHeight(), 0);
}

TEST_F(CollectionViewTest, SectionsOfDifferentColumnCounts) {
    grid->sectionCount = 2;
    grid->sections = {{0, {2, 3, 100, 150}}, {1, {4, 6, 80, 120}}};
    grid->header = 30;
    load();
    ASSERT_EQ(view->numberOfRowsInSection(1), 2);
    EXPECT_EQ(view->rectForHeaderInSection(1).size.height, 30);
    EXPECT_EQ(grid->headerView->superview(), view);
    auto item = view->collectionCellForRowAtSectionIndexPath(1, {0, 3});
    ASSERT_TRUE(item);
    // Column 3 at 80 each gives x 240. Above it lie section 0's two rows of 150 and the header of
    // 30, so y is 330.
    EXPECT_EQ(onScreen(*item), Rect(240, 330, 80, 120));

    // Listing counts columns by section 0: two per row, also in the rows of section 1.
    std::vector<std::string> listed;
    for (const auto& cell : view->visibleCollectionCells()) {
        listed.push_back(cell->textLabel()->text());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"0:0", "0:1", "0:2", "1:0", "1:1", "1:4", "1:5"}));

    // Rectangles use the sizes last asked (section 1's), whatever the item's section.
    EXPECT_EQ(view->cellWidth(), 80);
    // Size and x use section 1's 80 by 120, but y is 150, where row 1 of section 0 really starts,
    // not 1 * 120.
    EXPECT_EQ(view->rectForRowAtSectionIndexPath(0, {1, 1}), Rect(80, 150, 80, 120));

    // Scrolling refreshes the sizes for the section named in `section`, which also counts the rows down.
    view->setFrame(Rect(0, 0, 400, 200));
    view->collectionScrollToIndexPath({0, 1}, false);
    EXPECT_EQ(view->cellWidth(), 100);
    EXPECT_EQ(view->cellHeight(), 150);
    EXPECT_EQ(grid->sizePaths.back(), (IndexPath{1, 2}));
    // Row 0 spans 0 to 150 and already fits in the 200 high view, so nothing moves.
    EXPECT_EQ(view->contentOffset().y, 0);
    view->collectionScrollToIndexPath({1, 0}, false);
    EXPECT_EQ(view->cellHeight(), 120);
    // Row 1 at 120 each ends at 240, so the view scrolls by 40 to bring that edge to its bottom.
    EXPECT_EQ(view->contentOffset().y, 2 * 120 - 200);
}

// The scroll delegate hears the grid's scrolling and the end of its deceleration, as a page refreshing its cells
// once a fling stops needs.
TEST_F(CollectionViewTest, TheScrollDelegateHearsTheScrollingEnd) {
    struct Scroll : ui::ScrollViewDelegate {
        void scrollViewDidScroll(ui::ScrollView*) override { ++scrolled; }
        void scrollViewDidEndDecelerating(ui::ScrollView*) override { ++stopped; }
        int scrolled = 0;
        int stopped = 0;
    };
    auto scroll = std::make_shared<Scroll>();
    // Replaces the grid as scroll delegate, while the grid stays collection delegate and must
    // still hear nothing.
    view->setScrollDelegate(scroll);
    // 60 items make 20 rows, 3000 high against a view of 768, which leaves the fling room to slow
    // down by itself.
    grid->sections[0] = {3, 60};
    load();
    driver.drag({200, 600}, {200, 300}, 10, 2000);
    // Long enough for the deceleration to finish; its end must then have been reported exactly
    // once.
    driver.wait(5);
    EXPECT_GT(scroll->scrolled, 0);
    EXPECT_EQ(scroll->stopped, 1);
    EXPECT_EQ(grid->delegateCalls, 0);
}

} // namespace
