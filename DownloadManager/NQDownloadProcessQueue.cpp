// The download process's queue, network rules, life cycle and status broadcast.

#include "DownloadManager/DownloadAddresses.h"
#include "DownloadManager/GlobalInterfaceDownloads.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQFileBackgroundDownloadManager.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"

#include <algorithm>

namespace {

using Cmd = NQDownloadCommand;

// The hook lives in a function-local static, built at its first use, so it can be installed before
// a download process exists. The returned reference lets the setter and the notice work on the
// same object, which stays empty until something is installed.
std::function<void()>& cellularAlert() {
    static std::function<void()> installed;
    return installed;
}

// A row without a video model, or whose model has no id, gives the empty string;
// addDownloadWithInfo turns that case into a failure.
std::string vidOf(const Cmd& row) {
    return row.videoModel ? row.videoModel->id().value_or("") : "";
}

// Asks the table at each call, so callers see the status as it is now and not as an earlier list
// held it. A row that no longer exists gives the empty string.
std::string statusOf(const std::string& vid) {
    const auto row = Cmd::searchByVID(vid);
    return row ? row->download_status : std::string();
}

// The rows a user may start by name: waiting, paused or failed. Finished rows are never fetched again, and a
// downloading row is left to its task.
bool isStartable(const std::string& status) {
    return status == Cmd::kStatusWaiting || status == Cmd::kStatusPaused || status == Cmd::kStatusFailed;
}

// An absent device counts as one without multitasking, so no background task is then begun or
// ended on its account.
bool multitasking() {
    const auto device = ui::Device::currentDevice();
    return device && device->isMultitaskingSupported();
}

} // namespace

NQDownloadProcess::NQDownloadProcess()
    : networkReachability_(NetworkReachability::reachabilityForInternetConnection()),
      backgroundDownloadManager_(NQFileBackgroundDownloadManager::sharedManager()) {}

// willTerminate may already have stopped the notifier; this covers a process that is released
// without that notification.
NQDownloadProcess::~NQDownloadProcess() {
    if (networkReachability_) {
        networkReachability_->stopNotifier();
    }
}

// The observers are added here and not in the constructor because a weak reference to this object
// exists only once a shared pointer owns it. The network notifier starts last, so the observer for
// its changes is already in place when the first one arrives.
void NQDownloadProcess::didMake() {
    auto center = ns::NotificationCenter::shared();
    const auto owner = ns::weakSelf(this);
    center->addObserver(owner, kNetworkReachabilityChangedNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { reachabilityChanged(); }));
    // The notification's object carries the video id; a post without an object runs the step that
    // names no row.
    center->addObserver(owner, kNotifyDownloadNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { startDownload(n.object); }));
    center->addObserver(owner, kCheckDownloadStatusNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { checkDownloadStatus(); }));
    center->addObserver(owner, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { didEnterBackground(); }));
    center->addObserver(owner, ui::ApplicationWillEnterForegroundNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { willEnterForeground(); }));
    center->addObserver(owner, ui::ApplicationWillTerminateNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { willTerminate(); }));
    center->addObserver(owner, "restartBgDownload", nullptr,
                        ns::guard(this, [this](const ns::Notification&) { restartDownload(); }));
    if (networkReachability_) {
        networkReachability_->startNotifier();
    }
}

// Replaces whatever was installed; passing an empty function takes the alert away again.
void NQDownloadProcess::setCellularAlert(std::function<void()> alert) {
    cellularAlert() = std::move(alert);
}

// The list is a copy that shares ownership of the tasks, so a caller can walk it while tasks end
// and leave tasks_.
std::vector<std::shared_ptr<NQFileDownloadManager>> NQDownloadProcess::arrayFileDownloadMgr() const {
    std::vector<std::shared_ptr<NQFileDownloadManager>> tasks;
    for (const auto& running : tasks_) {
        tasks.push_back(running.task);
    }
    return tasks;
}

// An entry whose task has ended but is not yet erased does not count, so its row can be started
// again at once.
bool NQDownloadProcess::hasLiveTask(const std::string& vid) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const RunningTask& running) {
        return !running.task->hasEnded() && running.task->movieInfo() &&
               running.task->movieInfo()->v_ID().value_or("") == vid;
    });
}

