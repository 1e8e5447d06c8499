#include "DownloadManager/NQDownloadProcess.h"

#include "DownloadManager/NQFileDownloadManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/uikit/Application.h"
#include "statistics/NQDataCenter.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using namespace downloadtest;
using Cmd = NQDownloadCommand;
using Process = NQDownloadProcess;

constexpr const char* kClip = "clip_640x360.mp4";

class DownloadProcessTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        auto center = ns::NotificationCenter::shared();
        for (const char* name :
             {Process::kHasDownloadingItemsNotification, Process::kHasNoDownloadingItemsNotification}) {
            tokens.push_back(center->addObserver(
                name, nullptr, [this, name](const ns::Notification&) { broadcasts.push_back(name); }));
        }
        // The most rows downloading at once, as every queue step leaves them.
        tokens.push_back(
            center->addObserver(kCheckDownloadStatusNotification, nullptr, [this](const ns::Notification&) {
                mostRunning = std::max(mostRunning, Cmd::countForStatus(Cmd::kStatusDownloading));
            }));
        Process::setCellularAlert([this] { ++alerts; });
        process = ns::make<Process>();
        process->setDownloadingStateHandler([this](bool on) { downloading = on; });
    }
    void TearDown() override {
        Process::setCellularAlert({});
        process.reset();
        tokens.clear();
        DownloadTest::TearDown();
    }

    // A waiting row of video `vid` (media id "m" + vid). With `address`, the row holds it with the served size, as
    // a row does after its first start, so its task goes straight to the ranges.
    void addRow(const std::string& vid, const std::string& address = {}, const std::string& album = "100003",
                const std::string& media = kClip) {
        ASSERT_TRUE(queueRow(vid, "m" + vid + "_1.mp4", "m" + vid, album));
        if (!address.empty()) {
            Cmd::updateByVidDownload_urlFile_size(vid, address, std::to_string(mediaFile(media).size()));
            Cmd::updateByVidStorePath(vid, "/demo/" + media);
        }
        vids.push_back(vid);
    }
    // Rows whose transfer runs slowly enough to stay downloading through a test.
    void addSlowRows(int count) {
        service.setFault(std::string("/media/") + kClip, {.bytesPerSecond = 2000});
        for (int i = 0; i < count; ++i) {
            addRow(std::to_string(300001 + i), service.url(std::string("/media/") + kClip));
        }
    }
    // The rows' statuses in queue order, e.g. "1 1 16".
    std::string statuses() const {
        std::string all;
        for (const auto& vid : vids) {
            const auto row = Cmd::searchByVID(vid);
            all += (all.empty() ? "" : " ") + (row ? row->download_status : std::string("-"));
        }
        return all;
    }
    void notify(const std::string& vid = {}) {
        ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr,
                                               vid.empty() ? ns::Value() : ns::Value(vid));
    }
    // Until the process had the change's notice (and nothing after it, so a test sees what the notice did).
    void setNetwork(std::uint32_t flags) {
        int notices = 0;
        auto token = ns::NotificationCenter::shared()->addObserver(kNetworkReachabilityChangedNotification, nullptr,
                                                                   [&](const ns::Notification&) { ++notices; });
        reachability->setFlags(flags);
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return notices > 0; }, testsupport::kIoCap));
    }
    // And what the notice posted for later (the alert).
    void setNetworkAndSettle(std::uint32_t flags) {
        setNetwork(flags);
        ns::RunLoop::main().runUntilIdle();
    }
    std::size_t liveTasks() const {
        const auto tasks = process->arrayFileDownloadMgr();
        return std::size_t(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->hasEnded(); }));
    }
    bool allFinishedOrFailed() const {
        return Cmd::countForStatus(Cmd::kStatusDownloading) == 0 && Cmd::countForStatus(Cmd::kStatusWaiting) == 0;
    }
    std::string movieOf(const std::string& vid) const {
        const auto row = Cmd::searchByVID(vid);
        return row ? readFile(FileManager::appMovieFullFilePath(row->locale_file_path)).value_or("") : "";
    }

    ns::ScopedOverride<ui::Application> application{std::make_shared<ui::Application>()};
    std::shared_ptr<Process> process;
    std::vector<std::string> vids;
    std::vector<std::string> broadcasts;
    std::vector<ns::Subscription> tokens;
    int mostRunning = 0;
    int alerts = 0;
    bool downloading = false;
};

