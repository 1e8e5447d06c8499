/*
 * Drives a DownloadViewController through its public methods, simulated taps and key presses, then
 * checks its screen mode, tiles, timer and alerts and the stored rows and files behind them. The
 * fixture fills a temporary sandbox with download rows and movie files, shows the page in a window
 * and moves time with the harness clock. Imported files are judged on another thread, so those
 * tests wait on the main run loop as well and share atomics with the probing thread. A test that
 * holds a probe back has to release it and wait for the refreshes before its locals go.
 */
#include "Player/code/DownloadCenter/DownloadViewController.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/DownloadCellFilling.h"
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "mediaplayer/NQMediaPlayerController.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Timer.h"
#include "platform/host/WindowInput.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewController.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/mediaplayer/MediaTestSupport.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/HostileWav.h"
#include "tests/support/Snapshot.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQCollectionView.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Cmd = NQDownloadCommand;

// A row of the real table (sizes in bytes) with a movie file of its downloaded size on disk.
void queue(const std::string& albumId, const std::string& vid, const std::string& cid, const std::string& status,
           int fileSize, int downloaded) {
    auto album = std::make_shared<MovieDetailModel>();
    album->setId(albumId);
    album->setNameCn("剧" + albumId);
    album->setType(1);
    auto video = std::make_shared<VideoModel>();
    video->setId(vid);
    video->setMid("m" + vid);
    video->setCid(cid);
    video->setNameCn("片" + vid);
    // The name is built from vid alone, and movieFileExists builds it again the same way, so both
    // must keep one form: vid "s1" gives "ms1.mp4".
    const std::string file = "m" + vid + ".mp4";
    // A failed insert returns from this function only, not from the calling test. The movie file
    // is then not written, so the row and its file are missing together.
    ASSERT_TRUE(
        Cmd::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                album, video, 1, "http://pic/icon.jpg", "", std::to_string(fileSize), std::to_string(downloaded),
                status, file));
    const auto path = FileManager::appMovieFullFilePath(file);
    // An ofstream does not create directories, so without this the file would silently not be
    // written and the later checks for deleted files would pass for the wrong reason.
    fs::create_directories(fs::path(path).parent_path());
    // The size on disk equals the size stored in the row. With downloaded at 0 an empty file still
    // appears; a negative value must not be passed, as the cast would turn it into a huge length.
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(downloaded), 'x');
}

bool movieFileExists(const std::string& vid) {
    return fs::exists(FileManager::appMovieFullFilePath("m" + vid + ".mp4"));
}

// Gives each test a page that is already on screen with three stored rows. Tests address tiles by
// index: on the main grid 0 is the film f1 and 1 the series folder, and inside the folder 0 is the
// running episode s1.
class DownloadViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored before the view loads, so the page's first reading already finds them. The two
        // series rows share an album and differ in status, which gives the folder one running and
        // one finished episode.
        queue("film", "f1", "1", Cmd::kStatusFinished, 2000, 2000);
        queue("series", "s1", "2", Cmd::kStatusDownloading, 1000, 453);
        queue("series", "s2", "2", Cmd::kStatusFinished, 1000, 1000);
        harness.window->setRootViewController(page);
        page->view();
        page->viewWillAppear(false);
        // Lets the work queued by the page's appearance finish, so that a test starts from a
        // filled grid.
        harness.clock.runUntilIdle();
    }
    void TearDown() override {
        // Disappearing stops the refresh timer, so no tick reaches the table after it is closed
        // below.
        page->viewWillDisappear(false);
        // The imported files' process is shared by the whole program. Dropping it keeps one test's
        // verdicts from reaching the next.
        NQItunesMovieProcess::destroySharedItunesMovieProcess();
        // Closed while the sandbox still exists: gtest destroys the fixture's members only after
        // TearDown has returned.
        SqlDBHelper::close();
    }

    std::vector<std::string> mainIds() const { return page->lists().main().ids; }

    // Declared first, so it is built before the harness and the page and destroyed after both.
    // Moving it below them would let the page start or end outside the sandbox.
    ns::testing::TempSandbox sandbox;
    PopUpHarness harness;
    std::shared_ptr<DownloadViewController> page = ns::make<DownloadViewController>();
};

// Three rows make two tiles: the film is listed under its video id, while both episodes fold into
// one tile listed under their album id.
TEST_F(DownloadViewControllerTest, MainGridFoldsTheSeriesAndFillsTilesByStatus) {
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Downloads);
    ASSERT_EQ(mainIds(), (std::vector<std::string>{"f1", "series"}));
    // The grid has five columns, so two tiles fill a single row.
    EXPECT_EQ(page->downloadMatrixView()->numberOfRowsInSection(0), 1);
    const auto film = page->cellAt(0);
    ASSERT_TRUE(film);
    EXPECT_EQ(film->stateLabel()->text(), "");
    EXPECT_TRUE(film->mask()->isHidden());
    EXPECT_TRUE(film->checkBox()->isHidden());
    const auto folder = page->cellAt(1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->titleLabel()->text(), "剧series 共2集");
    EXPECT_FALSE(folder->mask()->isHidden()); // one episode still downloading
    EXPECT_FALSE(page->deleteButton()->isHidden());
    EXPECT_TRUE(page->viewItunesGuide()->isHidden());
}

