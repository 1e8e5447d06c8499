/*
 * Runs the home page against the demo service and checks its whole life: first load, stored
 * answer, offline and failing service, replaced requests, background refresh, and taps on posters
 * and focus pictures. Tests call the page's own entry points directly, apart from one that drags
 * on a real window. Progress is followed through the engine's answer count, the service's request
 * log and the list of opened targets that the base fixture records. Since an answer is stored for
 * the next page, several tests show one page first and then replace it to start with a filled
 * store.
 */
#include "Player/code/Catalogue/IndexViewController.h"

#include "Player/code/Catalogue/ScrollFocusImageView.h"
#include "Utility/SettingManager.h"
#include "demo/src/CatalogueRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/TestDriver.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/support/TestWindow.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQPageControl.h"

#include <gtest/gtest.h>

namespace {

class IndexViewControllerTest : public cataloguetest::CataloguePageTest {
protected:
    void SetUp() override {
        CataloguePageTest::SetUp();
        // Starts from empty shell services; tests that need the app around the page install their
        // own.
        IndexViewController::setShellServices({});
    }
    void TearDown() override {
        // The page is released before its shell services are cleared and before the base class
        // stops the demo service.
        page.reset();
        IndexViewController::setShellServices({});
        CataloguePageTest::TearDown();
    }

    // Counts what reached the service, so content shown from the store does not raise it. That
    // makes it the measure of whether the page really asked.
    std::size_t homeRequests() const {
        std::size_t count = 0;
        for (const auto& request : service.requestLog()) {
            count += request.path.find("/ctl/index/act/index") != std::string::npos;
        }
        return count;
    }
    // A page on screen whose first (network) answer has arrived.
    void showPage() {
        page = ns::make<IndexViewController>();
        page->view();
        // Taken before the page appears, since appearing sends the request. A failed request
        // counts as an answer as well, which the fault tests rely on.
        const int before = answered;
        page->viewWillAppear(false);
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
    }
    std::shared_ptr<IndexViewController> page;
};

TEST_F(IndexViewControllerTest, ShowsTheHomeAnswerInWholeRowsOfFive) {
    showPage();
    ASSERT_TRUE(page->indexData());
    EXPECT_EQ(page->indexData()->block().size(), 8u);
    // Six focus pictures, so the valid picture indexes run from 0 to 5.
    EXPECT_EQ(page->scrollFocusImage()->pageControl()->numberOfPages(), 6);
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->segmentMatrix().get(), 0), 8);
    // Block 0 has 40 posters: 8 rows; block 7 has 21: 4 rows, the 21st is not shown.
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->gridMatrix().get()), 8);
    // Posters come five to a row and a row is 204 high: 40 posters make 8 rows, 1632 in all.
    EXPECT_EQ(page->gridHeight(), 8 * 204);
    page->matrixViewDidSelectCellAtIndexPath(page->segmentMatrix().get(), {0, 7});
    EXPECT_EQ(page->selectedBlockIndex(), 7);
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->gridMatrix().get()), 4);
    // Rows are rounded down: 21 / 5 = 4, so the grid shrinks to 816 and the single poster left
    // over stays out.
    EXPECT_EQ(page->gridMatrix()->frame().size.height, 4 * 204);
    EXPECT_EQ(page->indexData()->block()[7]->stampnum(), 0) << "a block looked at has no new items left";
    // The focus pictures keep turning by timer after a block has been selected.
    EXPECT_TRUE(page->scrollFocusImage()->isTimerRunning());
}

