/*
 * Runs the download queue, whose state is the download table itself, and streams each running
 * video into its movie file. Control moves by notifications: a start request picks waiting rows up
 * to the user's limit, a row without an address goes to the resolver first, and the resolver's
 * success starts the transfer. A transfer that ends sets its row's status and then posts for the
 * next task, which leads to a new start request. The lists and the transfer map in memory are
 * helpers beside the table: room is counted from the table's rows. A row's byte count is raised
 * only after the bytes are in the file, and resuming relies on that.
 */
#include "DownloadManager/NQDownloadManager.h"

#include "DownloadManager/DownloadAddresses.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadDatabaseManager.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "DownloadManager/NQDownloadUrlParseManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "service/VideoModel.h"

#include <algorithm>
#include <filesystem>

namespace {

using Cmd = NQDownloadCommand;

// Gives "" for a record without a video model or without an id. Callers test for it, because the
// table's updates find their rows by video id.
std::string vidOf(const Cmd& record) {
    return record.videoModel ? record.videoModel->id().value_or("") : "";
}

// The full path of a record's movie file, or "" for a blank name or one that would leave the movie folder.
std::string moviePathOf(const Cmd& record) {
    return !isBlankString(record.locale_file_path) && ns::FileManager::isSafeFileName(record.locale_file_path)
               ? FileManager::appMovieFullFilePath(record.locale_file_path)
               : std::string();
}

// The rows in one status, lowest row id first.
std::vector<NQDownloadManager::Record> rowsIn(const std::string& status) {
    auto rows = Cmd::searchAllByStatus({status});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    return rows;
}

// The rows are read into a list before the first update, so changing a status cannot disturb the
// loop. A row without a video id keeps its status.
void setStatusOfRowsIn(const std::vector<std::string>& from, const std::string& to) {
    for (const auto& record : Cmd::searchAllByStatus(from)) {
        if (const std::string vid = vidOf(*record); !vid.empty()) {
            Cmd::updateByVidDownloadStatus(vid, to);
        }
    }
}

void post(const std::string& name, const std::string& vid = "") {
    ns::NotificationCenter::shared()->post(name, nullptr, vid.empty() ? ns::Value() : ns::Value(vid));
}

// New resolutions asked for a video since its last good answer.
std::map<std::string, int>& resolutions() {
    // The counts live outside the transfers because each new attempt is made by a new
    // NQFileDownloader; a count kept in the object would start again at 0 every time.
    static std::map<std::string, int> counts;
    return counts;
}

bool multitasking() {
    const auto device = ui::Device::currentDevice();
    return device && device->isMultitaskingSupported();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// One transfer

NQFileDownloader::~NQFileDownloader() {
    // Bytes still in the buffer are dropped, not written. The row never counted them, so a later
    // resume asks for them again.
    if (connection_) {
        connection_->cancel();
    }
    closeFile();
}

void NQFileDownloader::downloadWithVidFilePathFileSizeDownloadSizeDownloadUrl(const std::string& vid,
                                                                              const std::string& filePath,
                                                                              std::int64_t fileSize,
                                                                              std::int64_t downloadSize,
                                                                              const std::string& downloadUrl) {
    // The members are set before the checks because downloadFailed needs the video id to pause the
    // row and to name it in its post.
    vid_ = vid;
    filePath_ = filePath;
    fileSize_ = fileSize;
    downloadSize_ = std::max<std::int64_t>(0, downloadSize);
    if (isBlankString(downloadUrl) || !download_addresses::isFileAddress(downloadUrl) || filePath_.empty()) {
        downloadFailed();
        return;
    }
    cancelDownloadConnection();
    // Bytes are only ever appended after the ones the row counts: a longer file is cut back to them, a shorter
    // one is continued from its end.
    const std::int64_t onDisk = ns::FileManager::shared()->fileSize(filePath_);
    // For a row that counts 1000 bytes and a file of 600, the count becomes 600 and the request
    // below asks for "bytes=600-". Asking from 1000 would leave a hole of 400 bytes in the movie.
    if (downloadSize_ > 0 && onDisk < downloadSize_) {
        downloadSize_ = onDisk;
        Cmd::updateByVidDownloadSize(vid_, std::to_string(downloadSize_));
    }
    if (!openFile(downloadSize_ == 0)) {
        downloadFailed();
        return;
    }
    net::URLRequest request(downloadUrl, net::URLRequest::ReloadIgnoringLocalCacheData, kTimeoutSeconds);
    // A start from zero sends no Range header, so the server answers 200 with the whole file, the
    // one case in which a 200 is accepted.
    if (downloadSize_ > 0) {
        request.setValueForHTTPHeaderField("bytes=" + std::to_string(downloadSize_) + "-", "Range");
    }
    // Cleared before the connection exists: body bytes are ignored until a response has been
    // checked, so an error page never gets into the movie file.
    accepted_ = false;
    connection_ = net::URLConnection::connectionWithRequest(request, ns::weakSelf<net::URLConnectionDelegate>(this));
}

bool NQFileDownloader::openFile(bool fromStart) {
    closeFile();
    std::error_code error;
    // Append mode writes at the file's end, wherever that is. With 1000 bytes counted and 1500 on
    // disk, the next byte would land at 1500 instead of 1000, so the surplus is cut first.
    if (!fromStart && std::filesystem::file_size(filePath_, error) > static_cast<std::uintmax_t>(downloadSize_)) {
        std::filesystem::resize_file(filePath_, static_cast<std::uintmax_t>(downloadSize_), error);
    }
    fileStream_ = std::fopen(filePath_.c_str(), fromStart ? "wb" : "ab");
    return fileStream_ != nullptr;
}

void NQFileDownloader::closeFile() {
    if (fileStream_) {
        std::fclose(fileStream_);
        fileStream_ = nullptr;
    }
}

void NQFileDownloader::cancelDownloadConnection() {
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
    closeFile();
    // The buffer holds bytes that are neither in the file nor in the row's count. Keeping them
    // would put them in front of the next connection's data.
    bufferData_.clear();
}

void NQFileDownloader::connectionDidReceiveResponse(net::URLConnection& connection,
                                                    const net::HTTPURLResponse& response) {
    // A connection that has been cancelled or replaced may still deliver a callback. Comparing
    // addresses keeps it from acting on the current transfer; the other callbacks make the same
    // test.
    if (&connection != connection_.get()) {
        return;
    }
    const int status = response.statusCode();
    const std::string range = response.valueForHTTPHeaderField("Content-Range");
    // With 1000 bytes on disk this is "bytes 1000-", which matches "bytes 1000-4999/5000". The
    // closing dash keeps a part that starts at 10000 from matching.
    const std::string from = "bytes " + std::to_string(downloadSize_) + "-";
    // Only the bytes asked for may be appended: a part that starts where the file ends, or the whole file for a
    // file that starts empty.
    const bool part = status == 206 && range.rfind(from, 0) == 0;
    const bool whole = status == 200 && downloadSize_ == 0;
    if (!part && !whole) {
        // An error status ends here, and so does a 200 for a file already begun, whose body would
        // start again at byte 0 in the middle of the movie. A new address is asked for before the
        // video is given up.
        resolveAgain();
        return;
    }
    accepted_ = true;
    const std::int64_t length = ns::integerValue(response.valueForHTTPHeaderField("Content-Length"));
    // The length is the movie's size only when the transfer starts at zero: a resume at 1000 of
    // 5000 bytes announces 4000. It only raises the stored size, so a row with size 0 takes 5000.
    if (length > 0 && downloadSize_ <= 0 && fileSize_ < length) {
        fileSize_ = length;
        Cmd::updateByVidFieldFieldValue(vid_, "file_size", std::to_string(fileSize_));
    }
}

void NQFileDownloader::resolveAgain() {
    cancelDownloadConnection();
    // A video not yet in the map starts at 0, so the first refusal counts 1. If the limit were 3,
    // three refusals would ask for a new address and the fourth would give up. The entry is then
    // erased, so a later start has its full number of tries.
    if (++resolutions()[vid_] > kMaxResolutions) {
        resolutions().erase(vid_);
        ns::log::warning("download: " + vid_ + " keeps answering other bytes than asked");
        downloadFailed();
        return;
    }
    // The row keeps its downloading status while the address is resolved again, so it still holds
    // its place under the limit.
    post(NQDownloadUrlParseManager::kTryAgainNotification, vid_);
}

void NQFileDownloader::connectionDidReceiveData(net::URLConnection& connection, const std::string& data) {
    if (&connection != connection_.get() || !accepted_) {
        return;
    }
    bufferData_ += data;
    // Small pieces are gathered until they reach kWriteBlock, which saves a file write and a table
    // update for each piece received. What remains below that size is written when the connection
    // finishes.
    if (bufferData_.size() >= kWriteBlock && !writeBuffer()) {
        downloadFailed();
    }
}

bool NQFileDownloader::writeBuffer() {
    // The flush comes before the count is stored, so the row does not count bytes that are still
    // in the C stream's own buffer. After a short write the count stays as it was, and the next
    // openFile cuts off or overwrites whatever part did reach the file.
    const bool written = fileStream_ &&
                         std::fwrite(bufferData_.data(), 1, bufferData_.size(), fileStream_) == bufferData_.size() &&
                         std::fflush(fileStream_) == 0;
    if (written) {
        downloadSize_ += static_cast<std::int64_t>(bufferData_.size());
        Cmd::updateByVidDownloadSize(vid_, std::to_string(downloadSize_));
    }
    bufferData_.clear();
    return written;
}

void NQFileDownloader::connectionDidFinishLoading(net::URLConnection& connection) {
    if (&connection != connection_.get() || !accepted_) {
        return;
    }
    if (!bufferData_.empty() && !writeBuffer()) {
        downloadFailed();
        return;
    }
    resolutions().erase(vid_);
    // 5000 bytes of 5000 are finished. 3000 of 5000 go back to waiting, and a later start
    // continues at 3000. With a size of 0, meaning none is known, any accepted transfer that ends
    // normally counts as finished.
    const bool whole = downloadSize_ >= fileSize_;
    Cmd::updateByVidDownloadStatus(vid_, whole ? Cmd::kStatusFinished : Cmd::kStatusWaiting);
    if (whole) {
        Cmd::updateByVidFinishTime(vid_, ns::DateFormatter::format(ns::Date::now(), "yyyy-MM-dd HH:mm:ss"));
    }
    notifyNextTask();
}

void NQFileDownloader::connectionDidFailWithError(net::URLConnection& connection, const net::Error&) {
    if (&connection != connection_.get()) {
        return;
    }
    // The tail in the buffer is given up, so the paused row's count still matches what was
    // written.
    cancelDownloadConnection();
    Cmd::updateByVidDownloadStatus(vid_, Cmd::kStatusPaused);
}

void NQFileDownloader::downloadFailed() {
    // The status must change before the post: the start request that follows counts downloading
    // rows, and this one would still take up a place.
    Cmd::updateByVidDownloadStatus(vid_, Cmd::kStatusPaused);
    notifyNextTask();
}

void NQFileDownloader::notifyNextTask() {
    cancelDownloadConnection();
    // This post leads the manager to drop its reference to this object, so it has to stay the last
    // step here and in the methods that end by calling this one.
    post(NQDownloadUrlParseManager::kNotifyNextTask, vid_);
}

// ---------------------------------------------------------------------------------------------------------------
// The queue

NQDownloadManager::NQDownloadManager()
    : networkReachability_(NetworkReachability::reachabilityForInternetConnection()) {}

NQDownloadManager::~NQDownloadManager() {
    // The observers go first, so that no notification can start a transfer while the resolver and
    // the remaining transfers are being stopped.
    observations_.clear();
    videoObservations_.clear();
    if (networkReachability_) {
        networkReachability_->stopNotifier();
    }
    NQDownloadUrlParseManager::sharedManager()->cancelAllUrlParses();
    for (const auto& [vid, downloader] : downloadersDictionary_) {
        downloader->cancelDownloadConnection();
    }
}

void NQDownloadManager::didMake() {
    auto center = ns::NotificationCenter::shared();
    // The tokens are gathered in observations_, which the destructor empties before anything else.
    const auto on = [&](const char* name, std::function<void(const ns::Notification&)> fn) {
        observations_.push_back(center->addObserver(name, nullptr, ns::guard(this, std::move(fn))));
    };
    on(ui::ApplicationDidEnterBackgroundNotification, [this](const ns::Notification&) { didEnterBackground(); });
    on(ui::ApplicationDidBecomeActiveNotification, [this](const ns::Notification&) { didBecomeActive(); });
    on(ui::ApplicationWillTerminateNotification, [this](const ns::Notification&) { willTerminate(); });
    on(kNotifyDownloadNotification, [this](const ns::Notification& n) { startDownload(n); });
    on(NQDownloadUrlParseManager::kSuccessNotification,
       [this](const ns::Notification& n) { readyToDownloadWithVid(n.object.text()); });
    on(NQDownloadUrlParseManager::kNotifyNextTask, [this](const ns::Notification& n) { notifyNextTask(n); });
    on(kCheckDownloadStatusNotification, [this](const ns::Notification&) { checkDownloadStatus(); });
    on(kNetworkReachabilityChangedNotification, [this](const ns::Notification&) { reachabilityChanged(); });
    on(kPauseAllNotification, [this](const ns::Notification&) { pauseAllDownloads(); });
    on(kResumeAllNotification, [this](const ns::Notification&) { resumeAllDownloads(); });
    on(kRemoveAllNotification, [this](const ns::Notification&) { removeAllDownloads(); });
    if (networkReachability_) {
        networkReachability_->startNotifier();
    }
    // A transfer answered with other bytes than asked posts for its address to be resolved again: the resolver must
    // listen before the first transfer, which may start from a stored address with no resolution before it.
    NQDownloadUrlParseManager::sharedManager();
}

void NQDownloadManager::removeDownloadWithVid(const std::string& vid) {
    if (isBlankString(vid)) {
        return;
    }
    // The manager's observer for this name stops the transfer, so this comes before the file and
    // the row are deleted; a running transfer could otherwise go on writing to both. The start
    // request at the end offers the freed place to a waiting row.
    post(kRemovePrefix + vid, vid);
    removeDownloadWithDownloadInfo(Cmd::searchByVID(vid));
    GlobalInterface::updateDownloadBadgeValue();
    post(kCheckDownloadStatusNotification);
    post(kNotifyDownloadNotification);
}

void NQDownloadManager::pauseDownloadWithVid(const std::string& vid) {
    if (isBlankString(vid)) {
        return;
    }
    // The transfer is stopped before the row is marked paused. The closing start request names no
    // video, so it picks among waiting rows and leaves this one alone.
    post(kPauseDownloadNotificationPrefix + vid, vid);
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusPaused);
    post(kCheckDownloadStatusNotification);
    post(kNotifyDownloadNotification);
}

void NQDownloadManager::removeDownloadWithDownloadInfo(const Record& record) {
    if (!record) {
        return;
    }
    // The file is removed first, while the record still gives its name. A blank or unacceptable
    // file name skips only this step; the row is deleted all the same.
    if (!moviePathOf(*record).empty()) {
        Cmd::removeMovieFileAndResumeData(record->locale_file_path);
    }
    if (const std::string vid = vidOf(*record); !isBlankString(vid)) {
        Cmd::deleteByVID(vid);
    }
}

// More than a test: it compares the file on disk, not the row's byte count, with the expected
// size, and on success marks the row finished and posts a start request. A size of 0 or less is
// unknown and answers false. Callers stop when it answers true, since that post keeps the queue
// going.
bool NQDownloadManager::checkDownloadCompleteOrNotWithInfo(const NQDownloadCommand& record) {
    const std::string vid = vidOf(record);
    const std::string path = moviePathOf(record);
    const std::int64_t size = ns::integerValue(record.file_size);
    if (size <= 0 || vid.empty() || path.empty() || ns::FileManager::shared()->fileSize(path) < size) {
        return false;
    }
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusFinished);
    GlobalInterface::notifyDownloadViewController(ns::Value(vid));
    post(kNotifyDownloadNotification);
    return true;
}

