/*
 * Downloads one movie file in three byte ranges and keeps its row in step with the bytes on disk.
 * A task starts from a stored address or a fresh stream-file list, goes through the dispatch
 * resolver, probes the size if it is unknown and then runs the ranges, whose reports lead to the
 * finish, a retry or a failure. Bytes already on disk are continued only if the stream path still
 * matches. The flag ended_ closes the task, and later callbacks are dropped. The class functions
 * at the end work by video id and reach a running task through notifications.
 */
#include "DownloadManager/NQFileDownloadManager.h"

#include "DownloadManager/DownloadAddresses.h"
#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQSegmentDownloader.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/GlobalInterface.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/NQUrlParser.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "service/VideoFileModel.h"
#include "statistics/NQDataCenter.h"

#include <algorithm>
#include <map>
#include <regex>

namespace {

using Cmd = NQDownloadCommand;
using download_addresses::isFileAddress;
using download_addresses::storePathOfAddress;
using download_stop::Reason;

// One stopper for the whole process. It may be empty, so handleFinish tests it before the call.
std::function<void()>& audioStopper() {
    static std::function<void()> installed;
    return installed;
}

// Completions in a row that brought no new byte, by video id (a task lives for one start only).
std::map<std::string, int>& fruitlessRounds() {
    static std::map<std::string, int> rounds;
    return rounds;
}

std::string text(std::int64_t n) {
    return std::to_string(n);
}

// A negative stored number becomes 0, so sums and range checks never start below the first byte.
std::int64_t sizeOf(const std::string& stored) {
    return std::max<std::int64_t>(0, ns::integerValue(stored));
}

// The index must be 0, 1 or 2, as it goes into the array untested.
const std::string& rangeColumn(int index) {
    static const std::string columns[3] = {"download_size0", "download_size1", "download_size2"};
    return columns[index];
}

const std::string& rangeCount(const Cmd& row, int index) {
    return index == 0 ? row.download_size0 : (index == 1 ? row.download_size1 : row.download_size2);
}

} // namespace

NQFileDownloadManager::NQFileDownloadManager() : urlParser_(std::make_shared<NQUrlParser>()) {}

// Delegates are taken away before the transfers are stopped, so stopping brings no report back
// into an object that is going away.
NQFileDownloadManager::~NQFileDownloadManager() {
    urlParser_->setDelegate({});
    for (const auto& segment : segments_) {
        segment->setSegmentDownloadDelegate({});
        segment->pauseConnection();
    }
    if (connection_) {
        connection_->cancel();
    }
    ns::NotificationCenter::shared()->removeObserver(this);
}

void NQFileDownloadManager::setBackgroundAudioStopper(std::function<void()> stopper) {
    audioStopper() = std::move(stopper);
}

std::string NQFileDownloadManager::resumeDataPath(const std::string& path) {
    return path + Cmd::kResumeDataSuffix;
}

std::string NQFileDownloadManager::vid() const {
    return movieInfo_ ? movieInfo_->v_ID().value_or("") : "";
}

// The division comes first, so the start is a multiple of the rounded third. For 1000 bytes the
// third is 333 and the ranges start at 0, 333 and 666.
std::int64_t NQFileDownloadManager::rangeStart(int index) const {
    return fileSize_ / 3 * index;
}

// The last range takes the remainder: 1000 bytes give 333, 333 and 334, so the ranges cover the
// file without gap or overlap. Must use the same rounded third as rangeStart. A size of 0 gives
// three empty ranges.
std::int64_t NQFileDownloadManager::rangeLength(int index) const {
    const std::int64_t third = fileSize_ / 3;
    return index < 2 ? third : fileSize_ - 2 * third;
}

// 1. Start

void NQFileDownloadManager::validateBeforeDownload() {
    // Without a network the task leaves the row as it is.
    if (ended_ || !movieInfo_ || !NetworkReachability::connectedToNetwork()) {
        return;
    }
    // Registered before any request goes out, so a pause or delete is heard while the address is
    // still being resolved.
    observeRow();
    download_stop::clear(vid());
    Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusDownloading);
    // Has to run before the choice below, because it sets downloadSize_ from the counts that the
    // file can really hold.
    checkStoredCountsAgainstFile();
    const std::string stored = movieInfo_->download_url().value_or("");
    // Bytes on disk continue only after the stream-file answer confirmed they are of the same file.
    if (!isBlankString(stored) && downloadSize_ <= 0) {
        // With no bytes on disk nothing has to match, so a stored address is used at once and the
        // list request is saved.
        startDownload(stored);
    } else {
        getDownloadFileData(movieInfo_->mmsID().value_or(""));
    }
}

