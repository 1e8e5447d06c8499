/*
 * Drives table-based list and grid views in a test window and checks the rows, cells, page
 * requests and taps that come out. A view gets an adapter that joins an item template, a data
 * source and an owner. The owner records page requests and taps; for paged data the test then has
 * it answer, which appends a page and reloads the view, so loading advances step by step under the
 * test's control. Paged tests must give the owner their source and list before the first page is
 * asked, because it works through those plain pointers.
 */
#include "Utility/Layout/UIViewExt.h"
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQDataAdapter.h"
#include "ui/NQGridView.h"
#include "ui/NQGridViewRowTemplate.h"
#include "ui/NQListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;

// Numbers run on from the start value, so names(90, 5) gives "item 90" to "item 94" and a text
// shows which page it came from. A count of zero gives an empty array.
ns::Value names(int from, int count) {
    ns::Value::Items items;
    for (int i = 0; i < count; ++i) {
        items.emplace_back("item " + std::to_string(from + i));
    }
    return ns::Value::arrayOf(std::move(items));
}

// Shows an item's text in the cell's label; counts the cells it makes.
class TextTemplate : public NQItemTemplateBase {
public:
    std::shared_ptr<ui::TableViewCell> createItemWithCellSize(Size) override {
        // Counted where a cell is built, not where it is filled, so the total stays low as long as
        // the table reuses cells.
        ++made;
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, cellIdentifiers());
    }
    void initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell, const ns::Value& data,
                                  Size) override {
        // The text is overwritten on each fill, so a reused cell does not keep the text of its
        // former row.
        cell->textLabel()->setText(data.text());
    }
    int made = 0;
};

// One recorded tap. The sender is a plain pointer that the tests compare by address; data and arg
// are held by value, so they can be checked after the call has returned.
struct Tap {
    ui::View* sender;
    int cmd;
    ns::Value data;
    ns::Value arg;
};

// The page that owns a list: hears taps and serves pages of 95 items in all, answering when the test says.
class Owner : public NQDataAdapterDelegate, public NQDynamicDataSourceDelegate {
public:
    void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) override {
        taps.push_back({sender, cmd, data, arg});
    }
    // Records the page and answers nothing, which leaves the request open until the test decides.
    // The request number is read inside the callback, while it still belongs to this page; a later
    // ask overwrites it.
    void getPageDataPageSize(int pageIndex, int) override {
        asked.push_back(pageIndex);
        request = source->pendingRequest();
    }
    void lastPageLoaded() override { ++lastPages; }

    // The answer for the page asked last, then the list shows it.
    bool answer(std::uint64_t forRequest) {
        // Needs at least one recorded ask. The page is the one asked last, whatever request number
        // is passed in, so a test can offer data under an outdated number.
        const int index = asked.back();
        // The last page is cut short: page 3 starts at 90, and min(30, 95 - 90) gives 5 items. The
        // total of 95 goes along with each page.
        const bool taken =
            source->appendDataCountRequest(names(index * 30, std::min(30, 95 - index * 30)), 95, forRequest);
        // Reloads even when the source refused the page, so a test can see that a dropped answer
        // leaves the list as it was.
        list->reloadData();
        return taken;
    }

    std::vector<Tap> taps;
    std::vector<int> asked;
    std::uint64_t request = 0;
    int lastPages = 0;
    // Both pointers are borrowed. The test body holds the shared pointers that keep the source and
    // the list alive while pages are answered.
    NQDynamicDataSource* source = nullptr;
    ui::TableView* list = nullptr;
};

