#pragma once

// The second download queue over the download table: a queue controller that starts waiting rows up to the
// parallel limit, resolves their file addresses (NQDownloadUrlParseManager) and fetches each file over one ranged
// connection (NQFileDownloader), pausing on network loss and restarting exactly the rows that were running when it
// returns. The live download process and task take its place: nothing in the app creates it; tests do.
//
// Made with ns::make. Main thread only: notifications, connection events and the alert all arrive there.

#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/network/URLConnection.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NQDownloadCommand;
class NetworkReachability;
namespace ns {
class Notification;
} // namespace ns

// One file over one ranged connection, appended to the movie file in blocks of 200 KiB.
class NQFileDownloader : public net::URLConnectionDelegate,
                         public ns::Object,
                         public std::enable_shared_from_this<NQFileDownloader> {
public:
    static constexpr std::size_t kWriteBlock = 204800;
    static constexpr double kTimeoutSeconds = 120;
    // New resolutions after answers that are not the bytes asked for; then the row pauses.
    static constexpr int kMaxResolutions = 3;

    ~NQFileDownloader() override;

    void downloadWithVidFilePathFileSizeDownloadSizeDownloadUrl(const std::string& vid, const std::string& filePath,
                                                                std::int64_t fileSize, std::int64_t downloadSize,
                                                                const std::string& downloadUrl);
    void cancelDownloadConnection();

    const std::string& vid() const { return vid_; }
    std::int64_t fileSize() const { return fileSize_; }
    std::int64_t downloadSize() const { return downloadSize_; }
    std::size_t bufferedBytes() const { return bufferData_.size(); }

    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const std::string& data) override;
    void connectionDidFailWithError(net::URLConnection& connection, const net::Error& error) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;

private:
    bool openFile(bool fromStart);
    void closeFile();
    bool writeBuffer();
    void downloadFailed();
    void notifyNextTask();
    void resolveAgain();

    std::shared_ptr<net::URLConnection> connection_;
    std::FILE* fileStream_ = nullptr;
    std::string bufferData_;
    std::string vid_;
    std::string filePath_;
    std::int64_t fileSize_ = 0;
    std::int64_t downloadSize_ = 0;
    bool accepted_ = false;
};

class NQDownloadManager : public ns::Object, public std::enable_shared_from_this<NQDownloadManager> {
public:
    using Record = std::shared_ptr<NQDownloadCommand>;
    static constexpr const char* kPauseAllNotification = "kNQDownloadManagerPauseAllDownloadsNotification";
    static constexpr const char* kResumeAllNotification = "kNQDownloadManagerResumeAllDownloadsNotification";
    static constexpr const char* kRemoveAllNotification = "kNQDownloadManagerRemoveAllDownloadsNotification";
    static constexpr const char* kRemovePrefix = "removeDownload";

    NQDownloadManager();
    ~NQDownloadManager() override;

    static void removeDownloadWithVid(const std::string& vid);
    static void pauseDownloadWithVid(const std::string& vid);
    static void removeDownloadWithDownloadInfo(const Record& record);
    // A record whose movie file holds at least its size is finished (status 4, the page told, "notifyDownload").
    static bool checkDownloadCompleteOrNotWithInfo(const NQDownloadCommand& record);

    const std::vector<Record>& downloadingVideos() const { return downloadingVideos_; }
    const std::vector<Record>& waitingVideos() const { return waitingVideos_; }
    const std::map<std::string, std::shared_ptr<NQFileDownloader>>& downloadersDictionary() const {
        return downloadersDictionary_;
    }

    // The second store's start-up (NQDownloadDatabaseManager::downloadDatabaseInitialize); answers the user type.
    static int processDownloadData();
    void startDownload(const ns::Notification& notification);
    void startDownloadOperationWithDownloadCommand(const Record& record);
    void readyToDownloadWithVid(const std::string& vid);
    void notifyNextTask(const ns::Notification& notification);
    void pauseDownloadOperationWithVid(const std::string& vid);
    void removeDownloadOperationWithVid(const std::string& vid) { pauseDownloadOperationWithVid(vid); }
    void pauseAllDownloads();
    void resumeAllDownloads();
    void resumeAllCurrentDownloads();
    void removeAllDownloads();
    void reachabilityChanged();
    void didEnterBackground();
    void didBecomeActive();
    void willTerminate();
    void checkDownloadStatus();

protected:
    void didMake() override;

private:
    void observeVideo(const std::string& vid);
    void forgetVideo(const std::string& vid);
    void toWaiting(const NQDownloadCommand& record);
    void endBackgroundTask();

    std::vector<Record> downloadingVideos_;
    std::vector<Record> waitingVideos_;
    std::map<std::string, std::shared_ptr<NQFileDownloader>> downloadersDictionary_;
    std::map<std::string, std::vector<ns::Subscription>> videoObservations_;
    std::vector<ns::Subscription> observations_;
    std::shared_ptr<NetworkReachability> networkReachability_;
    std::uint64_t backgroundTaskIdentifier_ = 0;
};
