/*
 * Tests a filter panel on its own, then a filtered list that uses it against the demo service.
 * Filter rows become tab strips, the chosen tabs become a path such as or/1/area/0, and that path
 * goes into the list request whose answers fill a grid in pages of 30. The row number ties the
 * parts together: 300 plus the row tags a strip, 2000 plus the row names it in selections, 4000
 * plus the row tags its line. Changes are followed by a wait for the answer and by a layout pass,
 * since cells are made during layout.
 */
#include "Player/code/Catalogue/NQSubchannelView.h"

#include "Player/code/Catalogue/NQChannelTypeView.h"
#include "demo/src/CatalogueRoutes.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "service/NQChannelListModel.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/service/JSONFixtures.h"
#include "tests/support/TestWindow.h"
#include "ui/FlickTabView.h"
#include "ui/NQDropDownRefreshMatrixView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// --- Filter rows and the panel ---

NQFilterModel::Rows rows(const std::string& json) {
    auto model = NQJSONModel::modelWithJSON<NQFilterModel>(servicetest::parse(json));
    // JSON that yields no model gives an empty list of rows, so callers have no null to handle.
    return model ? model->filter() : NQFilterModel::Rows{};
}

// Makes count values with consecutive ids from first on, named after them: values(10, 100) runs
// from 100 with v100 to 109 with v109.
std::string values(int count, int first = 1) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "") + std::string(R"({"id":")") + std::to_string(first + i) + R"(","name":"v)" +
               std::to_string(first + i) + "\"}";
    }
    return out + "]";
}

TEST(NQChannelTypeViewTest, StripsForShownRowsFromTheSecondOnWithTabsAndLines) {
    auto panel = std::make_shared<NQChannelTypeView>(ui::Rect{0, 54, 1024, 176});
    panel->setFilterArray(rows(R"({"cid":"2","filter":[{"key":"or","val":)" + values(4) + R"(},{"key":"area","val":)" +
                               values(10, 100) + R"(},{"key":"year","val":[]},{"key":"type","val":)" + values(6, 200) +
                               "}]}"));
    // Four rows give two lines: row 0, the sort, has no strip in the panel, and row 2 has no
    // values.
    EXPECT_EQ(panel->getLineCount(), 2);
    panel->awakeFromNib();
    panel->awakeFromNib(); // no second strip for a row that has one
    int strips = 0;
    for (const auto& view : panel->subviews()) {
        strips += std::dynamic_pointer_cast<FlickTabView>(view) ? 1 : 0;
    }
    EXPECT_EQ(strips, 2);
    auto area = std::dynamic_pointer_cast<FlickTabView>(panel->viewWithTag(301));
    auto type = std::dynamic_pointer_cast<FlickTabView>(panel->viewWithTag(303));
    ASSERT_TRUE(area && type);
    EXPECT_FALSE(panel->viewWithTag(302));
    // The height follows the lines shown while the tag follows the row: row 3 is the second line,
    // so it lies at 5 + 44 = 49, with no gap for the empty row 2.
    EXPECT_EQ(area->frame().origin.y, 5);
    EXPECT_EQ(type->frame().origin.y, 49);
    EXPECT_EQ(area->viewWithTag(4001)->frame().origin.x, 20);
    EXPECT_EQ(type->viewWithTag(4003)->frame().origin.x, 20) << "row 3 is not the line count 2";
    // Ten values plus the 全部 tab in front. That tab shifts the values by one, so tab 3 is value 2
    // from zero, v102.
    EXPECT_EQ(area->buttons().size(), 11u);
    EXPECT_EQ(panel->scrollTabViewTitleForTabAtIndex(area.get(), 0), "全部");
    EXPECT_EQ(panel->scrollTabViewTitleForTabAtIndex(area.get(), 3), "v102");
    // The strip is built on the panel's own data source and recognised by 2000, the sort row,
    // though it lies outside the panel.
    auto sort = ns::make<FlickTabView>(ui::Rect{0, 0, 500, 44}, panel->stripDataSource(), 2000, "", false);
    EXPECT_EQ(sort->buttons().size(), 4u) << "no 全部 on the sort row";
    EXPECT_TRUE(panel->isNeedRightLine(sort.get()));
    EXPECT_FALSE(panel->isNeedRightLine(area.get()));
    // The result is a tab index, so the shift for 全部 is included: 102 is value 2 and gives 3. The
    // sort row has no such tab, so id 3 gives 2. An unknown id gives -1.
    EXPECT_EQ(panel->getIndexByKeyValueIDSection("102", 1), 3);
    EXPECT_EQ(panel->getIndexByKeyValueIDSection("3", 0), 2);
    EXPECT_EQ(panel->getIndexByKeyValueIDSection("999", 1), -1);

    auto last = std::make_shared<NQChannelTypeView>(ui::Rect{0, 54, 1024, 176});
    last->setFilterArray(rows(R"({"filter":[{"key":"or","val":)" + values(4) + R"(},{"key":"area","val":)" +
                              values(10) + R"(},{"key":"year","val":)" + values(8) + "}]}"));
    last->awakeFromNib();
    EXPECT_EQ(last->viewWithTag(301)->viewWithTag(4001)->frame().origin.x, 20);
    // A line is drawn full when its row number equals the line count. Here rows 1 and 2 make two
    // lines, so row 2 starts at 0; in the first panel row 3 met a count of 2 and kept the inset of
    // 20.
    EXPECT_EQ(last->viewWithTag(302)->viewWithTag(4002)->frame().origin.x, 0) << "the last strip's line is full";

    auto single = std::make_shared<NQChannelTypeView>(ui::Rect{0, 54, 1024, 176});
    single->setFilterArray(rows(R"({"filter":[{"key":"or","val":)" + values(4) + "}]}"));
    single->awakeFromNib();
    // With nothing but a sort row the panel stays without strips.
    EXPECT_FALSE(single->viewWithTag(300));
    EXPECT_FALSE(single->viewWithTag(301));
}

