// The player's episode panes on the manual clock: pages of 60 with a partial last page, the half-screen view's
// page tabs, grid rows, scrolling and picks; the full-screen pane's page regions, its episodes button, region
// folding, picks under the finger and the scroll to the playing episode; and the marks the episode cells draw by
// mode (play or download) and download state.

#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/Detail/Cells/NQEpisodeMatrixCell.h"
#include "Player/code/Detail/Cells/NQFSEpisodeCell.h"
#include "Player/code/Detail/Cells/NQFSEpisodeMatrixCell.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQEpisodeArrayDataSource.h"
#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "Player/code/PlayerControls/NQEpisodeView.h"
#include "Player/code/PlayerControls/NQFSEpisodeDataSource.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"
#include "Player/code/PlayerControls/NQFSEpisodeView.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "tests/support/TestWindow.h"
#include "ui/NQButtonEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Text colour of the selected page tab; the other tabs are expected in black.
const ui::Color kBlue = ui::Color::rgb255(0, 160, 233);

// Gives each episode number its own id, for example 70 becomes "400070", so an expected episode
// can be named by its number.
std::string vidOf(int episode) {
    return std::to_string(400000 + episode);
}

// Builds one episode whose id and number both follow from n. The two flags say whether it may be
// played and downloaded; the cell tests switch them off to get the greyed variants.
std::shared_ptr<VideoModel> episode(int n, bool play = true, bool download = true) {
    auto v = std::make_shared<VideoModel>();
    v->setId(vidOf(n));
    v->setNameCn("第" + std::to_string(n) + "集");
    v->set__episode(std::to_string(n));
    v->setMid("m" + vidOf(n));
    v->setPlay(play);
    v->setDownload(download);
    v->set__brList(std::vector<std::string>{"mp4_350"});
    return v;
}

// Episodes first .. first + count - 1.
std::shared_ptr<VideoListModel> page(int first, int count) {
    // page(61, 60) holds episodes 61 to 120. A count of 0 gives a list without videos, which is
    // not the same as the null list used for "no page yet".
    std::vector<std::shared_ptr<VideoModel>> videos;
    for (int n = first; n < first + count; ++n) {
        videos.push_back(episode(n));
    }
    auto list = std::make_shared<VideoListModel>();
    list->setVideoInfo(std::move(videos));
    return list;
}

// Answers like the player controller: a mode change reaches the data source and reloads the pane.
struct Controller : NQPlayControlDelegate {
    std::vector<std::string> commands;
    std::vector<std::shared_ptr<VideoModel>> picked;
    std::vector<int> pickStyles;
    // Weak, because the data source and the pane are themselves built with this controller. Strong
    // pointers back could keep the three alive in a circle, and the pane from an earlier make()
    // with them.
    std::weak_ptr<NQFSEpisodeDataSource> ds;
    std::weak_ptr<NQFSEpisodeView> pane;
    void NQPlayControlSwitchEpisodeType(int type) override {
        commands.push_back("type" + std::to_string(type));
        if (auto d = ds.lock()) {
            // The mode has to reach the data source before the pane reloads: the reload reads it
            // there to decide whether to scroll to the playing episode.
            d->updateEpisodeType(type);
        }
        if (auto p = pane.lock()) {
            p->reloadEpisode();
        }
    }
    // Just recorded. No page is loaded in answer, so tests can check that the pane stays on its
    // current page until the host delivers another.
    void NQPlayControlSwitchEpisodePage(int p) override { commands.push_back("page" + std::to_string(p)); }
    void NQPlayControlSelectEpisodeWithPlayerStyle(const std::shared_ptr<VideoModel>& v, int style) override {
        picked.push_back(v);
        pickStyles.push_back(style);
    }
};

// Logs tab and item picks in one list, so a tap that should do nothing shows up as an unchanged
// list.
struct EpisodeDelegate : NQEpisodeViewDelegate {
    std::vector<std::string> events;
    void episodeViewDidSelectTabAtIndex(NQEpisodeView*, int i) override { events.push_back("tab" + std::to_string(i)); }
    void episodeViewDidSelectItemAtIndex(NQEpisodeView*, int i) override {
        events.push_back("item" + std::to_string(i));
    }
};

