// The second download queue against the demo service: the queue pass and the parallel limit, pause all and the
// network's return, and its single ranged transfer: a whole file, a resumed one, and a server that sends other
// bytes than asked, which never reach the file.

#include "DownloadManager/NQDownloadManager.h"

#include "DownloadManager/NQDownloadUrlParseManager.h"
#include "Utility/SettingManager.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace downloadtest;
using Cmd = NQDownloadCommand;

class SecondQueueTest : public DownloadTest {
protected:
    void TearDown() override {
        queueUnderTest.reset();
        NQDownloadUrlParseManager::sharedManager()->cancelAllUrlParses();
        DownloadTest::TearDown();
    }
    std::string statusOf(const std::string& vid) const {
        const auto row = Cmd::searchByVID(vid);
        return row ? row->download_status : "(none)";
    }
    static ns::Notification pass(const std::string& vid = "") {
        return {"notifyDownload", nullptr, vid.empty() ? ns::Value() : ns::Value(vid), {}};
    }
    // Rows of videos the demo cannot resolve: a pass changes their statuses and nothing fetches a byte.
    static void rows(const std::vector<std::pair<std::string, std::string>>& vidsAndStatuses) {
        for (const auto& [vid, status] : vidsAndStatuses) {
            ASSERT_TRUE(queueRow(vid, "m" + vid + "_1.mp4", "m209007", "100001", 2, status));
        }
    }
    std::string mediaUrl() const { return service.baseURL() + "/media/clip_640x360.mp4"; }

    std::shared_ptr<NQDownloadManager> queueUnderTest = ns::make<NQDownloadManager>();
};

TEST_F(SecondQueueTest, APassStartsUpToTheLimitAndSendsTheRestBackToWaiting) {
    SettingManager::setDownloadNum(3);
    rows({{"300001", "1"}, {"300002", "16"}, {"300003", "16"}, {"300004", "16"}});
    queueUnderTest->startDownload(pass());
    EXPECT_EQ(statusOf("300002"), "1");
    EXPECT_EQ(statusOf("300003"), "1");
    EXPECT_EQ(statusOf("300004"), "16") << "the lowest row ids go first";

    // Full: a named paused row waits and nothing starts.
    rows({{"300005", "2"}});
    queueUnderTest->startDownload(pass("300005"));
    EXPECT_EQ(statusOf("300005"), "16");
    EXPECT_EQ(statusOf("300004"), "16");

    // Four running after the limit went down to 2: the two newest rows wait.
    Cmd::updateByVidDownloadStatus("300004", "1");
    SettingManager::setDownloadNum(2);
    queueUnderTest->startDownload(pass());
    EXPECT_EQ(statusOf("300001"), "1");
    EXPECT_EQ(statusOf("300002"), "1");
    EXPECT_EQ(statusOf("300003"), "16");
    EXPECT_EQ(statusOf("300004"), "16");
    ASSERT_EQ(queueUnderTest->downloadingVideos().size(), 2u);

    // Pause all, then the network's return restarts exactly the rows that were running.
    queueUnderTest->pauseAllDownloads();
    for (const char* vid : {"300001", "300002", "300003", "300004", "300005"}) {
        EXPECT_EQ(statusOf(vid), "2") << vid;
    }
    queueUnderTest->reachabilityChanged();
    EXPECT_EQ(statusOf("300001"), "1");
    EXPECT_EQ(statusOf("300002"), "1");
    for (const char* vid : {"300003", "300004", "300005"}) {
        EXPECT_EQ(statusOf(vid), "16") << vid << ": the rows that were waiting wait again";
    }
}

TEST_F(SecondQueueTest, AFileComesWholeOrResumesFromTheBytesItHolds) {
    const std::string served = mediaFile("clip_640x360.mp4");
    ASSERT_FALSE(served.empty());
    // Resolved by the queue itself, its size taken from the answer.
    ASSERT_TRUE(queueRow("210003", "m210003_1.mp4", "m210003", "100003", 2, "16"));
    queueUnderTest->startDownload(pass());
    ASSERT_TRUE(pollUntil([&] { return statusOf("210003") == Cmd::kStatusFinished; }, 60));
    const auto row = Cmd::searchByVID("210003");
    EXPECT_EQ(row->file_size, std::to_string(served.size()));
    EXPECT_TRUE(readFile(FileManager::appMovieFullFilePath("m210003_1.mp4")) == served);

    // A row that holds its first 1000 bytes asks for the rest and appends it.
    ASSERT_TRUE(queueRow("200002", "m200002_1.mp4", "m200002", "100001", 2, "16"));
    std::ofstream(FileManager::appMovieFullFilePath("m200002_1.mp4"), std::ios::binary) << served.substr(0, 1000);
    Cmd::updateByVidDownload_url("200002", mediaUrl());
    Cmd::updateByVidFieldFieldValue("200002", "file_size", std::to_string(served.size()));
    Cmd::updateByVidDownloadSize("200002", "1000");
    service.clearRequestLog();
    queueUnderTest->startDownload(pass("200002"));
    ASSERT_TRUE(pollUntil([&] { return statusOf("200002") == Cmd::kStatusFinished; }, 60));
    EXPECT_TRUE(readFile(FileManager::appMovieFullFilePath("m200002_1.mp4")) == served);
    bool ranged = false;
    for (const auto& logged : service.requestLog()) {
        ranged = ranged || logged.header("Range") == "bytes=1000-";
    }
    EXPECT_TRUE(ranged);
}

// A server that answers a range with the whole file: those bytes never reach the file; the address is resolved
// again, and the fresh stream file (another store path than the row's) starts the file over.
TEST_F(SecondQueueTest, BytesOtherThanAskedNeverReachTheFile) {
    const std::string served = mediaFile("clip_640x360.mp4");
    service.setFault("/media/clip_640x360.mp4", {.ignoreRange = true});
    ASSERT_TRUE(queueRow("200003", "m200003_1.mp4", "m200003", "100001", 2, "16"));
    std::ofstream(FileManager::appMovieFullFilePath("m200003_1.mp4"), std::ios::binary) << served.substr(0, 1000);
    Cmd::updateByVidDownload_url("200003", mediaUrl());
    Cmd::updateByVidFieldFieldValue("200003", "file_size", std::to_string(served.size()));
    Cmd::updateByVidDownloadSize("200003", "1000");
    service.clearRequestLog();
    queueUnderTest->startDownload(pass("200003"));
    ASSERT_TRUE(pollUntil([&] { return statusOf("200003") == Cmd::kStatusFinished; }, 60));
    EXPECT_GE(streamFileRequests(), 1u) << "resolved again";
    EXPECT_TRUE(readFile(FileManager::appMovieFullFilePath("m200003_1.mp4")) == served);
}

} // namespace