int NQDownloadManager::processDownloadData() {
    // No callback is passed, so the caller is not told when the legacy import ends.
    return NQDownloadDatabaseManager::downloadDatabaseInitialize();
}

void NQDownloadManager::startDownload(const ns::Notification& notification) {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const std::string named = notification.object.text();
    Record record = isBlankString(named) ? nullptr : Cmd::searchByVID(named);
    if (record && checkDownloadCompleteOrNotWithInfo(*record)) {
        return;
    }
    // A negative setting counts as 0. Converted directly to an unsigned type, it would become a
    // huge limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, SettingManager::getDownloadNum()));
    const auto running = rowsIn(Cmd::kStatusDownloading);
    if (running.size() < limit) {
        const auto candidates = record ? std::vector<Record>{record} : rowsIn(Cmd::kStatusWaiting);
        // With a limit of 3 and one row running there is room for two, taken from the waiting rows
        // with the lowest row ids. A request that names a video starts that one alone.
        const std::size_t room = limit - running.size();
        for (std::size_t i = 0; i < candidates.size() && i < room; ++i) {
            startDownloadOperationWithDownloadCommand(candidates[i]);
        }
    } else if (record) {
        toWaiting(*record);
    } else if (running.size() > limit) {
        // Reached when the limit was lowered. From 3 to 1 with three running, the two rows with
        // the highest ids go back to waiting, so the oldest keeps its transfer. A row without a
        // video id cannot be updated and does not reduce `over`.
        std::size_t over = running.size() - limit;
        for (auto it = running.rbegin(); it != running.rend() && over > 0; ++it) {
            if (!vidOf(**it).empty()) {
                toWaiting(**it);
                --over;
            }
        }
    }
    // An empty result leaves the former list in place. After a pause of all downloads,
    // downloadingVideos_ therefore still names the videos to start again.
    if (auto now = rowsIn(Cmd::kStatusDownloading); !now.empty()) {
        downloadingVideos_ = std::move(now);
    }
    if (auto now = rowsIn(Cmd::kStatusWaiting); !now.empty()) {
        waitingVideos_ = std::move(now);
    }
    GlobalInterface::updateDownloadBadgeValue();
    post(kCheckDownloadStatusNotification);
}