// Gives each test a fresh window, tap driver, item template and owner. GoogleTest builds a new
// fixture per test, so recorded taps, asked pages and the count of made cells start empty.
class ListMachineryTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<TestWindow>(Rect(0, 0, 1024, 768));
        driver = std::make_unique<ui::TestDriver>(window);
    }

    // Builds a list over fixed items, already in the window and with its adapter set. Orientation
    // 1 is used for the vertical tests and 0 for the horizontal one. The local source pointer ends
    // with this call, so from then on the source lives through the adapter.
    std::shared_ptr<NQListView> staticList(int orientation, Rect frame, Size cellSize, const ns::Value& items) {
        auto list = std::make_shared<NQListView>(orientation);
        list->setFrame(frame);
        window->addSubview(list);
        auto source = std::make_shared<NQStaticDataSource>();
        source->setData(items);
        list->setAdapter(NQDataAdapter::makeWithStaticData(itemTemplate, source, owner, cellSize, "text"));
        return list;
    }

    // Texts come in the order of visibleCells. The tests that read front() and back() rely on that
    // order being the row order.
    std::vector<std::string> shownTexts(const ui::TableView& table) const {
        std::vector<std::string> out;
        for (auto& cell : table.visibleCells()) {
            out.push_back(cell->textLabel()->text());
        }
        return out;
    }

    // Declared first, so the manual clock is in place before the other members are built and, as
    // members are destroyed in reverse order, outlasts the window and the driver.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window;
    std::unique_ptr<ui::TestDriver> driver;
    std::shared_ptr<TextTemplate> itemTemplate = std::make_shared<TextTemplate>();
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

// 95 items in pages of 30 make four pages, 0 to 3, the last with 5 items. Rows are 50 tall in a
// 400 tall list, so eight fill the screen.
TEST_F(ListMachineryTest, PagedListLoadsAPageEachTimeItIsScrolledToTheEnd) {
    auto list = std::make_shared<NQListView>();
    list->setFrame(Rect(0, 0, 320, 400));
    window->addSubview(list);
    auto source = std::make_shared<NQDynamicDataSource>(30, owner);
    owner->source = source.get();
    owner->list = list.get();
    list->setAdapter(NQDataAdapter::makeWithDynamicData(itemTemplate, source, owner, Size{320, 50}, "text"));
    EXPECT_TRUE(list->noData());

    source->beginGetNextPageData(); // the page asks for its first page itself
    ASSERT_TRUE(owner->answer(owner->request));
    // Thirty rows make 1500, so the end of the list is reached at offset 1500 - 400 = 1100.
    EXPECT_EQ(list->contentSize().height, 30 * 50);
    EXPECT_EQ(shownTexts(*list).front(), "item 0");

    // Scrolling short of the end asks nothing; the end asks the next page once, however often it is reached.
    list->setContentOffset({0, 1000});
    // At offset 1000 the visible part ends at 1400, which is 100 short of the content's end.
    EXPECT_EQ(owner->asked, (std::vector<int>{0}));
    list->setContentOffset({0, 1100});
    // Moves away from the end and back while page 1 is still unanswered. An open request must keep
    // the second arrival from asking again.
    list->setContentOffset({0, 1090});
    list->setContentOffset({0, 1100});
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1}));

    // Each answer makes the content longer, so the end has to be worked out anew: 60 rows put it
    // at offset 2600, 90 rows at 4100, 95 rows at 4350. The first two scrolls ask pages 2 and 3;
    // the third finds all items loaded.
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(owner->answer(owner->request));
        list->setContentOffset({0, list->contentSize().height - 400});
    }
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(source->isAllLoaded());
    EXPECT_EQ(owner->lastPages, 1);
    EXPECT_EQ(list->numberOfRowsInSection(0), 95);
    EXPECT_EQ(shownTexts(*list).back(), "item 94");
    // Leaves the end before going back to it, so that the second offset is a real arrival at the
    // end and not an unchanged position.
    list->setContentOffset({0, 0});
    list->setContentOffset({0, list->contentSize().height - 400});
    EXPECT_EQ(owner->asked.size(), 4u); // all loaded: no more asks

    // Cells are reused: a screenful (8 rows) plus the row entering at an edge, not one per item.
    EXPECT_LE(itemTemplate->made, 10);
    EXPECT_LE(list->subviews().size(), 12u);
}