// Opening a folder swaps the main grid for the sub grid behind an animation, and cellAt then
// answers for the folder's tiles. Closing has to undo all of it, including the folder's own list
// of records.
TEST_F(DownloadViewControllerTest, AFolderOpensIntoItsGridAndClosesWithBack) {
    page->cellSelectAction(1);
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Folder);
    EXPECT_EQ(page->currentMovieId(), "series");
    // The mode changes at once while the animation still runs; half a second is enough for it to
    // end.
    EXPECT_TRUE(page->isInAnimation());
    harness.clock.advance(0.5);
    EXPECT_FALSE(page->isInAnimation());
    EXPECT_TRUE(page->downloadMatrixView()->isHidden());
    EXPECT_FALSE(page->downloadSubMatrixView()->isHidden());
    EXPECT_FALSE(page->backButton()->isHidden());
    const auto running = page->cellAt(0);
    ASSERT_TRUE(running);
    // 453 of 1000 bytes are downloaded, which prints as 45.30 with two decimals.
    EXPECT_EQ(running->stateLabel()->text(), "正在下载...45.30%");

    // Closing from delete mode inside the folder leaves delete mode.
    page->editMenuSelected(2);
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::FolderDeleting);
    page->buttonClick(DownloadViewController::kBackTag);
    harness.clock.advance(0.5);
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Downloads);
    EXPECT_TRUE(page->lists().folder().records.empty());
    EXPECT_FALSE(page->downloadMatrixView()->isHidden());
    EXPECT_TRUE(page->downloadSubMatrixView()->isHidden());
    EXPECT_TRUE(page->backButton()->isHidden());
}

// The folder's tiles start on the folder's place, fly 6 % past their own in 0.2 s and settle in another 0.2 s.
TEST_F(DownloadViewControllerTest, OpeningAFolderFliesItsTilesOutFromTheFolder) {
    // Adds s3 to s12 to the two episodes of the fixture, twelve in all, so that the sub grid
    // reaches a third row and tile 11 exists.
    for (int i = 3; i <= 12; ++i) {
        queue("series", "s" + std::to_string(i), "2", Cmd::kStatusFinished, 1000, 1000);
    }
    // The rows were stored after the page had read the table, so it must read again before the
    // folder opens.
    page->updateData();
    page->cellSelectAction(1);
    // Turns a running index into row and column for five columns: 11 gives row 2, column 1. The
    // result is null when no such tile is laid out, which is why tile 11 is asserted before it is
    // used.
    auto tile = [&](int i) {
        return std::dynamic_pointer_cast<NQDownloadMatrixCell>(
            page->downloadSubMatrixView()->collectionCellForRowAtSectionIndexPath(0, {i / 5, i % 5}));
    };
    ASSERT_TRUE(tile(11));
    // Width and height of a tile's place are taken as equal, so this one value also measures the
    // distance between rows.
    const double pitch = page->downloadSubMatrixView()->frame().size.width / 5;
    // Tile 11 (row 2, column 1) against the folder at row 0, column 1: 2 rows below it.
    const auto out = tile(11)->transform();
    EXPECT_NEAR(out.tx, 0, 1e-6);
    // Six percent past its own place, measured along the way from the folder: with a pitch of 100
    // the tile is two rows away, 200 points, and overshoots by 12.
    EXPECT_NEAR(out.ty, 2 * pitch * 0.06, 1e-6);
    // The folder's own tile is hidden while its episodes fly out, and is back once the animation
    // has ended.
    EXPECT_TRUE(page->downloadMatrixView()->collectionCellForRowAtSectionIndexPath(0, {0, 1})->isHidden());
    // At 0.25 s the first stage of 0.2 s is over and the second one heads for the tile's own
    // place; at 0.5 s both, 0.4 s together, are done.
    harness.clock.advance(0.25);
    EXPECT_NEAR(tile(11)->transform().ty, 0, 1e-6);
    EXPECT_TRUE(page->isInAnimation());
    harness.clock.advance(0.25);
    EXPECT_FALSE(page->isInAnimation());
    EXPECT_FALSE(page->downloadMatrixView()->collectionCellForRowAtSectionIndexPath(0, {0, 1})->isHidden());
    EXPECT_EQ(page->lists().folder().records.size(), 12u);
}