void NQFileDownloadManager::observeRow() {
    // Both validateBeforeDownload and startDownload come here; a second registration would run the
    // handlers twice.
    if (observing_) {
        return;
    }
    observing_ = true;
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), kDeleteDownloadPrefix + vid(), nullptr,
                        ns::guard(this, [this](const ns::Notification&) { deleteConnection(); }));
    center->addObserver(ns::weakSelf(this), kPauseDownloadNotificationPrefix + vid(), nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { pauseConnection(n); }));
}

void NQFileDownloadManager::checkStoredCountsAgainstFile() {
    const auto row = Cmd::searchByVID(vid());
    if (!row) {
        return;
    }
    // The range limits below are derived from this size. If it stays 0 the ranges have length 0,
    // and every stored count above 0 is reset.
    if (fileSize_ <= 0) {
        fileSize_ = sizeOf(row->file_size);
    }
    const std::int64_t onDisk = ns::FileManager::shared()->fileSize(filePath_);
    std::int64_t total = 0;
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        // Example: a size of 1000 with 500 bytes on disk. Range 1 starts at 333, so a count of 100
        // ends at 433 and is kept, while a count of 200 ends at 533, beyond the file, and goes
        // back to 0.
        std::int64_t count = sizeOf(rangeCount(*row, i));
        // A count the file cannot hold (removed or cut short), or beyond its range, is not trusted.
        if (count > 0 && (count > rangeLength(i) || rangeStart(i) + count > onDisk)) {
            ns::log::warning("download: " + vid() + " range " + text(i) + " starts again: its file holds less");
            count = 0;
            changed = true;
            Cmd::updateByVidFieldFieldValue(vid(), rangeColumn(i), "0");
        }
        total += count;
    }
    // The stored total is corrected even if no count changed, so it equals the sum of the three
    // counts before the transfer starts.
    if (changed || sizeOf(row->download_size) != total) {
        Cmd::updateByVidDownloadSize(vid(), text(total));
    }
    downloadSize_ = total;
}

// 2. Signed stream-file request

void NQFileDownloadManager::getDownloadFileData(const std::string& mmsid) {
    if (ended_) {
        return;
    }
    // Every answer may come after the task ended (deleted or paused): it is dropped then.
    auto unlessEnded = [this](auto fn) {
        // The guard covers a task that is gone, the flag one that still exists but has ended.
        return ns::guard(this, [this, fn = std::move(fn)](auto&&... args) {
            if (!ended_) {
                fn(args...);
            }
        });
    };
    // The three callbacks stand for a usable answer, a final failure and a request worth sending
    // again; the last one has its own small limit in retryRequestVideoFile.
    download_addresses::requestStreamFileList(
        mmsid, unlessEnded([this](const ns::Value& body) { onVideoFileAnswer(body); }),
        unlessEnded([this] { onDownloadFailed(Reason::Failed); }), unlessEnded([this] { retryRequestVideoFile(); }));
}

// 3. Stream-file answer

void NQFileDownloadManager::onVideoFileAnswer(const ns::Value& body) {
    currentVideoFileData_ = NQJSONModel::modelWithJSON<VideoFileModel>(body.value("videofile").value("infos"));
    const auto row = Cmd::searchByVID(vid());
    // Only a row with stored bytes must prove that the list still offers the same file.
    if (row && sizeOf(row->download_size) > 0) {
        const int rate = row->video_code;
        std::string kept = row->storepath;
        // Without a stored path, the old address supplies one, and it is saved for later starts.
        if (isBlankString(kept) && !isBlankString(row->download_url)) {
            kept = storePathOfAddress(row->download_url);
            Cmd::updateByVidStorePath(vid(), kept);
        }
        // The fresh path is looked up under the stored rate, because the bytes on disk were
        // fetched at that rate. A missing list leaves it blank, which counts as a different file.
        const std::string fresh =
            currentVideoFileData_ ? currentVideoFileData_->getStorePathByCodeRate(rate).value_or("") : "";
        if (isBlankString(kept) || isBlankString(fresh) || kept != fresh) {
            // The partial file belongs to another stream file: start from byte 0.
            if (!isBlankString(row->locale_file_path)) {
                Cmd::removeMovieFileAndResumeData(row->locale_file_path);
            }
            stopReceiveWithStatus("stream changed");
            // The file size is reset along with the counts, because another stream file has its
            // own length. With fileSize_ at 0, startDownload probes the size again.
            for (const char* column :
                 {"file_size", "download_size", "download_size0", "download_size1", "download_size2"}) {
                Cmd::updateByVidFieldFieldValue(vid(), column, "0");
            }
            fileSize_ = 0;
            downloadSize_ = 0;
        } else if (currentVideoFileData_) {
            // The bytes continue, so the other rates are closed: prepareParseUrl must not fall
            // back to a rate whose file has different bytes.
            for (int other = 1; other <= 3; ++other) {
                if (other != rate) {
                    currentVideoFileData_->invalidateAllUrlsByCodeRate(other);
                }
            }
        }
    }
    prepareParseUrl();
}

