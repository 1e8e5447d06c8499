#include "DownloadManager/NQFileDownloadManager.h"

#include "platform/foundation/FileManager.h"
#include "statistics/NQDataCenter.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <vector>

namespace {

using namespace downloadtest;
using Cmd = NQDownloadCommand;
using Task = NQFileDownloadManager;

class DownloadTaskTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : {"notifyDownload", "NQCheckDownloadStatusNotification"}) {
            tokens.push_back(ns::NotificationCenter::shared()->addObserver(
                name, nullptr, [this, name](const ns::Notification&) { ++posted[name]; }));
        }
    }

    // Queues the video and runs one task for it until the task announced its end.
    std::shared_ptr<Task> download(const std::string& vid, const std::string& mid, const std::string& album = "100003",
                                   int codeRate = 2) {
        EXPECT_TRUE(queueRow(vid, mid + "_1.mp4", mid, album, codeRate));
        return runTask(vid);
    }
    std::shared_ptr<Task> runTask(const std::string& vid) {
        auto task = taskForRow(vid);
        EXPECT_TRUE(task);
        if (!task) {
            return task;
        }
        task->validateBeforeDownload();
        EXPECT_TRUE(pollUntil([&] { return task->hasEnded(); }, 60));
        return task;
    }
    std::string statusOf(const std::string& vid) const {
        const auto row = Cmd::searchByVID(vid);
        return row ? row->download_status : "(none)";
    }
    std::string movieOf(const std::string& vid) const {
        const auto row = Cmd::searchByVID(vid);
        return row ? readFile(FileManager::appMovieFullFilePath(row->locale_file_path)).value_or("") : "";
    }
    std::vector<std::string> mediaRanges() const {
        std::vector<std::string> ranges;
        for (const auto& logged : service.requestLog()) {
            if (logged.path.rfind("/media/", 0) == 0 && !logged.header("Range").empty()) {
                ranges.push_back(logged.header("Range"));
            }
        }
        std::sort(ranges.begin(), ranges.end());
        return ranges;
    }
    // The task's failure record in the error log (the request engine logs failed answers there too).
    bool errorRecorded() const {
        return readFile(NQDataCenter::errorLogFilePath()).value_or("").find(R"("error_type":"4003")") !=
               std::string::npos;
    }

    std::map<std::string, int> posted;
    std::vector<ns::Subscription> tokens;
};

