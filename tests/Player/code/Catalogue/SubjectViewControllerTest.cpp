/*
 * Tests the page that shows either a topic or a ranked chart, first through its two JSON models
 * and then through the controller. Type 2 opens a chart and type 1 a topic, and an empty id leaves
 * the choice to the service. A test opens the page, waits for the answer, then calls the
 * data-source and selection methods directly. The first video goes to the panel and the rest fill
 * a grid three wide, so a grid position lies one behind its place in the video list.
 */
#include "Player/code/Catalogue/SubjectViewController.h"

#include "Player/code/Catalogue/NQSubjectMatrixCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/service/JSONFixtures.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQStyleLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(SubjectChartModelsTest, CurrentRowAndStrictEntries) {
    auto topic = NQJSONModel::modelWithJSON<SubjectModel>(servicetest::parse(
        R"({"block":{"sid":"3","sname":"c"},"nav":[{"sid":"1","sname":"a"},{"sid":"2","sname":"b"},{"sid":"3","sname":"c"}]})"));
    ASSERT_TRUE(topic);
    // The index is found by looking up the block's id among the nav entries: "3" is the third
    // entry, so 2.
    EXPECT_EQ(topic->getCurrentNavIndex(), 2);
    auto chart = NQJSONModel::modelWithJSON<ChartModel>(servicetest::parse(
        R"({"block":{"cid":"9","cname":"x","toplist":[{"vid":"1"}]},"nav":[{"cid":"1","cname":"a"}]})"));
    ASSERT_TRUE(chart);
    // Id 9 is not among the nav entries, so the index falls back to 0, as it does below for a
    // chart with no nav at all.
    EXPECT_EQ(chart->getCurrentNavIndex(), 0);
    EXPECT_EQ(chart->block()->toplist().size(), 1u);
    auto noNav = NQJSONModel::modelWithJSON<ChartModel>(servicetest::parse(R"({"block":{"cid":"9","cname":"x"}})"));
    ASSERT_TRUE(noNav);
    EXPECT_EQ(noNav->getCurrentNavIndex(), 0);
    // One entry lacking a required field makes the whole model null, even when that entry is
    // nested in a nav or video list.
    const char* failing[] = {
        R"({"nav":[{"cid":"1"}]})",                                               // a chart without its name
        R"({"block":{"cname":"x"},"nav":[]})",                                    // a block without its id
        R"({"block":{"cid":"1","cname":"x","video":[{"title":"t","cid":"1"}]}})", // a video without its type
    };
    for (const char* json : failing) {
        EXPECT_FALSE(NQJSONModel::modelWithJSON<ChartModel>(servicetest::parse(json))) << json;
    }
    EXPECT_FALSE(NQJSONModel::modelWithJSON<SubjectModel>(servicetest::parse(R"({"nav":[{"sid":"1"}]})")));
}

class SubjectPageTest : public cataloguetest::CataloguePageTest {
protected:
    // The page goes first, while the service and the rest of the base fixture still exist.
    void TearDown() override {
        page.reset();
        CataloguePageTest::TearDown();
    }
    // Loads the view, then lets viewWillAppear send the request. The answer count is read before
    // that call so that a quick answer still counts as new, and the final run of the loop finishes
    // work the answer queued before a test looks.
    void open(int type) {
        page = std::make_shared<SubjectViewController>(type, "");
        page->view();
        const int before = answered;
        page->viewWillAppear(false);
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        ns::RunLoop::main().runUntilIdle();
    }
    // Asks the page's data source directly, with a throwaway strip in place of the grid's own, so
    // a cell can be read without being on screen. Section is the grid row and row the column; a
    // cell of another type gives null.
    std::shared_ptr<NQSubjectMatrixCell> cell(int section, int row) {
        ui::TableView strip;
        return std::dynamic_pointer_cast<NQSubjectMatrixCell>(page->matrixViewSectionTableViewMatrixCellForIndexPath(
            page->contentMatrixView().get(), &strip, {section, row}));
    }
    std::size_t requests(const std::string& part) {
        std::size_t count = 0;
        for (const auto& entry : service.requestLog()) {
            count += entry.path.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<SubjectViewController> page;
};

TEST_F(SubjectPageTest, ChartPageShowsTheDefaultChartRankedAndPlaysItsPosters) {
    int hidden = 0;
    // Registered before the page opens, since the post comes during opening, and removed straight
    // after because the callback refers to a local variable.
    ns::NotificationCenter::shared()->addObserver(this, "kHideVIPExpirePromptView", nullptr,
                                                  [&](const ns::Notification&) { ++hidden; });
    open(2);
    ns::NotificationCenter::shared()->removeObserver(this);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(page->title(), "排行榜");
    EXPECT_EQ(requests("/ctl/top/act/index/pcode/"), 1u) << "an empty id asks for the default chart";
    ASSERT_TRUE(page->chartModel());
    EXPECT_EQ(page->navCount(), 3);
    EXPECT_EQ(page->navIndex(), 0);
    EXPECT_FALSE(page->slideImageView()->isHidden());
    EXPECT_FALSE(page->firstView()->isHidden());
    // 7 videos: the first in the panel (rank 1), then rows of 3 ranked 2-4 and 5-7.
    ASSERT_EQ(page->videos().size(), 7u);
    EXPECT_EQ(page->rankBadge()->indexValue(), 1);
    EXPECT_EQ(page->titleLabel()->text(), *page->videos()[0]->title());
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->contentMatrixView().get()), 2);
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->contentMatrixView().get(), 1), 3);
    // A cell's rank is section * 3 + row + 2, as the panel has rank 1: cell (0, 0) gives 2 and
    // cell (1, 2) gives 7.
    EXPECT_EQ(cell(0, 0)->indexLabel()->indexValue(), 2);
    EXPECT_EQ(cell(1, 2)->indexLabel()->indexValue(), 7);
    EXPECT_TRUE(cell(1, 2)->subTitleLabel()->isHidden());
    EXPECT_EQ(cell(1, 2)->titleLabel()->frame().size.width, 87);
    EXPECT_EQ(page->matrixCellHeightHeightForRowAtIndexPath(page->contentMatrixView().get(), {0, 0}), 280);
    // Scores: video 0 has "7.5", video 2 has "0".
    EXPECT_FALSE(page->scorePoint()->isHidden());
    EXPECT_EQ(page->scorePoint()->text(), "7.5");
    EXPECT_EQ(page->scoreTitle()->text(), "评分:");
    // Titles take the height of their text, so the lines under them start below it.
    const ui::Rect title = page->titleLabel()->frame();
    EXPECT_GT(title.size.height, 20);
    EXPECT_GT(page->scoreTitle()->frame().origin.y, title.origin.y + title.size.height + 15);
    EXPECT_GT(cell(0, 0)->titleLabel()->frame().size.height, 10);

    page->openVideo(0);
    // Cell (1, 2) stands for video 1 * 3 + 2 + 1 = 6, the last 1 being the panel's video.
    page->matrixViewDidSelectCellAtIndexPath(page->contentMatrixView().get(), {1, 2});
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].albumId, "100001");
    EXPECT_EQ(opened[0].playFrom, 8);
    EXPECT_EQ(opened[1].albumId, *page->videos()[6]->id());
}

