// The second stack's address resolution against the demo service: a row resolved through the signed stream-file
// list and the dispatch service, the retries of expired signatures, no network, and what the writing keeps of a
// partial or finished movie file.

#include "DownloadManager/NQDownloadUrlParseManager.h"

#include "DownloadManager/DownloadAddresses.h"
#include "statistics/NQDataCenter.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace downloadtest;
using Cmd = NQDownloadCommand;
using Manager = NQDownloadUrlParseManager;

class DownloadUrlParseTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : {Manager::kSuccessNotification, Manager::kNotifyNextTask}) {
            tokens.push_back(
                ns::NotificationCenter::shared()->addObserver(name, nullptr, [this, name](const ns::Notification& n) {
                    posted.emplace_back(name, n.object.text());
                }));
        }
    }
    void TearDown() override {
        Manager::sharedManager()->cancelAllUrlParses();
        tokens.clear();
        DownloadTest::TearDown();
    }
    // Starts a resolution of `vid` and waits until the manager let go of its parser.
    void resolve(const std::string& vid) {
        Manager::sharedManager()->startUrlParseWithVid(vid);
        EXPECT_TRUE(pollUntil([&] { return Manager::sharedManager()->downloadUrlParsers().count(vid) == 0; }, 30));
    }
    std::shared_ptr<Cmd> row(const std::string& vid) const { return Cmd::searchByVID(vid); }
    static void writeMovie(const std::string& fileName, std::size_t bytes) {
        std::ofstream(FileManager::appMovieFullFilePath(fileName), std::ios::binary) << std::string(bytes, 'x');
    }

    std::vector<ns::Subscription> tokens;
    std::vector<std::pair<std::string, std::string>> posted;
};

TEST_F(DownloadUrlParseTest, ARowGetsItsFileAddressStorePathAndRate) {
    ASSERT_TRUE(queueRow("200001", "m200001_1.mp4", "m200001", "100001", 2, Cmd::kStatusDownloading));
    resolve("200001");
    const auto resolved = row("200001");
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(download_addresses::isFileAddress(resolved->download_url)) << resolved->download_url;
    EXPECT_FALSE(resolved->storepath.empty());
    EXPECT_EQ(resolved->video_code, 2);
    EXPECT_EQ(resolved->download_status, Cmd::kStatusDownloading);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(std::string(Manager::kSuccessNotification), std::string("200001")));

    // A blank video id asked to try again moves the queue on; any other starts a resolution.
    ns::Notification again{Manager::kTryAgainNotification, nullptr, ns::Value(""), {}};
    Manager::sharedManager()->tryUrlParse(again);
    EXPECT_EQ(posted.back(), std::make_pair(std::string(Manager::kNotifyNextTask), std::string("")));
}

// Expired signatures are asked again twice, then the row fails with its error record and the count starts over;
// without a network the parser is let go and the row keeps its status; no stream file fails at once.
TEST_F(DownloadUrlParseTest, ExpiredSignaturesNoNetworkAndNoStreamFiles) {
    ASSERT_TRUE(queueRow("209011", "m209011_1.mp4", "m209011", "100001", 2, Cmd::kStatusDownloading));
    resolve("209011");
    EXPECT_EQ(streamFileRequests(), 3u);
    EXPECT_EQ(row("209011")->download_status, Cmd::kStatusFailed);
    EXPECT_EQ(NQDownloadUrlParser::retryCount(), 0);
    EXPECT_EQ(posted.back(), std::make_pair(std::string(Manager::kNotifyNextTask), std::string("209011")));
    EXPECT_NE(readFile(NQDataCenter::errorLogFilePath()).value_or("").find(R"("error_type":"4003")"),
              std::string::npos);

    ASSERT_TRUE(queueRow("209007", "m209007_1.mp4", "m209007", "100001", 2, Cmd::kStatusDownloading));
    resolve("209007");
    EXPECT_EQ(row("209007")->download_status, Cmd::kStatusFailed);

    reachability->setFlags(0);
    ASSERT_TRUE(queueRow("200002", "m200002_1.mp4", "m200002", "100001", 2, Cmd::kStatusDownloading));
    service.clearRequestLog();
    Manager::sharedManager()->startUrlParseWithVid("200002");
    EXPECT_EQ(Manager::sharedManager()->downloadUrlParsers().count("200002"), 0u);
    EXPECT_EQ(row("200002")->download_status, Cmd::kStatusDownloading);
    EXPECT_EQ(streamFileRequests(), 0u);
}

// What the writing does with a movie file begun earlier: kept when its stream file is the one resolved, started
// again otherwise (a row without a store path takes it from its stored address first), untouched when complete.
TEST_F(DownloadUrlParseTest, APartialFileIsKeptOnlyForItsOwnStreamFile) {
    ASSERT_TRUE(queueRow("200001", "m200001_1.mp4", "m200001", "100001", 2, Cmd::kStatusDownloading));
    resolve("200001");
    const std::string ownPath = row("200001")->storepath;
    const std::string ownAddress = row("200001")->download_url;
    ASSERT_FALSE(ownPath.empty());

    struct Case {
        const char* name;
        std::string storepath;
        std::string address;
        std::size_t onDisk;
        const char* fileSize;
        bool kept;
        bool finished;
    };
    const std::vector<Case> cases = {
        {"same stream file", ownPath, ownAddress, 1000, "5000", true, false},
        {"another stream file", "other/file.mp4", ownAddress, 1000, "5000", false, false},
        {"path from the stored address", "", "http://h.example/" + ownPath + "?k=1", 1000, "5000", true, false},
        {"complete on disk", "other/file.mp4", "http://old.example/x.mp4?k=1", 5000, "5000", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        Cmd::updateByVidDownloadStatus("200001", Cmd::kStatusDownloading);
        Cmd::updateByVidStorePath("200001", c.storepath);
        Cmd::updateByVidDownload_url("200001", c.address);
        Cmd::updateByVidFieldFieldValue("200001", "file_size", c.fileSize);
        Cmd::updateByVidDownloadSize("200001", std::to_string(c.onDisk));
        writeMovie("m200001_1.mp4", c.onDisk);
        resolve("200001");
        const auto after = row("200001");
        const bool exists = std::filesystem::exists(FileManager::appMovieFullFilePath("m200001_1.mp4"));
        EXPECT_EQ(exists, c.kept);
        EXPECT_EQ(after->download_size, c.kept ? std::to_string(c.onDisk) : "0");
        if (c.finished) {
            EXPECT_EQ(after->download_status, Cmd::kStatusFinished);
            EXPECT_EQ(after->storepath, c.storepath) << "a finished row keeps what it had";
        } else {
            EXPECT_EQ(after->storepath, ownPath);
        }
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().first, Manager::kSuccessNotification);
    }
}

} // namespace