// Deletion works on what the tile stood for when its box was switched, not on its index, because
// the list can be read anew while the deletion is pending. Rows and movie files have to go
// together.
TEST_F(DownloadViewControllerTest, ACheckBoxDeletesWhatItsTileNamedWithFilesAndRows) {
    page->editMenuSelected(2); // "删除"
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::DownloadsDeleting);
    EXPECT_EQ(page->deleteButton()->titleForState(ui::ControlStateNormal), std::string("完成"));
    ASSERT_TRUE(page->cellAt(1));
    EXPECT_FALSE(page->cellAt(1)->checkBox()->isHidden());

    // A touch on the tile itself only toggles the box.
    page->cellSelectAction(1);
    EXPECT_TRUE(page->cellAt(1)->checkBox()->isSelected());
    EXPECT_TRUE(Cmd::searchByVID("s1"));

    // The folder's box: a download queued meanwhile moves nothing, the whole album goes.
    page->switchCheckState(1);
    // Input is blocked from the switch until the deletion has run, so a touch cannot start a
    // second one in between.
    EXPECT_FALSE(page->view()->isUserInteractionEnabled());
    // Index 0 is the film f1. That it still has its row and file further down shows this call was
    // dropped and not merely postponed.
    page->switchCheckState(0); // ignored while a deletion runs
    queue("other", "o1", "1", Cmd::kStatusWaiting, 10, 0);
    page->updateData();
    // Long enough for the pending deletion to have run; before that the rows must not be counted
    // on to be gone.
    harness.clock.advance(0.6);
    EXPECT_TRUE(page->view()->isUserInteractionEnabled());
    for (const char* gone : {"s1", "s2"}) {
        EXPECT_FALSE(Cmd::searchByVID(gone)) << gone;
        EXPECT_FALSE(movieFileExists(gone)) << gone;
    }
    EXPECT_TRUE(Cmd::searchByVID("f1"));
    EXPECT_TRUE(movieFileExists("f1"));
    // The new film o1 takes the place the series had. Delete mode stays on as long as something is
    // listed.
    EXPECT_EQ(mainIds(), (std::vector<std::string>{"f1", "o1"}));
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::DownloadsDeleting);

    page->switchCheckState(0);
    harness.clock.advance(0.6);
    EXPECT_FALSE(Cmd::searchByVID("f1"));
    EXPECT_FALSE(movieFileExists("f1"));
    // With f1 gone, o1 has moved up to index 0, so the same call now removes the last tile.
    page->switchCheckState(0);
    harness.clock.advance(0.6);
    // The list is empty: delete mode ends and the edit button hides.
    EXPECT_TRUE(mainIds().empty());
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Downloads);
    EXPECT_TRUE(page->deleteButton()->isHidden());
}

// The scope of clearing follows the screen: inside a folder it covers that album's rows and leaves
// the film of the main grid alone.
TEST_F(DownloadViewControllerTest, ClearingInsideAFolderDeletesOnlyThatAlbum) {
    page->cellSelectAction(1);
    harness.clock.advance(0.5);
    page->editMenuSelected(3); // "清空"
    // Stands in for the alert on screen. The answer is handed straight to the page, with index 0
    // for cancelling and 1 for confirming.
    ui::AlertView alert("", "", {}, std::string("取消"), {"确定"});
    page->alertViewClickedButtonAtIndex(alert, 0); // "取消"
    harness.clock.runUntilIdle();
    EXPECT_TRUE(Cmd::searchByVID("s1"));
    // Cancelling deletes nothing and does not use the request up either: a confirming answer
    // afterwards still clears the folder.
    page->alertViewClickedButtonAtIndex(alert, 1);
    harness.clock.runUntilIdle();
    EXPECT_FALSE(Cmd::searchByVID("s1"));
    EXPECT_FALSE(Cmd::searchByVID("s2"));
    EXPECT_TRUE(Cmd::searchByVID("f1"));
}