// 1. Queue step

void NQDownloadProcess::startDownload(const ns::Value& vidValue) {
    // Starting tasks and posting notifications run other code that may drop the last outside
    // reference; this one keeps the object alive until the step returns.
    const auto keep = weak_from_this().lock();
    // A value that is no text and a blank text both become the empty string, which the branches
    // below read as "no row named".
    const std::string vid = vidValue.isText() && !isBlankString(vidValue.text()) ? vidValue.text() : std::string();
    const int limit = SettingManager::getDownloadNum();
    const int running = Cmd::countForStatus(Cmd::kStatusDownloading);
    if (running < limit) {
        Cmd::Records candidates;
        if (!vid.empty()) {
            // A named row that may not start leaves the candidates empty, so the step goes
            // straight on to the badge and the broadcast.
            if (auto row = Cmd::searchByVID(vid); row && isStartable(row->download_status)) {
                candidates.push_back(std::move(row));
            }
        } else {
            candidates = Cmd::searchAllByStatus({Cmd::kStatusWaiting});
        }
        for (const auto& row : candidates) {
            // A task that ends at once starts the next rows itself (a step inside this one): the table, not the
            // list read above, tells whether there is room and whether the row may still start.
            const std::string rowVid = vidOf(*row);
            // With a limit of 3, one row running and four waiting, the loop stops after two starts
            // that each turned their row to downloading.
            if (Cmd::countForStatus(Cmd::kStatusDownloading) >= limit) {
                break;
            }
            // A second task for the same video would write to the same movie file, so a live task
            // rules the row out whatever its status says.
            if (hasLiveTask(rowVid) || !isStartable(statusOf(rowVid))) {
                continue;
            }
            addDownloadWithInfo(row);
        }
    } else if (!vid.empty()) {
        const std::string status = statusOf(vid);
        if (status == Cmd::kStatusFailed || status == Cmd::kStatusPaused) {
            Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusWaiting);
        } else if (status == Cmd::kStatusDownloading) {
            NQFileDownloadManager::pauseDownloadWithMmsid(vid);
        }
    } else if (running > limit) {
        // The limit was lowered while more rows ran: the newest wait again, the oldest `limit` keep running.
        const auto downloading = Cmd::searchAllByStatus({Cmd::kStatusDownloading});
        // With a limit of 2 and five rows running, extra is 3 and the loop takes indexes 2, 3 and
        // 4. The list is read after the count, so the minimum keeps the unsigned start index from
        // wrapping if the list is shorter.
        const std::size_t extra = std::min<std::size_t>(downloading.size(), std::size_t(running - limit));
        for (std::size_t i = downloading.size() - extra; i < downloading.size(); ++i) {
            const std::string rowVid = vidOf(*downloading[i]);
            NQFileDownloadManager::pauseDownloadWithMmsid(rowVid);
            // Written after the pause call, so that a status the call gives the row is replaced by
            // waiting and a later step can pick it up.
            Cmd::updateByVidDownloadStatus(rowVid, Cmd::kStatusWaiting);
        }
    }
    GlobalInterface::updateDownloadBadgeValue();
    // Reaches checkDownloadStatus through the observer added in didMake. It is posted in every
    // case, also when the step changed no row.
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

// 2. Task start