// 4. Dispatch resolution

void NQFileDownloadManager::prepareParseUrl() {
    if (ended_) {
        return;
    }
    // Each pass ends or uses up one more address, so the walk ends.
    for (;;) {
        // Read again on each pass. A row deleted meanwhile gives rate 0 and so takes the same way
        // out as a list without a usable address.
        const auto row = Cmd::searchByVID(vid());
        const int rate = currentVideoFileData_ && row ? currentVideoFileData_->verifyCodeType(row->video_code) : 0;
        const std::string address =
            rate >= 1 && rate <= 3 ? currentVideoFileData_->getVerifiedUrlByCodeRate(rate).value_or("") : "";
        if (isBlankString(address)) {
            ns::log::warning("download: " + vid() + " has no usable stream");
            // Status and reason are stored before notifyNextTask, so whoever hears the
            // announcement reads the final state.
            Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusFailed);
            download_stop::stopped({vid()}, Reason::Failed);
            stopReceiveWithStatus("no stream");
            notifyNextTask();
            return;
        }
        // An address that the resolver cannot take is struck out and the next one is tried,
        // without a request.
        if (!NQUrlParser::isWebAddress(address)) {
            currentVideoFileData_->invalidateUrlByCodeRate(address, rate);
            continue;
        }
        // Kept for the resolver's answer, which looks up the store path and invalidates a failed
        // address under this same rate.
        codeRate_ = rate;
        // The next pass reads the rate back from the row, so it continues from the rate chosen
        // here.
        Cmd::updateByVidCodeRate(vid(), rate);
        lastDispatchUrl_ = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(
            URLModule::kDispatch, {address, "0", SettingManager::isUserLogin() ? "n3977" : ""});
        // Set before parserUrl, so an immediate answer is not lost.
        urlParser_->setDelegate(weak_from_this());
        if (!urlParser_->parserUrl(lastDispatchUrl_)) {
            if (!NetworkReachability::connectedToNetwork()) {
                // The network went just now: the pause that follows its notice takes the row, which is not at
                // fault.
                return;
            }
            // The network is up, so the refusal counts against the row; no further address is
            // tried.
            ns::log::warning("download: " + vid() + " dispatch address refused by the resolver");
            Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusFailed);
            download_stop::stopped({vid()}, Reason::Failed);
            stopReceiveWithStatus("resolver refused");
            notifyNextTask();
        }
        return;
    }
}

// 5. Resolver answer

void NQFileDownloadManager::NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                                             const std::string& url) {
    if (parser != urlParser_.get() || ended_) {
        return;
    }
    if (success && !isBlankString(url) && isFileAddress(url)) {
        // Stored before the transfer begins, so a later start can compare this path with a fresh
        // list before it continues the bytes.
        Cmd::updateByVidStorePath(
            vid(), currentVideoFileData_ ? currentVideoFileData_->getStorePathByCodeRate(codeRate_).value_or("") : "");
        // The size goes in with the address. It is still 0 when no probe has run, and is stored
        // later from the probe's answer.
        Cmd::updateByVidDownload_urlFile_size(vid(), url, text(fileSize_));
        movieInfo_->setDownload_url(url);
        startDownload(url);
        return;
    }
    // An expired answer says nothing against the address itself, so a new list is fetched instead
    // of using the address up.
    if (!success && expired) {
        retryDownload(Reason::Refused);
        return;
    }
    // A failure, or a "success" without a file address: the address sent is used up.
    if (success) {
        ns::log::warning("download: " + vid() + " dispatch answered no http(s) address");
    }
    // Must happen before prepareParseUrl, which could otherwise choose the same address again.
    if (currentVideoFileData_) {
        currentVideoFileData_->invalidateUrlByCodeRate(lastDispatchUrl_, codeRate_);
    }
    prepareParseUrl();
}

// 6. Transfer start

bool NQFileDownloadManager::rowStillDownloading() {
    // The row is read again because its status may have changed without this task hearing of it.
    const auto row = Cmd::searchByVID(vid());
    if (row && row->download_status == Cmd::kStatusDownloading) {
        return true;
    }
    // Paused or deleted while the address was being resolved: end without touching the row.
    stopReceiveWithStatus("row gone");
    // Called directly instead of through notifyNextTask, so the task ends without the notices that
    // go with a stopped download.
    finishDownload();
    return false;
}