// A row stands for a limit one higher than its index: row 2 is ticked for the default of 3, and
// choosing row 0 stores 1. Choosing also closes the popover and posts one notification to the
// download queue.
TEST_F(DownloadViewControllerTest, SettingsMenuStoresTheLimitAndAsksTheQueue) {
    const auto table = page->setTableView()->tableView();
    page->buttonClick(DownloadViewController::kSettingsTag);
    ASSERT_TRUE(page->setPopover());
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(table.get(), 0), 3);
    EXPECT_EQ(page->tableViewCellForRowAtIndexPath(table.get(), {0, 2})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark); // 3 when never stored
    int asked = 0;
    auto subscription = ns::NotificationCenter::shared()->addObserver(kNotifyDownloadNotification, nullptr,
                                                                      [&](const ns::Notification&) { ++asked; });
    page->settingsMenuSelected(0);
    EXPECT_EQ(SettingManager::getDownloadNum(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(page->setPopover()->isPopoverVisible());
}

// The timer has two reasons to run. Among the downloads it depends on the notifications about
// running items; among the imported files it runs regardless, at a slower pace.
TEST_F(DownloadViewControllerTest, TimerRunsWhileDownloadsRunAndEveryTenSecondsForImportedFiles) {
    // The row s1 is stored as downloading, yet no timer runs: the notification starts it, not the
    // status in the table.
    EXPECT_FALSE(page->refreshTimer());
    ns::NotificationCenter::shared()->post(NQDownloadProcess::kHasDownloadingItemsNotification);
    ASSERT_TRUE(page->refreshTimer());
    EXPECT_DOUBLE_EQ(page->refreshTimer()->timeInterval(), 1);

    // A tick refreshes the running row in place.
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("s1", "1000"));
    page->cellSelectAction(1);
    harness.clock.advance(0.5);
    // Opening the folder must not have stopped the timer that was started on the main grid.
    ASSERT_TRUE(page->refreshTimer());
    // Just past one interval of a second, so that at least one tick falls inside; s1 then stands
    // at 1000 of 1000 bytes.
    harness.clock.advance(1.1);
    EXPECT_EQ(page->cellAt(0)->stateLabel()->text(), "正在下载...100.00%");

    ns::NotificationCenter::shared()->post(NQDownloadProcess::kHasNoDownloadingItemsNotification);
    EXPECT_FALSE(page->refreshTimer());
    page->buttonClick(DownloadViewController::kBackTag);
    harness.clock.advance(0.5);

    // Delete mode carries over to the imported files' segment, whose timer runs whatever the downloads do.
    page->editMenuSelected(2);
    page->segCategory()->setSelectedSegmentIndex(1);
    // The index is set from code, so the action is called by hand here; other tests reach it
    // through a tap.
    page->segmentAction();
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::ImportedDeleting);
    ASSERT_TRUE(page->refreshTimer());
    EXPECT_DOUBLE_EQ(page->refreshTimer()->timeInterval(), 10);
    harness.clock.runUntilIdle();
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Imported); // no imported file: delete mode ends, the guide shows
    EXPECT_FALSE(page->viewItunesGuide()->isHidden());
    std::ofstream(FileManager::appDocumentPath() + "/copied.mp4") << "x";
    // Slightly more than one interval of ten seconds, so that the tick which lists the folder
    // again has fired.
    harness.clock.advance(10.1);
    // The folder is read off the main loop.
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return page->lists().imported().size() == 1u; }, 30));
    EXPECT_TRUE(page->viewItunesGuide()->isHidden());

    // Leaving the page stops even the timer of the imported files, which no download notification
    // would stop.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->refreshTimer());
}