// Common ground for both panes. The clock and the fixed text measurer come first, so they are in
// force before a view is made and until the views in the derived fixtures are gone.
struct PaneTest : ::testing::Test {
    ns::ManualClockScope clock;
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
};

// --- Half-screen view ---

struct HalfScreenTest : PaneTest {
    // Builds the half-screen view with one page loaded. loadedPage counts from 0, so page 2 starts
    // at episode 2 × 60 + 1 = 121; style 0 is the grid and 1 the list. The height decides how much
    // of the content can scroll.
    void make(int total, int loadedPage, int count, int style = 0, double height = 300) {
        view = ns::make<NQEpisodeView>(ui::Rect(), style);
        ds = std::make_shared<NQEpisodeArrayDataSource>(
            page(loadedPage * 60 + 1, count), total, nq_episode::loadedPageRange(loadedPage), "epicodeMatrixCell",
            style, NQEpisodeMatrixCell::kClassName,
            [](const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<VideoModel>& v, int type, int s,
               const std::string& vid, ns::IndexPath path) {
                if (auto* c = dynamic_cast<NQEpisodeMatrixCell*>(cell.get())) {
                    // Mind the order: the callback receives the type before the style, while the
                    // cell takes the style first. Both are plain ints, so a swap would compile
                    // without a word.
                    c->configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(v, s, type, vid, path);
                }
            });
        // Type 1 is play mode; 2 is download mode.
        ds->updateEpisodeType(1);
        view->setEpisodeViewDataSource(ds);
        view->setEpisodeViewDelegate(delegate);
        window->addSubview(view);
        // The view was made with an empty rectangle and gets its size only now, when the data
        // source and delegate are set and it is in the window.
        view->setFrame(ui::Rect(0, 0, 768, height));
        // Must follow setFrame, because a resize falls back to the first tab and would lose the
        // loaded page. The index -1 means that no episode on this page is playing.
        view->refreshLayoutAndVideoIndex(loadedPage, -1);
        driver.wait(0.1);
    }
    std::string tabTextAt(int tab) {
        auto cell = view->tabMatrixView()->matrixCellForRowAtIndexPath({0, tab});
        auto* tabCell = dynamic_cast<NQEpisodeMatrixCell*>(cell.get());
        return tabCell ? tabCell->contentLabel()->text() : "";
    }
    // Clear stands for a tab without a cell. No test expects that colour, so a missing tab fails
    // the comparison rather than passing it.
    ui::Color tabColorAt(int tab) {
        auto* tabCell =
            dynamic_cast<NQEpisodeMatrixCell*>(view->tabMatrixView()->matrixCellForRowAtIndexPath({0, tab}).get());
        return tabCell ? tabCell->contentLabel()->textColor() : ui::Color::clearColor();
    }
    std::shared_ptr<NQEpisodeView> view;
    std::shared_ptr<NQEpisodeArrayDataSource> ds;
    std::shared_ptr<EpisodeDelegate> delegate = std::make_shared<EpisodeDelegate>();
};