void NQFileDownloadManager::startDownload(const std::string& url) {
    if (ended_) {
        return;
    }
    // A blank address fails the row at once, since no range could be requested with it.
    if (isBlankString(url)) {
        Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusFailed);
        download_stop::stopped({vid()}, Reason::Failed);
        notifyNextTask();
        return;
    }
    // This test must come before the status is written below, or a paused row would be turned back
    // to downloading.
    if (!rowStillDownloading()) {
        return;
    }
    Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusDownloading);
    // Set before the probe, since its answer starts the ranges from this field, as does the
    // fallback to one range.
    downloadUrl_ = url;
    if (fileSize_ == 0) {
        getContentLength(url);
    } else {
        startSegmentDownload(url);
    }
    observeRow();
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

// 7. Size probe

void NQFileDownloadManager::cancelProbe() {
    if (connection_) {
        connection_->cancel();
    }
    // Once the pointer is empty, the identity test in the callbacks drops whatever the old probe
    // still delivers.
    connection_.reset();
}

void NQFileDownloadManager::getContentLength(const std::string& url) {
    cancelProbe();
    // The local cache is bypassed because a cached answer could carry the length of an older file.
    net::URLRequest request(url, net::URLRequest::ReloadIgnoringLocalCacheData, kProbeTimeoutSeconds);
    connection_ = net::URLConnection::connectionWithRequest(request, weak_from_this());
}

void NQFileDownloadManager::connectionDidReceiveResponse(net::URLConnection& connection,
                                                         const net::HTTPURLResponse& response) {
    if (&connection != connection_.get() || ended_) {
        return;
    }
    // Status and length are taken out before cancelProbe lets go of the connection that delivered
    // them.
    const int status = response.statusCode();
    const std::int64_t length = ns::integerValue(response.valueForHTTPHeaderField("Content-Length"));
    cancelProbe();
    // Besides a 2xx status and a positive length, no bytes may be on disk: counts kept without a
    // known size cannot be placed in the ranges.
    if (status >= 200 && status <= 299 && length > 0 && downloadSize_ <= 0) {
        fileSize_ = length;
        // Stored while the ranges connect: their counts are stored on later turns of the loop, after it.
        startSegmentDownload(downloadUrl_);
        Cmd::updateByVidFieldFieldValue(vid(), "file_size", text(length));
        return;
    }
    ns::log::warning("download: " + vid() + " size probe answered HTTP " + text(status) + " without a size");
    // The address gave no usable size, so the task goes back to the stream-file list, as long as
    // retries are left.
    retryDownload(Reason::Refused);
}

void NQFileDownloadManager::connectionDidFailWithError(net::URLConnection& connection, const net::Error& error) {
    if (&connection != connection_.get() || ended_) {
        return;
    }
    connection_.reset();
    ns::log::warning("download: " + vid() + " size probe failed: " + error.description());
    // No answer came at all, so the reason is a failure; the answered cases around this one use a
    // refusal.
    retryDownload(Reason::Failed);
}

void NQFileDownloadManager::connectionDidFinishLoading(net::URLConnection& connection) {
    // A probe is cancelled at its response; an answer that ends first gave no size.
    if (&connection != connection_.get() || ended_) {
        return;
    }
    connection_.reset();
    retryDownload(Reason::Refused);
}

// 8. Three ranges

std::shared_ptr<NQSegmentDownloader> NQFileDownloadManager::makeSegment(const std::string& url, int index,
                                                                        const std::string& validator) {
    // One range from the first byte takes the whole file; its answers name no size to check.
    auto segment = std::make_shared<NQSegmentDownloader>(url, vid(), filePath_, oneRange_ ? 0 : rangeStart(index),
                                                         oneRange_ ? fileSize_ : rangeLength(index), index);
    segment->setWholeFileSize(oneRange_ ? 0 : fileSize_);
    segment->setValidator(validator);
    segment->setSegmentDownloadDelegate(weak_from_this());
    return segment;
}

