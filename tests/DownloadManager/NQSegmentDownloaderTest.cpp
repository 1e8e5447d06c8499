#include "DownloadManager/NQSegmentDownloader.h"

#include "Utility/AlertTexts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace downloadtest;
using Delegate = NQSegmentDownloaderDelegate;
using demo::DemoService;

// Records the reports, and at each one whether the range's bytes up to the reported count are in the file as
// served: a count must never run ahead of the disk.
class Recorder : public NQSegmentDownloaderDelegate {
public:
    void segmentDownloaderDownloadedSizeWithStatus(NQSegmentDownloader* segment, std::int64_t size,
                                                   int status) override {
        reports.emplace_back(size, status);
        const auto file = readFile(segment->baseFilePath()).value_or("");
        const auto first = std::size_t(segment->filePosition());
        if (size > 0 &&
            (file.size() < first + std::size_t(size) ||
             file.substr(first, std::size_t(size)) != DemoService::generatedBytes(first, std::size_t(size)))) {
            countAheadOfDisk = true;
        }
    }
    void segmentDownloaderContentLength(NQSegmentDownloader*, std::int64_t length) override {
        contentLengths.push_back(length);
    }
    bool ended() const { return !reports.empty() && reports.back().second != Delegate::kStatusWritten; }
    int lastStatus() const { return reports.empty() ? -1 : reports.back().second; }
    std::int64_t lastCount() const { return reports.empty() ? -1 : reports.back().first; }

    std::vector<std::pair<std::int64_t, int>> reports;
    std::vector<std::int64_t> contentLengths;
    bool countAheadOfDisk = false;
};

class SegmentDownloaderTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        url = service.url(kBody);
        ASSERT_TRUE(queueRow("v1", "m1_1.mp4"));
        path = FileManager::appMovieFullFilePath("m1_1.mp4");
    }

    std::shared_ptr<NQSegmentDownloader> segment(std::int64_t first, std::int64_t length, int index = 0) {
        auto s = std::make_shared<NQSegmentDownloader>(url, "v1", path, first, length, index);
        s->setSegmentDownloadDelegate(recorder);
        return s;
    }
    // Runs a range of the /bytes body to its end.
    std::shared_ptr<NQSegmentDownloader> run(std::int64_t first, std::int64_t length, int index = 0) {
        auto s = segment(first, length, index);
        s->startDownload(url);
        EXPECT_TRUE(pollUntil([&] { return recorder->ended(); }));
        return s;
    }
    std::string lastRange() const {
        for (const auto& logged : service.requestLog()) {
            if (logged.path == kBody) {
                return logged.header("Range");
            }
        }
        return "";
    }

    static constexpr const char* kBody = "/bytes/3000000";
    std::string url;
    std::string path;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(SegmentDownloaderTest, FreshRangeIsWrittenInPlaceInChunksCountedOnlyOnceOnDisk) {
    constexpr std::int64_t kFirst = 1000000, kLength = 1000000;
    auto s = run(kFirst, kLength, 1);
    EXPECT_EQ(lastRange(), "bytes=1000000-1999999");
    EXPECT_EQ(recorder->lastStatus(), Delegate::kStatusComplete);
    EXPECT_EQ(recorder->lastCount(), kLength);
    EXPECT_TRUE(s->isFinish());
    EXPECT_FALSE(recorder->countAheadOfDisk);
    EXPECT_EQ(recorder->contentLengths, std::vector<std::int64_t>{kLength});
    // Every write but the one that completes the range is a chunk of at least 200 KiB.
    std::int64_t previous = 0;
    ASSERT_GE(recorder->reports.size(), 2u);
    for (std::size_t i = 0; i + 2 < recorder->reports.size(); ++i) {
        EXPECT_EQ(recorder->reports[i].second, Delegate::kStatusWritten);
        EXPECT_GE(recorder->reports[i].first - previous, NQSegmentDownloader::kBufferBytes);
        previous = recorder->reports[i].first;
    }
    const auto file = readFile(path).value_or("");
    ASSERT_EQ(file.size(), std::size_t(kFirst + kLength));
    EXPECT_EQ(file.substr(kFirst), DemoService::generatedBytes(kFirst, kLength));
}

TEST_F(SegmentDownloaderTest, ResumedRangeAsksOnlyForItsMissingBytesAndWritesFromThere) {
    constexpr std::int64_t kFirst = 500000, kLength = 1000000, kDone = 300000;
    ASSERT_TRUE(NQDownloadCommand::updateByVidFieldFieldValue("v1", "download_size2", std::to_string(kDone)));
    auto s = segment(kFirst, kLength, 2);
    EXPECT_EQ(s->downloadSize(), kDone);
    s->startDownload(url);
    ASSERT_TRUE(pollUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(lastRange(), "bytes=800000-1499999");
    EXPECT_EQ(recorder->lastCount(), kLength);
    EXPECT_TRUE(recorder->contentLengths.empty()); // only a fresh range announces its length
    const auto file = readFile(path).value_or("");
    ASSERT_EQ(file.size(), std::size_t(kFirst + kLength));
    EXPECT_EQ(file.substr(0, kFirst + kDone), std::string(std::size_t(kFirst + kDone), '\0'));
    EXPECT_EQ(file.substr(kFirst + kDone), DemoService::generatedBytes(kFirst + kDone, kLength - kDone));
}

TEST_F(SegmentDownloaderTest, CompleteRangeEndsWithoutRequestAndBlankAddressFails) {
    ASSERT_TRUE(NQDownloadCommand::updateByVidFieldFieldValue("v1", "download_size0", "1000"));
    auto done = segment(0, 1000);
    EXPECT_TRUE(done->isFinish());
    done->startDownload(url);
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->reports, (std::vector<std::pair<std::int64_t, int>>{{1000, Delegate::kStatusComplete}}));

    recorder->reports.clear();
    auto blank = segment(1000, 1000, 1);
    blank->startDownload("  ");
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->lastStatus(), Delegate::kStatusFailed);
    EXPECT_EQ(service.requestCount(kBody), 0u);
    EXPECT_FALSE(readFile(path));
}