// The film comes down through the signed stream-file request, the dispatch and the size probe as three ranges
// into one file that is the served file byte for byte; an HLS video downloads its whole mp4 file the same way.
TEST_F(DownloadTaskTest, FilmDownloadsInThreeRangesIntoTheServedFile) {
    struct Case {
        const char* vid;
        const char* mid;
        const char* album;
        int codeRate;
        const char* file;
    };
    for (const Case& c : {Case{"200003", "m200003", "100003", 2, "clip_640x360.mp4"},
                          Case{"210002", "m210002", "100002", 3, "clip_1280x720.mp4"}}) {
        SCOPED_TRACE(c.vid);
        service.clearRequestLog();
        download(c.vid, c.mid, c.album, c.codeRate);
        const std::string served = mediaFile(c.file);
        ASSERT_GT(served.size(), 3u);
        EXPECT_EQ(statusOf(c.vid), Cmd::kStatusFinished);
        EXPECT_TRUE(movieOf(c.vid) == served);
        const auto row = Cmd::searchByVID(c.vid);
        const std::int64_t size = std::int64_t(served.size()), third = size / 3;
        EXPECT_EQ(row->file_size, std::to_string(size));
        EXPECT_EQ(row->download_size, std::to_string(size));
        EXPECT_EQ(row->download_size0, std::to_string(third));
        EXPECT_EQ(row->download_size1, std::to_string(third));
        EXPECT_EQ(row->download_size2, std::to_string(size - 2 * third));
        EXPECT_EQ(row->storepath, std::string("/demo/") + c.file);
        EXPECT_EQ(row->download_url, service.url(std::string("/media/") + c.file));
        EXPECT_EQ(row->video_code, c.codeRate);
        // The served file's validator, kept for a resume.
        EXPECT_TRUE(row->validator.size() > 2 && row->validator.front() == '"') << row->validator;
        std::vector<std::string> expected = {"bytes=0-" + std::to_string(third - 1),
                                             "bytes=" + std::to_string(third) + "-" + std::to_string(2 * third - 1),
                                             "bytes=" + std::to_string(2 * third) + "-" + std::to_string(size - 1)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(mediaRanges(), expected);
        EXPECT_FALSE(errorRecorded());
    }
    EXPECT_EQ(posted["notifyDownload"], 2); // each end lets the next row start
}

// A resumed row has its stream path confirmed and asks each range only for its missing bytes; counts
// that the file on disk does not hold (the file was removed) start again from the range's first byte.
TEST_F(DownloadTaskTest, ResumeTrustsOnlyTheCountsTheFileHolds) {
    const std::string served = mediaFile("clip_640x360.mp4");
    const std::int64_t size = std::int64_t(served.size()), third = size / 3;
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    const std::string path = FileManager::appMovieFullFilePath("m200003_1.mp4");
    const std::string address = service.url("/media/clip_640x360.mp4");
    auto store = [&](std::int64_t done0, std::int64_t done2) {
        Cmd::updateByVidDownload_urlFile_size("200003", address, std::to_string(size));
        Cmd::updateByVidStorePath("200003", "/demo/clip_640x360.mp4");
        Cmd::updateByVidFieldFieldValue("200003", "download_size0", std::to_string(done0));
        Cmd::updateByVidFieldFieldValue("200003", "download_size1", "0");
        Cmd::updateByVidFieldFieldValue("200003", "download_size2", std::to_string(done2));
        Cmd::updateByVidDownloadSize("200003", std::to_string(done0 + done2));
        Cmd::updateByVidDownloadStatus("200003", Cmd::kStatusPaused);
    };

    // The file holds range 0's first 1000 bytes and range 2's first 10: only the rest is asked for, with the
    // bytes it has asked again to compare when the row keeps no validator, with If-Range when it does.
    std::string partial(std::size_t(2 * third + 10), '\0');
    partial.replace(0, 1000, served.substr(0, 1000));
    partial.replace(std::size_t(2 * third), 10, served.substr(std::size_t(2 * third), 10));
    const std::string exact[3] = {"bytes=1000-" + std::to_string(third - 1),
                                  "bytes=" + std::to_string(third) + "-" + std::to_string(2 * third - 1),
                                  "bytes=" + std::to_string(2 * third + 10) + "-" + std::to_string(size - 1)};
    const std::string overlapping[3] = {"bytes=0-" + std::to_string(third - 1), exact[1],
                                        "bytes=" + std::to_string(2 * third) + "-" + std::to_string(size - 1)};
    std::string validator;
    for (const auto* asked : {&overlapping, &exact}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << partial;
        store(1000, 10);
        Cmd::updateByVidValidator("200003", validator);
        service.clearRequestLog();
        runTask("200003");
        EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
        EXPECT_TRUE(readFile(path) == served);
        std::vector<std::string> expected(std::begin(*asked), std::end(*asked));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(mediaRanges(), expected);
        EXPECT_EQ(streamFileRequests(), 1u); // bytes on disk continue only once their stream path was confirmed
        for (const auto& logged : service.requestLog()) {
            if (logged.path.rfind("/media/", 0) == 0) {
                EXPECT_EQ(logged.header("If-Range"), validator);
            }
        }
        validator = Cmd::searchByVID("200003")->validator; // the first answer's
        ASSERT_FALSE(validator.empty());
    }

    // The same counts with the file gone: every range starts from its first byte.
    std::filesystem::remove(path);
    store(1000, 10);
    service.clearRequestLog();
    runTask("200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    EXPECT_TRUE(readFile(path) == served);
    EXPECT_EQ(mediaRanges().front(), "bytes=0-" + std::to_string(third - 1));
}

// Bad answers end in the failure status (with the error record where the task reports one) and never in a
// finished row; a dispatch that points elsewhere than the web uses up its addresses and the next rate plays.
TEST_F(DownloadTaskTest, BadAnswersFailTheRowAndNeverFinishIt) {
    struct Case {
        const char* name;
        const char* vid;
        const char* mid;
        std::string faultPath;
        demo::Fault fault;
        const char* status;
        bool errorRecord;
        std::size_t streamFileRequests;
    };
    const std::string media = "/media/clip_640x360.mp4";
    const std::vector<Case> cases = {
        {"no stream files", "209007", "m209007", "", {}, Cmd::kStatusFailed, false, 1},
        {"dispatch always expired", "209027", "m209027", "", {}, Cmd::kStatusFailed, true, 3},
        {"signature always expired", "209011", "m209011", "", {}, Cmd::kStatusFailed, true, 2},
        {"media answers 503", "200003", "m200003", media, {.status = 503}, Cmd::kStatusFailed, true, 3},
        {"ranges ignored", "200003", "m200003", media, {.ignoreRange = true}, Cmd::kStatusFailed, true, 3},
        {"body cut off", "200003", "m200003", media, {.truncateBody = true}, Cmd::kStatusFailed, true, 1},
        {"dispatch to a file, a script, data", "209097", "m209097", "", {}, Cmd::kStatusFinished, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        service.clearRequestLog();
        std::filesystem::remove(NQDataCenter::errorLogFilePath());
        Cmd::deleteByVID(c.vid);
        if (!c.faultPath.empty()) {
            service.setFault(c.faultPath, c.fault);
        }
        download(c.vid, c.mid, "", 2);
        EXPECT_EQ(statusOf(c.vid), c.status);
        EXPECT_EQ(errorRecorded(), c.errorRecord);
        EXPECT_EQ(streamFileRequests(), c.streamFileRequests);
        if (std::string(c.status) == Cmd::kStatusFinished) {
            EXPECT_EQ(Cmd::searchByVID(c.vid)->video_code, 1); // the fall-back rate
            EXPECT_TRUE(movieOf(c.vid) == mediaFile("clip_320x180.mp4"));
        }
    }
}

// A server that keeps ending its ranges early without a new byte fails the row on the third such round.
TEST_F(DownloadTaskTest, RangesThatKeepEndingEarlyFailTheRowOnTheThirdFruitlessRound) {
    service.addRoute("GET", "/early", [](const demo::Request& request, demo::Response& response) {
        std::smatch m;
        const std::string range = request.header("Range");
        std::regex_match(range, m, std::regex("bytes=([0-9]+)-([0-9]+)"));
        response.status = 206;
        response.setHeader("Content-Range", "bytes " + m.str(1) + "-" + m.str(2) + "/3000");
    });
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    Cmd::updateByVidDownload_urlFile_size("200003", service.url("/early"), "3000");
    const std::vector<std::string> statuses = {Cmd::kStatusWaiting, Cmd::kStatusWaiting, Cmd::kStatusFailed};
    for (const auto& expected : statuses) {
        runTask("200003");
        EXPECT_EQ(statusOf("200003"), expected);
    }
}

TEST_F(DownloadTaskTest, PauseAndDeleteStopTheTransferAndLeaveNoFileBehind) {
    service.setRateLimit(100000);
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    auto task = taskForRow("200003");
    task->validateBeforeDownload();
    ASSERT_TRUE(pollUntil([&] { return !mediaRanges().empty(); }));
    // Paused without a next task: the row waits paused, nothing starts, and what is counted is on disk.
    posted.clear();
    Task::pauseAllDownload();
    EXPECT_TRUE(task->hasEnded());
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusPaused);
    EXPECT_EQ(posted["notifyDownload"], 0);
    const auto row = Cmd::searchByVID("200003");
    const std::string onDisk = movieOf("200003");
    const std::string served = mediaFile("clip_640x360.mp4");
    const std::int64_t third = std::int64_t(served.size()) / 3;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t count =
            ns::integerValue(i == 0 ? row->download_size0 : (i == 1 ? row->download_size1 : row->download_size2));
        if (count == 0) {
            continue;
        }
        ASSERT_GE(onDisk.size(), std::size_t(third * i + count));
        EXPECT_TRUE(onDisk.compare(std::size_t(third * i), std::size_t(count), served, std::size_t(third * i),
                                   std::size_t(count)) == 0);
    }

    // Deleted while running: file and row go, and no late write brings the file back.
    service.clearRequestLog();
    task = taskForRow("200003");
    task->validateBeforeDownload();
    ASSERT_TRUE(pollUntil([&] { return !mediaRanges().empty(); }));
    const std::string path = task->filePath();
    Task::deleteFileWithMmsid("200003");
    EXPECT_TRUE(task->hasEnded());
    EXPECT_FALSE(Cmd::searchByVID("200003"));
    EXPECT_EQ(posted["notifyDownload"], 1);
    ns::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A pause that comes while the address is still being resolved ends the task before any transfer.
TEST_F(DownloadTaskTest, PauseWhileResolvingEndsTheTaskBeforeAnyTransfer) {
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    auto task = taskForRow("200003");
    task->validateBeforeDownload();
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusDownloading);
    Task::pauseDownloadWithMmsid("200003");
    EXPECT_TRUE(task->hasEnded());
    ns::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusPaused);
    EXPECT_TRUE(mediaRanges().empty());
    EXPECT_EQ(service.requestCount("/media/clip_640x360.mp4"), 0u);
}