// One file that cannot be played and one that can are imported together. The test follows when
// each is opened and judged, and that a stored verdict spares an unchanged file another reading.
TEST_F(DownloadViewControllerTest, ImportedFilesAreProbedOffTheMainLoopAndAFailedOneOnlyAgainOnceChanged) {
    const std::string documents = FileManager::appDocumentPath();
    const std::string hostile = documents + "/voice.mp3";
    std::ofstream(hostile, std::ios::binary) << testsupport::hostileWav(0x04000000);
    fs::copy_file(mptest::media("av.mp4"), documents + "/clip.mp4");
    // Non-blocking, so that reading an empty queue returns at once instead of stopping the test.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Watched only after the file has been written, so the opening that created it is not counted.
    inotify_add_watch(watch, hostile.c_str(), IN_OPEN);
    // Empties the queue and tells whether the file was opened since the previous call. Each call
    // therefore starts a new period, and an extra call in between would swallow events a later
    // check needs.
    const auto opened = [&] {
        // The kernel writes inotify_event records into this buffer, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        while (read(watch, buffer, sizeof buffer) > 0) {
            any = true;
        }
        return any;
    };
    // The probe's answer comes on the probing thread, which it holds until the main loop has run a task: were the
    // probes on the main loop, that task could not run and the wait would end empty.
    std::atomic<int> probes{0};
    std::atomic<bool> loopTurnedWhileProbing{false};
    auto subscription = ns::NotificationCenter::shared()->addObserver(
        NQMediaPlayerController::kThumbnailImageRequestDidFinishNotification, nullptr, [&](const ns::Notification&) {
            ++probes;
            // Shared and captured by value, because the task may run after this handler has given
            // up waiting and returned.
            auto ran = std::make_shared<std::atomic<bool>>(false);
            ns::dispatchAsyncMain([ran] { *ran = true; });
            // Bounded at 3000 times 10 ms, 30 seconds, so that a main loop which never turns fails
            // the test and does not hang it.
            for (int i = 0; i < 3000 && !*ran; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            loopTurnedWhileProbing = loopTurnedWhileProbing || *ran;
        });
    const auto process = NQItunesMovieProcess::sharedItunesMovieProcess();
    // Waits for the probing thread first and then lets the page take over the results. In the
    // other order the tiles could still show the state before the verdicts.
    const auto settled = [&] {
        EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return !process->isRefreshing(); }, 120));
        harness.clock.runUntilIdle();
    };

    const auto& segments = *page->segCategory();
    // Three quarters across is the middle of the second of two segments, the imported files.
    harness.driver.tap(segments, {segments.bounds().size.width * 0.75, segments.bounds().size.height / 2});
    ASSERT_EQ(page->screenMode(), DownloadScreenMode::Imported);
    settled();
    EXPECT_TRUE(loopTurnedWhileProbing);
    // Two files are listed but one thumbnail answer is expected, so this count alone does not show
    // that both were looked at; the watch covers the other file.
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(opened());
    ASSERT_EQ(page->lists().imported().size(), 2u);
    EXPECT_TRUE(process->isUnplayable(hostile));
    EXPECT_FALSE(process->isUnplayable(documents + "/clip.mp4"));
    // Listed, saying it does not play; a touch says so too instead of opening a player.
    const int index = page->lists().imported()[0] == hostile ? 0 : 1;
    EXPECT_FALSE(page->cellAt(index)->stateLabel()->isHidden());
    EXPECT_EQ(page->cellAt(index)->stateLabel()->text(), download_center::kUnplayableText);
    EXPECT_TRUE(page->cellAt(1 - index)->stateLabel()->isHidden());
    AlertTexts::install(NQAlertMsgManager::getNQLocalAlertMsgByAlertID, {});
    harness.driver.tap(*page->cellAt(index));
    harness.clock.runUntilIdle();
    // Taken out again before the assertion below, which would leave the test early and keep the
    // texts installed for later tests.
    AlertTexts::install({}, {});
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    // Visible alerts are kept program-wide, so one left open would be counted by whatever looks at
    // the list next.
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndexAnimated(0, false);

    // The next refreshes leave it unopened until it changes.
    harness.clock.advance(10.1);
    settled();
    EXPECT_FALSE(opened());
    std::ofstream(hostile, std::ios::binary | std::ios::app) << std::string(16, '\0');
    harness.clock.advance(10.1);
    settled();
    EXPECT_TRUE(opened());
    EXPECT_TRUE(process->isUnplayable(hostile));
    EXPECT_EQ(probes, 1);
    close(watch);
}

// A touch on a film listed but not yet probed neither plays it unjudged nor calls it unplayable: it waits for the
// probe's verdict. Here this computer plays nothing in the software player, and a .mkv has no other player.
TEST_F(DownloadViewControllerTest, ATouchBeforeTheProbeAnswersWaitsForItsVerdict) {
    ns::ScopedOverride<ns::DeviceFacts> facts(std::make_shared<ns::DeviceFacts>());
    facts->setHostMachine("iPhone1,2");
    const std::string film = FileManager::appDocumentPath() + "/film.mkv";
    fs::copy_file(mptest::media("odd.mkv"), film);
    auto& targets = ViewControllerNavManager::targets();
    // The navigation targets outlive the test, so the old one is kept to be put back at the end.
    const auto previous = targets.playImportedFile;
    std::vector<std::string> played;
    targets.playImportedFile = [&](const std::string& path, const std::string&, int) { played.push_back(path); };

    // The probe's answer is held on the probing thread until the touch is made; observed ahead of the imported
    // files' own observer, which records the answer.
    NQItunesMovieProcess::destroySharedItunesMovieProcess();
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    auto subscription = ns::NotificationCenter::shared()->addObserver(
        NQMediaPlayerController::kThumbnailImageRequestDidFinishNotification, nullptr, [&](const ns::Notification&) {
            holding = true;
            // An empty task gives the main loop something to run, so that a runUntil waiting for
            // holding looks at it again.
            ns::dispatchAsyncMain([] {});
            mptest::waitUntil([&] { return release.load(); }, 120);
        });
    // However the test ends, the probe goes on and nothing is left pointing at this test's locals.
    struct Release {
        std::atomic<bool>& release;
        std::function<void(const std::string&, const std::string&, int)> previous;
        ~Release() {
            // Has to come before the wait: the refresh cannot finish while its probe is itself
            // waiting for this flag.
            release = true;
            NQItunesMovieProcess::sharedItunesMovieProcess()->waitForRefreshes();
            ViewControllerNavManager::targets().playImportedFile = previous;
        }
    } releaseAtEnd{release, previous};

    const auto& segments = *page->segCategory();
    harness.driver.tap(segments, {segments.bounds().size.width * 0.75, segments.bounds().size.height / 2});
    // Both conditions are needed to hit the state in question: the film is listed, so it can be
    // touched, and its probe has begun but has given no verdict.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return holding && page->lists().imported().size() == 1u; }, 60));
    harness.clock.runUntilIdle();
    ASSERT_TRUE(page->cellAt(0));
    AlertTexts::install(NQAlertMsgManager::getNQLocalAlertMsgByAlertID, {});
    harness.driver.tap(*page->cellAt(0));
    harness.clock.runUntilIdle();
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    release = true;
    // No second touch is made. The first one is remembered and answered with the alert once the
    // verdict arrives.
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 60));
    EXPECT_TRUE(played.empty());
    // The EXPECT above lets the test continue after a failure, so an empty list must not be
    // indexed.
    if (!ui::AlertView::visibleAlerts().empty()) {
        ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndexAnimated(0, false);
    }
    AlertTexts::install({}, {});

    // Judged by a computer that plays it, the next touch plays it at once.
    facts->setHostMachine("x86_64");
    harness.driver.tap(*page->cellAt(0));
    harness.clock.runUntilIdle();
    // Exactly one entry: the earlier touch was settled by its alert and is not played afterwards.
    EXPECT_EQ(played, std::vector<std::string>{film});
}