void NQFileDownloadManager::startSegmentDownload(const std::string& url) {
    if (ended_) {
        return;
    }
    // Segments of an earlier round leave the list here, so isCurrent no longer accepts their
    // reports.
    segments_.clear();
    const auto row = Cmd::searchByVID(vid());
    // Each range is created with the validator kept in the row, so an answer for another version
    // of the file can be noticed.
    validator_ = row ? row->validator : std::string();
    // The answers of this round name the version of the file, unless the row already keeps one.
    learnValidator_ = validator_.empty();
    // With one range, entries 1 and 2 count as complete with 0 bytes and no answer due. The sum,
    // the finish test and the search for a validator then work the same in both modes.
    for (int i = 0; i < 3; ++i) {
        answered_[i] = false;
        if (oneRange_ && i > 0) {
            reportedCounts_[i] = 0;
            reportedComplete_[i] = true;
            awaitsAnswer_[i] = false;
            continue;
        }
        auto segment = makeSegment(url, i, validator_);
        // On a resume this is the count the segment starts from, so the total is right before the
        // first report.
        reportedCounts_[i] = segment->downloadSize();
        reportedComplete_[i] = segment->isFinish();
        // A range that is already complete is not waited for when the answers are compared for a
        // validator.
        awaitsAnswer_[i] = !segment->isFinish();
        segments_.push_back(std::move(segment));
    }
    // The starting point of the round: handleFinish compares against it to see whether any new
    // byte came.
    roundStartSize_ = getSegmentDownloadSize();
    // Everything may be on disk already. The total is then stored and the finish handled without
    // starting a transfer.
    if (checkFinish()) {
        Cmd::updateByVidDownloadSize(vid(), text(roundStartSize_));
        handleFinish();
        return;
    }
    // The loop runs over a copy because a report during startDownload may empty the list or
    // replace a segment. The copy keeps both the loop and the segments valid.
    const auto segments = segments_;
    for (const auto& segment : segments) {
        segment->startDownload(url);
    }
}

// Compares addresses without looking into the segment, so a report from a replaced one can be
// recognised and dropped.
bool NQFileDownloadManager::isCurrent(const NQSegmentDownloader* segment) const {
    return std::any_of(segments_.begin(), segments_.end(), [segment](const auto& s) { return s.get() == segment; });
}

// 9. Range reports

void NQFileDownloadManager::segmentDownloaderDownloadedSizeWithStatus(NQSegmentDownloader* segment, std::int64_t size,
                                                                      int status) {
    if (ended_ || !isCurrent(segment)) {
        return;
    }
    // The segment is a current one here, so its index fits the three-entry arrays.
    const int index = segment->segmentIndex();
    switch (status) {
    case kStatusWritten:
        // The bytes are in the file: the count may be stored (only the newest of those on their way).
        if (size < segment->latestReportedCount()) {
            break;
        }
        // The array entry comes first, because the total written with the count is summed from the
        // array. For counts 100, 50 and 0, a report of 80 from range 1 stores 80 and the total
        // 180.
        reportedCounts_[index] = size;
        Cmd::updateByVidRangeCountDownloadSize(vid(), index, text(size), text(getSegmentDownloadSize()));
        break;
    case kStatusComplete:
        reportedCounts_[index] = size;
        // With the total: the finish then finds it stored.
        Cmd::updateByVidRangeCountDownloadSize(vid(), index, text(size), text(getSegmentDownloadSize()));
        // Set after the count and total are stored, and before handleFinish, which reads it.
        reportedComplete_[index] = true;
        handleFinish();
        break;
    case kStatusRefused:
        // All ranges stop, not just the refused one, because the retry brings a new address for
        // the whole file.
        stopReceiveWithStatus("range refused");
        retryDownload(Reason::Refused);
        break;
    case kStatusFailed:
        onDownloadFailed(Reason::Failed);
        break;
    case kStatusNotWritable:
        onDownloadFailed(Reason::NotWritable);
        break;
    case kStatusFileChanged:
        startOverWithNewFile();
        break;
    case kStatusValidatorMismatch:
        compareBytesOfRange(segment);
        break;
    case kStatusNoTotal:
        startAsOneRange();
        break;
    default:
        break;
    }
}

void NQFileDownloadManager::segmentDownloaderValidators(NQSegmentDownloader* segment, const std::string& etag,
                                                        const std::string& lastModified) {
    // Answers count only while the row keeps no validator and the round has not settled on one.
    if (ended_ || !learnValidator_ || !isCurrent(segment)) {
        return;
    }
    const int index = segment->segmentIndex();
    answered_[index] = true;
    etags_[index] = etag;
    dates_[index] = lastModified;
    for (int i = 0; i < 3; ++i) {
        // The decision waits until each awaited range has answered, as a single answer cannot show
        // whether the servers agree.
        if (awaitsAnswer_[i] && !answered_[i]) {
            return;
        }
    }
    // Settled once per round; answers that come later change nothing.
    learnValidator_ = false;
    // Only what every answer says names the file: a cluster whose nodes tag the same bytes each their own way
    // (an ETag per answer, one per node) has no validator, and a resume compares bytes instead.
    const auto agreed = [this](const std::string(&seen)[3]) {
        std::string common;
        // Ranges without an awaited answer have no say. One empty value among the others is enough
        // to end without agreement.
        for (int i = 0; i < 3; ++i) {
            if (!awaitsAnswer_[i]) {
                continue;
            }
            if (seen[i].empty() || (!common.empty() && seen[i] != common)) {
                return std::string();
            }
            common = seen[i];
        }
        return common;
    };
    // ETags "a", "a", "a" give "a"; "a", "b", "a" give nothing, and the dates are tried next. The
    // ETag goes first because a modification date counts in whole seconds and can miss a quick
    // change.
    std::string validator = agreed(etags_);
    if (validator.empty()) {
        validator = agreed(dates_);
    }
    if (validator.empty()) {
        ns::log::info("download: the ranges of " + vid() + " agree on no validator: a resume compares bytes");
        return;
    }
    // Every count stored so far is of bytes these answers (or, resumed, the compared ones) brought.
    validator_ = validator;
    Cmd::updateByVidValidator(vid(), validator);
}