// The server replaces the file under the same address between a stop and a resume: the resumed download ends as
// the new file byte for byte, never as a mixture marked finished, whether the new file has another size or the
// same, with validators or none; a file that keeps changing fails the row with that reason, told once and kept
// for the tile.
TEST_F(DownloadTaskTest, AFileReplacedOnTheServerEndsAsTheNewFileOrFailsWithItsReason) {
    // Large enough that the stop comes with bytes of the old file on disk and well before its end.
    const std::string before = demo::DemoService::generatedBytes(0, 3000000);
    // Shared with the route: a request still on its way when the test ends must not find the state gone.
    struct Served {
        std::mutex mutex;
        std::string bytes;            // mutex
        std::string etag;             // mutex
        bool changeEveryTime = false; // mutex
    };
    auto state = std::make_shared<Served>();
    service.addRoute("GET", "/media/clip_640x360\\.mp4", [state](const demo::Request&, demo::Response& response) {
        std::lock_guard lock(state->mutex);
        if (state->changeEveryTime) {
            state->bytes += 'x';
        }
        response.body = state->bytes;
        response.contentType = "video/mp4";
        response.acceptsRanges = true;
        if (!state->etag.empty()) {
            response.setHeader("ETag", state->etag);
        }
    });
    auto serve = [state](std::string bytes, std::string etag) {
        std::lock_guard lock(state->mutex);
        state->bytes = std::move(bytes);
        state->etag = std::move(etag);
    };
    RecordedNotices notices;

    struct Case {
        const char* name;
        std::string after;
        const char* etagBefore;
        const char* etagAfter;
    };
    const std::vector<Case> cases = {
        {"another size", demo::DemoService::generatedBytes(7, 2500000), "", ""},
        {"the same size, another ETag", demo::DemoService::generatedBytes(7, 3000000), "\"a\"", "\"b\""},
        {"the same size, no validator", demo::DemoService::generatedBytes(7, 3000000), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task::deleteFileWithMmsid("200003");
        serve(before, c.etagBefore);
        service.setRateLimit(100000);
        ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
        auto task = taskForRow("200003");
        task->validateBeforeDownload();
        ASSERT_TRUE(pollUntil([] { return ns::integerValue(Cmd::searchByVID("200003")->download_size) > 0; }));
        EXPECT_EQ(Cmd::searchByVID("200003")->validator, c.etagBefore);
        Task::pauseDownloadWithMmsid("200003");
        ASSERT_EQ(statusOf("200003"), Cmd::kStatusPaused);
        service.setRateLimit(0);
        serve(c.after, c.etagAfter);
        runTask("200003");
        EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
        EXPECT_TRUE(movieOf("200003") == c.after);
        EXPECT_EQ(Cmd::searchByVID("200003")->file_size, std::to_string(c.after.size()));
        EXPECT_EQ(Cmd::searchByVID("200003")->validator, c.etagAfter);
        EXPECT_TRUE(notices.texts.empty());
        EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);
    }

    // A file that changes at every request: the download starts over a bounded number of times, then fails.
    Task::deleteFileWithMmsid("200003");
    serve(before, "");
    {
        std::lock_guard lock(state->mutex);
        state->changeEveryTime = true;
    }
    download("200003", "m200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFailed);
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::FileChanged);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"下载已停止：服务器上的文件已更换"});
}