// A touch on a film not yet probed is answered as soon as that film's own verdict is known: its probe goes before
// the folder's others still to come, and its answer does not wait for them. The tile shows that it waits meanwhile.
// Here the first listed film's probe is under way at the touch, the second's is slow (held to the end), and the
// third is touched.
TEST_F(DownloadViewControllerTest, ATouchIsAnsweredOnceItsOwnFileIsProbedNotTheWholeFolder) {
    ns::ScopedOverride<ns::DeviceFacts> facts(std::make_shared<ns::DeviceFacts>());
    facts->setHostMachine("iPhone1,2"); // plays no .mkv: the verdict is the alert
    for (const char* name : {"a.mkv", "b.mkv", "c.mkv"}) {
        fs::copy_file(mptest::media("odd.mkv"), FileManager::appDocumentPath() + "/" + name);
    }
    // The order is asked for and not assumed, because the roles of the three films depend on their
    // places in the list.
    const auto listing = NQItunesMovieProcess::importedMoviePaths();
    ASSERT_EQ(listing.size(), 3u);
    const std::string underWay = listing[0], slow = listing[1], touched = listing[2];
    auto& targets = ViewControllerNavManager::targets();
    const auto previous = targets.playImportedFile;
    std::vector<std::string> played;
    targets.playImportedFile = [&](const std::string& path, const std::string&, int) { played.push_back(path); };

    NQItunesMovieProcess::destroySharedItunesMovieProcess();
    std::atomic<bool> underWayHeld{false}, slowHeld{false}, touchMade{false}, release{false};
    std::atomic<bool> touchedBeforeSlow{false};
    // Called with the path of the film being probed. It blocks two of the probes at chosen points,
    // which makes the order of the three observable without relying on timing.
    NQItunesMovieProcess::setProbeHook([&](const std::string& path) {
        auto hold = [](std::atomic<bool>& held, const std::atomic<bool>& until) {
            held = true;
            ns::dispatchAsyncMain([] {});
            mptest::waitUntil([&] { return until.load(); }, 120);
        };
        if (path == underWay) {
            hold(underWayHeld, touchMade);
        } else if (path == slow) {
            hold(slowHeld, release);
        } else if (path == touched) {
            // True only if this probe came while the slow film's had not begun. It also stays
            // false if the touched film is never probed.
            touchedBeforeSlow = !slowHeld;
        }
    });
    // However the test ends, the probes go on and nothing is left pointing at this test's locals.
    struct Release {
        std::atomic<bool>& touchMade;
        std::atomic<bool>& release;
        std::function<void(const std::string&, const std::string&, int)> previous;
        ~Release() {
            // Both flags are set before the wait, since either held probe would keep the refresh
            // from finishing.
            touchMade = true;
            release = true;
            NQItunesMovieProcess::sharedItunesMovieProcess()->waitForRefreshes();
            // Removed only after the last probe is done. Until then the hook may still be called,
            // and the locals it uses are alive because this object is destroyed before them.
            NQItunesMovieProcess::setProbeHook({});
            ViewControllerNavManager::targets().playImportedFile = previous;
        }
    } releaseAtEnd{touchMade, release, previous};

    const auto& segments = *page->segCategory();
    harness.driver.tap(segments, {segments.bounds().size.width * 0.75, segments.bounds().size.height / 2});
    ASSERT_TRUE(
        ns::RunLoop::main().runUntil([&] { return underWayHeld && page->lists().imported().size() == 3u; }, 60));
    harness.clock.runUntilIdle();
    // Makes index 2 on the page the same film as listing[2], on which the touch below relies.
    ASSERT_EQ(page->lists().imported(), listing);
    const auto tile = page->cellAt(2);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->waitingIndicator()->isAnimating());
    AlertTexts::install(NQAlertMsgManager::getNQLocalAlertMsgByAlertID, {});
    harness.driver.tap(*tile);
    harness.clock.runUntilIdle();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(page->cellAt(2)->waitingIndicator()->isAnimating());
    EXPECT_FALSE(page->cellAt(2)->waitingIndicator()->isHidden());
    // This film is being probed at the moment, yet its tile shows nothing: the indicator marks a
    // touch waiting for an answer, not a probe in progress.
    EXPECT_FALSE(page->cellAt(0)->waitingIndicator()->isAnimating());
    testsupport::snapshotWindow(harness.window, "imported-tile-waiting.png");

    // Lets the first probe end. The slow one stays blocked on release, so the alert can come only
    // if the touched film was judged without it.
    touchMade = true;
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 60));
    EXPECT_TRUE(touchedBeforeSlow) << "the touched film was probed after the slow one";
    // Checked while release is still false: the touch has been answered although the folder as a
    // whole is not finished.
    EXPECT_FALSE(NQItunesMovieProcess::sharedItunesMovieProcess()->hasVerdict(slow));
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(page->cellAt(2)->waitingIndicator()->isAnimating());
    if (!ui::AlertView::visibleAlerts().empty()) {
        ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndexAnimated(0, false);
    }
    AlertTexts::install({}, {});
}