TEST_F(IndexViewControllerTest, UpAndDownDragsScrollThePageWhereverTheyStart) {
    showPage();
    auto window = std::make_shared<TestWindow>(ui::Rect{0, 0, 1024, 768});
    window->addSubview(page->view());
    window->layoutIfNeeded();
    // Hides the fixture's clock of the same name until the end of the test; the page was loaded
    // before it.
    ns::ManualClockScope clock;
    ui::TestDriver driver(window);
    auto& table = *page->contentTable();
    // The start points lie on three different views stacked in the page. Each could keep the touch
    // for itself, but an upward drag has to reach the table from all of them.
    struct Case {
        const char* where;
        ui::Point from;
    } cases[] = {{"carousel", {512, 300}}, {"block strip", {300, 480}}, {"posters", {512, 650}}};
    for (const auto& c : cases) {
        // Back to the top, so the offset measured below comes from this drag alone.
        table.setContentOffset({0, 0});
        driver.drag(c.from, {c.from.x, c.from.y - 150});
        driver.wait(1);
        // The finger moves 150 up, and the table must follow for more than 100 of it.
        EXPECT_GT(table.contentOffset().y, 100) << c.where;
    }
    // Sideways on the strip stays with the strip.
    table.setContentOffset({0, 0});
    driver.drag({600, 480}, {300, 480});
    driver.wait(1);
    EXPECT_EQ(table.contentOffset().y, 0);

    // Pulled down far enough from the top, the page asks for the home answer again.
    const auto before = homeRequests();
    // The table is at the top, as just checked, so dragging down by 300 pulls it beyond its edge
    // instead of scrolling it.
    driver.drag({512, 200}, {512, 500});
    driver.wait(0.5);
    EXPECT_TRUE(waitFor([&] { return homeRequests() == before + 1; }));
}

TEST_F(IndexViewControllerTest, StoredAnswerFirstAndAnUnchangedFreshOneIsSkipped) {
    showPage();
    ASSERT_EQ(homeRequests(), 1u);
    // From here on, the stored answer is all that is left of the first visit.
    page.reset();

    // A second page shows the stored answer inside the call, before anything is sent.
    page = ns::make<IndexViewController>();
    page->view();
    page->viewWillAppear(false);
    ASSERT_TRUE(page->indexData()) << "the stored answer shows at once";
    // Kept to compare identity later: even an equal model put in its place would be a different
    // object and fail the check.
    const auto shown = page->indexData();
    waitForAnswer();
    EXPECT_EQ(homeRequests(), 2u);
    EXPECT_EQ(page->indexData(), shown) << "the unchanged fresh answer did not replace it";

    // Appearing again with content only lays out; nothing is requested.
    page->viewWillDisappear(false);
    page->viewWillAppear(false);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(homeRequests(), 2u);
}

TEST_F(IndexViewControllerTest, OfflineShowsTheStoredAnswerOrTheNoNetworkState) {
    // No flags means not reachable. The store is still empty, so the page has nothing to fall back
    // on.
    reachability->setFlags(0);
    page = ns::make<IndexViewController>();
    page->view();
    page->viewWillAppear(false);
    EXPECT_EQ(homeRequests(), 0u) << "nothing stored, nothing sent";
    EXPECT_FALSE(page->indexData());
    // Offline without content gives both signs: the alert and the view with the reload button.
    ASSERT_TRUE(page->networkAlert());
    EXPECT_TRUE(page->networkAlert()->isVisible());
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    // The reload button while offline only shows the alert again (the same one while it is open).
    auto alert = page->networkAlert();
    page->reloadFailRequestData();
    EXPECT_EQ(page->networkAlert(), alert);
    page.reset();

    // The network comes back just long enough for one page to load and fill the store, then goes
    // again.
    reachability->setFlags(net::ReachabilityReachable);
    showPage();
    page.reset();
    reachability->setFlags(0);
    page = ns::make<IndexViewController>();
    page->view();
    page->viewWillAppear(false);
    ASSERT_TRUE(page->indexData()) << "the stored answer shows offline";
    EXPECT_FALSE(page->networkAlert());
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
}