// A smaller file in the old one's place refuses the last range's rest with a 416 naming its size: the download
// starts over and ends as the new file, instead of failing at every start.
TEST_F(DownloadTaskTest, ASmallerReplacementThatRefusesTheRestIsDownloadedAfresh) {
    const std::string before = demo::DemoService::generatedBytes(0, 3000000);
    const std::string after = demo::DemoService::generatedBytes(7, 1000000);
    service.addRoute("GET", "/media/clip_640x360\\.mp4", [after](const demo::Request&, demo::Response& response) {
        response.body = after;
        response.contentType = "video/mp4";
        response.acceptsRanges = true;
    });
    RecordedNotices notices;
    const std::int64_t size = std::int64_t(before.size()), third = size / 3;
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    // The first two ranges are whole and the last has begun.
    std::ofstream(FileManager::appMovieFullFilePath("m200003_1.mp4"), std::ios::binary)
        << before.substr(0, std::size_t(2 * third + 1000));
    Cmd::updateByVidDownload_urlFile_size("200003", service.url("/media/clip_640x360.mp4"), std::to_string(size));
    Cmd::updateByVidStorePath("200003", "/demo/clip_640x360.mp4");
    Cmd::updateByVidFieldFieldValue("200003", "download_size0", std::to_string(third));
    Cmd::updateByVidFieldFieldValue("200003", "download_size1", std::to_string(third));
    Cmd::updateByVidFieldFieldValue("200003", "download_size2", "1000");
    Cmd::updateByVidDownloadSize("200003", std::to_string(2 * third + 1000));
    Cmd::updateByVidDownloadStatus("200003", Cmd::kStatusPaused);
    runTask("200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    EXPECT_TRUE(movieOf("200003") == after);
    EXPECT_EQ(Cmd::searchByVID("200003")->file_size, std::to_string(after.size()));
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);
}