TEST_F(DownloadViewControllerTest, TheEndOfAFlingRefreshesTheRunningRows) {
    page->cellSelectAction(1);
    harness.clock.advance(0.5);
    ASSERT_TRUE(Cmd::updateByVidDownloadSize("s1", "900"));
    page->scrollViewDidEndDecelerating(page->setTableView()->tableView().get()); // a menu: nothing
    // The new size is already stored, but no timer runs in this test, so the tile keeps its old
    // text until something refreshes it.
    EXPECT_EQ(page->cellAt(0)->stateLabel()->text(), "正在下载...45.30%");
    page->scrollViewDidEndDecelerating(page->downloadSubMatrixView().get());
    // 900 of 1000 bytes. The handler tells the scroll views apart, and the folder's grid is one
    // whose rows it reads again.
    EXPECT_EQ(page->cellAt(0)->stateLabel()->text(), "正在下载...90.00%");
}

// One touch does the opposite of the row's current state: a running download is paused, a paused
// one is asked for again by a notification that carries its video id.
TEST_F(DownloadViewControllerTest, TouchesPauseAndResumeByTheRowsStatus) {
    page->cellSelectAction(1);
    harness.clock.advance(0.5);
    std::vector<std::string> resumed;
    auto subscription = ns::NotificationCenter::shared()->addObserver(
        kNotifyDownloadNotification, nullptr, [&](const ns::Notification& n) { resumed.push_back(n.object.text()); });
    page->cellSelectAction(0); // running: paused
    EXPECT_EQ(Cmd::searchByVID("s1")->download_status, Cmd::kStatusPaused);
    // The status was changed by the call before, so working from the list as first read would
    // pause the row a second time.
    page->switchDownloadState(0); // the button reads the table again: resumed
    EXPECT_EQ(resumed, (std::vector<std::string>{"s1"}));
    // The folder holds two rows, so index 7 must be ignored and not read past the end of the list.
    page->cellSelectAction(7); // beyond the folder: nothing
    EXPECT_EQ(resumed.size(), 1u);
}

TEST_F(DownloadViewControllerTest, BelowSystemSevenAPinchClosesTheFolderAndALongPressEntersDeleteMode) {
    ns::ScopedOverride<ns::DeviceFacts> device(std::make_shared<ns::DeviceFacts>());
    ns::DeviceFacts::shared()->setSystemVersion("6.1");
    // A new page is built now that the version is set; the fixture's page was made before the
    // override.
    auto old = ns::make<DownloadViewController>();
    harness.window->setRootViewController(old);
    old->view();
    old->viewWillAppear(false);
    harness.clock.runUntilIdle();
    ASSERT_TRUE(old->panGesture());
    old->cellSelectAction(1);
    harness.clock.advance(0.5);
    EXPECT_EQ(old->screenMode(), DownloadScreenMode::Folder);
    // The argument tells whether the pinch closes the folder. With false the tiles settle back,
    // the animation ends and the mode is unchanged.
    old->scaleFinished(false); // released at 0.8 or more: stays open
    harness.clock.advance(0.3);
    EXPECT_EQ(old->screenMode(), DownloadScreenMode::Folder);
    EXPECT_FALSE(old->isInAnimation());
    old->scaleFinished(true);
    harness.clock.advance(0.5);
    EXPECT_EQ(old->screenMode(), DownloadScreenMode::Downloads);
    EXPECT_TRUE(old->downloadSubMatrixView()->isHidden());

    // A newly made recogniser has not begun, so the handler must leave the mode as it is.
    ui::LongPressGestureRecognizer press;
    old->longPressGestureRecognizerStateChanged(press); // not began: nothing
    EXPECT_EQ(old->screenMode(), DownloadScreenMode::Downloads);
    // TearDown takes leave of the fixture's page only, so this one is told here.
    old->viewWillDisappear(false);
}

