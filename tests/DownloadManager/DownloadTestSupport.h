#pragma once
// Set-up shared by the download transfer tests: the demo service on loopback with its play routes and the
// manual clock, a temporary sandbox with the app's database, the server clock, a fake network state, a transfer
// queue of the test's own, download rows, tasks made as the download process makes them, and readings of the
// movie files they write.

#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQSegmentDownloader.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/MovieInfo.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/NetworkTransferQueue.h"
#include "platform/network/ReachabilitySource.h"
#include "service/MovieDetailModel.h"
#include "service/NQServerClock.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace downloadtest {

inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline double realNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The stop notices the download layer tells while it lives (the app shows them as toasts).
struct RecordedNotices {
    std::vector<std::string> texts;
    std::function<void(const std::string&)> installed =
        download_stop::setNotice([this](const std::string& text) { texts.push_back(text); });
    RecordedNotices() = default;
    ~RecordedNotices() { download_stop::setNotice(std::move(installed)); }
    RecordedNotices(const RecordedNotices&) = delete;
    RecordedNotices& operator=(const RecordedNotices&) = delete;
};

// Queues a row for video `vid` (album `albumId`, media id `mid`) with the movie file `fileName`.
inline bool queueRow(const std::string& vid, const std::string& fileName, const std::string& mid = "m200001",
                     const std::string& albumId = "100001", int codeRate = 2, const std::string& status = "16") {
    auto album = std::make_shared<MovieDetailModel>();
    album->setId(albumId);
    album->setNameCn("示例影片");
    album->setType(1);
    auto video = std::make_shared<VideoModel>();
    video->setId(vid);
    video->setMid(mid);
    video->setCid("1");
    video->setNameCn("示例影片");
    return NQDownloadCommand::
        insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
            album, video, codeRate, "http://pic/icon.jpg", "", "0", "0", status, fileName);
}

// A task for the row of `vid`, filled as the download process fills it (without its segment-file reading).
inline std::shared_ptr<NQFileDownloadManager> taskForRow(const std::string& vid) {
    const auto row = NQDownloadCommand::searchByVID(vid);
    if (!row) {
        return nullptr;
    }
    auto info = std::make_shared<MovieInfo>();
    info->setMovie_ID(row->movieDetailModel ? row->movieDetailModel->id() : std::nullopt);
    info->setTitle(row->movieDetailModel ? row->movieDetailModel->nameCn() : std::nullopt);
    info->setIcon(row->icon);
    info->setDownload_url(row->download_url);
    info->setMmsID(row->videoModel ? row->videoModel->mid() : std::nullopt);
    info->setV_ID(vid);
    auto task = std::make_shared<NQFileDownloadManager>();
    task->setFilePath(FileManager::appMovieFullFilePath(row->locale_file_path));
    task->setDownloadSize(ns::integerValue(row->download_size));
    task->setFileSize(ns::integerValue(row->file_size));
    task->setMovieInfo(info);
    return task;
}

class DownloadTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        servicetest::DemoServiceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        demo::PlayRoutes::install(
            service, {env->config->salt("streamFile"), env->config->salt("liveStream"), env->config->salt("voucher")});
        previousClock = NQServerClock::exchangeShared(std::make_shared<NQServerClock>());
        NQServerClock::shared()->updateTmServer(realNow());
        NQServerClock::shared()->setServerTimeRequester([](std::function<void()> ended) {
            NQServerClock::shared()->updateTmServer(realNow());
            ended();
        });
        NQSegmentDownloader::setTransferQueue(queue);
    }
    void TearDown() override {
        queue->cancelAllOperations();
        NQSegmentDownloader::setTransferQueue(nullptr);
        NQServerClock::exchangeShared(previousClock);
        servicetest::DemoServiceTest::TearDown();
        SqlDBHelper::close();
    }

    // For conditions only the transfer and service threads change.
    bool pollUntil(const std::function<bool()>& pred, double cap = testsupport::kIoCap) {
        return testsupport::pollUntil(pred, cap);
    }
    // Signed stream-file requests the service received.
    std::size_t streamFileRequests() const {
        std::size_t n = 0;
        for (const auto& logged : service.requestLog()) {
            auto ctl = logged.params.find("ctl");
            n += ctl != logged.params.end() && ctl->second == "videofile" ? 1 : 0;
        }
        return n;
    }
    std::string mediaFile(const std::string& name) const {
        return readFile(service.mediaDirectory() + "/" + name).value_or("");
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<NQServerClock> previousClock;
    std::shared_ptr<net::NetworkTransferQueue> queue = std::make_shared<net::NetworkTransferQueue>();
};

} // namespace downloadtest