// A row paused with the first `done[i]` bytes of each range of `bytes` on disk, at the address of the clip the
// test's own route serves, keeping `validator`.
void pauseWithPartialFile(const std::string& vid, const std::string& bytes, const std::int64_t (&done)[3],
                          const std::string& address, const std::string& validator) {
    const std::int64_t size = std::int64_t(bytes.size()), third = size / 3;
    std::string partial(std::size_t(2 * third + done[2]), '\0');
    for (int i = 0; i < 3; ++i) {
        partial.replace(std::size_t(third * i), std::size_t(done[i]), bytes.substr(std::size_t(third * i), done[i]));
        Cmd::updateByVidFieldFieldValue(vid, "download_size" + std::to_string(i), std::to_string(done[i]));
    }
    std::ofstream(FileManager::appMovieFullFilePath("m" + vid + "_1.mp4"), std::ios::binary | std::ios::trunc)
        << partial;
    Cmd::updateByVidDownload_urlFile_size(vid, address, std::to_string(size));
    Cmd::updateByVidStorePath(vid, "/demo/clip_640x360.mp4");
    Cmd::updateByVidDownloadSize(vid, std::to_string(done[0] + done[1] + done[2]));
    Cmd::updateByVidValidator(vid, validator);
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusPaused);
}

// A server whose answers tag the same bytes otherwise (a new ETag at every answer, or two nodes in round robin
// each with its own ETag and date, as CDNs and load-balanced origins do) is no changed file: a fresh download
// ends as the file, keeping a validator only when every range's answer names it; a resume whose If-Range another
// node answers keeps the bytes it has once they compare equal; and a file really replaced between stop and resume
// is still caught and ends as the new one.
TEST_F(DownloadTaskTest, AClusterThatTagsTheSameFileOtherwiseAtEachAnswerIsDownloadedAndResumed) {
    const std::string before = demo::DemoService::generatedBytes(0, 3000000);
    const std::string after = demo::DemoService::generatedBytes(7, 3000000); // the same size, other bytes
    struct Cluster {
        std::mutex mutex;
        std::string bytes;       // mutex
        char version = '1';      // mutex: of the file, in its tags
        bool roundRobin = true;  // mutex; else a new ETag at every answer
        bool stableDate = false; // mutex
        int answers = 0;         // mutex
    };
    auto cluster = std::make_shared<Cluster>();
    const auto date = [](char version, char second) {
        return std::string("Tue, 0") + version + " Dec 2026 10:00:0" + second + " GMT";
    };
    service.addRoute("GET", "/media/clip_640x360\\.mp4", [=](const demo::Request&, demo::Response& response) {
        std::lock_guard lock(cluster->mutex);
        const int answer = cluster->answers++;
        const std::string node = answer % 2 == 0 ? "a" : "b";
        response.body = cluster->bytes;
        response.contentType = "video/mp4";
        response.acceptsRanges = true;
        if (cluster->roundRobin) {
            response.setHeader("ETag", "\"node-" + node + "-" + cluster->version + "\"");
            response.setHeader("Last-Modified", date(cluster->version, answer % 2 == 0 ? '0' : '7'));
        } else {
            response.setHeader("ETag", "\"" + std::string(1, cluster->version) + "-" + std::to_string(answer) + "\"");
            if (cluster->stableDate) {
                response.setHeader("Last-Modified", date(cluster->version, '0'));
            }
        }
    });
    RecordedNotices notices;
    const std::string address = service.url("/media/clip_640x360.mp4");
    const std::int64_t third = std::int64_t(before.size()) / 3;
    const std::int64_t done[3] = {400000, 300000, 200000};

    struct Case {
        const char* name;
        bool roundRobin;
        bool stableDate;
        std::string kept; // the validator a fresh download keeps
    };
    const std::vector<Case> cases = {
        {"a new ETag at every answer", false, false, ""},
        {"a new ETag at every answer beside a stable date", false, true, date('1', '0')},
        {"two nodes in round robin", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(cluster->mutex);
            cluster->bytes = before;
            cluster->version = '1';
            cluster->roundRobin = c.roundRobin;
            cluster->stableDate = c.stableDate;
        }
        // Fresh.
        Task::deleteFileWithMmsid("200003");
        download("200003", "m200003");
        EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
        EXPECT_TRUE(movieOf("200003") == before);
        EXPECT_EQ(Cmd::searchByVID("200003")->validator, c.kept);
        EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);

        // Resumed with a validator one node gave: the other's answer to the If-Range does not throw the bytes on
        // disk away; each range continues from (a little before) its count.
        Cmd::updateByVidDownloadStatus("200003", Cmd::kStatusPaused);
        pauseWithPartialFile("200003", before, done, address, "\"node-a-1\"");
        service.clearRequestLog();
        runTask("200003");
        EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
        EXPECT_TRUE(movieOf("200003") == before);
        for (const auto& range : mediaRanges()) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NE(range.rfind("bytes=" + std::to_string(third * i) + "-", 0), 0u) << range;
            }
        }
        EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);

        // Replaced on the server between stop and resume: the bytes on disk differ, and the download ends as the
        // new file.
        pauseWithPartialFile("200003", before, done, address, "\"node-a-1\"");
        {
            std::lock_guard lock(cluster->mutex);
            cluster->bytes = after;
            cluster->version = '2';
        }
        runTask("200003");
        EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
        EXPECT_TRUE(movieOf("200003") == after);
        EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);
    }
    EXPECT_TRUE(notices.texts.empty());
}