void NQDownloadManager::toWaiting(const NQDownloadCommand& record) {
    const std::string vid = vidOf(record);
    if (record.download_status == Cmd::kStatusWaiting) {
        return;
    }
    // The transfer is stopped before the status is written, so that the waiting row has no
    // connection still adding to its file. The status tested is the one in the record as it was
    // read.
    if (record.download_status == Cmd::kStatusDownloading) {
        pauseDownloadOperationWithVid(vid);
    }
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusWaiting);
}

void NQDownloadManager::startDownloadOperationWithDownloadCommand(const Record& record) {
    if (!record || checkDownloadCompleteOrNotWithInfo(*record)) {
        return;
    }
    const std::string vid = vidOf(*record);
    // The pause and remove notices are observed before any work starts, so a request made while
    // the address is still being resolved is heard too.
    observeVideo(vid);
    // Set before the address is known: a row whose address is being resolved already counts
    // against the limit.
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusDownloading);
    if (isBlankString(record->download_url)) {
        NQDownloadUrlParseManager::sharedManager()->startUrlParseWithVid(vid);
    } else {
        readyToDownloadWithVid(vid);
    }
    post(kCheckDownloadStatusNotification);
}

void NQDownloadManager::readyToDownloadWithVid(const std::string& vid) {
    // The row is read afresh because its address and byte count may have changed since the start
    // request. If the video was removed while its address was being resolved, there is no row and
    // nothing starts.
    const auto record = Cmd::searchByVID(vid);
    if (!record || checkDownloadCompleteOrNotWithInfo(*record)) {
        return;
    }
    // Two transfers of one video would append to the same file, so the earlier one is cancelled
    // before the new one opens it.
    if (const auto earlier = downloadersDictionary_.find(vid); earlier != downloadersDictionary_.end()) {
        earlier->second->cancelDownloadConnection();
    }
    auto downloader = ns::make<NQFileDownloader>();
    // Stored before it starts, because a start that fails posts for the next task at once and the
    // handler looks for the transfer in this map. The local pointer keeps the object alive if the
    // handler erases it.
    downloadersDictionary_[vid] = downloader;
    downloader->downloadWithVidFilePathFileSizeDownloadSizeDownloadUrl(
        vid, moviePathOf(*record), ns::integerValue(record->file_size), ns::integerValue(record->download_size),
        record->download_url);
}