// The queue's rules on one table: oldest waiting rows first up to the limit, a named row by its status, and a
// lowered limit that sends the newest running rows back to wait.
TEST_F(DownloadProcessTest, QueueStartsOldestRowsUpToTheLimitAndNamedRowsByTheirStatus) {
    addSlowRows(6);
    SettingManager::setDownloadNum(2);
    notify();
    EXPECT_EQ(statuses(), "1 1 16 16 16 16");
    // Limit 3 with two running and four waiting: only the oldest waiting row starts.
    SettingManager::setDownloadNum(3);
    notify();
    EXPECT_EQ(statuses(), "1 1 1 16 16 16");
    EXPECT_EQ(liveTasks(), 3u);

    // Full: a named paused row waits; a named running row is paused and the oldest waiting row takes its place.
    Cmd::updateByVidDownloadStatus("300005", Cmd::kStatusPaused);
    notify("300005");
    EXPECT_EQ(statuses(), "1 1 1 16 16 16");
    notify("300002");
    EXPECT_EQ(statuses(), "1 2 1 1 16 16");
    EXPECT_EQ(liveTasks(), 3u);

    // The limit lowered to 1 while three run: the two newest running rows wait, the oldest keeps running.
    SettingManager::setDownloadNum(1);
    notify();
    EXPECT_EQ(statuses(), "1 2 16 16 16 16");
    EXPECT_EQ(liveTasks(), 1u);
    EXPECT_EQ(mostRunning, 3);

    // With room: a named finished or downloading row does nothing, a named failed row starts, once.
    SettingManager::setDownloadNum(3);
    Cmd::updateByVidDownloadStatus("300006", Cmd::kStatusFinished);
    Cmd::updateByVidDownloadStatus("300003", Cmd::kStatusFailed);
    notify("300006");
    notify("300001");
    EXPECT_EQ(statuses(), "1 2 8 16 16 4");
    notify("300003");
    notify("300003");
    EXPECT_EQ(statuses(), "1 2 1 16 16 4");
    EXPECT_EQ(liveTasks(), 2u);
}

// A loss pauses and remembers the downloading and waiting rows (a second loss changes nothing); the return
// starts the formerly downloading rows first and leaves the formerly waiting one waiting for a place.
TEST_F(DownloadProcessTest, NetworkLossPausesAndTheReturnRestartsWhatItPaused) {
    addSlowRows(3);
    SettingManager::setDownloadNum(2);
    notify();
    ASSERT_EQ(statuses(), "1 1 16");
    setNetwork(net::FakeReachability::kNone);
    EXPECT_EQ(statuses(), "2 2 2");
    EXPECT_EQ(liveTasks(), 0u);
    EXPECT_EQ(process->downloadingArray(), (std::vector<std::string>{"300001", "300002"}));
    EXPECT_EQ(process->waitingArray(), (std::vector<std::string>{"300003"}));
    EXPECT_EQ(broadcasts.back(), Process::kHasNoDownloadingItemsNotification);
    EXPECT_FALSE(downloading);

    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
    EXPECT_EQ(process->downloadingArray().size(), 2u);

    setNetwork(net::FakeReachability::kWifi);
    EXPECT_EQ(statuses(), "1 1 16");
    EXPECT_EQ(liveTasks(), 2u);
    EXPECT_TRUE(process->downloadingArray().empty());
    EXPECT_TRUE(process->waitingArray().empty());
    EXPECT_EQ(broadcasts.back(), Process::kHasDownloadingItemsNotification);
    EXPECT_TRUE(downloading);
}