// Escape, as the window routes it, is the open folder's 返回; on the main grid there is nothing to go back to.
TEST_F(DownloadViewControllerTest, EscapeInAFolderIsItsBack) {
    // The result tells whether the key was used. On the main grid it is not, and the press stays
    // free for others.
    EXPECT_FALSE(host::pressKey(harness.window, ui::Key::Escape));
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Downloads);
    harness.driver.tap(*page->cellAt(1));
    harness.clock.advance(0.5);
    ASSERT_EQ(page->screenMode(), DownloadScreenMode::Folder);
    EXPECT_TRUE(host::pressKey(harness.window, ui::Key::Escape));
    harness.clock.advance(0.5);
    EXPECT_EQ(page->screenMode(), DownloadScreenMode::Downloads);
    EXPECT_TRUE(page->backButton()->isHidden());
    // Once the folder is closed the key is unused again, so the page's claim to it ends with the
    // folder.
    EXPECT_FALSE(host::pressKey(harness.window, ui::Key::Escape));
}

// On this computer the empty list and the 同步 guide say where films go (the documents folder, by its path) and
// how they appear; every step shows whole.
TEST_F(DownloadViewControllerTest, TheGuideSaysWhereFilmsGoAndNoStepIsCut) {
    const std::string documents = FileManager::appDocumentPath();
    const auto& empty = page->downloadMatrixView()->subTipsNoData();
    EXPECT_EQ(empty.find("iTunes"), std::string::npos) << empty;
    EXPECT_NE(empty.find("文稿文件夹"), std::string::npos) << empty;

    const ui::Rect segments = page->segCategory()->frame();
    // The point is in the control's own coordinates, so only the size of its frame is used and not
    // its origin.
    harness.driver.tap(*page->segCategory(), {segments.size.width * 0.75, segments.size.height / 2}); // 同步
    harness.clock.runUntilIdle();
    ASSERT_EQ(page->screenMode(), DownloadScreenMode::Imported);
    const auto& guide = page->viewItunesGuide();
    ASSERT_FALSE(guide->isHidden());
    std::vector<std::shared_ptr<ui::Label>> steps;
    // The step labels lie two levels down, each inside a box. They are collected in subview order,
    // which the checks below take as the order from top to bottom.
    for (const auto& box : guide->subviews()) {
        for (const auto& child : box->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) {
                steps.push_back(label);
            }
        }
    }
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NE(steps[0]->text().find(documents), std::string::npos) << steps[0]->text();
    double lastBottom = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step->text());
        EXPECT_EQ(step->text().find("iTunes"), std::string::npos);
        const ui::Rect frame = step->frame();
        // The whole text's height, however many lines the step's label would allow: neither its frame nor a
        // limit of lines may cut it.
        ui::Label whole(ui::Rect{0, 0, frame.size.width, frame.size.height});
        whole.setFont(step->font());
        whole.setLineBreakMode(step->lineBreakMode());
        // Zero lifts the limit on lines, so this label measures the full text at the step's width,
        // font and line breaking.
        whole.setNumberOfLines(0);
        whole.setText(step->text());
        const double needed = whole.sizeThatFits({frame.size.width, 10000}).height;
        EXPECT_LE(needed, frame.size.height) << "the text is cut";
        // The step's own label measured with its own limit of lines: a limit that is too small
        // gives less than the full height, even where the frame would be tall enough.
        EXPECT_GE(step->sizeThatFits({frame.size.width, 10000}).height, needed) << "the last lines are cut";
        const ui::Rect box = step->superview()->frame();
        EXPECT_LE(frame.origin.y + frame.size.height, box.size.height);
        // Each box must start at or below the end of the one before; the first is compared with 0,
        // the top of the guide.
        EXPECT_GE(box.origin.y, lastBottom) << "boxes overlap";
        lastBottom = box.origin.y + box.size.height;
    }
    // lastBottom counts from the guide's top, so the guide's own offset is added before comparing
    // with the height of the page.
    EXPECT_LE(guide->frame().origin.y + lastBottom, page->view()->bounds().size.height);
}

} // namespace