void NQDownloadManager::notifyNextTask(const ns::Notification& notification) {
    const std::string vid = notification.object.text();
    GlobalInterface::notifyDownloadViewController(ns::Value(vid));
    // The transfer and the observers are cleared away before the start request below, which names
    // no video and so fills the place from the waiting rows.
    pauseDownloadOperationWithVid(vid);
    forgetVideo(vid);
    GlobalInterface::updateDownloadBadgeValue();
    post(kCheckDownloadStatusNotification);
    post(kNotifyDownloadNotification);
}

// Touches only the lists and the connection. The row's status or removal is left to whoever asked
// for the stop.
void NQDownloadManager::pauseDownloadOperationWithVid(const std::string& vid) {
    const auto sameVideo = [&vid](const Record& r) { return r && vidOf(*r) == vid; };
    if (const auto it = std::find_if(waitingVideos_.begin(), waitingVideos_.end(), sameVideo);
        it != waitingVideos_.end()) {
        waitingVideos_.erase(it);
        return;
    }
    const auto downloader = downloadersDictionary_.find(vid);
    if (downloader == downloadersDictionary_.end()) {
        return;
    }
    downloader->second->cancelDownloadConnection();
    downloadersDictionary_.erase(downloader);
    std::erase_if(downloadingVideos_, sameVideo);
}

