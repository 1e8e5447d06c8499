#pragma once
// The download process: the one app-wide download controller, made by the app delegate at launch (ns::make) and
// kept for the life of the app. It brings the store up to date, keeps the download queue, pauses and resumes the
// downloads with the network, tells the user when they run over a cellular network, holds a background task
// while the app is in the background and publishes whether anything downloads.
//
// Queue (on "notifyDownload", object: a video id or none): waiting rows ("16") start oldest first, one task per
// row, while fewer rows download ("1") than the parallel limit (the stored download number). A named row starts
// only from waiting, paused or failed, and never while a task of its video is alive. With the queue full a named
// paused or failed row waits ("16") and a named downloading row is paused (its place goes to the next row);
// without a name, rows beyond a lowered limit (the newest) are paused and wait. A task that could not start (no
// network) is not kept, so its row can be started again. Every step ends with the badge and the status
// broadcast ("NQCheckDownloadStatusNotification" -> "NQHasDownloadingItemsNotification" or
// "NQHasNoDownloadingItemsNotification").
//
// Network ("networkReachabilityChangedNotification"): a usable network (Wi-Fi, or cellular while allowed)
// restarts what the last loss paused (the downloading rows first, then the waiting ones, each still paused);
// otherwise the downloading and waiting rows are remembered and paused, once until the network is back. On a
// cellular network the user is told: a local notification while in the background with a download running, the
// cellular alert (a hook) in the foreground.
//
// Life cycle: entering the background begins a background task (one at a time; it ends on return to the
// foreground or at its expiry); termination pauses every unfinished row.
//
// Store start-up (processDownloadData), at every launch before any download can start:
// 1. the version file "version.info" (protected folder; an old one in Documents is moved there) against the
//    bundle version: the same version runs nothing; a first install (no readable file) runs no step; an upgrade
//    runs the database steps its previous version needs, and at the 5.2.2 step also resets the rows the
//    background transfer left and splits each single downloaded count into the three range counts. All of
//    that is one transaction, and the version file is written only after it committed, so a start stopped in
//    the middle of an upgrade is upgraded again at the next start;
// 2. every row downloading, waiting or failed becomes paused: nothing resumes by itself;
// 3. movie files left in Documents move to the movie folder; rows with downloaded bytes whose file is gone are
//    removed (rows with a name that is no bare file name are kept and logged);
// 4. on a background queue, the legacy table: finished files are kept in Documents as imported files under
//    their title (made one safe file name, never over an existing file), other files are deleted, each row is
//    deleted and the table dropped. A finished file that cannot be moved keeps its row and the table for the
//    next start.
// Every step tolerates running again. Failures are logged (ns::log) and leave rows and finished files as
// they were.
//
// Thread: main thread, except updateDbV38 (any thread; the start-up runs it on a global queue).
#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NetworkReachability;
class NQDownloadCommand;
class NQFileBackgroundDownloadManager;
class NQFileDownloadManager;
namespace ns {
struct Notification;
}

class NQDownloadProcess : public ns::Object, public std::enable_shared_from_this<NQDownloadProcess> {
public:
    static constexpr const char* kHasDownloadingItemsNotification = "NQHasDownloadingItemsNotification";
    static constexpr const char* kHasNoDownloadingItemsNotification = "NQHasNoDownloadingItemsNotification";
    static constexpr const char* kCellularNotice = "悦映视频：网络不是wifi环境，正在下载视频，可能会消耗较大的流量";
    static constexpr const char* kCellularNoticeAction = "知道了";
    static constexpr int kCellularAlertId = 26;

    static constexpr const char* kDownloadingStatus = "1";
    static constexpr const char* kWaitingStatus = "16";
    static constexpr const char* kVersionFileName = "version.info";

    // The app delegate's user type after the start-up.
    static constexpr int kUserTypeFirstRun = 0;
    static constexpr int kUserTypeUpgraded = 1;
    static constexpr int kUserTypeSameVersion = 2;

    NQDownloadProcess();
    ~NQDownloadProcess() override;

    // The store start-up, then checkDownloadStatus. `legacyImportDone` runs on the import's thread when the
    // legacy import has ended.
    void processDownloadData(std::function<void()> legacyImportDone = {});
    int userType() const { return userType_; }