// Answers that are not the asked range never reach the file; a whole-file answer is taken only for a range that
// starts at byte 0, and cut at the range's end.
TEST_F(SegmentDownloaderTest, AnswersOtherThanTheAskedRangeAreRefusedOrCut) {
    service.addRoute("GET", "/shifted", [](const demo::Request&, demo::Response& response) {
        response.status = 206;
        response.body = DemoService::generatedBytes(1001, 999);
        response.setHeader("Content-Range", "bytes 1001-1999/3000");
    });
    service.addRoute("GET", "/half", [](const demo::Request&, demo::Response& response) {
        response.status = 206;
        response.body = DemoService::generatedBytes(1000, 500);
        response.setHeader("Content-Range", "bytes 1000-1499/3000");
    });
    service.addRoute("GET", "/to-file", [](const demo::Request&, demo::Response& response) {
        response.status = 302;
        response.setHeader("Location", "file:///etc/passwd");
    });
    struct Case {
        const char* name;
        demo::Fault fault;
        const char* path;
        std::int64_t first;
        int status;
        std::int64_t count;
    };
    const std::vector<Case> cases = {
        {"whole file to a later range", {.ignoreRange = true}, kBody, 1000, Delegate::kStatusRefused, 0},
        {"whole file to a range from 0", {.ignoreRange = true}, kBody, 0, Delegate::kStatusComplete, 1000},
        {"range refused", {.refuseRange = true}, kBody, 1000, Delegate::kStatusRefused, 0},
        {"server error", {.status = 503}, kBody, 1000, Delegate::kStatusRefused, 0},
        {"body cut off", {.truncateBody = true}, kBody, 1000, Delegate::kStatusFailed, 0},
        {"shorter range", {}, "/half", 1000, Delegate::kStatusComplete, 500},
        {"wrong Content-Range", {}, "/shifted", 1000, Delegate::kStatusRefused, 0},
        {"redirect to a file", {}, "/to-file", 1000, Delegate::kStatusFailed, 0},
        {"dropped connection", {.dropConnection = true}, kBody, 1000, Delegate::kStatusFailed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        service.clearFaults();
        service.setFault(c.path, c.fault);
        recorder = std::make_shared<Recorder>();
        url = service.url(c.path);
        run(c.first, 1000);
        EXPECT_EQ(recorder->lastStatus(), c.status);
        EXPECT_EQ(recorder->lastCount(), c.count);
        EXPECT_FALSE(recorder->countAheadOfDisk);
        // Nothing past what was counted, and nothing at all for a refused answer.
        const auto file = readFile(path);
        EXPECT_EQ(file ? std::int64_t(file->size()) : 0, c.count > 0 ? c.first + c.count : 0);
    }
}

TEST_F(SegmentDownloaderTest, StalledConnectionFailsAfterTwoMinutesOfSilence) {
    service.setFault(kBody, {.stall = true});
    auto s = segment(0, 3000000);
    s->startDownload(url);
    ASSERT_TRUE(pollUntil([&] { return !recorder->reports.empty(); })); // the first half arrives
    clock.advance(NQSegmentDownloader::kTimeoutSeconds - 5);
    EXPECT_FALSE(pollUntil([&] { return recorder->ended(); }, 0.5));
    clock.advance(10);
    ASSERT_TRUE(pollUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->lastStatus(), Delegate::kStatusFailed);
    EXPECT_FALSE(recorder->countAheadOfDisk);
    EXPECT_LT(recorder->lastCount(), 3000000);
}

// A stop returns once the transfer let go: no report and no write follow, and buffered bytes are dropped (the
// next start fetches them again).
TEST_F(SegmentDownloaderTest, StopLeavesNothingWrittenOrReportedAfterIt) {
    service.setRateLimit(2000000);
    auto s = segment(0, 3000000);
    s->startDownload(url);
    ASSERT_TRUE(pollUntil([&] { return !recorder->reports.empty(); }));
    s->pauseConnection();
    const auto count = s->downloadSize();
    const auto reports = recorder->reports.size();
    const auto size = readFile(path).value_or("").size();
    std::filesystem::remove(path); // as a delete does: the file must not come back
    ns::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorder->reports.size(), reports);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(s->downloadSize(), count);
    EXPECT_EQ(std::int64_t(size), count); // the range starts at byte 0: the file holds exactly what is counted
    EXPECT_FALSE(recorder->countAheadOfDisk);
}

TEST_F(SegmentDownloaderTest, LowFreeSpaceDropsTheBytesPausesDownloadsAndTellsTheUser) {
    RecordedNotices notices;
    const auto& toasts = notices.texts;
    ns::FileManager::shared()->setFreeBytesOverride(-1); // unreadable counts as too little
    auto s = segment(0, 3000000);
    s->startDownload(url);
    ASSERT_TRUE(pollUntil([&] { return !toasts.empty(); }));
    ns::FileManager::shared()->setFreeBytesOverride(std::nullopt);
    EXPECT_EQ(toasts.front(), AlertTexts::message(NQSegmentDownloader::kLowSpaceAlertId));
    ns::RunLoop::main().runUntil([] { return false; }, 0.2);
    // Once space ran low nothing more is taken from that transfer, even when space comes back.
    EXPECT_TRUE(recorder->reports.empty());
    EXPECT_FALSE(readFile(path));
    EXPECT_EQ(s->downloadSize(), 0);
}

} // namespace