// Covers the two ways a request can end without data: the server fails it, or the list is cleared
// while it is open. The request number decides which answers the source still takes.
TEST_F(ListMachineryTest, FailedPageIsAskedAgainAndPagesAskedBeforeClearAreDropped) {
    auto list = std::make_shared<NQListView>();
    list->setFrame(Rect(0, 0, 320, 400));
    window->addSubview(list);
    auto source = std::make_shared<NQDynamicDataSource>(30, owner);
    owner->source = source.get();
    owner->list = list.get();
    list->setAdapter(NQDataAdapter::makeWithDynamicData(itemTemplate, source, owner, Size{320, 50}, "text"));
    source->beginGetNextPageData();
    owner->answer(owner->request);

    // The server fails page 1: the list is no longer loading, and the next scroll to the end asks again.
    list->setContentOffset({0, 1100});
    // Failing the open request must free the source for a new ask; without that, the list would
    // stay loading and stop paging.
    ASSERT_TRUE(source->pageFailed(owner->request));
    // Steps off the end first, so the following offset reaches it afresh. Page 1 then appears
    // twice in the asked pages.
    list->setContentOffset({0, 1050});
    list->setContentOffset({0, 1100});
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1, 1}));
    // Saved now because the ask for page 0 further down overwrites owner->request.
    const auto beforeClear = owner->request;

    // A reset while page 1 is on its way: the reload asks nothing, the late answer is dropped, and the next
    // scroll of the emptied list asks the first page.
    list->clearData();
    EXPECT_TRUE(list->noData());
    EXPECT_EQ(list->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(owner->asked.size(), 3u);
    // Offers the items of page 1 under the number from before the clear. If the source took them,
    // the emptied list would start at "item 30".
    EXPECT_FALSE(owner->answer(beforeClear));
    EXPECT_TRUE(list->noData());
    // With no rows there is no content below the visible part, so a move by one point already
    // counts as reaching the end. Paging starts over at page 0.
    list->setContentOffset({0, 1});
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1, 1, 0}));
    ASSERT_TRUE(owner->answer(owner->request));
    EXPECT_EQ(shownTexts(*list).front(), "item 0");
}

TEST_F(ListMachineryTest, StaticListReportsTapsWithCommandZeroAndNeverAsksForPages) {
    // The fractional height of 44.7 is chosen to show how row heights are rounded: rounding to
    // nearest would give 45.
    auto list = staticList(1, Rect(0, 0, 320, 400), Size{320, 44.7}, names(0, 20));
    EXPECT_EQ(list->rectForRowAtIndexPath({0, 1}).size.height, 44); // cut toward zero
    // Row 2 spans 88 to 132, so the tap at 108 falls inside it. With rows of 44.7 the offsets
    // would differ from these whole numbers.
    driver->tap(Point{100, 44 * 2 + 20});
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].sender, list.get());
    EXPECT_EQ(owner->taps[0].cmd, 0);
    EXPECT_EQ(owner->taps[0].data, ns::Value("item 2"));
    // The argument is the item's index in the list, here the same as its row.
    EXPECT_EQ(owner->taps[0].arg, ns::Value(2));
    list->setContentOffset({0, list->contentSize().height - 400}); // no paged source: nothing to ask

    // Without a delegate the tap goes nowhere.
    owner.reset();
    // Nothing is checked after this tap: the test passes if the call returns normally. The list is
    // still scrolled to 880 - 400 = 480, so the tap at 20 lands on row 11, not row 0.
    driver->tap(Point{100, 20});
}

// A horizontal list is a table turned on its side. Its rows run along the screen's x axis, so
// rectForRow and rectForHeader answer in the table's own turned coordinates, while conversion to a
// null view gives screen coordinates.
TEST_F(ListMachineryTest, HorizontalListUsesCellWidthAsRowHeightAndKeepsContentUpright) {
    // On screen: a strip 600 wide and 100 tall of items 150 x 100, with a header 80 wide.
    auto list = staticList(0, Rect(0, 200, 600, 100), Size{150, 100}, names(0, 10));
    auto header = std::make_shared<ui::View>(Rect(0, 0, 80, 100));
    list->adapter()->setSectionInfos({std::make_shared<NQSectionInfo>(header, Size{80, 100}, layout_margin{})});
    // The section infos are set after the adapter, so a layout pass is needed before rects and
    // cells are read.
    list->layoutIfNeeded();
    EXPECT_EQ(list->rectForRowAtIndexPath({0, 0}).size.height, 150);
    EXPECT_EQ(list->rectForHeaderInSection(0).size.height, 80);

    auto cell = list->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    const auto& content = cell->contentView();
    EXPECT_EQ(content->bounds().size, (Size{150, 100}));
    // Item 1 starts after the header (80) and one item (150), at x 230. Its y of 200 comes from
    // the list's own frame.
    EXPECT_EQ(content->convertRectToView(content->bounds(), nullptr), Rect(80 + 150, 200, 150, 100));
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr), Rect(0, 200, 80, 100));
    // Upright: the content's x axis runs along the screen's.
    const Point right = content->convertPointToView({10, 0}, nullptr);
    // Two points are compared because the difference drops the position and leaves the direction:
    // content still lying on its side would give 0, content turned upside down -10.
    const Point origin = content->convertPointToView({0, 0}, nullptr);
    EXPECT_EQ(right.x - origin.x, 10);

    // The point (250, 250) lies in item 1, which covers x 230 to 380 and y 200 to 300.
    driver->tap(Point{80 + 150 + 20, 250});
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].arg, ns::Value(1));
}