void NQDownloadManager::observeVideo(const std::string& vid) {
    auto center = ns::NotificationCenter::shared();
    auto& tokens = videoObservations_[vid];
    // A video can be started more than once. Dropping the earlier tokens keeps one notice from
    // being handled twice.
    tokens.clear();
    for (const char* prefix : {kRemovePrefix, kPauseDownloadNotificationPrefix}) {
        // The row itself is changed by the class operation that posted the name.
        tokens.push_back(
            center->addObserver(prefix + vid, nullptr, ns::guard(this, [this, vid](const ns::Notification&) {
                                    pauseDownloadOperationWithVid(vid);
                                    // forgetVideo destroys the observer whose handler is running
                                    // at this moment, so it is put off to a later turn of the main
                                    // queue.
                                    ns::dispatchAsyncMain(ns::guard(this, [this, vid] { forgetVideo(vid); }));
                                })));
    }
}

void NQDownloadManager::forgetVideo(const std::string& vid) {
    videoObservations_.erase(vid);
}

void NQDownloadManager::pauseAllDownloads() {
    if (Cmd::searchAllByStatus({Cmd::kStatusWaiting, Cmd::kStatusDownloading, Cmd::kStatusFailed}).empty()) {
        return;
    }
    // The connections are cancelled directly: pauseDownloadOperationWithVid erases from this map,
    // which would break the loop over it.
    for (const auto& [vid, downloader] : downloadersDictionary_) {
        downloader->cancelDownloadConnection();
    }
    downloadersDictionary_.clear();
    setStatusOfRowsIn({Cmd::kStatusDownloading, Cmd::kStatusWaiting, Cmd::kStatusFailed}, Cmd::kStatusPaused);
    // Only the observers go. The list itself is kept, because resumeAllCurrentDownloads starts its
    // videos again when the network returns or the user resumes.
    for (const auto& record : downloadingVideos_) {
        forgetVideo(vidOf(*record));
    }
    post(kCheckDownloadStatusNotification);
}