TEST(EpisodePagingTest, PagesOfSixtyWithAPartialLastPage) {
    // Pages are rounded up: 130 gives two full pages and a third with 121-130, while 120 ends
    // exactly on its second. Zero and negative totals have no pages, so no range text is asked for
    // them.
    struct Case {
        int total, pages;
        const char* lastPage;
    } cases[] = {{0, 0, ""},       {-5, 0, ""},        {1, 1, "1-1"},       {59, 1, "1-59"},    {60, 1, "1-60"},
                 {61, 2, "61-61"}, {120, 2, "61-120"}, {130, 3, "121-130"}, {250, 5, "241-250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(nq_episode::pageCount(c.total), c.pages);
        if (c.pages > 0) {
            EXPECT_EQ(nq_episode::pageRangeText(c.pages - 1, c.total), c.lastPage);
        }
    }
    auto list = page(61, 60);
    // The result is a position in the loaded page, not an episode number: the page starts at 61,
    // so episode 70 is at index 9.
    EXPECT_EQ(nq_episode::playingIndex(list, vidOf(70)), 9);
    EXPECT_EQ(nq_episode::playingIndex(list, vidOf(1)), -1); // on another page
    EXPECT_EQ(nq_episode::playingIndex(list, " "), -1);      // blank
    EXPECT_EQ(nq_episode::playingIndex(nullptr, vidOf(70)), -1);
}

TEST_F(HalfScreenTest, TabRowShowsFromSixtyEpisodesWithOneTabPerPage) {
    // 59 and 60 both make a single page, but the tab row appears only from 60. When it shows, it
    // takes 44 points and the episodes start below it.
    struct Case {
        int total, tabs;
        bool shown;
        double contentTop;
        const char* lastTab;
    } cases[] = {{0, 0, false, 0, ""},
                 {59, 1, false, 0, "1-59"},
                 {60, 1, true, 44, "1-60"},
                 {61, 2, true, 44, "61-61"},
                 {250, 5, true, 44, "241-250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // The first page holds at most 60 videos, so a total of 250 loads 60 and a total of 59
        // loads 59.
        make(c.total, 0, std::min(c.total, 60));
        EXPECT_EQ(view->numberOfTabs(), c.tabs);
        EXPECT_EQ(view->tabMatrixView()->isHidden(), !c.shown);
        EXPECT_EQ(view->episodeMatrixView()->frame().origin.y, c.contentTop);
        if (c.tabs > 0) {
            EXPECT_EQ(view->tabTitle(c.tabs - 1), c.lastTab);
        }
        // The next case makes a new view in the same window, so this one is taken out first.
        view->removeFromSuperview();
    }
}

TEST_F(HalfScreenTest, ThirdPageOfOneHundredThirtyHighlightsItsTabAndFillsTwoGridRows) {
    // Page 2 of 130 holds the ten episodes 121 to 130. At six to a row that is a full row and one
    // of four.
    make(130, 2, 10);
    EXPECT_EQ(tabTextAt(0), "1-60");
    EXPECT_EQ(tabTextAt(1), "61-120");
    EXPECT_EQ(tabTextAt(2), "121-130");
    EXPECT_EQ(tabColorAt(2), kBlue);
    EXPECT_EQ(tabColorAt(0), ui::Color::blackColor());
    EXPECT_FALSE(view->episodeMatrixView()->isHidden());
    EXPECT_TRUE(view->episodeTableView()->isHidden());
    EXPECT_EQ(view->episodeMatrixView()->numberOfSections(), 2);
    EXPECT_EQ(ds->episodeViewNumberOfCellsInSection(view.get(), 0), 6);
    EXPECT_EQ(ds->episodeViewNumberOfCellsInSection(view.get(), 1), 4);
    // Section 1, row 3 is index 1 × 6 + 3 = 9, the last of the ten. One further is index 10, past
    // the end, and answers null instead of reading beyond the list.
    EXPECT_EQ(ds->itemAtIndexPath({1, 3})->id(), vidOf(130));
    EXPECT_EQ(ds->itemAtIndexPath({1, 4}), nullptr);

    // Twelve videos: two full rows, no empty third one.
    ds->updateVideoListAndPageRangeAndTotalNum(page(1, 12), nq_episode::loadedPageRange(0), 12);
    EXPECT_EQ(ds->numberOfSectionsInEpisodeView(view.get()), 2);
    EXPECT_EQ(ds->episodeViewNumberOfCellsInSection(view.get(), 1), 6);
}

TEST_F(HalfScreenTest, RefreshScrollsThePlayingRowToTheTopUnlessInDownloadMode) {
    // Sixty videos make ten rows of 53 points, far more than the 150 of the view, so there is room
    // to scroll.
    make(250, 0, 60, 0, 150);
    view->refreshLayoutAndVideoIndex(0, 7);
    EXPECT_EQ(view->episodeMatrixView()->contentOffset().y, 53); // grid row 1 at the top
    view->refreshLayoutAndVideoIndex(0, -1);
    EXPECT_EQ(view->episodeMatrixView()->contentOffset().y, 0);
    // Index 30 is in grid row 5, so the offset becomes 5 × 53 = 265. The refresh in download mode
    // then asks for index 7, and the offset must stay where it was.
    view->refreshLayoutAndVideoIndex(0, 30);
    view->updateEpisodeType(2);
    view->refreshLayoutAndVideoIndex(0, 7);
    EXPECT_EQ(view->episodeMatrixView()->contentOffset().y, 5 * 53); // reloaded, not scrolled
}

TEST_F(HalfScreenTest, TabTapsAskForAnotherPageAndListRowsBeyondTheTotalSendNothing) {
    make(250, 0, 60);
    // Tabs are "1-60" (4 characters of 6 points in the measuring stand-in) plus 25: 49 wide.
    driver.tap({49 + 20, 22});
    // The tap is 20 points into the second tab and half way down the 44-point row. The view only
    // reports it; loading the page is left to the delegate.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"tab1"});
    EXPECT_EQ(tabColorAt(0), kBlue); // the highlight waits for the page
    driver.tap({49 + 20, 22});       // now the current tab
    // The first tap already made tab 1 the current one, even though its colour has not changed, so
    // a second tap does not ask for the same page again.
    EXPECT_EQ(delegate->events.size(), 1u);
    // The host's refresh after loading the page is what moves the highlight.
    view->refreshLayoutAndVideoIndex(1, -1);
    EXPECT_EQ(tabColorAt(1), kBlue);
    // Resizing falls back to the first tab until the host refreshes again.
    view->setFrame(ui::Rect(0, 0, 768, 320));
    EXPECT_EQ(view->currentSelectedTab(), 0);

    view->removeFromSuperview();
    delegate->events.clear();
    // Five videos are loaded while the total says 3, in list style. With fewer than 60 there is no
    // tab row, so list row n starts at 44 × n.
    make(3, 0, 5, 1);
    EXPECT_FALSE(view->episodeTableView()->isHidden());
    driver.tap({100, 44 * 1 + 20}); // row 1
    driver.tap({100, 44 * 4 + 20}); // row 4: not below the total of 3
    // Row 4 does have a video in the loaded list, but the total of 3 decides, so its tap is
    // dropped.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"item1"});
}

TEST_F(HalfScreenTest, WithoutDataSourceOrDelegateARefreshChangesNothing) {
    view = ns::make<NQEpisodeView>(ui::Rect(0, 0, 768, 300), 0);
    // Page 3 and index 5 would move both the tab and the scroll position if there were data.
    // Without a data source the view keeps its initial state.
    view->refreshLayoutAndVideoIndex(3, 5);
    EXPECT_EQ(view->currentSelectedTab(), 0);
    EXPECT_TRUE(view->episodeMatrixView()->isHidden());
    EXPECT_EQ(view->totalNumber(), 0);
    EXPECT_EQ(view->pageSize(), 60);
}

// --- Full-screen pane ---

struct FullScreenTest : PaneTest {
    // Places the pane along the right edge of the window, 704 + 320 = 1024. A small height leaves
    // the content room to scroll, which the scroll test needs.
    void make(double height = 604) {
        ds = std::make_shared<NQFSEpisodeDataSource>(
            1,
            [](const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<NQFSEpisodeRegionItem>& item,
               int type, int style, const std::string&) {
                if (auto* region = dynamic_cast<NQFSEpisodeRegionCell*>(cell.get())) {
                    region->configureWithRegionItemAndEpisodeTypeShowStyle(item, type, style);
                }
            },
            controller);
        pane = ns::make<NQFSEpisodeView>(ui::Rect(704, 64, 320, height), ds, controller);
        // The controller learns of the pane after the pane is built with it. Until this is set, a
        // mode command is logged but changes nothing.
        controller->ds = ds;
        controller->pane = pane;
        // A second subview makes the window's order worth checking: with the pane alone, front()
        // and back() would be the same view and the stacking checks could not fail.
        sibling = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
        window->addSubview(pane);
        window->addSubview(sibling);
    }
    // Loads one page the way a host would: page first, then the playing vid, then the reload,
    // since the reload scrolls to whatever is playing at that moment.
    void load(int total, int loadedPage, int count, int style, const std::string& playing = "") {
        ds->updateVideoListAndPageRangeAndTotalNumAndMovieShowStyle(
            page(loadedPage * 60 + 1, count), nq_episode::loadedPageRange(loadedPage), total, style);
        ds->updatePlayingVid(playing);
        pane->reloadEpisode();
        driver.wait(0.1);
    }
    // Null when the row has no region cell, for instance because it is scrolled out of sight, so
    // bring the row into view before using the result.
    NQFSEpisodeRegionCell* region(int row) {
        return dynamic_cast<NQFSEpisodeRegionCell*>(pane->tableEpisode()->cellForRowAtIndexPath({0, row}).get());
    }
    // Asks the pane for the height directly, which also works for rows that have no cell on
    // screen.
    double rowHeight(int row) { return pane->tableViewHeightForRowAtIndexPath(pane->tableEpisode().get(), {0, row}); }
    // Touches are given in window coordinates, so the view's own bounds are converted before the
    // middle is taken.
    ui::Point centreOf(const ui::View& v) {
        const ui::Rect r = v.convertRectToView(v.bounds(), window.get());
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
    std::shared_ptr<Controller> controller = std::make_shared<Controller>();
    std::shared_ptr<NQFSEpisodeDataSource> ds;
    std::shared_ptr<NQFSEpisodeView> pane;
    std::shared_ptr<ui::View> sibling;
};

TEST_F(FullScreenTest, OneRegionPerPageWithOnlyTheLoadedPageOpen) {
    make();
    load(130, 1, 60, 0);
    ASSERT_EQ(pane->tableEpisode()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(region(0)->lblTitle()->text(), "  1-60");
    EXPECT_EQ(region(1)->lblTitle()->text(), "  61-120");
    EXPECT_EQ(region(0)->imgViewSwitch()->image(), ui::Image::imageNamed("mp_odum_arrow_right.png"));
    EXPECT_EQ(region(1)->imgViewSwitch()->image(), ui::Image::imageNamed("mp_odum_arrow_down.png"));
    EXPECT_EQ(rowHeight(0), 36);
    // A closed region is just its 36-point header. The open one adds its grid: 60 videos at four
    // to a row are 15 rows of 46, 726 points together with the header.
    EXPECT_EQ(rowHeight(1), 36 + 46 * 15);
    EXPECT_EQ(ds->arrayEpisodeRegion()[2]->videoList, nullptr);
    // There are three regions, rows 0 to 2, so row 3 lies past the end and gives null.
    EXPECT_EQ(ds->itemAtIndexPath({0, 3}), nullptr);

    struct Case {
        int total, count, style;
        // Grid rows are rounded up: both 10 and 12 videos need three, so 36 + 3 × 46 = 174. In
        // list style each video has its own 60-point row: 36 + 5 × 60 = 336.
        double openHeight;
        const char* lastTitle;
    } cases[] = {{130, 10, 0, 174, "  121-130"},
                 {130, 12, 0, 174, "  121-130"},
                 {130, 5, 1, 336, "  121-130"},
                 {120, 60, 0, 36 + 46 * 15, "  61-120"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const int last = nq_episode::pageCount(c.total) - 1;
        load(c.total, last, c.count, c.style);
        EXPECT_EQ(rowHeight(last), c.openHeight);
        // The last region may lie below the visible part and have no cell yet, so it is scrolled
        // into view before its title is read.
        pane->tableEpisode()->scrollRectToVisible(pane->tableEpisode()->rectForRowAtIndexPath({0, last}), false);
        driver.wait(0.1);
        ASSERT_TRUE(region(last));
        EXPECT_EQ(region(last)->lblTitle()->text(), c.lastTitle);
    }

    // A single video has no regions; before any page every region is closed.
    load(1, 0, 1, 2);
    EXPECT_EQ(ds->tableViewNumberOfRowsInSection(pane->tableEpisode().get(), 0), 0);
    // A null list with an empty range means that no page has arrived. The regions still follow
    // from the total of 130, but none has videos and the current page is -1.
    ds->updateVideoListAndPageRangeAndTotalNumAndMovieShowStyle(nullptr, ns::Range{0, 0}, 130, 0);
    for (const auto& item : ds->arrayEpisodeRegion()) {
        EXPECT_EQ(item->videoList, nullptr);
    }
    EXPECT_EQ(ds->getCurrentPage(), -1);
}

TEST_F(FullScreenTest, EpisodesButtonOpensInPlayModeAndFoldsAgain) {
    make();
    load(250, 0, 60, 0, vidOf(2));
    pane->switchEpisodeDisplayStateWithAnimation(false, false); // as the album detail arrives
    // Folding sends type 0 even though the list was not open, so the mode is set from the start.
    EXPECT_EQ(controller->commands, std::vector<std::string>{"type0"});
    EXPECT_EQ(window->subviews().front(), pane); // folded: behind its siblings
    // 320 is the full width of the pane, so the folded container sits just past its right edge;
    // opened, it starts at 82.
    EXPECT_EQ(pane->viewEpisodeContainer()->frame().origin.x, 320);
    EXPECT_FALSE(pane->btnPlay()->isSelected());

    controller->commands.clear();
    driver.tap(centreOf(*pane->btnPlay()));
    EXPECT_EQ(controller->commands, std::vector<std::string>{"type1"});
    EXPECT_TRUE(pane->isEpisodeListDisplayed());
    EXPECT_TRUE(pane->btnPlay()->isSelected());
    EXPECT_EQ(pane->viewEpisodeContainer()->frame().origin.x, 82);
    EXPECT_EQ(window->subviews().back(), pane); // reloaded in front (the slide ends after 0.5 s)
    // Lets the slide finish and checks the order again, so that the end of the animation cannot
    // quietly send the open pane to the back.
    driver.wait(0.5);
    EXPECT_EQ(window->subviews().back(), pane);

    driver.tap(centreOf(*pane->btnPlay()));
    driver.wait(0.5);
    EXPECT_EQ(controller->commands, (std::vector<std::string>{"type1", "type0"}));
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(window->subviews().front(), pane);
    // The data source follows because the controller passes the command on; the pane does not have
    // to be asked.
    EXPECT_EQ(ds->episodeType(), 0);

    // Hiding the controls folds the list; the pane itself stays.
    driver.tap(centreOf(*pane->btnPlay()));
    driver.wait(0.5);
    // Hiding is taken as folding: the pane stays visible so that its button can come back with it.
    // Showing the controls again does not reopen the list.
    pane->setHidden(true);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
    pane->setHidden(false);
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
}

// The folded pane lies behind its siblings, the centre overlay among them, which spans the picture: its clear
// parts let the tap on the episodes button through.
TEST_F(FullScreenTest, TheFoldedButtonTakesTapsThroughTheCentreOverlay) {
    make();
    load(250, 0, 60, 0, vidOf(1));
    auto centre = NQPlayControlCenterView::create(ui::Rect(0, 0, 1024, 576));
    centre->setBackgroundColor(ui::Color::clearColor());
    // Added after the pane and spanning the full width, the overlay now lies over the episodes
    // button.
    window->addSubview(centre);
    pane->switchEpisodeDisplayStateWithAnimation(false, false);
    // Without this order the tap would reach the button anyway and prove nothing about the
    // overlay.
    ASSERT_EQ(window->subviews().front(), pane);
    controller->commands.clear();
    driver.tap(centreOf(*pane->btnPlay()));
    EXPECT_EQ(controller->commands, std::vector<std::string>{"type1"});
    EXPECT_TRUE(pane->isEpisodeListDisplayed());
    // Folded, the clear rest of the pane is not a target.
    pane->switchEpisodeDisplayStateWithAnimation(false, false);
    // Both points are inside the folded pane's frame, the second at half its height of 604. The
    // hit must be the window itself, so neither the pane nor the overlay swallows touches meant
    // for the picture.
    EXPECT_EQ(window->hitTest({704 + 100, 64 + 100}, nullptr), window);
    EXPECT_EQ(window->hitTest({704 + 100, 64 + 302}, nullptr), window);
}

TEST_F(FullScreenTest, ReloadInPlayModeScrollsToThePlayingEpisode) {
    struct Case {
        int style, loadedPage, count, playing;
        // How y comes about: in the grid, two 36-point headers plus two rows of 46 give 164; in
        // the list, 72 + 9 × 60 = 612. With the playing episode on another page, the loaded
        // region's top at 72 less half a header gives 54. In the last case the content is 72 + 174
        // = 246 points, less than the 604 of the pane.
        double height, y;
    } cases[] = {
        {0, 1, 60, 70, 100, 164}, // page 1, index 9: two headers and two grid rows
        {1, 1, 60, 70, 100, 612}, // 72 + 9 list rows
        {0, 2, 10, 1, 100, 54},   // the playing episode on page 0: half of the previous header shows
        {0, 0, 60, -1, 100, 0},
        {0, 2, 10, 130, 604, 0}, // content shorter than the pane: the rectangle is cut, nothing scrolls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        make(c.height);
        // A playing number of -1 becomes a blank vid, meaning that nothing is playing.
        load(130, c.loadedPage, c.count, c.style, c.playing > 0 ? vidOf(c.playing) : "");
        EXPECT_EQ(pane->tableEpisode()->contentOffset().y, c.y);
        pane->removeFromSuperview();
    }
    // Download mode reloads without scrolling.
    make(100);
    load(130, 1, 60, 0, vidOf(70));
    // An offset that no scroll to an episode would produce, so finding it unchanged shows that the
    // reload left it alone.
    pane->tableEpisode()->setContentOffset({0, 20});
    ds->updateEpisodeType(2);
    pane->reloadEpisode();
    EXPECT_EQ(pane->tableEpisode()->contentOffset().y, 20);
}

TEST_F(FullScreenTest, RegionHeadersFoldOrAskForTheirPageAndPicksGoOutInFullScreen) {
    make();
    load(250, 0, 60, 0);
    pane->switchEpisodeDisplayStateWithAnimation(true, false);
    controller->commands.clear();
    // Back to the top, so that the first region's cells are on screen for the taps.
    pane->tableEpisode()->setContentOffset({0, 0});
    driver.wait(0.1);

    // A grid cell: episode 6 (row 1, column 1) under the finger.
    auto cell = region(0)->matrixEpisode()->matrixCellForRowAtIndexPath({1, 1});
    ASSERT_TRUE(cell);
    driver.tap(centreOf(*cell));
    ASSERT_EQ(controller->picked.size(), 1u);
    EXPECT_EQ(controller->picked[0]->id(), vidOf(6));
    EXPECT_EQ(controller->pickStyles, std::vector<int>{1});

    // The open region's header folds it without a command; a closed one asks for its page only.
    driver.tap(centreOf(*region(0)->lblTitle()));
    // Folding also makes the next step possible: with region 0 open, the header of region 3 would
    // start at 726 + 72 = 798, below the 604-point pane. Folded, it starts at 108.
    EXPECT_EQ(rowHeight(0), 36);
    EXPECT_TRUE(controller->commands.empty());
    driver.tap(centreOf(*region(3)->lblTitle()));
    EXPECT_EQ(controller->commands, std::vector<std::string>{"page3"});
    // The controller only logged the request, so the pane still counts page 0 as loaded.
    EXPECT_EQ(ds->getCurrentPage(), 0);

    // A new playing vid rebuilds the regions: the folded loaded page opens again.
    ds->updatePlayingVid(vidOf(3));
    EXPECT_TRUE(ds->arrayEpisodeRegion()[0]->isOpen());
}

TEST_F(FullScreenTest, ASingleVideoShowsNothing) {
    make();
    load(0, 0, 0, 0);
    // A total of 0 means "not known yet" and keeps the button, whereas a total of 1 is a film
    // without episodes and hides the buttons and the list.
    EXPECT_FALSE(pane->viewAction()->isHidden()); // before its page the button shows over no regions
    load(1, 0, 1, 2);
    EXPECT_TRUE(pane->viewAction()->isHidden());
    EXPECT_TRUE(pane->viewEpisodeContainer()->isHidden());
    EXPECT_TRUE(pane->viewActionDownload()->isHidden());
    EXPECT_TRUE(pane->btnDownload()->isHidden());
}

// --- Cells ---

TEST(EpisodeCellsTest, MarksByModeAndDownloadState) {
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    // The download table as the downloads subsystem answers it: a record for episode 3 still running, one for
    // episode 4 finished.
    VideoModel::setDownloadRecordLookup([](const std::string& vid) {
        // The lookup is shared by all videos, so it answers by vid: state "1" for the running
        // download, "4" for the finished one, and an empty record for the rest.
        if (vid == vidOf(3)) {
            return VideoModel::DownloadRecord{std::make_shared<NQDownloadCommand>(), "1"};
        }
        if (vid == vidOf(4)) {
            return VideoModel::DownloadRecord{std::make_shared<NQDownloadCommand>(), "4"};
        }
        return VideoModel::DownloadRecord{};
    });
    const ui::Color lightGrey = ui::Color::lightGrayColor();
    const ui::Color darkGrey = ui::Color::rgb255(57, 57, 57);
    const ui::Color downloaded = ui::Color::rgb255(84, 188, 235);
    struct Case {
        // Vid 1 is passed as the playing one below, so n = 1 is the playing case and the others
        // are not. The flags and the type then choose between normal, greyed and download colours.
        int n;
        bool play, download;
        int type;
        // The three cell kinds have separate palettes. An episode that may not be played is light
        // grey in the half-screen cell, black in the full-screen grid and white in the full-screen
        // list.
        ui::Color halfText, fullGridText, fullListText;
        bool fullFlag;
    } cases[] = {
        {1, true, true, 1, ui::Color::rgb255(15, 147, 222), ui::Color::whiteColor(), ui::Color::whiteColor(), false},
        {2, true, true, 1, ui::Color::darkGrayColor(), darkGrey, darkGrey, false},
        {2, false, true, 1, lightGrey, ui::Color::blackColor(), ui::Color::whiteColor(), false},
        {3, true, true, 2, ui::Color::darkGrayColor(), downloaded, downloaded, true},
        {4, true, true, 2, ui::Color::darkGrayColor(), downloaded, downloaded, true},
        {5, true, false, 2, lightGrey, ui::Color::darkGrayColor(), ui::Color::darkGrayColor(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " type " + std::to_string(c.type));
        auto v = episode(c.n, c.play, c.download);
        NQEpisodeMatrixCell half(ui::TableViewCellStyle::Default, "epicodeMatrixCell");
        half.configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(v, 0, c.type, vidOf(1), {0, 0});
        EXPECT_EQ(half.contentLabel()->textColor(), c.halfText);
        EXPECT_EQ(half.contentLabel()->text(), std::to_string(c.n));
        // Grey fill for a download record in download mode; the finished mark in any mode.
        EXPECT_EQ(half.statusBackground()->backgroundColor() == ui::Color::rgb255(223, 223, 223),
                  c.type == 2 && c.n >= 3 && c.n <= 4);
        // Looks at the finished state alone: episode 3 has a record too, but it is still running
        // and gets no mark.
        EXPECT_EQ(half.statusImageView()->image() != nullptr, c.n == 4);

        NQFSEpisodeMatrixCell grid(ui::TableViewCellStyle::Default, "grid");
        grid.configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(v, c.type, 0, vidOf(1));
        EXPECT_EQ(grid.lblTitle()->textColor(), c.fullGridText);
        // The full-screen note shows for a running download as well as a finished one, unlike the
        // half-screen mark above.
        EXPECT_EQ(grid.imgViewNote()->isHidden(), !c.fullFlag);

        NQFSEpisodeCell row(ui::TableViewCellStyle::Default, "list");
        row.configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(v, c.type, 1, vidOf(1));
        EXPECT_EQ(row.lblTitle()->textColor(), c.fullListText);
        EXPECT_EQ(row.imgViewNote()->isHidden(), !c.fullFlag);
    }
    // A blank playing vid marks nothing, not even a video with a blank id.
    auto blank = episode(9);
    // Now the id and the playing vid are both empty. A plain comparison would find them equal and
    // paint the cell as playing, so the ordinary dark grey shows that blanks are ruled out first.
    blank->setId(std::string());
    NQEpisodeMatrixCell half(ui::TableViewCellStyle::Default, "epicodeMatrixCell");
    half.configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(blank, 0, 1, "", {1, 2});
    EXPECT_EQ(half.contentLabel()->textColor(), ui::Color::darkGrayColor());
    // Grid lines: the second row's third cell draws only its right and bottom lines.
    EXPECT_TRUE(half.THLine()->isHidden());
    // Leaving out the top and left lines keeps neighbours from drawing the same edge twice: the
    // row above and the cell to the left supply them.
    EXPECT_TRUE(half.LVLine()->isHidden());
    EXPECT_FALSE(half.RVLine()->isHidden());
    // The lookup is static and would outlive this test, so it is emptied to keep these two records
    // out of later ones.
    VideoModel::setDownloadRecordLookup({});
}

} // namespace