// Section 0 holds a header and one body view; section 1 has a header above the adapter's items, of
// which there are none. Stacked from the top: header 0 to 30, body row 30 to 110, second header
// 110 to 150.
TEST_F(ListMachineryTest, SectionsAddHeadersAndCentredBodyViewsAroundTheItems) {
    auto list = staticList(1, Rect(0, 0, 320, 400), Size{320, 50}, ns::Value::emptyArray());
    auto header = std::make_shared<ui::View>();
    auto body = std::make_shared<ui::View>();
    auto itemHeader = std::make_shared<ui::View>();
    // The margin values run left, top, right, bottom. With {10, 5, 30, 15} the body row is 5 + 60
    // + 15 = 80 tall and the body starts at (10, 5).
    list->adapter()->setSectionInfos(
        {std::make_shared<NQSectionInfo>(header, body, Size{320, 30}, Size{200, 60}, layout_margin{10, 5, 30, 15}),
         std::make_shared<NQSectionInfo>(itemHeader, Size{320, 40}, layout_margin{})});
    list->layoutIfNeeded();

    // The empty item section shows no rows, but its header stands.
    EXPECT_TRUE(list->noData());
    EXPECT_EQ(list->numberOfRowsInSection(1), 0);
    EXPECT_EQ(list->rectForHeaderInSection(1), Rect(0, 30 + 80, 320, 40));
    EXPECT_EQ(itemHeader->superviewPointer(), list.get());

    // The body row is margin + body + margin tall, the body inside the margins.
    EXPECT_EQ(list->rectForRowAtIndexPath({0, 0}), Rect(0, 30, 320, 80));
    auto bodyCell = list->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(bodyCell);
    // The body cell has a reuse name of its own, made from the section number, so it cannot be
    // mixed up with the item cells.
    EXPECT_EQ(bodyCell->reuseIdentifier(), "section_0");
    EXPECT_EQ(body->frame(), Rect(10, 5, 200, 60));

    // Built once: reloads and scrolling take the same cell again.
    list->reloadData();
    // Compares the pointers: a rebuilt cell with equal content would fail here. The body view is a
    // single object and can sit in one cell at a time.
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 0}), bodyCell);
    EXPECT_EQ(body->superviewPointer(), bodyCell->contentView().get());
}