// --- The filtered list against the demo service ---

class Owner : public NQSubchannelViewDelegate {
public:
    // Counts the calls instead of showing anything, so a test can tell a network failure from an
    // empty answer.
    void showOutOfNetWork() override { ++outOfNetwork; }
    // Tells the list that it is the view on show, whatever the test does.
    bool isSelectSubchannel() override { return true; }
    int outOfNetwork = 0;
};

// Holds one list inside a window, so that layout runs and cells are made as on screen.
class SubchannelTest : public cataloguetest::CataloguePageTest {
protected:
    void TearDown() override {
        // The window still holds the list as a subview, so the list goes when the window does, and
        // both go before the base fixture is torn down.
        list.reset();
        window.reset();
        CataloguePageTest::TearDown();
    }
    void open(const std::string& cid, bool album) {
        window = std::make_shared<TestWindow>(ui::Rect{0, 0, 1024, 768});
        list = ns::make<NQSubchannelView>(ui::Rect{0, 0, 1024, 649}, cid, album);
        // The owner is set before the first request, so that a failure during loading reaches it
        // too.
        list->setDelegate(owner);
        window->addSubview(list);
        const int before = answered;
        list->requestTypeDataWithCompletion([this] { ++completions; });
        ASSERT_TRUE(waitFor([&] { return answered >= before + 2; })) << "filter rows, then the first page";
        settle();
    }
    void settle() {
        ns::RunLoop::main().runUntilIdle();
        // Layout comes after the loop has been drained: the handlers change the data first, then
        // the grid makes cells for it.
        window->layoutIfNeeded();
    }
    // Runs one page request to its answer.
    void page(const std::function<void()>& request) {
        const int before = answered;
        request();
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        settle();
    }
    std::vector<std::string> listPaths() {
        std::vector<std::string> paths;
        for (const auto& entry : service.requestLog()) {
            // No slash after "list", so the video list requests under /ctl/listvideo/ are found as
            // well.
            if (entry.path.find("/ctl/list") != std::string::npos) {
                paths.push_back(entry.path);
            }
        }
        return paths;
    }
    std::string lastListPath() {
        auto paths = listPaths();
        return paths.empty() ? "" : paths.back();
    }
    int madeTiles() {
        int tiles = 0;
        // A std::function, because the walk calls itself to reach tiles nested at varying depth
        // inside the cells.
        std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
            for (const auto& sub : view.subviews()) {
                tiles += sub->tag() == NQSubchannelView::kTileTag ? 1 : 0;
                walk(*sub);
            }
        };
        walk(*list->matrixContent());
        return tiles;
    }

    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<TestWindow> window;
    std::shared_ptr<NQSubchannelView> list;
    int completions = 0;
};