void NQDownloadProcess::addDownloadWithInfo(const std::shared_ptr<NQDownloadCommand>& row) {
    // Without a model there is no video id to write a status for, so the row is left untouched.
    if (!row || !row->videoModel) {
        return;
    }
    const std::string vid = vidOf(*row);
    // The stored name is joined to the movie folder only when the check accepts it; otherwise the
    // path stays empty and the row fails just below.
    const std::string path = ns::FileManager::isSafeFileName(row->locale_file_path)
                                 ? FileManager::appMovieFullFilePath(row->locale_file_path)
                                 : std::string();
    if (vid.empty() || path.empty()) {
        // Such a row cannot be written anywhere safe: it fails instead of waiting for ever.
        ns::log::warning("download: row of video \"" + vid + "\" names no movie file it may use");
        Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusFailed);
        return;
    }
    auto info = download_addresses::movieInfoOfRow(*row, vid);

    auto task = std::make_shared<NQFileDownloadManager>();
    task->setFilePath(path);
    const std::int64_t stored = ns::integerValue(row->download_size);
    // The size of the segment files on disk wins over the stored count and is written back to the
    // row. With 1000 stored and 1500 on disk, the task continues from 1500; with nothing on disk
    // it gets 1000. A row that has stored nothing is not looked up at all.
    const std::int64_t segments = stored > 0 ? FileManager::getSegmentFileSizeFromDst(path) : 0;
    if (segments > 0) {
        Cmd::updateByVidDownloadSize(vid, ns::format("%lld", static_cast<long long>(segments)));
        task->setDownloadSize(segments);
    } else {
        task->setDownloadSize(stored);
    }
    task->setFileSize(ns::integerValue(row->file_size));
    task->setMovieInfo(info);

    // Kept before it starts: a task may end inside its start, and its end must find it here.
    RunningTask running{task, ns::NotificationCenter::shared()->addObserver(
                                  NQFileDownloadManager::kFinishedPrefix + vid, task.get(),
                                  ns::guard(this, [this](const ns::Notification& n) { downloadFinishedCallback(n); }))};
    tasks_.push_back(std::move(running));
    // The end of the task may erase its entry during this call; the local pointer keeps the task
    // alive for the check that follows.
    task->validateBeforeDownload();
    if (!task->hasBegun()) {
        // No network: the row keeps its status and may be started again.
        std::erase_if(tasks_, [&](const RunningTask& r) { return r.task == task; });
    }
}

// 3. Task end

void NQDownloadProcess::downloadFinishedCallback(const ns::Notification& notification) {
    // Sender and name must both match, so the end of one task cannot remove another task of the
    // same video. Erasing the entry releases the task and its subscription together.
    std::erase_if(tasks_, [&](const RunningTask& running) {
        return running.task.get() == notification.sender && running.task->movieInfo() &&
               notification.name ==
                   NQFileDownloadManager::kFinishedPrefix + running.task->movieInfo()->v_ID().value_or("");
    });
}

// 4-6. Network

void NQDownloadProcess::reachabilityChanged() {
    const auto keep = weak_from_this().lock();
    const bool connected = NetworkReachability::connectedToNetwork();
    if (connected) {
        resumeDownload();
    } else {
        pauseDownload();
    }
    // Comes after the resume, so that rows it has just started are counted as downloading. A held
    // background task is what tells background from foreground here.
    if (connected) {
        noticeCellularNetwork(backgroundTask_ != ui::BackgroundTaskInvalid,
                              Cmd::countForStatus(Cmd::kStatusDownloading) > 0);
    }
}

void NQDownloadProcess::noticeCellularNetwork(bool inBackground, bool downloading) {
    // Any answer other than "3G" ends here without a notice.
    if (NetworkReachability::currentNetType() != "3G") {
        return;
    }
    if (inBackground) {
        // In the background with nothing downloading, nothing is shown; the foreground alert is
        // not used instead.
        if (downloading) {
            ui::LocalNotification notice;
            notice.alertBody = kCellularNotice;
            notice.alertAction = ns::Bundle::shared()->localizedString(kCellularNoticeAction);
            notice.soundName = ui::LocalNotificationDefaultSoundName;
            notice.applicationIconBadgeNumber = 1;
            ui::Application::shared()->presentLocalNotificationNow(std::move(notice));
        }
    } else if (SettingManager::operatorNetIsAllowed()) {
        // The alert runs later on the main thread, outside the caller's stack. The hook is read at
        // that moment, so one replaced in between is respected.
        ns::dispatchAsyncMain([] {
            if (const auto& alert = cellularAlert()) {
                alert();
            }
        });
    }
}

void NQDownloadProcess::pauseDownload() {
    // Without this check a second loss would read a table whose rows are already paused and
    // replace both lists with empty ones, leaving resumeDownload nothing to restart.
    if (!downloadingArray_.empty() || !waitingArray_.empty()) {
        return; // an earlier loss is still pending
    }
    // Both lists are read before any status changes, since the pauses below alter the very
    // statuses they are selected by.
    downloadingArray_ = Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusDownloading);
    waitingArray_ = Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusWaiting);
    // The waiting rows are paused before the running tasks stop, so none is left to take a freed
    // place; the false passed below also asks for no next task.
    for (const auto& vid : waitingArray_) {
        Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusPaused);
    }
    for (const auto& vid : downloadingArray_) {
        NQFileDownloadManager::pauseDownloadWithVidShouldNotifyNextTask(vid, false);
    }
}