// A cellular network: as a loss while the user forbids it; allowed, the foreground gets the alert (even with
// nothing downloading) and the background a local notification while a row downloads, which goes on.
TEST_F(DownloadProcessTest, CellularNetworkIsALossWhenForbiddenAndAnnouncedWhenAllowed) {
    addSlowRows(1);
    notify();
    SettingManager::setOperatorNetIsAllowed(false);
    setNetworkAndSettle(net::FakeReachability::kCellular);
    EXPECT_EQ(statuses(), "2");
    EXPECT_EQ(alerts, 0);

    SettingManager::setOperatorNetIsAllowed(true);
    setNetworkAndSettle(net::FakeReachability::kWifi); // back: the row downloads again
    setNetworkAndSettle(net::FakeReachability::kCellular);
    EXPECT_EQ(statuses(), "1");
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(application->presentedLocalNotifications().empty());

    const auto app = application.shared();
    app->enterBackground();
    EXPECT_NE(process->backgroundTask(), ui::BackgroundTaskInvalid);
    setNetworkAndSettle(net::FakeReachability::kWifi);
    setNetworkAndSettle(net::FakeReachability::kCellular);
    EXPECT_EQ(alerts, 1);
    ASSERT_EQ(app->presentedLocalNotifications().size(), 1u);
    const auto& notice = app->presentedLocalNotifications().back();
    EXPECT_EQ(notice.alertBody, Process::kCellularNotice);
    EXPECT_EQ(notice.alertAction, "知道了");
    EXPECT_EQ(notice.soundName, ui::LocalNotificationDefaultSoundName);
    EXPECT_EQ(notice.applicationIconBadgeNumber, 1);
    EXPECT_EQ(statuses(), "1");

    // Nothing downloading in the background: nothing is said.
    Cmd::updateByVidDownloadStatus("300001", Cmd::kStatusPaused);
    setNetworkAndSettle(net::FakeReachability::kWifi);
    setNetworkAndSettle(net::FakeReachability::kCellular);
    EXPECT_EQ(app->presentedLocalNotifications().size(), 1u);
    EXPECT_EQ(alerts, 1);

    // Back in the foreground the background task is no longer held.
    app->enterForeground();
    app->becomeActive();
    EXPECT_EQ(process->backgroundTask(), ui::BackgroundTaskInvalid);
    EXPECT_EQ(app->openBackgroundTasks(), 0u);
}

TEST_F(DownloadProcessTest, StatusBroadcastTellsWhetherARowRunsOrWaits) {
    addRow("300001");
    addRow("300002");
    struct Case {
        const char* first;
        const char* second;
        const char* broadcast;
    };
    for (const auto& c : {Case{"2", "8", Process::kHasNoDownloadingItemsNotification},
                          Case{"4", "16", Process::kHasDownloadingItemsNotification},
                          Case{"1", "2", Process::kHasDownloadingItemsNotification}}) {
        Cmd::updateByVidDownloadStatus("300001", c.first);
        Cmd::updateByVidDownloadStatus("300002", c.second);
        ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
        EXPECT_EQ(broadcasts.back(), c.broadcast);
        EXPECT_EQ(downloading, std::string(c.broadcast) == Process::kHasDownloadingItemsNotification);
    }
}