TEST_F(SubjectPageTest, TopicPageFollowsTheNavigationColumn) {
    open(1);
    EXPECT_EQ(page->title(), "专题");
    EXPECT_EQ(page->navIndex(), 1) << "the service's default topic is the second";
    for (int row = 0; row < 2; ++row) {
        auto navCell = page->leftTableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(navCell);
        EXPECT_EQ(navCell->textLabel()->textColor(),
                  row == 1 ? ui::Color::whiteColor() : ui::Color::colorWithWhiteAlpha(57 / 255.0, 1))
            << "only the current row is white";
    }
    // The id records the entry chosen on the page, not the topic the service answered with, so it
    // is still empty here.
    EXPECT_EQ(page->currentId(), "");
    ASSERT_EQ(page->videos().size(), 5u);
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->contentMatrixView().get()), 2);
    // Five videos less the panel's leave four: a row of three and a row of one.
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->contentMatrixView().get(), 1), 1);
    // The reverse of a chart cell: a topic has no ranking, so the subtitle shows, the index is
    // hidden and the panel gets no badge.
    EXPECT_FALSE(cell(0, 0)->subTitleLabel()->isHidden());
    EXPECT_TRUE(cell(0, 0)->indexLabel()->isHidden());
    EXPECT_EQ(cell(0, 0)->titleLabel()->numberOfLines(), 1);
    EXPECT_FALSE(page->rankBadge());

    const auto before = requests("/ctl/special/");
    page->tableViewDidSelectRowAtIndexPath(page->leftTableView().get(), {0, 1});
    EXPECT_EQ(requests("/ctl/special/"), before) << "the current row sends nothing";

    const int answeredBefore = answered;
    page->tableViewDidSelectRowAtIndexPath(page->leftTableView().get(), {0, 2});
    ASSERT_TRUE(waitFor([&] { return answered > answeredBefore; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->currentId(), "803");
    EXPECT_EQ(requests("/sid/803/"), 1u);
    ASSERT_EQ(page->videos().size(), 1u) << "one video: the panel shows it, the grid is empty";
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->contentMatrixView().get()), 0);
    EXPECT_EQ(page->navIndex(), 2);

    // Returning asks for the chosen entry again.
    page->viewWillAppear(false);
    // This waits for the request to reach the service, not for its answer, which may still be on
    // its way when the video is opened below.
    ASSERT_TRUE(waitFor([&] { return requests("/sid/803/") == 2; }));

    page->openVideo(0);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].playFrom, 8);
}

TEST_F(SubjectPageTest, AFailureWithNothingShownShowsTheFailureViewAndTheAlert) {
    // The network is gone before the page exists, so there is no answer to wait for. The steps of
    // open() are repeated without that wait, and running the loop until idle is enough for the
    // failure to arrive.
    reachability->setFlags(0);
    page = std::make_shared<SubjectViewController>(2, "");
    page->view();
    page->viewWillAppear(false);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(page->chartModel());
    ASSERT_TRUE(page->viewRequestFail());
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    EXPECT_TRUE(page->firstView()->isHidden());
    EXPECT_TRUE(page->errorAlert());
}

} // namespace