void NQDownloadProcess::resumeDownload() {
    if (downloadingArray_.empty() && waitingArray_.empty()) {
        return;
    }
    // Only rows still paused as the loss left them wait again: one the user deleted or started meanwhile is
    // left as it is.
    auto requeue = [](const std::vector<std::string>& vids) {
        for (const auto& vid : vids) {
            if (statusOf(vid) == Cmd::kStatusPaused) {
                Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusWaiting);
            }
        }
    };
    // The member is emptied before the post, because the post can run a queue step. Interrupted
    // rows get their own step first: with a limit of 1, an interrupted row is offered the place
    // before an older waiting row is back in the queue.
    const auto downloading = std::exchange(downloadingArray_, {});
    requeue(downloading);
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
    const auto waiting = std::exchange(waitingArray_, {});
    requeue(waiting);
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
}

// 7. Status broadcast

void NQDownloadProcess::checkDownloadStatus() {
    const bool busy = Cmd::countForStatus(Cmd::kStatusDownloading) > 0 || Cmd::countForStatus(Cmd::kStatusWaiting) > 0;
    // The handler runs before the broadcast, so observers of the broadcast find the app's state
    // already updated.
    if (stateHandler_) {
        stateHandler_(busy);
    }
    ns::NotificationCenter::shared()->post(busy ? kHasDownloadingItemsNotification
                                                : kHasNoDownloadingItemsNotification);
}

// 8-9. Life cycle

void NQDownloadProcess::didEnterBackground() {
    if (!multitasking()) {
        return;
    }
    // One task at a time: one still held from an earlier stay is ended first.
    endBackgroundTask();
    // The expiry handler hops to the main thread because backgroundTask_ is used without a lock.
    // The hop also lets this assignment finish before the identifier is cleared. Both steps are
    // guarded, as the object may be gone by the time either runs.
    backgroundTask_ = ui::Application::shared()->beginBackgroundTaskWithExpirationHandler(
        ns::guard(this, [this] { ns::dispatchAsyncMain(ns::guard(this, [this] { endBackgroundTask(); })); }));
}

void NQDownloadProcess::willEnterForeground() {
    // The desktop never expires a background task: back in the foreground, the app no longer holds one, so the
    // cellular rule speaks to the user with the alert again.
    endBackgroundTask();
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

void NQDownloadProcess::endBackgroundTask() {
    if (backgroundTask_ == ui::BackgroundTaskInvalid) {
        return;
    }
    // The member is set to invalid before the platform is called, so expiry and return to the
    // foreground can both come here and the identifier is ended once.
    ui::Application::shared()->endBackgroundTask(std::exchange(backgroundTask_, ui::BackgroundTaskInvalid));
}

void NQDownloadProcess::willTerminate() {
    const auto keep = weak_from_this().lock();
    // The notifier stops first, so that no network change resumes rows while they are being
    // paused. The background task is ended last, after the store work it gives time for.
    if (networkReachability_) {
        networkReachability_->stopNotifier();
    }
    pauseDownloads();
    Cmd::processDataForInitAndTerminate();
    if (multitasking()) {
        endBackgroundTask();
    }
}

void NQDownloadProcess::downloadTerminate() {
    pauseDownloads();
    Cmd::processDataForInitAndTerminate();
}

void NQDownloadProcess::restartDownload() {
    // The ids are read once before the loop, so queue steps run by the posts do not change which
    // rows are visited.
    for (const auto& vid : Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", "32")) {
        ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
    }
}

void NQDownloadProcess::pauseDownloads() {
    // Waiting rows go first: pausing a download passes its place on, and a row still waiting would
    // be started by that. Unlike pauseDownload, nothing is remembered here, so a returning network
    // does not restart these rows.
    for (const auto& vid :
         Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusWaiting)) {
        Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusPaused);
    }
    for (const auto& vid :
         Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusDownloading)) {
        NQFileDownloadManager::pauseDownloadWithMmsid(vid);
    }
}