void NQFileDownloadManager::compareBytesOfRange(NQSegmentDownloader* segment) {
    // Several ranges may report the mismatch. The first one clears the validator here and in the
    // row; the others find it empty and only replace their own segment.
    if (!validator_.empty()) {
        // The server does not keep to the validator: it no longer stands for the bytes on disk.
        ns::log::warning("download: " + vid() + " is answered under another validator: the bytes on disk decide");
        validator_.clear();
        Cmd::updateByVidValidator(vid(), "");
    }
    // The caller has checked isCurrent, so the search finds the segment and the iterator can be
    // used untested.
    const auto it =
        std::find_if(segments_.begin(), segments_.end(), [segment](const auto& s) { return s.get() == segment; });
    // This copy keeps the old segment alive while its slot is overwritten, since its address and
    // index are still needed below.
    const auto old = *it;
    old->setSegmentDownloadDelegate({});
    old->pauseConnection();
    // Asked again without a validator: the range takes the last bytes it has once more and compares them.
    auto replacement = makeSegment(old->downloadUrl(), old->segmentIndex(), "");
    // The new segment may start from another count than the old one reported, so the entry is
    // taken anew.
    reportedCounts_[old->segmentIndex()] = replacement->downloadSize();
    *it = replacement;
    // Started only once it stands in the list, or isCurrent would drop its reports.
    replacement->startDownload(old->downloadUrl());
}

void NQFileDownloadManager::startAsOneRange() {
    ns::log::warning("download: " + vid() + " is answered without the file's size: fetched as one range");
    // The transfers must have let go of the file before it is removed.
    stopReceiveWithStatus("no size");
    discardPartialFile();
    // Set before the start, which derives the range limits from it. The known file size is kept,
    // because the single range takes its length from it.
    oneRange_ = true;
    startSegmentDownload(downloadUrl_);
}

std::int64_t NQFileDownloadManager::getSegmentDownloadSize() {
    // Without segments the last total stands, so it survives stopReceiveWithStatus.
    if (segments_.empty()) {
        return downloadSize_;
    }
    downloadSize_ = reportedCounts_[0] + reportedCounts_[1] + reportedCounts_[2];
    return downloadSize_;
}

bool NQFileDownloadManager::checkSegmentIsFinish(int index) const {
    // An empty segment list answers false whatever the flags say, so a stopped round cannot be
    // finished by leftover flags.
    return !segments_.empty() && index >= 0 && index < 3 && reportedComplete_[index];
}

bool NQFileDownloadManager::checkFinish() const {
    return checkSegmentIsFinish(0) && checkSegmentIsFinish(1) && checkSegmentIsFinish(2);
}

// 9a. Finish handling

void NQFileDownloadManager::handleFinish() {
    // The total is stored with each range's last count: no commit of its own on the way to finished.
    getSegmentDownloadSize();
    // Each completing range comes here, and all but the last one leave at this point.
    if (!checkFinish()) {
        return;
    }
    // Complete ranges do not prove a whole file. For a size of 1000, counts of 333, 333 and 334
    // are whole; 333, 333 and 200 make 866, and the row waits for another round.
    const bool whole = downloadSize_ >= fileSize_;
    if (whole) {
        fruitlessRounds().erase(vid());
        // On the disk before the row says finished: a power cut must not leave a finished file with holes.
        if (std::string error; !ns::FileManager::shared()->synchronizeFileAndFolder(filePath_, &error)) {
            ns::log::error("download: " + vid() + " cannot be flushed to the disk: " + error);
            onDownloadFailed(Reason::NotWritable);
            return;
        }
        download_stop::clear(vid());
        Cmd::updateByVidFinishedAt(vid(), ns::DateFormatter::format(ns::Date::now(), "yyyy-MM-dd HH:mm:ss"));
    } else {
        // All ranges ended short: wait again and continue from the counts, unless the server keeps ending
        // early without giving anything new.
        int& rounds = fruitlessRounds()[vid()];
        // A round from 500 to 700 sets the counter to 0; one that begins and ends at 500 adds 1.
        rounds = downloadSize_ > roundStartSize_ ? 0 : rounds + 1;
        if (rounds >= kMaxFruitlessRounds) {
            // A later start then counts from 0 again. The reference above dies with the entry, so
            // nothing after this line may use it.
            fruitlessRounds().erase(vid());
            ns::log::warning("download: " + vid() + " keeps ending early without new bytes");
            onDownloadFailed(Reason::Refused);
            return;
        }
        Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusWaiting);
    }
    // The row already has its new state, so the announcements that follow show the right one.
    stopReceiveWithStatus("finished");
    notifyNextTask();
    GlobalInterface::updateDownloadBadgeValue();
    if (SettingManager::isAudit() && Cmd::countForStatus(Cmd::kStatusWaiting) == 0 &&
        Cmd::countForStatus(Cmd::kStatusDownloading) == 0 && audioStopper()) {
        audioStopper()();
    }
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kFinishedAction, kFinishedPosition, "", 0, "", true);
}