// A server that names no size of the whole file in its ranges' answers ("bytes 0-99/*") has the file fetched as
// one range, never taken for a changed file.
TEST_F(DownloadTaskTest, AServerThatNamesNoTotalHasTheFileFetchedAsOneRange) {
    const std::string served = demo::DemoService::generatedBytes(0, 3000000);
    service.addRoute(
        "GET", "/media/clip_640x360\\.mp4", [served](const demo::Request& request, demo::Response& response) {
            response.contentType = "video/mp4";
            std::smatch m;
            const std::string range = request.header("Range");
            if (!std::regex_match(range, m, std::regex("bytes=([0-9]+)-([0-9]+)"))) {
                response.body = served;
                return;
            }
            const std::size_t a = std::stoul(m[1]), b = std::min<std::size_t>(std::stoul(m[2]), served.size() - 1);
            response.status = 206;
            response.body = served.substr(a, b - a + 1);
            response.setHeader("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/*");
        });
    RecordedNotices notices;
    download("200003", "m200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    EXPECT_TRUE(movieOf("200003") == served);
    const auto ranges = mediaRanges();
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=0-2999999"), ranges.end());
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);

    // Paused part-way and resumed: fetched again from its start, and whole.
    Task::deleteFileWithMmsid("200003");
    service.setRateLimit(500000);
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    auto task = taskForRow("200003");
    task->validateBeforeDownload();
    ASSERT_TRUE(pollUntil([] { return ns::integerValue(Cmd::searchByVID("200003")->download_size) > 0; }));
    Task::pauseDownloadWithMmsid("200003");
    ASSERT_EQ(statusOf("200003"), Cmd::kStatusPaused);
    service.setRateLimit(0);
    runTask("200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    EXPECT_TRUE(movieOf("200003") == served);
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);
    EXPECT_TRUE(notices.texts.empty());
}