TEST_F(SubchannelTest, FiltersLoadThenPagesOfThirtyUpToThreeHundredWithOnlyVisibleCellsMade) {
    open("2", true);
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(list->currentCidFilterArray().size(), 5u);
    // The sort row starts at its first id, 1, and the other rows at 0 for no restriction.
    EXPECT_EQ(list->filterPath(), "or/1/area/0/year/0/lang/0/type/0");
    EXPECT_NE(lastListPath().find("/cg/2/or/1/area/0/year/0/lang/0/type/0/ph/"), std::string::npos) << lastListPath();
    EXPECT_NE(lastListPath().find("/pt/-141003/pn/1/"), std::string::npos) << lastListPath();
    EXPECT_TRUE(list->categoryBtn()->isSelected()) << "the panel unfolds once rows are in";
    EXPECT_FALSE(list->channelTypeView()->isHidden());
    EXPECT_EQ(list->channelTypeView()->frame().size.height, 44 * 3 + 5);
    ASSERT_TRUE(list->sortStrip());
    EXPECT_EQ(list->sortStrip()->buttons().size(), 3u);

    ASSERT_EQ(list->dataArray().size(), 30u);
    EXPECT_EQ(list->startNumber(), 30);
    EXPECT_EQ(list->totalCount(), 300);
    // Page 1 is in, so nine more pages of 30 reach the total of 300, after which no refresh may be
    // wanted.
    for (int p = 2; p <= 10; ++p) {
        ASSERT_TRUE(list->isNeedRefresh()) << p;
        page([&] { list->DropDownRefreshViewLoadData(); });
        ASSERT_NE(lastListPath().find("/pn/" + std::to_string(p) + "/"), std::string::npos) << lastListPath();
    }
    EXPECT_EQ(list->dataArray().size(), 300u);
    EXPECT_FALSE(list->isNeedRefresh());
    // Five tiles make a row: 300 / 5 = 60 sections.
    EXPECT_EQ(list->matrixContent()->numberOfSections(), 60);
    const int tiles = madeTiles();
    EXPECT_GT(tiles, 0);
    // At 198 a row, the height used for the offset below, a view 649 tall spans about 3.3 rows and
    // can touch five at most. Six rows of five leave some room, yet stay far below 300 tiles.
    EXPECT_LE(tiles, 5 * 6) << "only the rows on screen have cells";
    // The grid's end (scrolled there) shows the last rows with cells made for them only.
    list->matrixContent()->setContentOffset({0, 60 * 198.0 - 400});
    settle();
    EXPECT_LE(madeTiles(), 5 * 6);

    // Item 0 carries a video: code 2 plays; item 1 has none: the detail pop-up. Both from the channel list.
    list->dealWithTableSelect(0);
    list->dealWithTableSelect(1);
    // Items run from 0 to 299, so 300 is one past the end and has to be ignored: three selections,
    // two entries.
    list->dealWithTableSelect(300);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].albumId, "100001");
    EXPECT_EQ(opened[0].playFrom, 1);
    EXPECT_EQ(opened[1].what, "detail");
    EXPECT_EQ(opened[1].type, "1");
}