TEST_F(IndexViewControllerTest, ADeadServiceOrABadAnswerOffersTheReload) {
    // The address is built by the request manager for the home module, so the faults are set on
    // the path the page will ask for.
    const auto url =
        ns::URL::parse(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kHome, {}));
    ASSERT_TRUE(url);
    const std::string path = url->path();
    struct Case {
        const char* what;
        // Three ways to fail: an error status, no response at all, and a response that cannot be
        // parsed. To the user they must look the same.
        demo::Fault fault;
    } cases[] = {{"server error", {.status = 500}},
                 {"dropped connection", {.dropConnection = true}},
                 {"not JSON", {.malformedJSON = true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setFault(path, c.fault);
        // A new page in each round, so a failure view left by the previous fault cannot pass the
        // test.
        showPage();
        EXPECT_FALSE(page->indexData());
        EXPECT_FALSE(page->viewRequestFail()->isHidden());
        EXPECT_FALSE(page->networkAlert()) << "the network is up: no network alert";
    }
    service.clearFault(path);
    // The failure view must go as soon as the reload starts, which is checked before waiting for
    // the answer.
    page->reloadFailRequestData();
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
    waitForAnswer();
    EXPECT_TRUE(page->indexData()) << "the service is back";
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
}

TEST_F(IndexViewControllerTest, ARequestReplacedByANewerOneShowsNoFailure) {
    page = ns::make<IndexViewController>();
    page->view();
    page->viewWillAppear(false);
    page->refreshPageData(); // cancels the first request
    ASSERT_TRUE(waitFor([&] { return page->indexData() != nullptr; }));
    // Gives a late report of the cancelled request the chance to arrive; it must not be taken for
    // a failure.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
}

TEST_F(IndexViewControllerTest, TheLoadingIndicatorStaysWhileTheReplacingRequestRuns) {
    const auto url =
        ns::URL::parse(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kHome, {}));
    ASSERT_TRUE(url);
    // Half a second of delay keeps both requests under way while the indicator is looked at.
    service.setFault(url->path(), {.delay = 0.5});
    page = ns::make<IndexViewController>();
    page->view();
    page->viewWillAppear(false);
    // False as well when there is no loading view yet or any more.
    auto spinning = [&] {
        return page->ltloadingView() && page->ltloadingView()->activityIndicatorView()->isAnimating();
    };
    EXPECT_TRUE(spinning());
    page->refreshPageData(); // cancels the first request
    // The end of the cancelled request is handled in this stretch. It must not stop the indicator,
    // which now belongs to the second request.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(spinning()) << "the second request is still on its way";
    ASSERT_TRUE(waitFor([&] { return page->indexData() != nullptr; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(spinning());
}

TEST_F(IndexViewControllerTest, AFreshAnswerWithFewerBlocksMovesTheSelectionBack) {
    showPage();
    // Index 6 is valid among the eight blocks of the demo answer and will not exist among the two
    // that follow.
    page->matrixViewDidSelectCellAtIndexPath(page->segmentMatrix().get(), {0, 6});
    ASSERT_EQ(page->selectedBlockIndex(), 6);
    // The service now answers two blocks.
    service.addRoute("*", R"(/android/mod/mob/ctl/index/act/index(/.*)?\.mindex\.html)",
                     [](const demo::Request&, demo::Response& response) {
                         response.setJSON(
                             R"({"header":{"status":"1","markid":"m2"},"body":{"block":[)"
                             R"({"cname":"a","cate":"1","islink":"0","ismask":"0","stampnum":"1","video":[]},)"
                             R"({"cname":"b","cate":"1","islink":"0","ismask":"0","stampnum":"1","video":[]}],)"
                             R"("bootimg":[],"focuspic":[]}})");
                     });
    page->refreshPageDataWithAdRequest(false);
    waitForAnswer();
    ASSERT_EQ(page->indexData()->block().size(), 2u);
    // The old index 6 would lie outside the two new blocks, so the selection returns to the first.
    EXPECT_EQ(page->selectedBlockIndex(), 0);
    EXPECT_EQ(page->gridHeight(), 204) << "an empty block still has one row";
    // The single row is there for its height and has no cells in it.
    EXPECT_EQ(page->numberOfSectionsInMatrixView(page->gridMatrix().get()), 1);
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->gridMatrix().get(), 0), 0);
}

TEST_F(IndexViewControllerTest, BackgroundRefreshAfterTwoHoursOnTheHomeTab) {
    showPage();
    // The second service tells whether the home tab is the one shown; the last step of the test
    // changes just that answer to false.
    IndexViewController::setShellServices({[] { return true; }, [] { return true; }, {}, {}, {}, {}});
    auto defaults = ns::UserDefaults::shared();
    const double now = ns::Date::now().timeIntervalSince1970();
    // The time of going to the background is written directly, which saves waiting. The limit is
    // inclusive: 7199 seconds do nothing and 7200 cause a request.
    defaults->setDouble(now - 7199, SettingManager::kCurrentBgTimeKey);
    page->backgroundRefresh();
    EXPECT_EQ(homeRequests(), 1u) << "7199 s away with content on screen: nothing";
    defaults->setDouble(now - 7200, SettingManager::kCurrentBgTimeKey);
    page->backgroundRefresh();
    waitForAnswer();
    EXPECT_EQ(homeRequests(), 2u);

    IndexViewController::setShellServices({[] { return true; }, [] { return false; }, {}, {}, {}, {}});
    page->backgroundRefresh();
    EXPECT_EQ(homeRequests(), 2u) << "another tab is shown";
}

TEST_F(IndexViewControllerTest, BootPicturesFollowTheAnswerButTheBootAdStays) {
    struct Row {
        std::string name, start, end;
        int priority;
    };
    // One picture left from an earlier answer, with priority 0, and one of the boot ad, with
    // priority 2. The priority is what tells the page which one it may remove.
    std::vector<Row> table = {{
                                  "http://old/boot.jpg",
                                  "",
                                  "",
                                  0,
                              },
                              {"http://ad/boot.jpg", "", "", 2}};
    IndexShellServices shell;
    // These three services stand in for the app's picture table with a plain vector, so the test
    // can inspect what the page did to it.
    shell.searchAllBootPictures = [&] {
        std::vector<IndexShellServices::BootPicture> all;
        for (const auto& row : table) {
            all.push_back({row.name, row.priority});
        }
        return all;
    };
    shell.deleteBootPictureByName = [&](const std::string& name) {
        // Reports whether a row was really removed.
        return std::erase_if(table, [&](const Row& row) { return row.name == name; }) > 0;
    };
    shell.insertBootPicture = [&](const std::string& name, const std::string& start, const std::string& end,
                                  int priority, const std::string&, const std::string&) {
        // A row of the same name is replaced, so a name occurs once in the table however often it
        // is inserted.
        std::erase_if(table, [&](const Row& row) { return row.name == name; });
        table.push_back({name, start, end, priority});
        return true;
    };
    IndexViewController::setShellServices(shell);
    showPage(); // a load with the ad flag syncs the table with the answer
    // The ad's row plus the two pictures of the answer; the old priority 0 row is gone.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, "http://ad/boot.jpg") << "the boot ad's picture is never removed by the answer";
    EXPECT_EQ(table[1].name, *page->indexData()->bootimg()[0]->pic1024_768());
    EXPECT_EQ(table[1].priority, 1);
    EXPECT_EQ(table[1].start, "2013-01-01 00:00:00");
    EXPECT_EQ(table[2].priority, 0);
}

TEST_F(IndexViewControllerTest, BadgeClockRule) {
    struct Case {
        int previousDay, previousHour, previousMinute, nowDay, nowHour, nowMinute;
        bool badges;
    };
    // The outcome depends on the time of day more than on the length of the pause: 45 minutes from
    // 9:30 to 10:15 bring badges, while 10 hours 45 minutes from 10:15 to 21:00 bring none. The
    // same holds in the evening, where 21:00 to 23:00 brings them and 23:00 to 8:00 does not. The
    // last row is a pause of 25 hours.
    const Case cases[] = {
        {1, 9, 30, 1, 10, 15, true}, {1, 10, 15, 1, 21, 0, false}, {1, 21, 0, 1, 23, 0, true},
        {1, 23, 0, 2, 8, 0, false},  {1, 21, 0, 2, 9, 0, true},    {1, 8, 0, 2, 9, 0, true}, // > 12 h
    };
    auto at = [](int day, int hour, int minute) {
        ns::DateComponents c;
        c.year = 2026;
        c.month = 3;
        c.day = day;
        c.hour = hour;
        c.minute = minute;
        return ns::Calendar::date(c)->timeIntervalSince1970();
    };
    page = ns::make<IndexViewController>();
    // The first launch forces the badges on, which would hide the rule being tried.
    SettingManager::setFirstLogin(false);
    for (const auto& c : cases) {
        ns::UserDefaults::shared()->setDouble(at(c.previousDay, c.previousHour, c.previousMinute),
                                              SettingManager::kCurrentTimeKey);
        // Moves the wall clock to the moment of the visit; the previous visit was stored just
        // above.
        clock.clock().setWallTime(at(c.nowDay, c.nowHour, c.nowMinute));
        page->JudgeFreshBadge();
        EXPECT_EQ(page->isNeedFreshBadge(), c.badges)
            << c.previousHour << ":" << c.previousMinute << " -> " << c.nowHour << ":" << c.nowMinute;
        // The visit is stored whether or not it brought badges, and the next one is measured from
        // it.
        EXPECT_EQ(ns::UserDefaults::shared()->doubleForKey(SettingManager::kCurrentTimeKey),
                  at(c.nowDay, c.nowHour, c.nowMinute));
    }
    // The stored time now equals the current time, so no pause can explain the badges and the flag
    // alone must do it.
    SettingManager::setFirstLogin(true);
    page->JudgeFreshBadge();
    EXPECT_TRUE(page->isNeedFreshBadge()) << "first launch of this version";
    // The flag is used up by the first call, so later visits follow the clock again.
    EXPECT_FALSE(SettingManager::isFirstLogin());
}

TEST_F(IndexViewControllerTest, EveryJumpCodeOfAPosterTap) {
    showPage();
    // Block 0 of the demo answer: position -> jump code 0:2 1:1 2:2(a short video of an album) 3:3 5:5 7:6 9:4
    // 11:7.
    const auto& items = page->indexData()->block()[0]->video();
    // The chosen positions cover the jump codes 1 to 7, with code 2 twice: once for an ordinary
    // album and once for a short video.
    for (int index : {0, 1, 2, 3, 5, 7, 9, 11}) {
        page->openPosterAtIndex(index);
    }
    // Without this the detail page would be missing from the list. It was tapped second but is
    // recorded last, since it opens later than the others.
    ns::RunLoop::main().runUntilIdle();

    ASSERT_EQ(opened.size(), 6u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].albumId, *items[0]->id());
    EXPECT_EQ(opened[0].playFrom, 7);
    EXPECT_EQ(opened[1].what, "play") << "a short video plays its album from that video";
    EXPECT_EQ(opened[1].albumId, *items[2]->pid());
    // The poster's pid names the album and its own id the video to start from.
    EXPECT_EQ(opened[1].vid, *items[2]->id());
    EXPECT_EQ(opened[2].what, "live");
    EXPECT_TRUE(opened[2].url.starts_with(demo::PlayRoutes::signedLiveAddress(service.baseURL()))) << opened[2].url;
    EXPECT_EQ(opened[3].what, "topics");
    EXPECT_EQ(opened[4].what, "my");
    EXPECT_EQ(opened[5].what, "detail") << "the detail pop-up opens two turns of the loop later";
    EXPECT_EQ(opened[5].albumId, *items[1]->id());
    // The browser page waits for the user's confirmation with the poster's own address.
    EXPECT_EQ(ViewControllerNavManager::strWebUrl(), *items[3]->getAtUrl());

    // A poster with a blank id opens nothing.
    opened.clear();
    // The list is a reference into the page's own data, so the change is what the page sees. A
    // single space counts as blank.
    items[0]->setId(std::string(" "));
    page->openPosterAtIndex(0);
    // A position far beyond the block's posters must be ignored, not read.
    page->openPosterAtIndex(999);
    // Some targets open turns later, so the list can be called empty once the loop has run dry.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(opened.empty());
}

TEST_F(IndexViewControllerTest, FocusPictureTapsOpenTheirPicture) {
    showPage();
    page->onFocusImageSelected(0); // the demo's first focus picture plays
    // The demo answer has six focus pictures, so 6 is the first index without one.
    page->onFocusImageSelected(6); // beyond the pictures
    page->onFocusImageSelected(-1);
    ns::RunLoop::main().runUntilIdle();
    // One record for three calls: neither index outside the range opened anything.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "play");
    EXPECT_EQ(opened[0].albumId, *page->indexData()->focuspic()[0]->id());
}

} // namespace
