#include "DownloadManager/NQSegmentDownloader.h"

#include "Utility/AlertTexts.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <utility>
#include <vector>

namespace {

using namespace downloadtest;
using Delegate = NQSegmentDownloaderDelegate;
using demo::DemoService;

// Records the reports, and at each one whether the range's bytes up to the reported count are in the file as
// served and were made durable before the report: a count to store must never run ahead of the disk.
class Recorder : public NQSegmentDownloaderDelegate {
public:
    void segmentDownloaderDownloadedSizeWithStatus(NQSegmentDownloader* segment, std::int64_t size,
                                                   int status) override {
        reports.emplace_back(size, status);
        if ((status == Delegate::kStatusWritten || status == Delegate::kStatusComplete) && size > durable.load()) {
            countAheadOfDurable = true;
        }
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
    void segmentDownloaderValidators(NQSegmentDownloader*, const std::string& etag,
                                     const std::string& lastModified) override {
        validators.emplace_back(etag, lastModified);
    }
    bool ended() const { return !reports.empty() && reports.back().second != Delegate::kStatusWritten; }
    int lastStatus() const { return reports.empty() ? -1 : reports.back().second; }
    std::int64_t lastCount() const { return reports.empty() ? -1 : reports.back().first; }

    std::vector<std::pair<std::int64_t, int>> reports;
    std::vector<std::int64_t> contentLengths;
    std::vector<std::pair<std::string, std::string>> validators; // strong ETag, Last-Modified
    bool countAheadOfDisk = false;
    bool countAheadOfDurable = false;
    std::atomic<std::int64_t> durable{0}; // the range's bytes written when the file was last made durable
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

    void TearDown() override {
        ns::FileHandle::setDataSynchronizedObserver(nullptr);
        DownloadTest::TearDown();
    }

    std::shared_ptr<NQSegmentDownloader> segment(std::int64_t first, std::int64_t length, int index = 0) {
        auto s = std::make_shared<NQSegmentDownloader>(url, "v1", path, first, length, index);
        s->setSegmentDownloadDelegate(recorder);
        recorder->durable = s->downloadSize(); // stored before: on the disk
        // Right after a flush returned: the bytes it covers are on the disk.
        ns::FileHandle::setDataSynchronizedObserver([weak = std::weak_ptr(s), rec = recorder] {
            if (auto held = weak.lock()) {
                rec->durable = held->flushingCount();
            }
        });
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
    EXPECT_FALSE(recorder->countAheadOfDurable);
    // Every count reported before the one that completes the range covers chunks of at least 200 KiB.
    std::int64_t previous = 0;
    ASSERT_GE(recorder->reports.size(), 1u);
    for (std::size_t i = 0; i + 1 < recorder->reports.size(); ++i) {
        EXPECT_EQ(recorder->reports[i].second, Delegate::kStatusWritten);
        EXPECT_GE(recorder->reports[i].first - previous, NQSegmentDownloader::kBufferBytes);
        previous = recorder->reports[i].first;
    }
    const auto file = readFile(path).value_or("");
    ASSERT_EQ(file.size(), std::size_t(kFirst + kLength));
    EXPECT_EQ(file.substr(kFirst), DemoService::generatedBytes(kFirst, kLength));
}

// A count is reported (and so stored) only for bytes made durable: mid-range counts of a slow transfer and of one
// larger than the flush interval alike.
TEST_F(SegmentDownloaderTest, CountsReportedMidRangeAreOnTheDiskFirst) {
    struct Case {
        const char* name;
        const char* body;
        std::int64_t length;
        std::uint64_t rate;
    };
    for (const Case& c : {Case{"slow", "/bytes/3000000", 3000000, 1000000},
                          Case{"past the flush interval", "/bytes/20000000", 20000000, 0}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        service.setRateLimit(c.rate);
        recorder = std::make_shared<Recorder>();
        url = service.url(c.body);
        run(0, c.length);
        EXPECT_EQ(recorder->lastStatus(), Delegate::kStatusComplete);
        EXPECT_EQ(recorder->lastCount(), c.length);
        EXPECT_GE(recorder->reports.size(), 2u); // counts came before the end
        EXPECT_FALSE(recorder->countAheadOfDurable);
        EXPECT_FALSE(recorder->countAheadOfDisk);
    }
}

// A resumed range continues only the file its bytes on disk came from. With the row's validator the range is
// asked with If-Range, and a whole-file answer or another validator is reported for the bytes to decide; without
// one the range asks again for the last bytes it has and compares them. An answer of another size (a 416 that
// names another size included) is another file, and one that names no size is reported as such. None of them
// writes anything.
TEST_F(SegmentDownloaderTest, AResumedRangeContinuesOnlyTheFileItsBytesCameFrom) {
    constexpr std::int64_t kFirst = 100000, kLength = 200000, kDone = 100000, kWhole = 400000;
    const std::string oldBytes = DemoService::generatedBytes(0, kWhole);
    const std::string newBytes = DemoService::generatedBytes(7, kWhole); // the same size, other bytes
    const std::string kDate = "Tue, 01 Dec 2026 10:00:00 GMT";
    // How the server answers: "" as common servers do (If-Range honoured), "206 T" the asked range with a total
    // of T ("" the file's size, "*" unknown) whatever If-Range says, "416 T" a refusal naming a file of T bytes.
    struct Served {
        std::mutex mutex;
        const std::string* bytes = nullptr;
        std::string etag;
        std::string lastModified;
        std::string answer;
    };
    auto served = std::make_shared<Served>();
    service.addRoute("GET", "/versioned", [served](const demo::Request& request, demo::Response& response) {
        std::lock_guard lock(served->mutex);
        if (!served->etag.empty()) {
            response.setHeader("ETag", served->etag);
        }
        if (!served->lastModified.empty()) {
            response.setHeader("Last-Modified", served->lastModified);
        }
        if (served->answer.empty()) {
            response.body = *served->bytes;
            response.acceptsRanges = true;
            return;
        }
        const std::string total = served->answer.substr(4);
        if (served->answer.rfind("416", 0) == 0) {
            response.status = 416;
            response.setHeader("Content-Range", "bytes */" + total);
            return;
        }
        std::smatch m;
        const std::string range = request.header("Range");
        if (!std::regex_match(range, m, std::regex("bytes=([0-9]+)-([0-9]+)"))) {
            response.status = 400;
            return;
        }
        const std::size_t a = std::stoul(m[1]), b = std::stoul(m[2]);
        response.status = 206;
        response.body = served->bytes->substr(a, b - a + 1);
        response.setHeader("Content-Range", "bytes " + m[1].str() + "-" + m[2].str() + "/" +
                                                (total.empty() ? std::to_string(kWhole) : total));
    });
    struct Case {
        const char* name;
        std::int64_t done;
        std::string kept; // the row's validator
        const std::string* bytes;
        std::string etag;
        std::string lastModified;
        std::string answer;
        int status;
        std::vector<std::pair<std::string, std::string>> reported; // validators reported to the task
    };
    const std::string strong = "\"5f-61a80\"";
    const std::string other = "\"60-61a80\"";
    const std::string date = "Wed, 02 Dec 2026 10:00:00 GMT";
    const int complete = Delegate::kStatusComplete, changed = Delegate::kStatusFileChanged;
    const int mismatch = Delegate::kStatusValidatorMismatch;
    const std::vector<Case> cases = {
        {"fresh: the validators are reported", 0, "", &oldBytes, strong, kDate, "", complete, {{strong, kDate}}},
        {"the same ETag", kDone, strong, &oldBytes, strong, kDate, "", complete, {}},
        {"another ETag: the whole file", kDone, strong, &newBytes, other, kDate, "", mismatch, {}},
        {"another ETag on a 206", kDone, strong, &newBytes, other, kDate, "206 ", mismatch, {}},
        {"the same date beside a weak ETag", kDone, kDate, &oldBytes, "W/\"w\"", kDate, "", complete, {}},
        {"another date", kDone, kDate, &newBytes, "", date, "", mismatch, {}},
        {"no validator: the same bytes", kDone, "", &oldBytes, "", "", "", complete, {{"", ""}}},
        {"no validator: other bytes", kDone, "", &newBytes, "", "", "", changed, {{"", ""}}},
        {"no validator kept, one served", kDone, "", &oldBytes, strong, "", "", complete, {{strong, ""}}},
        {"size unknown", kDone, strong, &oldBytes, strong, "", "206 *", Delegate::kStatusNoTotal, {}},
        {"a larger file", kDone, strong, &oldBytes, strong, "", "206 500000", changed, {}},
        {"416 of a smaller file", kDone, strong, &oldBytes, strong, "", "416 150000", changed, {}},
        {"416 of the same size", kDone, strong, &oldBytes, strong, "", "416 400000", Delegate::kStatusRefused, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(served->mutex);
            served->bytes = c.bytes;
            served->etag = c.etag;
            served->lastModified = c.lastModified;
            served->answer = c.answer;
        }
        // The old file's bytes up to the range's count.
        const std::string before = oldBytes.substr(0, std::size_t(kFirst + c.done));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
        ASSERT_TRUE(NQDownloadCommand::updateByVidFieldFieldValue("v1", "download_size1", std::to_string(c.done)));
        service.clearRequestLog();
        recorder = std::make_shared<Recorder>();
        url = service.url("/versioned");
        auto s = segment(kFirst, kLength, 1);
        s->setWholeFileSize(kWhole);
        s->setValidator(c.kept);
        s->startDownload(url);
        ASSERT_TRUE(pollUntil([&] { return recorder->ended(); }));
        EXPECT_EQ(recorder->lastStatus(), c.status);
        EXPECT_EQ(recorder->validators, c.reported);
        const auto log = service.requestLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].header("If-Range"), c.kept);
        // Without a validator a resumed range starts up to 64 KiB early, at bytes it has.
        const std::int64_t asked =
            kFirst + c.done - (c.kept.empty() ? std::min(c.done, NQSegmentDownloader::kOverlapBytes) : 0);
        EXPECT_EQ(log[0].header("Range"),
                  "bytes=" + std::to_string(asked) + "-" + std::to_string(kFirst + kLength - 1));
        const auto file = readFile(path).value_or("");
        if (c.status == Delegate::kStatusComplete) {
            EXPECT_EQ(recorder->lastCount(), kLength);
            EXPECT_TRUE(file == oldBytes.substr(0, std::size_t(kFirst + kLength)));
        } else {
            EXPECT_TRUE(file == before); // nothing of the other file
        }
        s->pauseConnection();
    }
}

// Without a validator (the /bytes body has none) the range asks again for the last 64 KiB it has, to compare.
TEST_F(SegmentDownloaderTest, ResumedRangeAsksOnlyForItsMissingBytesAndWritesFromThere) {
    constexpr std::int64_t kFirst = 500000, kLength = 1000000, kDone = 300000;
    std::ofstream(path, std::ios::binary)
        << std::string(std::size_t(kFirst), '\0') << DemoService::generatedBytes(kFirst, kDone);
    ASSERT_TRUE(NQDownloadCommand::updateByVidFieldFieldValue("v1", "download_size2", std::to_string(kDone)));
    auto s = segment(kFirst, kLength, 2);
    EXPECT_EQ(s->downloadSize(), kDone);
    s->startDownload(url);
    ASSERT_TRUE(pollUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(lastRange(), "bytes=" + std::to_string(800000 - NQSegmentDownloader::kOverlapBytes) + "-1499999");
    EXPECT_EQ(recorder->lastCount(), kLength);
    EXPECT_TRUE(recorder->contentLengths.empty()); // only a fresh range announces its length
    const auto file = readFile(path).value_or("");
    ASSERT_EQ(file.size(), std::size_t(kFirst + kLength));
    EXPECT_EQ(file.substr(0, kFirst), std::string(std::size_t(kFirst), '\0'));
    EXPECT_EQ(file.substr(kFirst), DemoService::generatedBytes(kFirst, kLength));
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
    // The first half has arrived once the written count stays put for a second (a flush to a slow disk may hold
    // the transfer thread a while before it takes the rest).
    std::int64_t seen = -1;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(pollUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        if (s->downloadSize() != seen) {
            seen = s->downloadSize();
            since = now;
        }
        return seen > 0 && now - since > std::chrono::seconds(1);
    }));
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

// Space is that of the movie file's volume, which need not be the app data's.
TEST_F(SegmentDownloaderTest, LowFreeSpaceDropsTheBytesPausesDownloadsAndTellsTheUser) {
    const auto files = ns::FileManager::shared();
    const std::string movieFolder = ns::deletingLastPathComponent(path);
    struct Case {
        const char* name;
        std::optional<std::int64_t> everywhere;
        std::optional<std::int64_t> movieVolume;
    };
    const Case cases[] = {
        {"unreadable counts as too little", -1, std::nullopt},
        {"the movie folder's volume is full", std::nullopt, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        RecordedNotices notices;
        const auto& toasts = notices.texts;
        recorder = std::make_shared<Recorder>();
        files->setFreeBytesOverride(c.everywhere);
        files->setFreeBytesOverride(movieFolder, c.movieVolume);
        auto s = segment(0, 3000000);
        s->startDownload(url);
        ASSERT_TRUE(pollUntil([&] { return !toasts.empty(); }));
        files->setFreeBytesOverride(std::nullopt);
        files->setFreeBytesOverride(movieFolder, std::nullopt);
        EXPECT_EQ(toasts.front(), AlertTexts::message(NQSegmentDownloader::kLowSpaceAlertId));
        ns::RunLoop::main().runUntil([] { return false; }, 0.2);
        // Once space ran low nothing more is taken from that transfer, even when space comes back.
        EXPECT_TRUE(recorder->reports.empty());
        EXPECT_FALSE(readFile(path));
        EXPECT_EQ(s->downloadSize(), 0);
        s->pauseConnection();
    }
}

} // namespace