TEST_F(SubchannelTest, ChosenTabsNarrowThePathAndTheAllTabDropsTheRow) {
    open("1", true);
    EXPECT_NE(lastListPath().find("/ph/420005,420006/pn/1/"), std::string::npos) << "channel 1 sends no pt";
    list->DropDownRefreshViewLoadData();
    // The request went out on the line above, so page() has nothing to send and just waits for the
    // answer and settles.
    page([] {});
    ASSERT_EQ(list->dataArray().size(), 60u);

    page([&] { list->channelTypeSelected(2001, 1); }); // area tab 1 = the first area
    EXPECT_EQ(list->filterPath(), "or/1/area/50001/year/0/lang/0/type/0");
    EXPECT_EQ(list->dataArray().size(), 30u) << "a new selection starts again at page 1";
    EXPECT_NE(lastListPath().find("/pn/1/"), std::string::npos);
    EXPECT_EQ(list->totalCount(), 45);
    EXPECT_FALSE(list->chosenValuesView()->isHidden()) << "the chosen area's name is in the title bar";
    page([&] { list->DropDownRefreshViewLoadData(); });
    EXPECT_EQ(list->dataArray().size(), 45u);
    // startNumber is the offset for the next request, not the number of items held: 30 + 30 = 60
    // with 45 in the list.
    EXPECT_EQ(list->startNumber(), 60) << "a last page of 15 still advances by 30";
    EXPECT_FALSE(list->isNeedRefresh());

    page([&] { list->channelTypeSelected(2001, 0); });
    // The area row disappears from the path, whereas before the first choice it was sent as
    // area/0.
    EXPECT_EQ(list->filterPath(), "or/1/year/0/lang/0/type/0");
    EXPECT_TRUE(list->chosenValuesView()->isHidden());
    // Tab 2 of the sort row is its third value, id 3, because no 全部 tab comes first. On the area
    // row tab 1 was the first value.
    page([&] { list->channelTypeSelected(2000, 2); });
    EXPECT_EQ(list->filterPath(), "or/3/year/0/lang/0/type/0");

    page([&] { list->channelTypeSelected(2002, 5); }); // year 1990: nothing there
    EXPECT_TRUE(list->dataArray().empty());
    EXPECT_FALSE(list->noDataView()->isHidden());
    EXPECT_TRUE(list->matrixContent()->isHidden());
    // An answer without items shows the no-data view and must not be reported as a network
    // failure.
    EXPECT_EQ(owner->outOfNetwork, 0);
}

TEST_F(SubchannelTest, AFilterChosenWhileAPageLoadsIsAskedForAndThatPageIsDropped) {
    open("1", true);
    std::string second = lastListPath();
    // Page 2 has the same path as page 1 apart from its number; the six characters of "/pn/1/" are
    // swapped so that the fault hits just that request.
    second.replace(second.find("/pn/1/"), 6, "/pn/2/");
    demo::Fault slow;
    slow.delay = 0.3;
    service.setFault(second, slow);
    const int before = answered;
    list->DropDownRefreshViewLoadData();
    list->channelTypeSelected(2001, 1); // the first area, while page 2 of all areas loads
    // Both answers have to be in before the checks. If the late page of the old selection were
    // kept, the list would hold 30 + 30 = 60 items.
    ASSERT_TRUE(waitFor([&] { return answered >= before + 2; }));
    settle();
    const auto paths = listPaths();
    EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
        return path.find("/area/50001/year/0/lang/0/type/0/ph/420005,420006/pn/1/") != std::string::npos;
    })) << "the chosen area is asked for";
    EXPECT_EQ(list->totalCount(), 45) << "the count of the chosen area";
    ASSERT_EQ(list->dataArray().size(), 30u) << "its first page only";
    EXPECT_EQ(list->startNumber(), 30);
    // Dropping an answer must still leave the list free to request, or the next page below would
    // not be sent.
    EXPECT_FALSE(list->isRequesting());
    page([&] { list->DropDownRefreshViewLoadData(); });
    EXPECT_EQ(list->dataArray().size(), 45u);
}