// The movie file and its folder are flushed to the disk before the row says finished.
TEST_F(DownloadTaskTest, TheFileIsOnTheDiskBeforeTheRowSaysFinished) {
    std::vector<std::pair<std::string, std::string>> flushes; // path, the row's status then
    ns::FileManager::shared()->setSynchronizeObserver(
        [&](const std::string& path) { flushes.emplace_back(path, statusOf("200003")); });
    download("200003", "m200003");
    ns::FileManager::shared()->setSynchronizeObserver(nullptr);
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    const auto expected = std::vector<std::pair<std::string, std::string>>{
        {FileManager::appMovieFullFilePath("m200003_1.mp4"), Cmd::kStatusDownloading}};
    EXPECT_EQ(flushes, expected);
}

// Why a download stopped is kept for its tile and told once: a movie folder that cannot be written.
TEST_F(DownloadTaskTest, AnUnwritableMovieFileFailsTheRowWithThatReason) {
    RecordedNotices notices;
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    // A folder where the movie file belongs: no byte can be written there.
    std::filesystem::create_directories(FileManager::appMovieFullFilePath("m200003_1.mp4"));
    runTask("200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFailed);
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::NotWritable);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"下载已停止：无法写入下载文件"});
    // Started again, the reason goes.
    std::filesystem::remove(FileManager::appMovieFullFilePath("m200003_1.mp4"));
    runTask("200003");
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusFinished);
    EXPECT_EQ(download_stop::reasonOf("200003"), download_stop::Reason::None);
}

TEST_F(DownloadTaskTest, NoNetworkAtStartLeavesTheRowAsItWas) {
    reachability->setFlags(0);
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100003"));
    auto task = taskForRow("200003");
    task->validateBeforeDownload();
    ns::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(statusOf("200003"), Cmd::kStatusWaiting);
    EXPECT_EQ(service.requestCount(), 0u);
}

} // namespace