// 9b. Stop

void NQFileDownloadManager::stopReceiveWithStatus(const std::string& /*reason*/) {
    cancelProbe();
    // Moved out first, so that a report arriving during the stop finds no current segment and is
    // dropped.
    const auto segments = std::move(segments_);
    segments_.clear();
    for (const auto& segment : segments) {
        segment->setSegmentDownloadDelegate({});
        segment->pauseConnection(); // returns once the transfer let go of the file
    }
}

// 10. End announcements

void NQFileDownloadManager::notifyNextTask() {
    // The view is told first, then the task ends, and the general notice comes last. A listener
    // that starts the next download on it therefore meets a task that has already ended.
    GlobalInterface::notifyDownloadViewController(ns::Value(vid()));
    finishDownload();
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
}

void NQFileDownloadManager::finishDownload() {
    if (ended_) {
        return;
    }
    // Set before the posts, so a listener that calls back into the task changes nothing and a
    // second call returns at once.
    ended_ = true;
    ns::NotificationCenter::shared()->removeObserver(this);
    // The process drops the task on this; keep it alive until the posts are done.
    auto keep = shared_from_this();
    ns::NotificationCenter::shared()->post(kFinishedPrefix + vid(), this,
                                           ns::Value::object(std::static_pointer_cast<NQFileDownloadManager>(keep)));
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

// 11-13. Failure and retries

void NQFileDownloadManager::onDownloadFailed(Reason reason) {
    if (ended_) {
        return;
    }
    // Stopped before the status is written, so no late range report can touch the row afterwards.
    stopReceiveWithStatus("failed");
    Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusFailed);
    download_stop::stopped({vid()}, reason);
    // Read before the announcements, as their listeners may change or delete the row; its address
    // is needed for the error record below.
    const auto row = Cmd::searchByVID(vid());
    ns::log::warning("download: " + vid() + " failed");
    notifyNextTask();
    NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
        movieInfo_->movie_ID().value_or(""), movieInfo_->title().value_or(""), text(movieInfo_->vType()),
        row ? row->download_url : "", "", kErrorAction, kErrorType);
}

void NQFileDownloadManager::retryDownload(Reason reason) {
    // Without a network nothing is counted and the row is not failed, so an outage does not use up
    // the retries.
    if (ended_ || !NetworkReachability::connectedToNetwork()) {
        return;
    }
    // Expired addresses, refused ranges, failed probes and changed files share this one limit. The
    // reason of the last attempt is the one stored.
    if (numOfRetries_ >= kMaxTransferRetries) {
        onDownloadFailed(reason);
        return;
    }
    ++numOfRetries_;
    // Goes back to the stream-file list instead of reusing the old address; the answer then checks
    // again whether the bytes on disk may continue.
    getDownloadFileData(movieInfo_->mmsID().value_or(""));
}

// The transfers must be stopped before this call. It clears counts, total and validator both in
// the row and in memory, but leaves the file size alone; startOverWithNewFile resets that itself.
void NQFileDownloadManager::discardPartialFile() {
    if (!filePath_.empty()) {
        ns::FileManager::shared()->removeRegularFile(filePath_);
        ns::FileManager::shared()->removeRegularFile(resumeDataPath(filePath_));
    }
    for (int i = 0; i < 3; ++i) {
        Cmd::updateByVidFieldFieldValue(vid(), rangeColumn(i), "0");
        reportedCounts_[i] = 0;
        reportedComplete_[i] = false;
    }
    Cmd::updateByVidDownloadSize(vid(), "0");
    Cmd::updateByVidValidator(vid(), "");
    validator_.clear();
    downloadSize_ = 0;
}