// Seven items in three columns become rows of 3, 3 and 1. Each grid row is a table row whose cell
// contains a horizontal list, found by tag 1, and a tap in that inner list is passed on as a tap
// of the grid.
TEST_F(ListMachineryTest, GridRowsAreGroupsAndTapsReportTheColumn) {
    auto grid = std::make_shared<NQGridView>(3);
    grid->setFrame(Rect(0, 0, 300, 600));
    window->addSubview(grid);
    auto source = std::make_shared<NQStaticDataSource>();
    source->setData(names(1, 7));
    grid->setAdapter(NQDataAdapter::makeWithStaticData(itemTemplate, source, owner, Size{100, 120}, "text"));
    grid->layoutIfNeeded();

    ASSERT_EQ(grid->numberOfRowsInSection(0), 3);
    // The adapter's data holds groups, not single items, so index 2 is the third row with its one
    // leftover item.
    EXPECT_EQ(grid->adapter()->getCurrentData().at(2), ns::Value::arrayOf({"item 7"}));
    EXPECT_EQ(grid->rectForRowAtIndexPath({0, 2}), Rect(0, 240, 300, 120));
    auto row = grid->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->reuseIdentifier(), "text_row");
    auto inner = std::dynamic_pointer_cast<NQListView>(findChildWithTag(*row->contentView(), 1));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->orientation(), 0);
    // The inner list must not scroll by itself, or a drag across a row would shift its columns.
    EXPECT_FALSE(inner->isScrollEnabled());
    EXPECT_EQ(inner->numberOfRowsInSection(0), 1);
    EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), Rect(0, 240, 300, 120));
    auto first = grid->cellForRowAtIndexPath({0, 0});
    auto firstInner = std::dynamic_pointer_cast<NQListView>(findChildWithTag(*first->contentView(), 1));
    EXPECT_EQ(shownTexts(*firstInner), (std::vector<std::string>{"item 1", "item 2", "item 3"}));

    // The seventh item is the first of its row; the grid is the sender.
    driver->tap(Point{50, 300});
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].sender, grid.get());
    EXPECT_EQ(owner->taps[0].cmd, 0);
    EXPECT_EQ(owner->taps[0].data, ns::Value("item 7"));
    EXPECT_EQ(owner->taps[0].arg, ns::Value(0));
    // y 130 is in row 1 (120 to 240) and x 250 in column 2, so the item index is 1 * 3 + 2 = 5.
    // The names start at 1, which makes it "item 6".
    driver->tap(Point{250, 130});
    ASSERT_EQ(owner->taps.size(), 2u);
    EXPECT_EQ(owner->taps[1].data, ns::Value("item 6"));
    // The argument is the column within the row, not the index 5 in the whole data.
    EXPECT_EQ(owner->taps[1].arg, ns::Value(2));

    // Row margins place the inner lists inside each row.
    grid->setRowMargin(layout_margin{10, 0, 10, 0});
    // The margins leave 300 - 10 - 10 = 280, enough for three cells of 90. The new adapter is set
    // after the margin, so its rows are laid out with it.
    grid->setAdapter(NQDataAdapter::makeWithStaticData(itemTemplate, source, owner, Size{90, 120}, "wide"));
    grid->layoutIfNeeded();
    auto narrowed =
        std::dynamic_pointer_cast<NQListView>(findChildWithTag(*grid->cellForRowAtIndexPath({0, 0})->contentView(), 1));
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(narrowed->convertRectToView(narrowed->bounds(), nullptr), Rect(10, 0, 280, 120));
}

// Thirty items per page fill exactly five rows of six, so each page starts on a new row and just
// the last one is short. The row count goes 5, 10, 15, 16.
TEST_F(ListMachineryTest, PagedGridGrowsRowsAcrossPagesAndReusesRowCells) {
    auto grid = std::make_shared<NQGridView>(6);
    grid->setFrame(Rect(0, 0, 600, 400));
    window->addSubview(grid);
    auto source = std::make_shared<NQDynamicDataSource>(30, owner);
    owner->source = source.get();
    owner->list = grid.get();
    grid->setAdapter(NQDataAdapter::makeWithDynamicData(itemTemplate, source, owner, Size{100, 100}, "text"));
    source->beginGetNextPageData();
    owner->answer(owner->request);
    EXPECT_EQ(grid->numberOfRowsInSection(0), 5);
    while (!source->isAllLoaded()) {
        grid->setContentOffset({0, grid->contentSize().height - 400});
        // A refused answer leaves the test through this assertion; otherwise the loop would go on
        // without the source ever becoming fully loaded.
        ASSERT_TRUE(owner->answer(owner->request));
    }
    EXPECT_EQ(owner->asked, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(grid->numberOfRowsInSection(0), 16); // 95 = 15 * 6 + 5
    grid->setContentOffset({0, grid->contentSize().height - 400});
    grid->layoutIfNeeded();
    // Row 15 starts at item 90 and holds the remaining five.
    auto last = grid->cellForRowAtIndexPath({0, 15});
    ASSERT_TRUE(last);
    auto inner = std::dynamic_pointer_cast<NQListView>(findChildWithTag(*last->contentView(), 1));
    EXPECT_EQ(shownTexts(*inner).back(), "item 94");
    EXPECT_LE(grid->subviews().size(), 8u); // a screenful of row cells, not one per row
}

} // namespace