// A film and three episodes through the signed request and the dispatch, two at a time, through a network
// drop: every file is the served one, and the broadcasts end in "nothing downloads".
TEST_F(DownloadProcessTest, FilmAndEpisodesDownloadTwoAtATimeThroughANetworkDrop) {
    SettingManager::setDownloadNum(2);
    addRow("200020", {}, "200020");
    addRow("200003");
    addRow("210003");
    addRow("220003");
    notify();
    EXPECT_EQ(statuses(), "1 1 16 16");
    EXPECT_TRUE(downloading);
    ASSERT_TRUE(pollUntil([&] { return !service.requestLog().empty(); }));
    setNetwork(net::FakeReachability::kNone);
    EXPECT_EQ(statuses(), "2 2 2 2");
    setNetwork(net::FakeReachability::kWifi);
    EXPECT_EQ(statuses(), "1 1 16 16");
    ASSERT_TRUE(pollUntil([&] { return allFinishedOrFailed(); }, 120));
    EXPECT_EQ(statuses(), "4 4 4 4");
    EXPECT_EQ(mostRunning, 2);
    EXPECT_TRUE(movieOf("200020") == mediaFile("film_160x90.mp4"));
    for (const char* vid : {"200003", "210003", "220003"}) {
        EXPECT_TRUE(movieOf(vid) == mediaFile(kClip)) << vid;
    }
    EXPECT_EQ(broadcasts.front(), Process::kHasDownloadingItemsNotification);
    EXPECT_EQ(broadcasts.back(), Process::kHasNoDownloadingItemsNotification);
    EXPECT_FALSE(downloading);
    EXPECT_EQ(liveTasks(), 0u);
}

// A dead server and a cut answer fail only their own row, with the error record; the queue goes on, and the
// failed row, started again by the user, finishes with the served file.
TEST_F(DownloadProcessTest, DeadServerAndCutAnswerFailTheirRowAndTheQueueGoesOn) {
    const std::string errorMark = "\"error_type\":\"4003\"";
    auto errorRecords = [&] {
        const std::string log = readFile(NQDataCenter::errorLogFilePath()).value_or("");
        std::size_t n = 0;
        for (auto at = log.find(errorMark); at != std::string::npos; at = log.find(errorMark, at + 1)) {
            ++n;
        }
        return n;
    };
    SettingManager::setDownloadNum(1);
    addRow("300001", "http://127.0.0.1:1/media/clip_640x360.mp4"); // nothing listens there
    addRow("200003");
    notify();
    ASSERT_TRUE(pollUntil([&] { return allFinishedOrFailed(); }, 60));
    EXPECT_EQ(statuses(), "8 4");
    EXPECT_EQ(errorRecords(), 1u);
    EXPECT_TRUE(movieOf("200003") == mediaFile(kClip));

    // Every answer cut short: the row fails, the finished one stays as it was.
    service.setFault(std::string("/media/") + kClip, {.truncateBody = true});
    addRow("210003", service.url(std::string("/media/") + kClip));
    notify();
    ASSERT_TRUE(pollUntil([&] { return allFinishedOrFailed(); }, 60));
    EXPECT_EQ(statuses(), "8 4 8");
    EXPECT_EQ(errorRecords(), 2u);

    service.clearFaults();
    notify("210003");
    ASSERT_TRUE(pollUntil([&] { return allFinishedOrFailed(); }, 60));
    EXPECT_EQ(statuses(), "8 4 4");
    EXPECT_TRUE(movieOf("200003") == mediaFile(kClip));
    EXPECT_TRUE(movieOf("210003") == mediaFile(kClip));
    EXPECT_EQ(mostRunning, 1);
}