TEST_F(SubchannelTest, APresetFilterSelectsItsValuesAndASortPresetOnlyHighlights) {
    open("2", true);
    auto preset = [](const std::string& key, const std::string& id) {
        auto filter = std::make_shared<FilterModel>();
        filter->setKey(key);
        filter->setId(id);
        return filter;
    };
    // The presets name values by id, not by tab, and the list has to find the matching tabs
    // itself.
    page([&] { list->refreshChannelDataWithFilterArrayFilterTitle({preset("or", "2"), preset("area", "50003")}, ""); });
    EXPECT_EQ(list->filterPath(), "or/1/area/50003/year/0/lang/0/type/0") << "the sort keeps its default id";
    // Tab 1 is sort id 2, so the preset is highlighted although the path above still says or/1.
    EXPECT_EQ(list->sortStrip()->selectedTabIndex(), 1);
    auto area = std::dynamic_pointer_cast<FlickTabView>(list->channelTypeView()->viewWithTag(301));
    ASSERT_TRUE(area);
    // Area 50001 sits on tab 1 behind 全部, so 50003 is on tab 3.
    EXPECT_EQ(area->selectedTabIndex(), 3);
}

TEST_F(SubchannelTest, VideoChannelsAndChannel1000ReadTheirLists) {
    open("3", false);
    EXPECT_EQ(list->videoSource(), 3);
    EXPECT_NE(lastListPath().find("/ctl/listvideo/"), std::string::npos);
    ASSERT_EQ(list->dataArray().size(), 30u);
    list->dealWithTableSelect(0);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].vid, "200001");

    // open() then replaces the window too, which lets go of the old list still held as its
    // subview.
    list.reset();
    open("1000", false);
    EXPECT_EQ(list->videoSource(), 40);
    EXPECT_NE(lastListPath().find("/pt/141003/"), std::string::npos);
    EXPECT_TRUE(list->dataArray().empty()) << "channel 1000 reads album_list, which a video answer lacks";
    EXPECT_FALSE(list->noDataView()->isHidden());
}

TEST_F(SubchannelTest, OfflineNextPagesAreNotAskedAndFailuresShowTheNoNetworkState) {
    open("2", true);
    auto before = listPaths().size();
    reachability->setFlags(0);
    // The grid scrolled to its end asks for the next page; nothing is sent and the grid may ask again.
    auto grid = list->matrixContent();
    auto toEnd = [&] {
        grid->setContentOffset({0, grid->contentSize().height - grid->frame().size.height});
        list->scrollViewDidScroll(grid.get());
    };
    toEnd();
    settle();
    EXPECT_EQ(listPaths().size(), before);
    EXPECT_FALSE(grid->isGettingNextPage());
    reachability->setFlags(net::ReachabilityReachable);
    // The same scroll serves as the request here, so the one difference from the offline attempt
    // is the network state.
    page(toEnd);
    EXPECT_EQ(list->dataArray().size(), 60u) << "back online, the next page comes";
    EXPECT_EQ(listPaths().size(), before + 1);
    before = listPaths().size();
    reachability->setFlags(0);
    list->refreshTableHeaderDidTriggerRefresh(nullptr);
    // The pull acts after a delay on the test clock; without this advance, finding no request
    // would prove nothing.
    clock.advance(0.2);
    settle();
    EXPECT_EQ(listPaths().size(), before) << "a pull while offline requests nothing";
    // Offline, the stored first page of the current selection is shown; another has none stored.
    list->getCurrentPageData(0);
    // The list falls from 60 items to the stored 30 without any wait, so the data cannot come from
    // a request.
    EXPECT_EQ(list->dataArray().size(), 30u);
    list->channelTypeSelected(2001, 2);
    EXPECT_EQ(owner->outOfNetwork, 1);
    EXPECT_TRUE(list->matrixContent()->isHidden());
}

} // namespace