void NQDownloadManager::resumeAllDownloads() {
    if (Cmd::searchAllByStatus({Cmd::kStatusPaused, Cmd::kStatusFailed}).empty()) {
        return;
    }
    setStatusOfRowsIn({Cmd::kStatusPaused, Cmd::kStatusFailed}, Cmd::kStatusWaiting);
    // Videos that were running before the pause are started first; the start request at the end of
    // that method then brings the number of running rows into line with the limit.
    if (!downloadingVideos_.empty()) {
        resumeAllCurrentDownloads();
    } else {
        post(kNotifyDownloadNotification);
    }
}

void NQDownloadManager::resumeAllCurrentDownloads() {
    // Runs over a copy, since starting a video can post a start request that replaces
    // downloadingVideos_ during the loop.
    for (const auto& record : std::vector<Record>(downloadingVideos_)) {
        if (!vidOf(*record).empty()) {
            Cmd::updateByVidDownloadStatus(vidOf(*record), Cmd::kStatusDownloading);
            // The record is read again for its current address and counts. A row deleted meanwhile
            // gives null, which the start method ignores.
            startDownloadOperationWithDownloadCommand(Cmd::searchByVID(vidOf(*record)));
        }
    }
    for (const auto& record : waitingVideos_) {
        if (!vidOf(*record).empty()) {
            Cmd::updateByVidDownloadStatus(vidOf(*record), Cmd::kStatusWaiting);
        }
    }
    post(kNotifyDownloadNotification);
}