    // Steps 1 to 3 of the start-up; answers the user type.
    static int prepareStore();
    // Which start-up runs the steps: the live one, or the second store's (NQDownloadDatabaseManager), whose first
    // install runs the 5.1 and 5.2.2 steps, whose 5.2.2 step leaves the background leftovers and range counts
    // alone, and whose file check knows no range files.
    enum class Store { Live, Second };
    // Version check and upgrade steps; answers the user type.
    static int processDataBaseVersion(Store store = Store::Live);
    // The rows the background transfer left are reset to an empty paused download; then its stored identifiers
    // and the entries of its download folder are removed.
    static void updateBackgroundTransferData();
    // The same for every unfinished row; nothing in the app calls it.
    static void updateDownloadDataV522();
    // Spreads each unfinished row's single downloaded count over the three range counts.
    static void updateDownloadDataV522new();
    // Empties the background transfer's download folder, only when that folder lies inside the app's own
    // folders (no links) and holds none of the app's standard folders; otherwise the setting is cleared.
    static void removeBackgroundDownloadFile();
    // Removes the resume-data files of the movie folder that belong to no paused row; with none left and no row
    // paused, empties the background transfer's download folder as above. Nothing in the app calls it.
    static void removeBackgroundDownloadErrorFile();
    static void updateDb(Store store = Store::Live);
    static void updateDbV38();

    // Called after each step of the start-up with its name; tests stop the process there.
    static void setStepObserver(std::function<void(std::string_view step)> observer);

    // Calls the state handler with YES when a row is downloading (1) or waiting (16), else NO, and posts
    // "NQHasDownloadingItemsNotification" or "NQHasNoDownloadingItemsNotification".
    void checkDownloadStatus();
    // The app delegate's setIsDownloading.
    void setDownloadingStateHandler(std::function<void(bool)> handler) { stateHandler_ = std::move(handler); }

    const std::shared_ptr<NetworkReachability>& networkReachability() const { return networkReachability_; }

    // The queue.
    void startDownload(const ns::Value& vid); // one queue step; a blank or absent vid names no row
    void addDownloadWithInfo(const std::shared_ptr<NQDownloadCommand>& row);
    void downloadFinishedCallback(const ns::Notification& notification);
    // The tasks started and not yet ended, in start order.
    std::vector<std::shared_ptr<NQFileDownloadManager>> arrayFileDownloadMgr() const;

    // The network.
    void reachabilityChanged();
    void pauseDownload();
    void resumeDownload();
    const std::vector<std::string>& downloadingArray() const { return downloadingArray_; }
    const std::vector<std::string>& waitingArray() const { return waitingArray_; }

    // The life cycle.
    void didEnterBackground();
    void willEnterForeground();
    void willTerminate();
    void pauseDownloads(); // waiting rows paused, downloading rows paused through their tasks
    // The termination pause alone (no notifier, no background task); nothing in the app calls it.
    void downloadTerminate();
    // On "restartBgDownload", which nothing posts: "notifyDownload" for each row in status "32", in row order.
    void restartDownload();
    std::uint64_t backgroundTask() const { return backgroundTask_; }

    const std::shared_ptr<NQFileBackgroundDownloadManager>& backgroundDownloadManager() const {
        return backgroundDownloadManager_;
    }

    // The alert of a cellular network in the foreground (the toolkit's alert with its id and the one button
    // "我知道了"), above this layer: the app installs it; uninstalled, nothing is shown.
    static void setCellularAlert(std::function<void()> alert);
    // On a cellular network: in the background with downloads running, the local notification; in the
    // foreground, when cellular use is allowed, the alert. Either download queue calls it at a network change.
    static void noticeCellularNetwork(bool inBackground, bool downloading);

protected:
    void didMake() override;

private:
    struct RunningTask {
        std::shared_ptr<NQFileDownloadManager> task;
        ns::Subscription finished;
    };
    bool hasLiveTask(const std::string& vid) const;
    void endBackgroundTask();

    std::shared_ptr<NetworkReachability> networkReachability_;
    std::function<void(bool)> stateHandler_;
    int userType_ = kUserTypeSameVersion;
    std::vector<RunningTask> tasks_;
    std::vector<std::string> downloadingArray_;
    std::vector<std::string> waitingArray_;
    std::uint64_t backgroundTask_ = 0; // the platform's invalid identifier when none is held
    std::shared_ptr<NQFileBackgroundDownloadManager> backgroundDownloadManager_;
};