void NQFileDownloadManager::startOverWithNewFile() {
    // The bytes on disk are of the old file: none of them may end up in the new one.
    stopReceiveWithStatus("file changed");
    discardPartialFile();
    // The old address and size go from the row, and the address from the movie info too, so no
    // later start takes the short way with them.
    Cmd::updateByVidDownload_urlFile_size(vid(), "", "0");
    Cmd::updateByVidStorePath(vid(), "");
    movieInfo_->setDownload_url("");
    // Makes startDownload probe the length of the new file instead of cutting ranges from the old
    // one.
    fileSize_ = 0;
    retryDownload(Reason::FileChanged);
}

void NQFileDownloadManager::retryRequestVideoFile() {
    // Allows one repeat: the first call raises the counter to 1 and asks again, the second sets it
    // back to 0 and fails the task. This limit is separate from the one in retryDownload.
    if (retryCountVideoFile_ > 0) {
        retryCountVideoFile_ = 0;
        onDownloadFailed(Reason::Failed);
        return;
    }
    ++retryCountVideoFile_;
    // The clock is updated before the list is requested again, so the order of these two calls
    // matters.
    NQServerClock::shared()->updateTmServer(0);
    getDownloadFileData(movieInfo_->mmsID().value_or(""));
}

// 14-15. Delete and pause

void NQFileDownloadManager::deleteConnection() {
    if (ended_) {
        return;
    }
    stopReceiveWithStatus("delete");
    // No transfer touches the file any more, so it stays removed.
    if (!filePath_.empty()) {
        ns::FileManager::shared()->removeRegularFile(filePath_);
        ns::FileManager::shared()->removeRegularFile(resumeDataPath(filePath_));
    }
    // Row, stop reason and round counter go together, so a later download of the same video starts
    // without traces of this one.
    Cmd::deleteByVID(vid());
    download_stop::clear(vid());
    fruitlessRounds().erase(vid());
    notifyNextTask();
}

void NQFileDownloadManager::pauseConnection(const ns::Notification& notification) {
    if (ended_) {
        return;
    }
    // A notification without an object counts as true; otherwise its value decides whether the
    // queue may go on.
    shouldNotifyNextTask_ = notification.object.isNull() ? true : notification.object.boolValue();
    // Stopped before the status is written, so no range report follows the pause.
    stopReceiveWithStatus("pause");
    Cmd::updateByVidDownloadStatus(vid(), Cmd::kStatusPaused);
    if (shouldNotifyNextTask_) {
        notifyNextTask();
    } else {
        // The same announcements as in notifyNextTask but without the general notice at its end.
        GlobalInterface::notifyDownloadViewController(ns::Value(vid()));
        finishDownload();
    }
}

// Class operations

void NQFileDownloadManager::pauseDownloadWithVidShouldNotifyNextTask(const std::string& vid, bool notifyNext) {
    // The row is written here as well, so the pause holds even if no running task hears the
    // notification.
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusPaused);
    ns::NotificationCenter::shared()->post(kPauseDownloadNotificationPrefix + vid, nullptr, ns::Value(notifyNext));
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}

void NQFileDownloadManager::pauseAllDownload() {
    // The list is taken before any status changes, so it holds what was running at the time of the
    // call.
    const auto running =
        Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusDownloading);
    Cmd::processDataForInitAndTerminate();
    for (const auto& vid : running) {
        // Passes false so that pausing one download does not set the next one going.
        pauseDownloadWithVidShouldNotifyNextTask(vid, false);
    }
}

void NQFileDownloadManager::pauseAllForLowSpace() {
    // Running and waiting videos are both collected before the pause changes their status, so the
    // reason below reaches all of them.
    auto stopped = Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusDownloading);
    const auto waiting = Cmd::searchAllForAttributeColumnColumnValue("v_id", "download_status", Cmd::kStatusWaiting);
    stopped.insert(stopped.end(), waiting.begin(), waiting.end());
    pauseAllDownload();
    download_stop::stopped(stopped, Reason::NoSpace, AlertTexts::message(NQSegmentDownloader::kLowSpaceAlertId));
}

void NQFileDownloadManager::deleteFileWithMmsid(const std::string& vid) {
    // Goes out first, so a running task can stop its transfer and remove its own file and row. The
    // part below serves a video without a running task, whose row is still there.
    ns::NotificationCenter::shared()->post(kDeleteDownloadPrefix + vid);
    if (const auto row = Cmd::searchByVID(vid)) {
        if (!isBlankString(row->locale_file_path)) {
            Cmd::removeMovieFileAndResumeData(row->locale_file_path);
        }
        Cmd::deleteByVID(vid);
    }
    download_stop::clear(vid);
    // This count lives as long as the process, so without the erase a new download of the same
    // video would inherit it.
    fruitlessRounds().erase(vid);
    GlobalInterface::updateDownloadBadgeValue();
    ns::NotificationCenter::shared()->post(kCheckDownloadStatusNotification);
}