void NQDownloadManager::removeAllDownloads() {
    for (const auto& [vid, downloader] : downloadersDictionary_) {
        downloader->cancelDownloadConnection();
    }
    downloadersDictionary_.clear();
    for (const auto& record : downloadingVideos_) {
        forgetVideo(vidOf(*record));
    }
    // Unlike a pause, a removal empties both lists, so a later return of the network has no
    // removed video to start.
    downloadingVideos_.clear();
    waitingVideos_.clear();
    // An empty status list selects every row, finished ones included, so their movie files are
    // deleted as well.
    auto rows = Cmd::searchAllByStatus({});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->ID > b->ID; });
    for (const auto& record : rows) {
        removeDownloadWithDownloadInfo(record);
    }
    GlobalInterface::updateDownloadBadgeValue();
    post(kCheckDownloadStatusNotification);
}

void NQDownloadManager::reachabilityChanged() {
    const bool connected = NetworkReachability::connectedToNetwork();
    if (connected) {
        // The resume comes first, so the notice below is told about the transfers as they stand
        // afterwards.
        resumeAllCurrentDownloads();
        NQDownloadProcess::noticeCellularNetwork(backgroundTaskIdentifier_ != ui::BackgroundTaskInvalid,
                                                 !downloadingVideos_.empty());
    } else {
        pauseAllDownloads();
    }
}

void NQDownloadManager::didEnterBackground() {
    if (!multitasking()) {
        return;
    }
    // Only one identifier is kept. Overwriting an open one would leave that task with no way to be
    // ended, and the system terminates an app that lets a background task run out.
    endBackgroundTask();
    backgroundTaskIdentifier_ = ui::Application::shared()->beginBackgroundTaskWithExpirationHandler(
        ns::guard(this, [this] { ns::dispatchAsyncMain(ns::guard(this, [this] { endBackgroundTask(); })); }));
}

void NQDownloadManager::endBackgroundTask() {
    if (backgroundTaskIdentifier_ != ui::BackgroundTaskInvalid) {
        ui::Application::shared()->endBackgroundTask(backgroundTaskIdentifier_);
        // Resetting the identifier makes a second call harmless, which matters because background
        // entry, expiry and termination can each end the task.
        backgroundTaskIdentifier_ = ui::BackgroundTaskInvalid;
    }
}

void NQDownloadManager::didBecomeActive() {
    post(kCheckDownloadStatusNotification);
}

void NQDownloadManager::willTerminate() {
    if (networkReachability_) {
        networkReachability_->stopNotifier();
    }
    // No transfer outlives the process, so no row may stay marked as running. Paused rows are not
    // picked up by a start request that names no video, and their stored counts let a later start
    // continue the file.
    setStatusOfRowsIn({Cmd::kStatusDownloading, Cmd::kStatusWaiting, Cmd::kStatusFailed}, Cmd::kStatusPaused);
    if (multitasking()) {
        endBackgroundTask();
    }
}

void NQDownloadManager::checkDownloadStatus() {
    // Waiting rows count as busy too, so the state does not flicker between the end of one
    // transfer and the start of the next. Paused, failed and finished rows do not count.
    const bool busy = Cmd::countForStatus(Cmd::kStatusDownloading) > 0 || Cmd::countForStatus(Cmd::kStatusWaiting) > 0;
    post(busy ? NQDownloadProcess::kHasDownloadingItemsNotification
              : NQDownloadProcess::kHasNoDownloadingItemsNotification);
}