// A full disk pauses every download with what is counted on disk; the user's resume finishes each file whole.
TEST_F(DownloadProcessTest, FullDiskPausesEverythingAndTheResumeFinishesWholeFiles) {
    RecordedNotices notices;
    const auto& toasts = notices.texts;
    SettingManager::setDownloadNum(2);
    service.setRateLimit(200000);
    const std::string film = "film_160x90.mp4";
    for (const char* vid : {"209018", "200011", "200012"}) { // films: the stream files name this file
        addRow(vid, service.url("/media/" + film), "100003", film);
    }
    notify();
    ASSERT_TRUE(pollUntil([&] { return Cmd::searchAllDownloadedSize() > 0; }));
    ns::FileManager::shared()->setFreeBytesOverride(0);
    ASSERT_TRUE(pollUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(statuses(), "2 2 2");
    EXPECT_EQ(liveTasks(), 0u);
    // Told once, and each row keeps why it stopped (the waiting one too) for its tile.
    EXPECT_EQ(toasts.size(), 1u);
    for (const auto& vid : vids) {
        EXPECT_EQ(download_stop::reasonOf(vid), download_stop::Reason::NoSpace) << vid;
    }
    // What is counted is on disk, byte for byte.
    const std::string served = mediaFile(film);
    const std::int64_t third = std::int64_t(served.size()) / 3;
    for (const auto& vid : vids) {
        const auto row = Cmd::searchByVID(vid);
        const std::string onDisk = movieOf(vid);
        const std::string counts[3] = {row->download_size0, row->download_size1, row->download_size2};
        for (int i = 0; i < 3; ++i) {
            const auto count = std::size_t(ns::integerValue(counts[i]));
            if (count == 0) {
                continue;
            }
            ASSERT_GE(onDisk.size(), std::size_t(third * i) + count);
            EXPECT_TRUE(onDisk.compare(std::size_t(third * i), count, served, std::size_t(third * i), count) == 0);
        }
    }

    ns::FileManager::shared()->setFreeBytesOverride(std::nullopt);
    service.setRateLimit(0);
    for (const auto& vid : vids) {
        notify(vid);
    }
    ASSERT_TRUE(pollUntil([&] { return allFinishedOrFailed(); }, 60));
    EXPECT_EQ(statuses(), "4 4 4");
    for (const auto& vid : vids) {
        EXPECT_TRUE(movieOf(vid) == served) << vid;
        EXPECT_EQ(download_stop::reasonOf(vid), download_stop::Reason::None) << vid;
    }
}

TEST_F(DownloadProcessTest, TerminationPausesEveryUnfinishedRow) {
    addSlowRows(4);
    SettingManager::setDownloadNum(1);
    notify();
    Cmd::updateByVidDownloadStatus("300003", Cmd::kStatusFailed);
    Cmd::updateByVidDownloadStatus("300004", Cmd::kStatusFinished);
    ASSERT_EQ(statuses(), "1 16 8 4");
    process->willTerminate();
    EXPECT_EQ(statuses(), "2 2 2 4");
    EXPECT_EQ(liveTasks(), 0u);
}

// The members nothing in the app reaches: the bare termination pause, and a restart of rows in status 32.
TEST_F(DownloadProcessTest, BareTerminationPauseAndTheRestartOfStatus32Rows) {
    addSlowRows(3);
    SettingManager::setDownloadNum(1);
    notify();
    Cmd::updateByVidDownloadStatus("300003", Cmd::kStatusFailed);
    ASSERT_EQ(statuses(), "1 16 8");
    process->downloadTerminate();
    EXPECT_EQ(statuses(), "2 2 2");
    EXPECT_EQ(liveTasks(), 0u);

    Cmd::updateByVidDownloadStatus("300002", "32");
    std::vector<std::string> named;
    auto seen = ns::NotificationCenter::shared()->addObserver(
        "notifyDownload", nullptr, [&named](const ns::Notification& n) { named.push_back(n.object.text()); });
    ns::NotificationCenter::shared()->post("restartBgDownload");
    EXPECT_EQ(named, std::vector<std::string>{"300002"});
}

TEST_F(DownloadProcessTest, OneBackgroundTaskAtATime) {
    const auto app = application.shared();
    process->didEnterBackground();
    const auto first = process->backgroundTask();
    process->didEnterBackground();
    EXPECT_NE(process->backgroundTask(), first);
    EXPECT_EQ(app->openBackgroundTasks(), 1u);
    process->willEnterForeground();
    EXPECT_EQ(app->openBackgroundTasks(), 0u);
    EXPECT_EQ(process->backgroundTask(), ui::BackgroundTaskInvalid);
}

} // namespace
